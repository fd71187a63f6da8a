#include "run/run_simulation.h"

#include <chrono>
#include <cstdio>
#include <array>

#include "calibration/analyzers.h"
#include "calibration/calibration_drivers.h"
#include "calibration/calibration_steps.h"
#include "channel/channel_steps.h"
#include "input/input_steps.h"
#include "input/replace_values.h"
#include "output/output_steps.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "run/not_built.h"
#include "run/run_record.h"
#include "run/run_steps.h"
#include "sewer/sewer_steps.h"
#include "subsurface/subsurface_steps.h"
#include "surface/surface_steps.h"
#include "transport/transport_steps.h"
#include "input/run_carryover.h"

namespace {

using step_fn = void (*)(model_state&);

// One row of the set-up sequence: its steps in order and whether the
// pending error is reported (and the stop flag obeyed) after them.
struct setup_row {
  const char* what;
  std::array<step_fn, 3> steps;  // unused slots are null
  bool check;
};

void write_startup_heading(model_state& ms);
void setup_contaminant_outputs(model_state& ms);
void setup_analyzers(model_state& ms);

// Reads the project file. A card of a process this build lacks stops the run
// here, before anything is opened or written for it.
void read_project(model_state& ms) {
  if (!read_project_cards(ms.project_file_path, ms)) return;
  if (error_record.code == 0 && refuse_not_built_cards(ms)) return;
  copy_run_parameters(ms);
}

void check_options(model_state& ms) {
  // A calibration trial is a trial whatever the project file says.
  if (ms.calib != nullptr) ms.optimize = 1;
  check_project_options(ms);
}

const setup_row setup_sequence[] = {
    {"read the project file", {read_project}, true},
    {"check the options", {check_options}, true},
    {"open the run's files", {open_run_files}, true},
    {"start-up heading", {write_startup_heading}, false},
    {"check the timing", {check_run_timing}, true},
    {"build the grid and read the inputs", {init_model_inputs}, true},
    {"map outputs", {setup_map_outputs}, true},
    {"link/node headers", {write_linknode_headers}, true},
    {"constituent outputs", {setup_contaminant_outputs}, true},
    {"cell connectivity", {build_cell_connectivity}, true},
    {"surface slopes", {compute_surface_slopes}, true},
    {"precipitation events", {init_precip_events}, true},
    {"initial soil state", {init_soil_state}, true},
    {"channel inputs", {init_chan_inputs}, true},
    {"calibration record and exchange maps", {alloc_calib_output, init_coupling_exchange}, true},
    {"XY outputs", {setup_xy_outputs}, true},
    {"surface volume, soil constituents, clocks", {init_ov_volume, init_soil_constituents, init_run_clocks}, true},
    {"shift relative time series", {shift_relative_time_series}, false},
    {"analyzers", {setup_analyzers}, false},
};

void notify_step(model_state& ms) { notify_analyzers(ms, analyzer_step); }

// One pass of the time loop, in order; every step is followed by the check
// except the last, which tells the analyzers that the pass is done.
const step_fn loop_sequence[] = {
    advance_clock,        read_precip_event,     start_event,
    update_precip,        apply_precip,          ov_point_source_step,
    et_step,              hmet_step,             infiltration_step,
    sacramento_step,      soil_contam_step,      overland_step,
    superlink_step,       sed_contam_step,       ov_contam_sources_step,
    ov_contam_transport_step, groundwater_step,  olake_step,
    channel_step,         chan_point_input_step, track_peak_flow,
    chan_sed_contam_step, chan_contam_sources_step, chan_contam_transport_step,
    print_progress,       check_end,             event_exchange,
    end_event,            write_hydrographs,     write_maps,
};

void write_startup_heading(model_state& ms) {
  if (std::FILE* f = ms.summary_file.stream) {
    std::fprintf(f, "\n\n");
    std::fprintf(f, "_________TORVA start-up information________\n");
    std::fprintf(f, "Run parameters read from KEP project file: %s\n", ms.project_file_path.c_str());
  }
  if (carryover().replace_active) print_replace_values(ms.summary_file);
}

void setup_contaminant_outputs(model_state& ms) {
  if (!ms.all_contam_output) return;
  if (ms.ov_con_trans) setup_contaminant_maps(ms);
  if (ms.chan_con_trans) setup_contaminant_channel_outputs(ms);
}

void setup_analyzers(model_state& ms) {
  if (ms.analyzers) read_analyzers(ms, ms.analyzer_file);
  notify_analyzers(ms, analyzer_setup_done);
}

// Reports a pending code; true when the run must stop.
bool check_stop() {
  if (error_record.code > 0) report_error(error_record);
  return error_record.stop != 0;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

enum class run_end { normal, error, stop };

run_end run_setup(model_state& ms, std::chrono::steady_clock::time_point start) {
  for (const setup_row& row : setup_sequence) {
    for (step_fn step : row.steps)
      if (step != nullptr) step(ms);
    if (row.check && check_stop()) return run_end::stop;
  }
  double setup_time = seconds_since(start);
  if (carryover().replace_active) print_replace_usage(ms.summary_file);
  if (!ms.super_quiet) std::printf("total time to init(s): %8.1lf\n", setup_time);
  if (error_record.code != 0) {
    notify_analyzers(ms, analyzer_error_end);
    return run_end::error;
  }
  if (!ms.super_quiet) std::printf("Running....\n");
  if (ms.summary_file.stream) std::fprintf(ms.summary_file.stream, "Running.... \n\n");
  return run_end::normal;
}

run_end run_time_loop(model_state& ms) {
  for (;;) {
    for (step_fn step : loop_sequence) {
      step(ms);
      if (check_stop()) return run_end::stop;
    }
    notify_step(ms);
    if (error_record.code != 0) {
      notify_analyzers(ms, analyzer_error_end);
      return run_end::error;
    }
    if (!ms.running) break;
  }
  write_summary(ms);
  if (check_stop()) return run_end::stop;
  notify_analyzers(ms, analyzer_normal_end);
  return run_end::normal;
}

}  // namespace

int run_simulation(const std::string& project_file, calib_output* calibration, run_carryover& carry) {
  const carryover_scope installed(carry);
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<model_state> ms = init_model_state();
  error_record.clear();
  if (calibration != nullptr) {
    ms->optimize = 1;
    ms->calib = calibration;
  }
  ms->project_file_path = project_file;

  run_end end = run_setup(*ms, start);
  if (end == run_end::normal)
    end = run_time_loop(*ms);
  else
    discard_setup_outputs(*ms);

  close_model_files(*ms);
  std::fflush(stdout);
  std::fflush(stderr);
  free_model_state(*ms);
  ms.reset();

  double run_time = seconds_since(start);
  file_handle out_time;
  if (open_file_handle(out_time, "out_time.out", "a"))
    std::fprintf(out_time.stream, "total time (s): %8.2lf\n", run_time);
  if (run_record.processors > 1)
    std::printf("%d: Run time: %6.2lf(s) \n", run_record.msg_process, run_time);
  else
    std::printf("Run time: %6.2lf(s) \n", run_time);
  std::fflush(stdout);

  int result = error_record.code;
  if (result == 0 && (end == run_end::error || error_record.failed)) result = 1;
  close_file_handle(out_time);
  return result;
}
