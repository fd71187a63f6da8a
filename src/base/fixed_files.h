// Every file the program may write under a name of its own rather than one
// a card gives. Each writer takes its name from here, and the output
// collision check (output/file_collisions.cpp) sets each one against the
// files a run reads, so that no fixed name is written unchecked: a new
// fixed file is a row here, and the check does not compile until it says
// when a run writes it.
#pragma once

#include <array>
#include <cstddef>
#include <string>

enum class fixed_file {
  maskmap,             // the numbered mask, written by every run that passes its set-up
  out_time,            // the run times, appended at every run's end
  gw_hotstart,         // the groundwater hot start
  satsource,           // the saturated source map
  evap_out,            // the evaporation output of the soil-water methods
  short_links,         // the channel network's links of one node
  bad_thalweg,         // the channel network's beds above their cells
  superlink_flows,     // the storm-sewer exchange log
  new_bed_elevations,  // the channel bed elevations after channel sediment
  optimize_output,     // the optimisation output of a bare OPTIMIZE card or a calibration trial
  rux_summary,         // the RUX event list
  // The calibration's own files, set against the run's by the calibration's
  // list of its files (calibration/calib_files.h).
  sce_output,
  sce_best,
  sce_log,
  mc_best,
  results_all,
  mc_log,    // a pattern of the process number: "log_file_p%d.log"
  cost_log,  // "%d_cost.out"
  obs_log,   // "%d_obs.log"
};
inline constexpr std::size_t fixed_file_count = static_cast<std::size_t>(fixed_file::obs_log) + 1;

struct fixed_file_row {
  fixed_file id;
  const char* name;  // as the writer opens it (a printf pattern of the process number where `numbered`)
  const char* who;   // what the collision check calls the file
  bool numbered = false;
  bool beside = false;  // written first under its beside name and put in place whole (base/file_replace.h)
};

// The table, in the order of `fixed_file`. The calibration's rows are named
// by what the calibration calls them in its list of files.
inline constexpr std::array<fixed_file_row, fixed_file_count> fixed_files{{
    {fixed_file::maskmap, "maskmap", "the run"},
    {fixed_file::out_time, "out_time.out", "the run"},
    {fixed_file::gw_hotstart, "hotstart_file", "the groundwater hot start (card GW_SIMULATION)", false, true},
    {fixed_file::satsource, "satsource_file", "the saturated source map (card WATER_TABLE)"},
    {fixed_file::evap_out, "evap_out", "the evaporation output (card INF_REDIST, INF_LAYERED_SOIL or INF_RICHARDS)"},
    {fixed_file::short_links, "short_links.out", "the channel network's short links (card CHAN_EXPLIC)"},
    {fixed_file::bad_thalweg, "bad_thalweg.out", "the channel network's thalweg check (card CHAN_EXPLIC)"},
    {fixed_file::superlink_flows, "superlink_flows.out", "the storm-sewer flows (card STORM_SEWER)"},
    {fixed_file::new_bed_elevations, "new_bed_elevations.txt", "the channel bed elevations (channel sediment)"},
    {fixed_file::optimize_output, "torva_optim.out",
     "the optimisation output (card OPTIMIZE without a name, or a calibration)"},
    {fixed_file::rux_summary, "exchange/RUX_PRECIP.SUM", "the RUX event list (card RUX_EVENT_NUM 0)"},
    {fixed_file::sce_output, "sce_output.out", "output"},
    {fixed_file::sce_best, "sce_best.out", "best point"},
    {fixed_file::sce_log, "sce_log_file.txt", "log"},
    {fixed_file::mc_best, "best.out", "best point"},
    {fixed_file::results_all, "results_all.out", "results"},
    {fixed_file::mc_log, "log_file_p%d.log", "log", true},
    {fixed_file::cost_log, "%d_cost.out", "cost log", true},
    {fixed_file::obs_log, "%d_obs.log", "observation log", true},
}};

// The name a writer opens (a numbered row's pattern as it stands).
constexpr const char* fixed_file_name(fixed_file f) { return fixed_files[static_cast<std::size_t>(f)].name; }
// The name a writer opens, with `process` filled in for a numbered row.
std::string fixed_name(fixed_file f, int process = 0);
