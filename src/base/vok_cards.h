// The nutrient container of the VOK module as the cards fill it: created by the
// card nutrients, filled by the nutrient cards of the project file. Its set-up
// and release are in transport/vok_container.h.
#pragma once

#include <array>
#include <string>

// One input slot of the overland or stream initial values.
struct vok_input_slot {
  int mode = 0;          // 0 card absent, 1 map name, 2 card without a value (mapping table), 3 uniform value
  double value = 0.0;    // the uniform value (mode 3)
  std::string map_name;  // the map (mode 1)
};

// One species output: a flag and a file name.
struct vok_output_slot {
  int on = 0;
  std::string file_name;
};

inline constexpr int vok_ov_input_slots = 12;  // no2 no3 nh4 on op dp alg cbod do, doc_init, doc_foc, dispersion
inline constexpr int vok_st_input_slots = 9;   // no2 no3 nh4 on op dp alg cbod do
inline constexpr int vok_output_species = 9;

struct vok_container {
  std::string aq_env;  // aquatic environment file (card aq_env)
  std::array<vok_input_slot, vok_ov_input_slots> ov_inputs;
  std::array<vok_input_slot, vok_st_input_slots> st_inputs;
  std::array<vok_output_slot, vok_output_species> ov_outputs;   // cards out_ov_*
  std::array<vok_output_slot, vok_output_species> st_outputs;   // cards out_st_*
  std::array<vok_output_slot, vok_output_species> hyd_outputs;  // cards out_hyd_*
};
