// The run parameters: the first two set-up steps of every run, which fill
// the switches and values of every process. The project
// file's cards are read into the card records of model_state, then turned
// into the run's switches and converted values; the option check then
// refuses combinations that cannot run together.
//
// Card values that are copied unchanged stay in the card records
// (ms.project, ms.general, ms.precip) and are read there. model_state holds
// what this step derives, converts or takes only under a condition: the
// channel, infiltration, precipitation and map-format switches, the soil and
// evapotranspiration map switches (card or mapping table), the channel cards
// of explicit routing, the groundwater switches, depths in cm, the uniform
// rain start and the channel hot-start names. (The VIRN exchange names carry
// their "exchange/" folder from the card reader on.)
#pragma once

#include <string>

struct model_state;

// Set by the card pause; stays on for the rest of the process.
extern int pause_on_error;

// Entries of the mapping table checklist (model_state::mapping_table_presence).
enum mapping_presence_entry {
  presence_roughness = 1,
  presence_ga_infiltration = 4,
  presence_evapotranspiration = 8,
  presence_wetlands = 12,
  presence_groundwater = 15,
};

// Reads the project file and fills the run's switches and values. Stores
// code 3 (the project file was not found) or 5 (map type 4) with the stop
// flag set; a code of the project-file reader is left for the driver.
void read_run_parameters(const std::string& project_file, model_state& ms);
// The two halves of read_run_parameters: reading the project file into the
// card records (false when it could not be opened: code 3 is stored), then
// turning the cards into the run's switches, constants and names.
bool read_project_cards(const std::string& project_file, model_state& ms);
void copy_run_parameters(model_state& ms);

// Stores the code of the first option conflict (6 to 46); the warnings 39 and
// 41 are reported at once and the checks go on. Clears the soil map switches
// that the soil tables replace, sets the channel sediment switch and clears
// the channel discharge output without explicit routing.
void check_project_options(model_state& ms);
