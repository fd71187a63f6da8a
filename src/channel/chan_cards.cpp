/*
 * Turns the keyword that opens an input line into a card id and checks that the line holds as many
 * values as that card takes. chan_card_id cuts the keyword off, and what remains can go to
 * chan_card_fields_fault together with the range from chan_card_value_count. One constant word
 * table serves both the lookup by word and the lookup of a name for messages, so the routines
 * share no changing state. Structure type words are matched separately, by how they begin.
 */
#include "channel/chan_cards.h"

#include <cctype>
#include <string_view>

#include "base/text_format.h"
#include "input/text_reader.h"

namespace {

// Words must be entered in lower case, because just the token from the file is lowered before the
// comparison. A further spelling goes after the existing ones of its id, or messages change:
// card_bed_conductivity is shown as GW_BED_CONDUCTIVITY although K_RIVER is read too.
struct card_word {
  const char* word;
  int id;
};

// Every spelling of every keyword; the first spelling of an id is its name.
constexpr card_word card_words[] = {
    {"alpha", card_alpha}, {"beta", card_beta}, {"theta", card_theta}, {"dx", card_dx},
    {"links", card_links}, {"maxnodes", card_maxnodes}, {"connect", card_connect}, {"link", card_link},
    {"nodes", card_nodes}, {"mannings_n", card_mannings_n}, {"trapezoid", card_trapezoid},
    {"subsurface_trapezoid", card_trapezoid_subsurface}, {"trapezoid_subsurface", card_trapezoid_subsurface},
    {"trap_erode", card_trapezoid_erode}, {"trapezoid_erode", card_trapezoid_erode},
    {"trapezoid_subsurface_erode", card_trapezoid_subsurface_erode},
    {"trapezoid_erode_subsurface", card_trapezoid_subsurface_erode},
    {"subsurface_trap_erode", card_trapezoid_subsurface_erode}, {"breakpoint", card_breakpoint},
    {"break_erode", card_breakpoint_erode}, {"breakpoint_erode", card_breakpoint_erode},
    {"subsurface_breakpoint", card_breakpoint_subsurface}, {"breakpoint_subsurface", card_breakpoint_subsurface},
    {"breakpoint_subsurface_erode", card_breakpoint_subsurface_erode},
    {"breakpoint_erode_subsurface", card_breakpoint_subsurface_erode}, {"erodible", card_erodible},
    {"erode", card_erodible}, {"subsurface", card_subsurface}, {"lake", card_lake}, {"minwse", card_minwse},
    {"initwse", card_initwse}, {"maxwse", card_maxwse}, {"numpts", card_numpts}, {"mlake", card_mlake},
    {"structure", card_structure}, {"numstructs", card_numstructs}, {"structtype", card_structtype},
    {"max_erosion", card_max_erosion}, {"gw_bed_conductivity", card_bed_conductivity},
    {"gw_bed_thickness", card_bed_thickness}, {"k_river", card_bed_conductivity},
    {"m_river", card_bed_thickness}, {"dispersion_coeff", card_dispersion_coeff},
    {"decay_coeff", card_decay_coeff}, {"num_outlets", card_num_outlets}, {"node", card_node},
    {"elev", card_elev}, {"upinvert", card_upinvert}, {"downinvert", card_downinvert},
    {"inlet_disch_coeff", card_inlet_disch_coeff}, {"rev_flow_disch_coeff", card_rev_flow_disch_coeff},
    {"slope", card_slope}, {"length", card_length}, {"width", card_width}, {"height", card_height},
    {"diameter", card_diameter}, {"rough_coeff", card_rough_coeff}, {"a_value", card_a_value},
    {"b_value", card_b_value}, {"crest_length", card_crest_length}, {"crest_low_elev", card_crest_low_elev},
    {"crest_low_loc", card_crest_low_loc}, {"discharge_coeff_forward", card_discharge_coeff_forward},
    {"discharge_coeff_reverse", card_discharge_coeff_reverse}, {"steep_slope", card_steep_slope},
    {"shallow_slope", card_shallow_slope}, {"xsec", card_xsec}, {"bottom_width", card_bottom_width},
    {"bankfull_depth", card_bankfull_depth}, {"side_slope", card_side_slope}, {"x1", card_x1},
    {"x_y", card_x_y}, {"npairs", card_npairs}, {"streamcells", card_streamcells}, {"cellij", card_cellij},
    {"numnodes", card_numnodes}, {"linknode", card_linknode}, {"pointsource", card_pointsource},
    {"num_interp", card_num_interp}, {"pumpto", card_pumpto},
};

// Carriage return is not in this set, so a keyword with one directly behind it matches no word and
// becomes card_other.
constexpr bool is_card_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

// For "  DX 10.0" the result is card_dx and the line becomes " 10.0". An unknown word is cut off
// as well, so a caller that wants to quote the whole line must keep a copy.
int chan_card_id(std::string& line) {
  std::size_t start = 0;
  while (start < line.size() && is_card_space(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !is_card_space(line[end])) ++end;
  std::string token = line.substr(start, end - start);
  line.erase(0, end);
  // The cast keeps a byte above 127 from reaching tolower as a negative number, for which it is
  // undefined.
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (token.empty()) return card_other;
  for (const card_word& w : card_words)
    if (token == w.word) return w.id;
  return card_other;
}

std::string chan_card_name(int id) {
  for (const card_word& w : card_words)
    if (w.id == id) {
      std::string upper = w.word;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return upper;
    }
  // Reached for card_other, which has no row in the table.
  return "?";
}

// A card not listed here is taken to hold one value, so a new card with another count needs its
// own case. The answer -1 is no usable range: no count lies within it, so those ids must be
// handled before chan_card_fields_fault is called.
chan_card_fields chan_card_value_count(int id) {
  switch (id) {
    case card_connect: case card_other: return {-1, -1};
    case card_trapezoid: case card_trapezoid_subsurface: case card_trapezoid_erode:
    case card_trapezoid_subsurface_erode: case card_breakpoint: case card_breakpoint_erode:
    case card_breakpoint_subsurface: case card_breakpoint_subsurface_erode: case card_erodible:
    case card_subsurface: case card_lake: case card_structure: case card_xsec:
      return {0, 0};
    case card_x1: case card_x_y: case card_cellij: return {2, 2};
    case card_linknode: return {3, 3};
    // The type word, and for a rating, release or rule curve its series.
    case card_structtype: return {1, 2};
    // Link, node, flow type and series.
    case card_pumpto: return {4, 4};
    default: return {1, 1};
  }
}

namespace {

std::string value_count_text(int n) { return n == 1 ? "1 value" : std::to_string(n) + " values"; }

}  // namespace

std::string chan_card_fields_fault(int id, chan_card_fields want, const std::string& values) {
  const int found = count_tokens(values);
  if (found >= want.least && found <= want.most) return {};
  // The wording "%d or %d" is right just for ranges one apart, such as the 1 or 2 values of
  // STRUCTTYPE.
  const std::string takes = want.least == want.most ? value_count_text(want.least)
                                                    : format_text("%d or %d values", want.least, want.most);
  return chan_card_name(id) + " takes " + takes + "; the line holds " + value_count_text(found) +
         (found > 0 ? ": " + quoted_value(value_text(values)) : std::string()) + ".";
}

// The position in names decides the result, so its order must stay that of struct_kind:
// "Rect_Culvert3" matches the fifth name and gives 5. No name begins with another, so at most one
// can match.
int structure_kind(const std::string& word) {
  constexpr const char* names[] = {"weir", "sag_weir", "round_culvert", "oval_culvert",
                                   "rect_culvert", "rating_curve", "scheduled_release", "rule_curve"};
  std::string lower = word;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The bound 8 is the length of names and has to change with it.
  for (int k = 0; k < 8; ++k)
    if (lower.compare(0, std::char_traits<char>::length(names[k]), names[k]) == 0) return k + 1;
  return 0;
}
