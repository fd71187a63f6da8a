// The keywords of the channel input file and the grid-stream file, and the
// one routine that classifies a line by its first token.
#pragma once

#include <string>

enum chan_card {
  card_alpha = 1, card_beta = 2, card_theta = 3, card_dx = 4, card_links = 5, card_maxnodes = 6,
  card_connect = 7, card_link = 8, card_nodes = 9,
  card_trapezoid = 10, card_trapezoid_subsurface = 11, card_trapezoid_erode = 12,
  card_trapezoid_subsurface_erode = 13, card_breakpoint = 14, card_breakpoint_erode = 15,
  card_breakpoint_subsurface = 16, card_breakpoint_subsurface_erode = 17,
  card_erodible = 18, card_subsurface = 19, card_lake = 20, card_mlake = 21, card_structure = 22,
  card_structtype = 23, card_mannings_n = 24, card_max_erosion = 25, card_bed_conductivity = 26,
  card_bed_thickness = 27, card_dispersion_coeff = 28, card_decay_coeff = 29, card_num_outlets = 30,
  card_node = 31, card_elev = 32, card_xsec = 33, card_bottom_width = 34, card_bankfull_depth = 35,
  card_side_slope = 36, card_x1 = 37, card_x_y = 38, card_npairs = 39, card_streamcells = 40,
  card_cellij = 41, card_numnodes = 42, card_linknode = 43, card_numstructs = 44,
  card_upinvert = 45, card_downinvert = 46, card_inlet_disch_coeff = 48, card_rev_flow_disch_coeff = 50,
  card_slope = 51, card_length = 52, card_width = 53, card_height = 54, card_diameter = 56,
  card_rough_coeff = 57, card_a_value = 58, card_b_value = 59, card_minwse = 60, card_initwse = 61,
  card_maxwse = 62, card_numpts = 63, card_crest_length = 64, card_crest_low_elev = 65,
  card_crest_low_loc = 66, card_discharge_coeff_forward = 67, card_discharge_coeff_reverse = 68,
  card_steep_slope = 69, card_shallow_slope = 70, card_pointsource = 71, card_num_interp = 72,
  card_pumpto = 73, card_other = 74,
};

// Classifies the first token of the line (after blanks, tabs and newlines,
// up to the next of them; a comma or carriage return belongs to the token),
// compared whole and without regard to case, and removes it from the line so
// that the number readers take the values after it. A blank line or an
// unknown word gives card_other.
int chan_card_id(std::string& line);

// How many values a card's line holds after its keyword: from `least` to
// `most`. CONNECT (three, then as many upstream links as its third value
// says) and the unknown lines answer -1 for both.
struct chan_card_fields {
  int least = 0;
  int most = 0;
};
chan_card_fields chan_card_value_count(int id);

// Why the values after a card's keyword (`values`, the line with its keyword
// taken off) are not the `want` values the card takes, for a refusal naming
// the line: "DX takes 1 value; the line holds 2 values: \"1,5\"."; empty
// when they are.
std::string chan_card_fields_fault(int id, chan_card_fields want, const std::string& values);

// The keyword of a card id as files write it ("MANNINGS_N"), for messages;
// the first of its spellings.
std::string chan_card_name(int id);

// The structure kind (struct_kind of channel_network.h) a STRUCTTYPE word
// begins with, ignoring case ("weir_2" is a weir); 0 for none.
int structure_kind(const std::string& word);
