// The nutrient module's outputs: per aquatic species an overland mass and
// concentration map and a channel mass and concentration link/node file
// (cards out_ov_* and out_st_*), the overland total nitrogen and phosphorus
// maps and the channel total nitrogen, Kjeldahl nitrogen and phosphorus
// files (cards total_*), and the outlet series of the species (cards
// out_hyd_*).
#pragma once

#include <array>

#include "output/linknode_files.h"
#include "output/map_writer.h"
#include "output/output_parts.h"

struct output_view;

// The nine species of the nutrient module, in their fixed order, with their
// map names and object ids and their link/node kinds.
struct vok_species_output {
  const char* mass_map;
  int mass_id;
  const char* conc_map;
  int conc_id;
};
inline constexpr std::array<vok_species_output, 9> vok_species_outputs = {{
    {"OV_no2_mass", 1025, "OV_no2_conc", 1026},
    {"OV_no3_mass", 1028, "OV_no3_conc", 1029},
    {"OV_nh4_mass", 1031, "OV_nh4_conc", 1032},
    {"OV_on_mass", 1034, "OV_on_conc", 1035},
    {"OV_op_mass", 1037, "OV_op_conc", 1038},
    {"OV_dp_mass", 1040, "OV_dp_conc", 1041},
    {"OV_alg_mass", 1046, "OV_alg_conc", 1047},
    {"OV_cbod_mass", 1049, "OV_cbod_conc", 1050},
    {"OV_do_mass", 1052, "OV_do_conc", 1053},
}};
inline constexpr int vok_total_ov_n_id = 1055;
inline constexpr int vok_total_ov_p_id = 1056;
// Link/node kinds: species i (0..8) mass i + 8, concentration i + 17; the
// channel totals 28, 29 and 30.
inline constexpr int vok_total_n_kind = 28, vok_total_kn_kind = 29, vok_total_p_kind = 30;

// Set-up (card nutrients): binds and opens the writers the cards ask for.
// A data set that cannot be opened stops the run (code 59); a link/node file
// that cannot be opened is reported and skipped.
void setup_vok_outputs(const output_view& v);

// At every map time: refreshes the nutrient totals and writes a step of
// every writer.
void write_nutrient_output(const output_view& v);

// At every hydrograph time: per species with an out_hyd_* card, a line of
// time and outlet concentration and of time and outlet mass.
void write_kinetics_series(const output_view& v);
