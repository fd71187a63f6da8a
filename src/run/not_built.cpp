/*
 * Looks up card names, card values and flags in a fixed table and turns the matches into refusals.
 * The project's cards pass through refuse_not_built, which prints a line for each distinct match
 * and returns their number, and any number above zero sets the stop. Names match in any case.
 */
#include "run/not_built.h"

#include <algorithm>
#include <cctype>

#include "base/error_record.h"
#include "run/model_state.h"

namespace {

using sv = std::string_view;

constexpr sv channel_mesh[] = {"CHAN_MESH"};
constexpr sv inset_stream_inflow[] = {"XYBDYINPUT_STFLOW", "XYBDYINPUT_STTIMESERIES"};
constexpr sv virn_maps_unused[] = {"EROSIVITY_FROM_VIRN", "CROP_FACT_FROM_VIRN", "ET_DEMAND_FROM_VIRN"};
// A card value: the card itself is built for its other values.
constexpr sv zern_maps[] = {"MAP_TYPE 4"};

// The rows hold views of the arrays above and copy nothing, so those arrays must keep static
// lifetime.
const not_built_process table[] = {
    {"Mesh channel routing", channel_mesh},
    {"Stream inflow of an outer model at an inset model's boundary", inset_stream_inflow},
    {"Erosivity, crop factor and evapotranspiration demand maps received from VIRN", virn_maps_unused},
    {"The ZERN map format (MAP_TYPE 0 writes grid files, 1 text data sets and 2 binary data sets)", zern_maps},
};

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts keep a negative char out of toupper, where it would be undefined.
bool same_name(sv a, sv b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Cards are named in upper case, as the README writes them; flags as typed.
std::string upper(sv name) {
  std::string s(name);
  if (s.starts_with('-')) return s;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::span<const not_built_process> not_built_table() { return table; }

// Names match only as a whole: "map_type 4" finds its row, "MAP_TYPE" alone does not. The pointer
// returned leads into the static table and stays valid.
const not_built_process* find_not_built(std::string_view name) {
  for (const not_built_process& p : table)
    for (sv n : p.names)
      if (same_name(n, name)) return &p;
  return nullptr;
}

std::string not_built_message(std::string_view name) { return "not available in this build: " + upper(name) + "\n"; }

int refuse_not_built(const std::vector<std::string>& names) {
  std::vector<std::string> refused;
  for (const std::string& name : names) {
    if (find_not_built(name) == nullptr) continue;
    const std::string u = upper(name);
    // Repeats are sought after the change to upper case, so "chan_mesh" and "CHAN_MESH" give one
    // line and a count of 1.
    if (std::find(refused.begin(), refused.end(), u) != refused.end()) continue;
    refused.push_back(u);
    print_message(summary_log, not_built_message(u));
  }
  return static_cast<int>(refused.size());
}

bool refuse_not_built_cards(model_state& ms) {
  if (refuse_not_built(ms.project.cards_given) == 0) return false;
  error_record.set(own_message_code);
  error_record.stop = 1;
  return true;
}
