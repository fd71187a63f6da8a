// The files a calibration writes under names of its own, and the list of a
// calibration's files that each trial's set-up sets against the files the
// project's cards name (input/run_carryover.h: `mode_file`), so that no trial
// writes over a file the calibration reads, nor two of them into one file.
#pragma once

#include <string>
#include <vector>

#include "base/fixed_files.h"
#include "input/run_carryover.h"

// The names come from the table of the program's fixed names, which the
// collision check knows.
// sce_output.out is opened before the first trial: it takes no prefix.
inline constexpr const char* sce_output_name = fixed_file_name(fixed_file::sce_output);
inline constexpr const char* sce_best_name = fixed_file_name(fixed_file::sce_best);
inline constexpr const char* sce_log_name = fixed_file_name(fixed_file::sce_log);
inline constexpr const char* mc_best_name = fixed_file_name(fixed_file::mc_best);
inline constexpr const char* results_all_name = fixed_file_name(fixed_file::results_all);
// The files of a process, named by its number: the Monte Carlo log
// ("log_file_p0.log"), and the cost and observation logs every scored trial
// appends to ("0_cost.out", "0_obs.log").
inline std::string process_file_name(fixed_file f, int process_number) { return fixed_name(f, process_number); }

// What a calibration's input file names and what the calibration writes.
struct calibration_files {
  const char* mode;               // "SCE", "Monte Carlo"
  const char* input_kind;         // "control file", "input file"
  std::string input, list, obs;   // the input file and the two files it names (the project is the run's own)
  struct output {
    const char* what;  // "best point"
    std::string name;
    std::string path{};  // where it was placed before the first trial, when it was
  };
  std::vector<output> written;
};

// The list the trials check: the input file and the files it names, read;
// the calibration's own outputs, written, each through the run's naming
// step, with the cost and observation logs of the scored trials.
std::vector<mode_file> calibration_mode_files(const calibration_files& files);

// True when the set-up of the trial just run refused it: its files collide
// with the calibration's, or an input of the project is refused. Every later
// trial would be refused alike (a trial changes only the replaced values).
bool trial_refused();

// Said when a trial's set-up refused it: no further trial runs and no best
// file is written.
void report_refused_calibration(const char* what, int booked);

// Before the first trial: a file the calibration places then and writes (the
// SCE search's output) against the files it reads (its input file and the
// observations). False, after the refusal, when one of them is the other.
bool calibration_files_apart(const std::vector<mode_file>& files);
