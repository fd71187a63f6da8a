#include "run/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "calibration/calibration_drivers.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/calibration_verbs.h"
#include "run/not_built.h"
#include "base/run_record.h"
#include "base/interrupt.h"
#include "run/run_simulation.h"
#include "input/run_carryover.h"

namespace {

const char usage_text[] =
    "\nUsage: torva [-option] [inputfile]\n\n where -option is one of:\n"
    "      -c = SCE calibration mode (input file is the calibration control file)\n"
    "      -m = Monte Carlo calibration mode (input file is the calibration control file)\n"
    "      -b = batch mode (input file is the batch control file)\n"
    "      -s = sensitivity mode (input file is the sensitivity control file)\n"
    "      -v = display version information (no project will be run)\n"
    "  The c, m, b, and v commands are optional and if not present the input file is\n"
    " treated as the project file\n\n"
    "  For the -b option, the command line should be:\n      torva -b[num_batch] torva_inputfile\n\n"
    "  For the -c option, the command line should be:\n      torva -c sce_inputfile\n\n"
    "  For the -m option, the command line should be:\n      torva -m[num_batch] mc_inputfile\n\n"
    "  For the -s option, the command line should be:\n      torva -s sen_inputfile\n\n"
    "  For the -t option (and -tv), the command line should be:\n      torva -t[v]\n\n"
    "  where [num_batch] is the number of batch runs to make, sce_inputfile is the SCE input file, "
    "mc_intputfile is\n  the Monte Carlo input file, and sen_inputfile is the sensitivity input file.\n\n";

constexpr int max_form_length = 1024;

struct option_row {
  const char* option;
  int mode;
  bool takes_count;
};

// Options in the order they are compared; only the first two characters count.
constexpr option_row option_table[] = {
    {"-s", mode_sensitivity, false}, {"-c", mode_sce, false},         {"-b", mode_batch, true},
    {"-m", mode_monte_carlo, true},  {"-h", mode_nothing, false},     {"-v", mode_version, false},
};

// The decimal integer after the option letter (optional sign, then digits); 1 when none.
int option_count(const char* arg) {
  const char* p = arg + 2;
  const char* digits = p;
  if (*digits == '+' || *digits == '-') ++digits;
  if (*digits < '0' || *digits > '9') return 1;
  errno = 0;
  long n = std::strtol(p, nullptr, 10);
  if (errno != 0 || n > 1000000000L || n < -1000000000L) return 1;
  return static_cast<int>(n);
}

bool copy_input_name(const char* arg, std::string& input_name) {
  if (std::strlen(arg) > max_file_name) {
    std::printf("Error: the input file name is longer than %zu characters.\n", max_file_name);
    return false;
  }
  input_name = arg;
  return true;
}

// -h and --help, alone or before other arguments, ask for the usage text;
// -v and --version for the version.
bool asks_for_help(const char* arg) { return std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0; }
bool asks_for_version(const char* arg) { return std::strcmp(arg, "-v") == 0 || std::strcmp(arg, "--version") == 0; }

// The command-line flag of a run mode that has one.
const char* mode_flag(int mode) {
  switch (mode) {
    case mode_sce: return "-c";
    case mode_monte_carlo: return "-m";
    case mode_sensitivity: return "-s";
    case mode_batch: return "-b";
    default: return nullptr;
  }
}

std::string html_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Reads CONTENT_LENGTH as a whole decimal integer in 0..1024; -1 otherwise.
int form_length() {
  const char* env = std::getenv("CONTENT_LENGTH");
  if (env == nullptr || *env == '\0') return -1;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(env, &end, 10);
  if (errno != 0 || end == env || n < 0 || n > max_form_length) return -1;
  return static_cast<int>(n);
}

// The runs of a batch share one carry-over record: run i loads line i of the
// replacement values.
int run_batch(int count, const std::string& input_name) {
  std::printf("TORVA is running in batch mode, and is running %d runs...\n", count);
  int status = 0;
  run_carryover carry;
  for (int i = 0; i < count && !stop_requested(); ++i) {
    carry.replace_line_index = i;
    prefix_files = true;
    prefix_number = i;
    if (run_simulation(input_name, nullptr, carry) != 0) status = 1;
  }
  return status;
}

// The sensitivity mode: 500 Monte Carlo trials of the input file.
int run_sensitivity(const std::string& input_name) {
  int runs = 500 / (run_record.group_count > 0 ? run_record.group_count : 1);
  montecarlo mc(runs, input_name, run_record);
  mc.set_objective(calib_run_objective);
  if (!mc.run_mc_trials()) return 1;
  mc.report_mc_best();
  return 0;
}

}  // namespace

void print_usage() { std::fputs(usage_text, stdout); }

int parse_command_line(int argc, const char* const* argv, int& mode, std::string& input_name) {
  mode = mode_none;
  input_name.clear();
  if (argc < 2) {
    print_usage();
    return -1;
  }
  if (asks_for_help(argv[1])) {
    print_usage();
    mode = mode_nothing;
    return 1;
  }
  if (asks_for_version(argv[1])) {
    mode = mode_version;
    return 1;
  }
  if (argc == 2) {
    if (!copy_input_name(argv[1], input_name)) return -1;
    mode = mode_project;
    return 1;
  }
  const char* option = argv[1];
  for (const option_row& row : option_table) {
    if (std::strncmp(option, row.option, 2) != 0) continue;
    int count = row.takes_count ? option_count(option) : 1;
    if (count < 0) {
      std::printf("Error: the number of runs after %.2s cannot be negative (%d).\n", option, count);
      print_usage();
      return -1;
    }
    mode = row.mode;
    if (mode != mode_version && !copy_input_name(argv[2], input_name)) {
      mode = mode_none;
      return -1;
    }
    return count;
  }
  print_usage();
  return -1;
}

void print_version_banner() {
  std::printf("\n    -- TORVA version %4.2lf%c --\n \n", torva_version, torva_version_letter);
  std::printf("Watershed Hydrology Modelling Group\n");
  std::printf("Surface and Subsurface Water Branch\n");
  std::printf("Hydrologic Simulation Laboratory\n");
  std::printf("TORVA Developers' Organisation \n");
  std::printf("developed in cooperation with: \n \n");
  std::printf("a Department of Civil and Environmental Engineering\n");
  std::printf("a Department of Earth and Water Sciences\n");
  std::printf("\n \n");
  std::printf("The SCE-UA routines follow the published shuffled complex\n");
  std::printf("evolution method of global optimisation\n");
  std::printf("\n \n");
  std::printf("For information contact:\n");
  std::printf("The TORVA maintainers\n");
  std::printf("Office: TORVA-1\n");
  std::printf("See the project's README\n");
  std::printf("for the current address\n");
  std::printf("\n \n");
  std::printf("Intended for use with KEP Version 8.0 or higher");
  std::printf("\n \n");
}

void print_web_heading() {
  std::printf("%s%c%c\n", "Content-Type:text/text;charset=iso-8859-1", '\r', '\n');
  std::printf("<title>TORVA Test Case</title><body><P> Web version of TORVA (%2.1lf%c) with SCE "
              "starting...</P><P>",
              torva_version, torva_version_letter);
  int length = form_length();
  if (length < 0) {
    std::printf("<P>Error in invocation - wrong FORM probably.");
    return;
  }
  std::string form;
  for (int i = 0; i < length; ++i) {
    int c = std::fgetc(stdin);
    if (c == EOF || c == '\n') break;
    form += static_cast<char>(c);
  }
  std::fputs(html_escape(form).c_str(), stdout);
}

int torva_main(int argc, const char* const* argv) {
  std::string refused;
  if (!init_run_record(refused)) {
    std::fputs(refused.c_str(), stdout);
    std::fflush(stdout);
    return 1;
  }
  install_signal_handlers();
  if (argc > 0 && argv[0] != nullptr && std::strstr(argv[0], "web") != nullptr) {
    web_mode = true;
    print_web_heading();
  } else {
    std::printf("Parallel version of TORVA (%2.1lf%c) with SCE (OpenMP), %d total threads.\n",
                torva_version, torva_version_letter, run_record.processors);
    std::fflush(stdout);
  }

  int mode = mode_none;
  std::string input_name;
  int count = parse_command_line(argc, argv, mode, input_name);
  int status = 0;
  const char* flag = mode_flag(mode);
  if (count < 0) {
    status = usage_exit_status;
  } else if (flag != nullptr && find_not_built(flag) != nullptr) {
    print_message(nullptr, not_built_message(flag));
    status = 1;
  } else {
    switch (mode) {
      case mode_project: {
        run_carryover carry;
        run_record.process_id = 0;
        run_record.group_count = 1;
        status = run_simulation(input_name, nullptr, carry) != 0 ? 1 : 0;
        break;
      }
      case mode_sce:
        run_record.process_id = 0;
        run_record.group_count = 1;
        status = run_sce(run_record, input_name, calib_run_objective);
        break;
      case mode_batch:
        run_record.process_id = 0;
        run_record.group_count = 1;
        status = run_batch(count, input_name);
        break;
      case mode_version: print_version_banner(); break;
      case mode_monte_carlo:
        run_record.process_id = 0;
        run_record.group_count = 1;
        status = run_monte_carlo(run_record, count, input_name, calib_run_objective);
        break;
      case mode_sensitivity: status = run_sensitivity(input_name); break;
      default: break;
    }
  }
  if (web_mode) std::printf("</P></body>\n");
  std::fflush(stdout);
  // The one place the exit status of a signal, or of a lost console, is set.
  if (interrupt_signal() != 0) return interrupt_exit_status();
  if (console_lost()) return 1;
  return status;
}
