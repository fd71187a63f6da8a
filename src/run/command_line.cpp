/*
 * Turns the program's arguments into a run mode, a run count and an input file name, runs that
 * mode and gives back the exit status. torva_main prepares the run record and signal handlers,
 * prints the start-up line or web heading, then calls parse_command_line and switches on the mode
 * it set. A negative count from the parser means that the command line was refused and nothing is
 * run. Batch runs are looped here, while the calibration modes go to their own drivers with the
 * shared run_record. A signal or a lost console overrides the status of the mode itself.
 */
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
#include "run/project_file.h"
#include "base/run_record.h"
#include "base/interrupt.h"
#include "run/run_simulation.h"
#include "input/run_carryover.h"
#include "input/text_reader.h"

namespace {

const char usage_text[] =
    "\nUsage: torva [-option] [inputfile]\n\n where -option is one of:\n"
    "      -c = SCE calibration mode (input file is the calibration control file)\n"
    "      -m = Monte Carlo calibration mode (input file is the calibration control file)\n"
    "      -b = batch mode (input file is the project file, run [num_batch] times, run i with line i of its\n"
    "           replacement values file)\n"
    "      -s = sensitivity mode (input file is the sensitivity control file)\n"
    "      -v = display version information (no project will be run)\n"
    "      -h = display this text (no project will be run)\n"
    "  The options are optional and if none is present the input file is\n"
    " treated as the project file; an option may stand before or after the input file\n\n"
    "  For the -b option, the command line should be:\n      torva -b[num_batch] torva_inputfile\n\n"
    "  For the -c option, the command line should be:\n      torva -c sce_inputfile\n\n"
    "  For the -m option, the command line should be:\n      torva -m[num_batch] mc_inputfile\n\n"
    "  For the -s option, the command line should be:\n      torva -s sen_inputfile\n\n"
    "  where [num_batch] is the number of batch runs (or Monte Carlo trials) to make, a whole number\n"
    "  of 1 or more written right after the option (-b3) or as the next argument (-b 3); without it\n"
    "  one run is made. sce_inputfile is the SCE input file, mc_inputfile is\n"
    "  the Monte Carlo input file, and sen_inputfile is the sensitivity input file.\n\n";

constexpr int max_form_length = 1024;

// With takes_count set, a run count may follow the two option characters directly or stand as the
// next argument.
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

// Reads the run count of -b or -m: the whole token, a whole number of 1 or
// more (text after it, a decimal point, an exponent or a value beyond a
// whole number are refused). False after saying why.
bool read_option_count(const char* option, std::string_view text, int& count) {
  int n = 0;
  std::string why;
  if (!whole_of(text, n))
    why = number_fault(text, true);
  else if (n < 1)
    why = "is below 1";
  // count is written only when no fault was found, so a refused text leaves the caller's value as
  // it was.
  if (why.empty()) {
    count = n;
    return true;
  }
  // The precision .2 cuts the option to its two characters, because the argument may still have
  // the count attached: -b0 is reported as -b, and the suggested form reads -b3.
  std::printf("Error: the number of runs after %.2s, %s, %s; write a whole number of 1 or more (%.2s3).\n", option,
              quoted_value(text).c_str(), why.c_str(), option);
  return false;
}

// A name of exactly max_file_name characters is still taken; on refusal input_name is left
// untouched and the message has already been printed.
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
// Compares the whole argument, unlike find_option. The long spellings are known only to these two
// tests, so --version after another argument is refused as an unknown option.
bool asks_for_version(const char* arg) { return std::strcmp(arg, "-v") == 0 || std::strcmp(arg, "--version") == 0; }

// The command-line flag of a run mode that has one.
const char* mode_flag(int mode) {
  switch (mode) {
    case mode_sce: return "-c";
    case mode_monte_carlo: return "-m";
    case mode_sensitivity: return "-s";
    case mode_batch: return "-b";
    // Null makes torva_main skip its look-up of modes that are not built.
    default: return nullptr;
  }
}

// Writes into a new string in one pass over the input, so the ampersand that begins an entity just
// written is not escaped again.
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

// Reads CONTENT_LENGTH as a whole decimal integer in 0..1024, the whole
// variable ("12abc" is not 12); -1 otherwise.
int form_length() {
  const char* env = std::getenv("CONTENT_LENGTH");
  if (env == nullptr) return -1;
  int n = 0;
  // Both ends of the range are accepted: 0 gives an empty form and 1024 is the longest, while 1025
  // gives -1 like an unset variable.
  if (!whole_of(env, n) || n < 0 || n > max_form_length) return -1;
  return n;
}

// The runs of a batch share one carry-over record: run i loads line i of the
// replacement values.
int run_batch(int count, const std::string& input_name) {
  std::printf("TORVA is running in batch mode, and is running %d runs...\n", count);
  // One failed run makes the status of the whole batch 1; later runs still go ahead and do not set
  // it back.
  int status = 0;
  run_carryover carry;
  carry.batch_runs = count;
  // A stop request is looked at before each run, so no further run starts after one; torva_main
  // then sets the exit status for the signal.
  for (int i = 0; i < count && !stop_requested(); ++i) {
    // The line index and file prefix count from 0 but batch_run counts from 1: the third run has
    // line index 2, batch_run 3 and files prefixed 0002_.
    carry.replace_line_index = i;
    carry.batch_run = i + 1;
    prefix_files = true;
    prefix_number = i;
    std::printf("\nrun %d of %d of the batch (its files prefixed %04d_)\n", i + 1, count, i);
    if (run_simulation(input_name, nullptr, carry) != 0) status = 1;
    // A run whose files collide is refused; the runs after it are not started.
    if (carry.files_collided) break;
  }
  return status;
}

// The sensitivity mode: 500 Monte Carlo trials of the input file.
int run_sensitivity(const std::string& input_name) {
  // The trial count is fixed because -s takes no count.
  return run_monte_carlo(run_record, 500, input_name, calib_run_objective);
}

}  // namespace

void print_usage() { std::fputs(usage_text, stdout); }

namespace {

// A usage failure: the reason (when there is one), then the usage text.
int usage_failure(int& mode, std::string& input_name, const std::string& why) {
  // An empty reason means the caller's helper, such as read_option_count, has already printed its
  // own message.
  if (!why.empty()) std::printf("Error: %s\n", why.c_str());
  print_usage();
  // Both outputs are reset so that a refused command line leaves no half-read mode or name behind.
  mode = mode_none;
  input_name.clear();
  return -1;
}

// Matches the first two characters, so -b12 finds the row of -b and the rest is left to the
// caller. The pointer goes into the constant table and stays valid.
const option_row* find_option(const char* arg) {
  for (const option_row& row : option_table)
    if (std::strncmp(arg, row.option, 2) == 0) return &row;
  return nullptr;
}

}  // namespace

// Returns the run count, 1 where no count applies, or -1 when refused; mode and input_name are set
// in every case.
int parse_command_line(int argc, const char* const* argv, int& mode, std::string& input_name) {
  mode = mode_none;
  input_name.clear();
  if (argc < 2) {
    print_usage();
    return -1;
  }
  // Help or version as the first argument settles the matter, whatever follows it.
  if (asks_for_help(argv[1])) {
    print_usage();
    mode = mode_nothing;
    return 1;
  }
  if (asks_for_version(argv[1])) {
    mode = mode_version;
    return 1;
  }
  // One option and one input file, in either order.
  const option_row* chosen = nullptr;
  // Keeps the argument as typed, for the message about a second option.
  const char* option = nullptr;
  int count = 1;
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone hyphen is not an option and falls through to be taken as the input file name.
    if (arg[0] == '-' && arg[1] != '\0') {
      const option_row* row = find_option(arg);
      if (row == nullptr) return usage_failure(mode, input_name, std::string("unknown option ") + quoted_value(arg) + ".");
      // A second option is refused even when it repeats the first.
      if (chosen != nullptr)
        return usage_failure(mode, input_name,
                             "one option is taken; " + quoted_value(arg) + " follows " + quoted_value(option) + ".");
      chosen = row;
      option = arg;
      if (!row->takes_count) continue;
      // An attached count such as -b3 is read from the third character on. A separate number
      // counts only if another argument can be the input file: in "-b 3 run.in" and "run.in -b 3"
      // it is the count, but in "-b 3" alone the 3 becomes the input file name and one run is
      // made.
      if (arg[2] != '\0') {
        if (!read_option_count(arg, arg + 2, count)) return usage_failure(mode, input_name, "");
      } else if (i + 1 < argc && reads_as_number(argv[i + 1]) && (i + 2 < argc || have_input)) {
        // "-m 3 mc.in": the count as the next argument, when the input file is another.
        if (!read_option_count(arg, argv[i + 1], count)) return usage_failure(mode, input_name, "");
        // Steps over the count, which would otherwise be taken as the input file name.
        ++i;
      }
      continue;
    }
    if (have_input)
      return usage_failure(mode, input_name,
                           "one input file is taken; " + quoted_value(arg) + " follows " + quoted_value(input_name) + ".");
    // copy_input_name has given its reason, so this refusal goes without the usage text.
    if (!copy_input_name(arg, input_name)) {
      mode = mode_none;
      input_name.clear();
      return -1;
    }
    have_input = true;
  }
  // The mode is settled only after all arguments are read, so "run.in -h" also ends in the usage
  // text and "run.in -v" in the version.
  mode = chosen == nullptr ? mode_project : chosen->mode;
  if (mode == mode_nothing) {
    print_usage();
    input_name.clear();
    return 1;
  }
  if (mode == mode_version) {
    input_name.clear();
    return 1;
  }
  if (!have_input) {
    const std::string what = chosen == nullptr ? std::string("the project file")
                                               : "the input file of " + std::string(chosen->option);
    return usage_failure(mode, input_name, what + " is missing.");
  }
  // Still 1 unless -b or -m supplied a count.
  return count;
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
  // The header line ends with the carriage return and line feed passed as arguments; the newline
  // in the format then gives the empty line that closes the header.
  std::printf("%s%c%c\n", "Content-Type:text/text;charset=iso-8859-1", '\r', '\n');
  std::printf("<title>TORVA Test Case</title><body><P> Web version of TORVA (%2.1lf%c) with SCE "
              "starting...</P><P>",
              torva_version, torva_version_letter);
  // A bad length ends only the heading; torva_main still goes on to parse its arguments.
  int length = form_length();
  if (length < 0) {
    std::printf("<P>Error in invocation - wrong FORM probably.");
    return;
  }
  std::string form;
  for (int i = 0; i < length; ++i) {
    // Held as an int so that EOF stays distinct from every byte value; the cast to char comes only
    // after the test.
    int c = std::fgetc(stdin);
    if (c == EOF || c == '\n') break;
    form += static_cast<char>(c);
  }
  // The form is only echoed: the mode and input file still come from the arguments.
  std::fputs(html_escape(form).c_str(), stdout);
}

int torva_main(int argc, const char* const* argv) {
  std::string refused;
  // Without a run record nothing else can start, so the reason is printed and the program ends
  // before the signal handlers are installed.
  if (!init_run_record(refused)) {
    std::fputs(refused.c_str(), stdout);
    std::fflush(stdout);
    return 1;
  }
  install_signal_handlers();
  // argv[0] may be absent, hence the two tests before the search; the text is looked for in the
  // whole of it, any directory part included.
  if (argc > 0 && argv[0] != nullptr && std::strstr(argv[0], "web") != nullptr) {
    web_mode = true;
    print_web_heading();
  } else if (!(argc == 2 && argv[1][0] != '-' && project_file_asks_super_quiet(argv[1]))) {
    // Printed unless the sole argument is a project file that asks for SUPER_QUIET. The test of
    // argc comes first, so argv[1] is read only when it exists.
    std::printf("Parallel version of TORVA (%2.1lf%c) with SCE (OpenMP), %d total threads.\n",
                torva_version, torva_version_letter, run_record.processors);
    std::fflush(stdout);
  } else {
    // A project run under SUPER_QUIET prints nothing but errors from here on.
    global_quiet = true;
  }

  int mode = mode_none;
  std::string input_name;
  int count = parse_command_line(argc, argv, mode, input_name);
  int status = 0;
  const char* flag = mode_flag(mode);
  // Tested before the mode, because a refused command line leaves mode_none, which the switch
  // would pass over with status 0.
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
        // Any failure becomes 1, which keeps it apart from the 2 of a usage failure.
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
      // Reached for mode_nothing: the parser has already printed the usage text, and the status
      // stays 0.
      default: break;
    }
  }
  // Closes the paragraph and body that print_web_heading opened.
  if (web_mode) std::printf("</P></body>\n");
  std::fflush(stdout);
  // The one place the exit status of a signal, or of a lost console, is set.
  if (interrupt_signal() != 0) return interrupt_exit_status();
  // A signal is tested first and so wins over a lost console; both win over the status of the run.
  if (console_lost()) return 1;
  return status;
}
