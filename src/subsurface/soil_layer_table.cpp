/*
 * Reads a multi-layer soil table line by line into records indexed by soil type id, and stops at
 * the first fault. One reader carries the open file, the current line and its number through every
 * step, so a refusal at any depth can name the line it concerns. Each layer line passes two kinds
 * of check: every value against its own range as it is read, then the water contents against each
 * other. A false return travels straight up to the caller, after the message has gone to the soil
 * set-up's stop.
 */
#include "subsurface/soil_layer_table.h"

#include <cmath>
#include <cstdio>

#include "input/text_reader.h"
#include "input/value_limits.h"
#include "base/file_handle.h"
#include "subsurface/soil_checks.h"

namespace {

// Where each token of a layer line goes (the double of layer 1; layers 2
// and 3 follow it), in the line's order.
constexpr int layer_slots[] = {4, 25, 0, 7, 16, 13, 19, 10};
constexpr const char* slot_names[] = {"saturated conductivity", "pore distribution index", "capillary head",
                                      "porosity", "field capacity", "wilting point", "residual water content",
                                      "initial water content"};
// The thickness of layer 1 goes to 22 and that of layer 2 to 23; layer 3 has none in the table, so
// its place keeps the value a new record starts with.
constexpr int depth_slot = 22;

struct table_reader {
  file_handle& file;
  const std::string& name;
  int line_number = 0;
  std::string line{};

  // The result is always false, so that a caller can report and leave in one return statement.
  bool refuse(const std::string& what) {
    char head[64];
    std::snprintf(head, sizeof head, ", line %d: ", line_number);
    stop_soil_setup("\nError in the multi-layer soil table " + name + head + what + "\nProgram stopped.\n");
    return false;
  }

  bool next_line(const char* expected) {
    if (read_line(line, file)) {
      ++line_number;
      return true;
    }
    ++line_number;
    return refuse(std::string("the file ends where ") + expected + " should stand.");
  }
};

std::string number_text(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A layer value the method cannot use, or an empty text.
std::string bad_value(int slot, double v) {
  // Here `slot` is the token's place in the line (0 to 8), not its index in the record. This test
  // comes first because an infinite pore distribution index, which has no upper limit below, would
  // otherwise pass.
  if (!std::isfinite(v)) return "is not a number";
  if (slot == 0 && !(v > 0.0 && v <= most_conductivity_cm_h))
    return "must lie above 0 and at most " + number_text(most_conductivity_cm_h) + " cm/h, the conductivity of coarse gravel";
  if ((slot == 1 || slot == 8) && !(v > 0.0)) return "must be above 0";
  if (slot == 8 && v > most_soil_layer_cm)
    return "lies above " + number_text(most_soil_layer_cm) + " cm (100 m), deeper than any soil layer";
  if (slot == 2 && !(v >= 0.0 && v <= most_capillary_head_cm))
    return "must lie from 0 to " + number_text(most_capillary_head_cm) +
           " cm (about 150 cm in the tightest clays)";
  if (slot == 3 && !(v > 0.0 && v <= 1.0)) return "must lie above 0 and at most 1";
  if (slot >= 4 && slot <= 7 && !(v >= 0.0 && v <= 1.0)) return "must lie between 0 and 1";
  return {};
}

bool read_layer(table_reader& r, soil_params& p, int layer, int id) {
  char what[64];
  std::snprintf(what, sizeof what, "layer %d of soil type %d", layer, id);
  if (!r.next_line(what)) return false;
  const int values = layer < 3 ? 9 : 8;
  double read[9] = {};
  for (int k = 0; k < values; ++k) {
    double& v = read[k];
    const char* label = k < 8 ? slot_names[k] : "layer thickness";
    std::string token;
    const int got = next_real(r.line, v, token);
    if (got == 0) return r.refuse(std::string("the ") + label + " of " + what + " is missing.");
    if (got < 0) return r.refuse(std::string("the ") + label + " of " + what + ", \"" + token + "\", is not a number.");
    const std::string fault = bad_value(k, v);
    if (!fault.empty()) return r.refuse(std::string("the ") + label + " of " + what + ", " + number_text(v) + ", " + fault + ".");
    // The three layers of one property lie side by side. The porosity of layer 2 (k = 3) goes to 7
    // + 2 - 1 = 8.
    const int slot = k < 8 ? layer_slots[k] + layer - 1 : depth_slot + layer - 1;
    p.values[static_cast<std::size_t>(slot)] = v;
  }
  if (!nothing_after(r.line, false))
    return r.refuse(std::string("the line of ") + what + " holds more than its " + std::to_string(values) +
                    " values: " + quoted_value(value_text(r.line)) + " follows them.");
  // The water contents rank: residual below porosity, and the wilting point,
  // field capacity and initial content within the pores, in that order.
  const double porosity = read[3], capacity = read[4], wilting = read[5], residual = read[6], initial = read[7];
  const auto order = [&](const char* low, double a, const char* high, double b) {
    return r.refuse(std::string("the ") + low + " of " + what + ", " + number_text(a) + ", lies above its " + high +
                    ", " + number_text(b) + ".");
  };
  // Equality is refused here, unlike in the tests below, since it would leave no pore space
  // between residual content and porosity.
  if (residual >= porosity)
    return r.refuse(std::string("the residual water content of ") + what + ", " + number_text(residual) +
                    ", must lie below its porosity, " + number_text(porosity) + ".");
  // Together with the next test this also keeps the wilting point within the porosity, so that
  // pair needs no test of its own.
  if (wilting > capacity) return order("wilting point", wilting, "field capacity", capacity);
  if (capacity > porosity) return order("field capacity", capacity, "porosity", porosity);
  if (initial > porosity) return order("initial water content", initial, "porosity", porosity);
  return true;
}

}  // namespace

bool read_soil_layer_table(file_handle& file, const std::string& name, std::vector<soil_params>& table,
                           std::vector<char>& defined) {
  // Both vectors lose what they held. After a refusal the blocks already read stay in them, so
  // only a true return means a complete table.
  table.assign(max_soil_types, soil_params{});
  defined.assign(max_soil_types, 0);
  table_reader r{file, name};
  if (!r.next_line("the number of soil types")) return false;
  int count = 0;
  std::string token;
  const std::string count_line = r.line;
  if (next_whole(r.line, count, token) != 1 || count < 1 || !nothing_after(r.line, false))
    return r.refuse("the number of soil types must be a whole number of 1 or more, alone on its line, not " +
                    quoted_value(value_text(count_line)) + ".");
  if (!r.next_line("the second line")) return false;
  int unused = 0;
  const std::string second_line = r.line;
  if (next_whole(r.line, unused, token) != 1 || !nothing_after(r.line, false))
    return r.refuse("the second line holds one whole number (it is not used), not " +
                    quoted_value(value_text(second_line)) + ".");
  for (int t = 1; t <= count; ++t) {
    char what[64];
    std::snprintf(what, sizeof what, "the id line of soil type %d of %d", t, count);
    if (!r.next_line(what)) return false;
    double id_value = 0.0;
    const std::string id_line = r.line;
    if (next_real(r.line, id_value, token) != 1 || !nothing_after(r.line, false))
      return r.refuse(std::string(what) + " holds " + quoted_value(value_text(id_line)) +
                      ", which is not one soil type id.");
    // The range is tested before the conversion, because converting a double that does not fit an
    // int is undefined. An id of 12.5 fails the whole-number test.
    if (!(id_value >= 0.0 && id_value < max_soil_types) || id_value != std::floor(id_value))
      return r.refuse("the soil type id " + number_text(id_value) + " lies outside 0 to 9999.");
    const int id = static_cast<int>(id_value);
    // A fresh record for each block keeps values of the previous type out, and it enters the table
    // only once its three layers have passed.
    soil_params p;
    for (int layer = 1; layer <= 3; ++layer)
      if (!read_layer(r, p, layer, id)) return false;
    table[static_cast<std::size_t>(id)] = p;
    defined[static_cast<std::size_t>(id)] = 1;
  }
  return true;
}
