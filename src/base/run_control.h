// run_control: the switches of the run as a whole (running flag, console
// modes, units) that every step may read.
#pragma once

#include <span>
#include <string>

struct process_verbs;

struct run_control {
  std::string project_file_path;  // the project file as the driver named it
  std::string project_file_read;  // the file it names, made absolute when it is read
  int running = 0;  // cleared by the steps that end the run
  int super_quiet = 0;
  int quiet = 0;
  int long_term = 0;
  int units = 0;
  int qout_cfs = 0;
  double cfs_factor = 35.314667;  // cubic feet per cubic metre (console and hydrographs)
  double steps_started_s = -1.0;  // steady wall clock (s) when the time steps began; -1 before
  int quiet_progress_shown = -1;  // the last share of the run (in progress_share_step) a quiet run reported
  // The process table the clock set-up, the event start and the event end
  // walk; the driver hands it to every model_state it creates.
  std::span<const process_verbs* const> processes;
};
