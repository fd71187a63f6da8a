// The command line and the run modes of the program.
#pragma once

#include <string>

enum run_mode : int {
  mode_none = 0,
  mode_project = 1,
  mode_sce = 2,
  mode_batch = 3,
  mode_version = 4,
  mode_nothing = 5,
  mode_monte_carlo = 6,
  mode_sensitivity = 7,
};

// Exit status of a usage failure (unknown option or missing argument).
inline constexpr int usage_exit_status = 2;

// Returns the run count, or -1 after printing the usage text. An argument
// longer than a file name may be is refused with a message and -1.
int parse_command_line(int argc, const char* const* argv, int& mode, std::string& input_name);
void print_usage();
void print_version_banner();
// Web mode: the page heading and the echoed form data.
void print_web_heading();
// Carries out the program; returns the exit status.
int torva_main(int argc, const char* const* argv);
