#include "run/not_built.h"

#include <algorithm>
#include <cctype>

#include "run/error_record.h"
#include "run/model_state.h"

namespace {

using sv = std::string_view;

constexpr sv channel_mesh[] = {"CHAN_MESH"};

constexpr sv contaminants[] = {
    "OV_CON_MAP",
    "OUT_CON_LOCATION",
    "OUT_MASS_LOCATION",
    "OV_DECAY_COEF",
    "OV_DISP_COEF",
    "OV_UPTAKE_RATE",
    "SOIL_KINETICS_TIMESTEP_FACTOR",
    "OV_MASS_LOAD",
    "OV_POINT_SOURCE",
};

constexpr sv nutrients[] = {
    "NUTRIENTS",     "AQ_ENV",       "SOURCEFILE",  "OV_INIT_NO2",  "OV_INIT_NO3",  "OV_INIT_NH4",   "OV_INIT_ON",
    "OV_INIT_OP",    "OV_INIT_DP",   "OV_INIT_ALG", "OV_INIT_CBOD", "OV_INIT_DO",   "OV_DOC_INIT",   "OV_DOC_FOC",
    "OV_DISPERSION", "ST_INIT_NO2",  "ST_INIT_NO3", "ST_INIT_NH4",  "ST_INIT_ON",   "ST_INIT_OP",    "ST_INIT_DP",
    "ST_INIT_ALG",   "ST_INIT_CBOD", "ST_INIT_DO",  "OUT_OV_NO2",   "OUT_OV_NO3",   "OUT_OV_NH4",    "OUT_OV_ON",
    "OUT_OV_OP",     "OUT_OV_DP",    "OUT_OV_ALG",  "OUT_OV_CBOD",  "OUT_OV_DO",    "OUT_ST_NO2",    "OUT_ST_NO3",
    "OUT_ST_NH4",    "OUT_ST_ON",    "OUT_ST_OP",   "OUT_ST_DP",    "OUT_ST_ALG",   "OUT_ST_CBOD",   "OUT_ST_DO",
    "OUT_HYD_NO2",   "OUT_HYD_NO3",  "OUT_HYD_NH4", "OUT_HYD_ON",   "OUT_HYD_OP",   "OUT_HYD_DP",    "OUT_HYD_ALG",
    "OUT_HYD_CBOD",  "OUT_HYD_DO",   "TOTAL_OV_N",  "TOTAL_OV_P",   "TOTAL_CHAN_N", "TOTAL_CHAN_KN", "TOTAL_CHAN_P",
    "CHAN_PH",       "SOILS_VOK_P",  "SOILS_VOK_C", "SOILS_VOK_N",  "NO2_KOC",      "NO3_KOC",       "NH4_KOC",
    "ON_KOC",        "OP_KOC",       "DP_KOC",      "NO2_KM",       "NO3_KM",       "NH4_KM",        "ON_KM",
    "OP_KM",         "DP_KM",
};

constexpr sv calibration[] = {"CALIB_COMP_DATA", "CALIB_OBS_DATA", "CALIB_OBJ_FUNC"};

const not_built_process table[] = {
    {"Mesh channel routing", channel_mesh},
    {"Contaminant transport", contaminants},
    {"Nutrients", nutrients},
    {"Calibration settings of the project file", calibration},
};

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
