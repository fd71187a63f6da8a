// Opening of the run's card-named files at set-up. `open_run_files` (declared
// with the other set-up steps in output/output_steps.h) walks one table of
// rows in a fixed order; each row names a file by its card, the run_files
// handle it goes into, its mode and the condition under which it is opened.
#pragma once

#include <span>
#include <string>

#include "base/error_codes.h"
#include "base/file_handle.h"

struct infil_method;
struct output_view;
struct project_cards;
struct run_files;

using state_test = bool (*)(const output_view&);
using state_name = std::string (*)(const output_view&);
using state_action = void (*)(const output_view&);

// Where a row's file name comes from: a card's value as it stands (the
// card is then known, for a message naming it) or a function of the run.
struct row_name {
  state_name fn = nullptr;
  std::string project_cards::*member = nullptr;

  constexpr row_name() = default;
  constexpr row_name(std::nullptr_t) {}
  constexpr row_name(state_name f) : fn(f) {}
  constexpr explicit row_name(std::string project_cards::*m) : member(m) {}
  std::string operator()(const output_view& v) const;
};

// One row of an opening table. A row with an action opens nothing: it runs
// the action (when its condition holds) and the walk goes on.
struct run_file_row {
  const char* role;                 // the file's role, printed by the code-4 message
  row_name name;                    // the file name, as the card gave it
  file_handle run_files::*handle;
  const char* mode;                 // "r" or "w"
  state_test when;                  // the row is skipped when false
  state_test excused = nullptr;     // a failed open is no error when this holds
  bool go_on = false;               // a failure is stored but later rows are still opened
  int code = err_file_open;         // 48 to 51: the location-output codes, with `list_name`
  row_name list_name = nullptr;     // the location list that goes with an output
  state_action opened = nullptr;    // runs after a successful open
  state_action action = nullptr;    // a row without a file
};

// The rows of open_run_files in their order, and those of the nutrient
// hydrograph totals.
std::span<const run_file_row> run_file_rows();
std::span<const run_file_row> nutrient_total_rows();

// Opens the rows whose condition holds, in order. A failure stores its code
// in error_record; returns false when a failure ends the walk.
bool open_file_rows(const output_view& v, std::span<const run_file_row> rows);

// Opens the nutrient outputs at the hydrograph locations: the three channel
// totals, then the ".conc" and ".mass" files of every aquatic species whose
// out_hyd card is given. The first failure stores code 4 and ends it.
void open_nutrient_hydrograph_files(const output_view& v);

// The header line of "evap_out" for an infiltration method.
std::string evap_out_header(const infil_method& method);
