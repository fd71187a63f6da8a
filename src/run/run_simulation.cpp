#include "run/run_simulation.h"

#include <chrono>
#include <cstdio>
#include <omp.h>

#include "calibration/analyzers.h"
#include "calibration/calibration_drivers.h"
#include "input/replace_values.h"
#include "input/time_series.h"
#include "output/output_steps.h"
#include "run/calibration_view_of.h"
#include "run/channel_verbs.h"
#include "run/constituents_verbs.h"
#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "base/file_handle.h"
#include "base/fixed_files.h"
#include "run/grid_steps.h"
#include "base/interrupt.h"
#include "base/mask_load.h"
#include "run/model_state.h"
#include "run/not_built.h"
#include "run/output_verbs.h"
#include "run/overland_verbs.h"
#include "base/process_verbs.h"
#include "run/progress.h"
#include "run/project_file.h"
#include "run/rainfall_verbs.h"
#include "run/run_end_note.h"
#include "run/run_parameters.h"
#include "base/run_record.h"
#include "run/run_steps.h"
#include "run/sewer_verbs.h"
#include "run/subsurface_verbs.h"
#include "base/team_governor.h"
#include "base/team_placement.h"
#include "base/text_format.h"
#include "base/thread_count.h"
#include "run/weather_rows.h"
#include "run/work_given.h"
#include "base/written_files.h"
#include "subsurface/subsurface_steps.h"
#include "transport/transport_steps.h"
#include "input/run_carryover.h"
#include "run/process_table.h"

namespace {

using step_fn = void (*)(model_state&);

// One row of the set-up sequence: a step of the run itself, or the walk of
// the process table at one set-up phase. After a checked row a pending code
// is reported and the stop flag obeyed; a phase walk checks after every
// process step.
struct setup_row {
  const char* what;
  step_fn run;          // null: the processes' steps of `phase`
  setup_phase phase;
  bool check;
};

constexpr bool unchecked = false;

// Put after the summary's name, the file that keeps the summary of a run
// refused (or interrupted) at set-up when the user had a summary there.
const std::string refused_summary_suffix = ".refused";

constexpr setup_row run_row(const char* what, step_fn run, bool check = true) {
  return {what, run, setup_phase::ground, check};
}
constexpr setup_row process_row(const char* what, setup_phase phase) { return {what, nullptr, phase, true}; }

void write_startup_heading(model_state& ms);
void setup_analyzers(model_state& ms);

// Reads the project file. A card of a process this build lacks stops the run
// here, before anything is opened or written for it.
void read_project(model_state& ms) {
  ms.project_file_read = planned_file_name(ms.project_file_path, false);
  if (!read_project_cards(ms.project_file_path, ms)) return;
  // A card refused while reading stops the run here, before its values are used.
  if (error_record.code != 0 || refuse_not_built_cards(ms)) return;
  copy_run_parameters(ms);
}

// The output folder (cards output_folder, replace_folder) is made when
// missing and must take a file before anything is written: a run never falls
// back to the working directory, where it could overwrite another run's files.
void check_output_folder(model_state&) {
  if (output_dir().empty()) return;
  std::string where;
  const std::string problem = output_folder_problem("", where);
  if (problem.empty()) return;
  print_message(nullptr, "\nError: the output folder " + where +
                             " (card OUTPUT_FOLDER or REPLACE_FOLDER) cannot be written: " + problem +
                             ".\nCorrect the card in the project file.  TORVA terminating.\n");
  error_record.set(own_message_code);
  error_record.stop = 1;
}

// The runs of a batch differ only by the replacement values they load: a
// batch without them makes the same run again.
void warn_batch_without_replacement(model_state& ms) {
  const run_carryover& carry = carryover();
  if (carry.batch_runs < 1 || !ms.project.replace_params.empty()) return;
  print_message(summary_log, format_text("Warning: batch mode (-b%d) without card REPLACE_PARAMS in project file %s: "
                                         "a batch's runs differ only by the replacement values they load, so "
                                         "every run of this batch is the same run, with the same values.\n",
                                         carry.batch_runs, ms.project_file_path.c_str()));
}

void check_options(model_state& ms) {
  // A calibration trial is a trial whatever the project file says.
  if (ms.calib != nullptr) ms.optimize = 1;
  check_project_options(ms);
}

const setup_row setup_sequence[] = {
    run_row("read the project file", read_project),
    run_row("check the options", check_options),
    run_row("check the output folder", check_output_folder),
    run_row("check the files the run writes", check_file_collisions),
    run_row("open the run's files", open_run_files),
    run_row("start-up heading", write_startup_heading, unchecked),
    run_row("cards given twice", [](model_state& ms) { report_repeated_cards(ms.project); }),
    run_row("cards no process uses", [](model_state& ms) { warn_unused_cards(ms.project, ms.setup_warnings); },
            unchecked),
    run_row("a batch without replacement values", warn_batch_without_replacement, unchecked),
    run_row("check the timing", check_run_timing),
    run_row("build the grid", build_grid),
    process_row("ground inputs", setup_phase::ground),
    process_row("surface inputs", setup_phase::surface),
    process_row("initial water", setup_phase::initial_water),
    process_row("networks", setup_phase::networks),
    process_row("output files", setup_phase::outputs),
    run_row("cell connectivity", build_cell_connectivity),
    run_row("surface slopes", compute_surface_slopes),
    process_row("events", setup_phase::events),
    process_row("inflows, exchanges and records", setup_phase::exchange),
    process_row("initial volumes", setup_phase::volumes),
    run_row("clocks", init_run_clocks),
    run_row("shift relative time series", [](model_state& ms) { shift_relative_time_series(ms); }, unchecked),
    run_row("work given beyond the run's end", check_work_given),
    run_row("analyzers", setup_analyzers, unchecked),
};

void notify_step(model_state& ms) { notify_analyzers(ms, analyzer_step); }

// An event is only called finished once what the run wrote before its end
// has safely reached the files.
void end_event_after_writes(model_state& ms) {
  if (ms.event_ended && !check_model_files(ms, true)) return;
  end_event(ms);
}

// One pass of the time loop, in order; every step is followed by the check
// except the last, which tells the analyzers that the pass is done. The
// exchange steps (run/exchange_steps.h) stand beside the processes they
// join: what one process leaves for another, the driver passes on.
const step_fn loop_sequence[] = {
    advance_clock,          announce_event_start,     read_precip_event,
    start_event,            update_precip,            keep_depths_for_sewer_slices,
    apply_precip,
    melt_snow_into_rain,    ov_point_source_step,     wake_infiltration_for_point_sources,
    et_step,
    hmet_step,              evaporate_chan_lakes,     lake_cells_to_sediment,
    frozen_ground_step,     melt_snow_between_events, infiltration_step,
    sacramento_step,
    soil_contam_step,       xy_overland_boundary,     route_surface_and_sewer,
    erode_routed_surface,   settle_dry_surface,
    book_lake_border_volumes, storm_sewer_step,       pass_sewer_cell_water,
    sed_contam_step,
    ov_contam_sources_step, ov_contam_transport_step, xy_groundwater_boundary,
    hand_over_tile_drain_volumes, groundwater_step,   restart_surface_at_water_table,
    still_channel_step,     olake_step,               channel_step,
    channel_sediment_exchange, book_seepage_volumes,  chan_point_input_step,
    track_peak_flow,        chan_sed_contam_step,     chan_contam_sources_step,
    chan_contam_transport_step, print_progress,       check_end,
    event_exchange,         end_event_after_writes,   write_hydrographs,
    write_maps,
};

void write_startup_heading(model_state& ms) {
  if (std::FILE* f = ms.summary_file.stream) {
    std::fprintf(f, "\n\n");
    std::fprintf(f, "_________TORVA start-up information________\n");
    std::fprintf(f, "Run parameters read from KEP project file: %s\n", ms.project_file_path.c_str());
    if (!ms.project.unknown_cards.empty()) {
      std::fprintf(f, "Unknown cards, not read:\n");
      for (const std::string& card : ms.project.unknown_cards) std::fprintf(f, "  %s\n", card.c_str());
    }
  }
  if (carryover().replace_active) print_replace_values(ms.summary_file);
}

void setup_analyzers(model_state& ms) {
  if (ms.analyzers) read_analyzers(view_of_analyzer(ms), ms.analyzer_file);
  notify_analyzers(ms, analyzer_setup_done);
}

// Reports a pending code; true when the run must stop.
bool check_stop() { return report_pending(error_record); }

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// After a signal the pass's writes are done; the run says where it stopped
// and ends like a run that stopped on an error, keeping what it wrote.
void report_interrupt(model_state& ms) {
  const calendar_fields& d = ms.current_date;
  char text[160];
  std::snprintf(text, sizeof text,
                "\nrun interrupted at %04d-%02d-%02d %02d:%02d (%.2f minutes into the run, step %d) by signal %d\n",
                d.year, d.month, d.day, d.hour, d.minute, ms.elapsed_minutes, ms.step_counter, interrupt_signal());
  print_message(summary_log, text);
  notify_analyzers(ms, analyzer_error_end);
}

// A signal after the last pass does not cut the end-of-run writes short:
// the files are made in full, and the run says the signal came.
void say_end_writes_interrupted() {
  char text[200];
  std::snprintf(text, sizeof text,
                "\nrun interrupted during the end-of-run writes by signal %d: they were made in full, every file of "
                "the run is complete\n",
                interrupt_signal());
  print_message(summary_log, text);
}

// A signal during set-up ends the run before its time steps.
void report_setup_interrupt(const char* row) {
  char text[160];
  std::snprintf(text, sizeof text, "\nrun interrupted during set-up (%s) by signal %d\n", row, interrupt_signal());
  print_message(summary_log, text);
}

// The set-up rows in order; `stopped_at` names the row that ended the run.
run_end run_setup(model_state& ms, std::chrono::steady_clock::time_point start, const char*& stopped_at) {
  for (const setup_row& row : setup_sequence) {
    stopped_at = row.what;
    if (row.run == nullptr) {
      if (!setup_processes(ms, row.phase)) return run_end::stop;
    } else {
      row.run(ms);
      if (row.check && check_stop()) return run_end::stop;
    }
    if (interrupt_signal() != 0) {
      report_setup_interrupt(row.what);
      return run_end::interrupted;
    }
    if (!check_console(summary_log)) {
      check_stop();
      return run_end::stop;
    }
  }
  stopped_at = "the end of set-up";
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

// Puts the whole team back when the time steps end.
struct thread_count_scope {
  int team;
  explicit thread_count_scope(int t) : team(t) {}
  ~thread_count_scope() { omp_set_num_threads(team); }
  thread_count_scope(const thread_count_scope&) = delete;
  thread_count_scope& operator=(const thread_count_scope&) = delete;
};

// The time steps. Without a thread count from the user, each step runs on
// the whole team or on one thread, as the governor finds faster on the
// machine as loaded now (base/team_governor.h).
run_end run_time_loop(model_state& ms, mask_load_meter& mask_load) {
  const int team = run_record.processors;
  team_governor governor(run_record.threads_asked ? 1 : team, [&mask_load] { return mask_load.crowded(); });
  const bool governed = !run_record.threads_asked && run_record.processors > 1;
  const thread_count_scope restore_team(run_record.processors);
  team_placement placement(run_record.processors);
  if (!governed) placement.master_on_team(true);
  ms.steps_started_s = steady_seconds();
  for (;;) {
    const auto step_start = std::chrono::steady_clock::now();
    if (governed) {
      mask_load.step();
      const int threads = governor.threads_for_next_step();
      omp_set_num_threads(threads);
      placement.master_on_team(threads > 1);
    }
    // A signal ends the pass after the step it came in: a step whose
    // sub-steps run long stops between two of them.
    bool cut_short = false;
    for (step_fn step : loop_sequence) {
      step(ms);
      if (check_stop()) return run_end::stop;
      if ((cut_short = interrupt_signal() != 0)) break;
    }
    if (!cut_short) {
      if (governed) governor.step_took(seconds_since(step_start));
      notify_step(ms);
    }
    // A write lost during the pass stops the run before it reports more.
    check_model_files(ms);
    check_console(summary_log);
    if (check_stop()) {
      restate_output_counts(ms);
      return run_end::stop;
    }
    // Once a pass has made its writes (the first hydrograph line is at time
    // 0), the files the run opened are its own: a run stopped before that is
    // taken back as a refused set-up is.
    if (!cut_short) stop_noting_written_files();
    if (interrupt_signal() != 0) {
      restate_output_counts(ms);
      report_interrupt(ms);
      return run_end::interrupted;
    }
    if (error_record.code != 0) {
      notify_analyzers(ms, analyzer_error_end);
      return run_end::error;
    }
    if (!ms.running) break;
  }
  write_summary(ms);
  check_model_files(ms);
  std::fflush(stdout);
  check_console(summary_log);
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
  start_noting_written_files();
  if (calibration != nullptr) {
    ms->optimize = 1;
    ms->calib = calibration;
  }
  ms->project_file_path = project_file;
  // The load of the run's processors is watched from the start: the set-up
  // gives the first judgement its interval.
  mask_load_meter mask_load(run_record.processors);

  const char* setup_row = nullptr;
  run_end end = run_setup(*ms, start, setup_row);
  // A refused set-up leaves no file it made but the summary with its
  // message, out_time.out included; a set-up that stops without a failure
  // (the RUX event list) keeps what it wrote.
  // A set-up cut short by a signal is taken back as a refused one is.
  const bool refused = end != run_end::normal && (end == run_end::error || error_record.failed);
  bool taken_back = refused || end == run_end::interrupted;
  carry.setup_refused = refused;
  if (end == run_end::normal) {
    // The earlier run's files are kept until this run has written its first
    // output line: a run stopped in its first pass (a signal, a full disk)
    // is taken back too.
    end = run_time_loop(*ms, mask_load);
    setup_row = nullptr;
    taken_back = noting_written_files();
  }
  // Said while the summary is open; a signal that comes as the files close
  // is said on the console alone.
  const bool end_signal_said = end == run_end::normal && interrupt_signal() != 0;
  if (end_signal_said) say_end_writes_interrupted();
  if (!taken_back) stop_noting_written_files();
  say_run_end(*ms, end, setup_row, interrupt_signal());
  const std::string summary_name = ms->summary_file.name;

  close_model_files(*ms);
  if (end == run_end::normal && !end_signal_said && interrupt_signal() != 0)
    std::printf("\nrun interrupted by signal %d as it closed its files: they were closed in full\n", interrupt_signal());
  std::fflush(stdout);
  std::fflush(stderr);
  free_model_state(*ms);
  ms.reset();
  // Once every file of the run is closed, what the set-up did to them is
  // taken back, whichever part of it opened them. The summary with the
  // message stays, beside an earlier summary the user had, which is put back.
  if (taken_back) {
    const std::string aside = set_aside_written_file(summary_name, refused_summary_suffix);
    undo_written_files(summary_name);
    if (!aside.empty())
      std::printf("The earlier summary %s is kept as it was; this run's summary, with its message, is %s.\n",
                  summary_name.c_str(), aside.c_str());
  }
  // A file that lost its last writes at closing ends the run on an error.
  const int pending = error_record.code;
  report_pending(error_record);

  double run_time = seconds_since(start);
  file_handle out_time;
  if (!taken_back && open_file_handle(out_time, fixed_file_name(fixed_file::out_time), "a"))
    std::fprintf(out_time.stream, "total time (s): %8.2lf\n", run_time);
  // A run of a batch is named by its place in the batch.
  if (carry.batch_runs > 0)
    std::printf("run %d of %d: Run time: %6.2lf(s) \n", carry.batch_run, carry.batch_runs, run_time);
  else if (!global_quiet)
    std::printf("Run time: %6.2lf(s) \n", run_time);
  std::fflush(stdout);

  int result = pending;
  if (result == 0 && (end == run_end::error || end == run_end::interrupted || error_record.failed)) result = 1;
  close_file_handle(out_time);
  return result;
}
