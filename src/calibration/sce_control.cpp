/*
 * Reads a search's control file into sce_data, settles the population sizes, and names and later
 * opens the search's output file. sce_open drives the set-up: SCEIN parses and refuses bad input
 * at its first error, sce_check_params then fills in or corrects sizes, and setup_ok keeps the
 * outcome. The output file is only placed at that point; sce_output_stream creates it on its first
 * successful call. Because trials may change the global folder and prefix in between, both steps
 * work under naming_before_trials.
 */
#include "calibration/sce_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "calibration/name_line.h"
#include "input/value_limits.h"
#include "input/number_scanner.h"
#include "input/project_folder.h"
#include "input/replace_values.h"
#include "input/text_reader.h"
#include "base/run_record.h"
#include "base/text_format.h"

namespace {

// The lines after the three name lines, each a number_scanner over one line
// that holds values; blank lines hold none and are passed over.
class control_lines {
 public:
  control_lines(file_handle& control, int first_line) {
    std::string line;
    for (int at = first_line; read_line(line, control) == 1; ++at) {
      number_scanner scan(line);
      if (!scan.at_end()) lines_.push_back({std::move(scan), at});
    }
  }
  // The next line that holds values, or null at the end of the file.
  number_scanner* next() {
    // At the end line_ is left alone, so line() still gives the last line taken; SCEIN relies on
    // this to name the line after it. The returned pointers stay valid because lines_ no longer
    // changes after construction.
    if (at_ >= lines_.size()) return nullptr;
    line_ = lines_[at_].line;
    return &lines_[at_++].scan;
  }
  // Number in the file of the line taken last.
  int line() const { return line_; }

 private:
  struct numbered {
    number_scanner scan;
    int line;
  };
  std::vector<numbered> lines_;
  std::size_t at_ = 0;
  int line_ = 0;
};

// A value of the control file that is no number of its kind (`what` names
// its line): the text, the file and its line. False.
bool refuse_number(const number_scanner& scan, const std::string& file, int line, const std::string& what) {
  output_printf("Error: the %s %s.\n", what.c_str(), scan.fault().c_str());
  name_place(file, line);
  return false;
}

// Text after the three numbers of parameter `i` (of `npar`), found where
// `scan` stands on line `line`: a value split in two ("0 01" for "0.01"), or
// one too many, would shift the bounds after it. False.
// A parameter's bounds lie within most_parameter_magnitude, and its initial
// value between them; otherwise says why (the caller names the line).
bool parameter_values_sound(double initial, double lower, double upper, int i) {
  // The test is written as a negated <= so that a NaN fails it too; the range comparison further
  // down would let a NaN through.
  for (const auto& [what, v] : {std::pair{"lower bound", lower}, std::pair{"upper bound", upper},
                                std::pair{"initial value", initial}})
    if (!(std::fabs(v) <= most_parameter_magnitude)) {
      output_printf("Error: the %s of parameter %d, %g, lies beyond %g of any quantity a watershed's cards and files "
                    "hold; the line holds the initial value, the lower and the upper bound.\n",
                    what, i, v, most_parameter_magnitude);
      return false;
    }
  if (initial < lower || initial > upper) {
    output_printf("Error: the initial value of parameter %d, %g, lies outside its own bounds %g to %g; the line holds "
                  "the initial value, the lower and the upper bound.\n",
                  i, initial, lower, upper);
    return false;
  }
  return true;
}

// Serves two cases: text left over on a parameter's own line, and a whole extra line after the
// last parameter. In the second the caller passes i equal to npar, which selects the "its last
// parameter" wording.
bool refuse_after_parameter(const number_scanner& scan, int i, int npar, const std::string& file, int line) {
  output_printf("Error: the control file holds %s after the three numbers of %s; each parameter takes an initial "
                "value, a lower and an upper bound, and nothing follows them.\n",
                scan.shown_rest().c_str(),
                (i == npar ? format_text("its last parameter (%d)", i) : format_text("parameter %d", i)).c_str());
  name_place(file, line);
  return false;
}

// The naming of the search's output: as it stands before the first trial
// (no output folder, no run prefix), whatever the trials have set since.
class naming_before_trials {
 public:
  // Both globals are saved before either is changed, and the destructor puts them back on every
  // way out of the scope.
  naming_before_trials() : folder_(output_dir()), prefixed_(prefix_files) {
    set_output_dir("");
    prefix_files = false;
  }
  ~naming_before_trials() {
    set_output_dir(folder_);
    prefix_files = prefixed_;
  }
  // A copy would restore the saved naming a second time, at a moment when it may no longer apply.
  naming_before_trials(const naming_before_trials&) = delete;
  naming_before_trials& operator=(const naming_before_trials&) = delete;

 private:
  std::string folder_;
  bool prefixed_;
};

}  // namespace

bool SCEIN(sce_data& sce, file_handle& control, const std::string& name) {
  output_printf(" ENTER THE SCEIN SUBROUTINE --- \n");
  sce.control_name = name;
  if (!read_name_line(control, name, 1, "control file", "project file", false, sce.project_file)) return false;
  find_project_folder(sce.project_file);
  if (!read_name_line(control, name, 2, "control file", "replacement parameter list file", false, sce.list_file) ||
      !read_name_line(control, name, 3, "control file", "observed data file", false, sce.obs_file))
    return false;

  // Each line holds its values and nothing more: a value left out or split
  // in two would move every value after it into the wrong setting.
  control_lines in(control, 4);
  sce.user_sizes = 0;
  // Two whole numbers, the change criterion, four whole numbers.
  number_scanner* settings = in.next();
  sce.settings_line = settings != nullptr ? in.line() : 4;
  bool read = settings != nullptr;
  // pchange is a double and cannot stand in this list of ints, so it is read just before ngs. The
  // line "1000 5 0.01 2 0 0 3" gives max_trials 1000, kstop 5, pchange 0.01, ngs 2, seed 0,
  // user_sizes 0 and npar 3. After the first failure nothing more is read.
  for (int* v : {&sce.max_trials, &sce.kstop, &sce.ngs, &sce.seed, &sce.user_sizes, &sce.npar}) {
    if (read && v == &sce.ngs) read = settings->next_double(sce.pchange);
    if (read) read = settings->next_int(*v);
  }
  // A malformed value is told apart from a line that ran out, so that the message quotes the bad
  // text instead of asking for seven values.
  if (!read && settings != nullptr && !settings->lacked())
    return refuse_number(*settings, name, sce.settings_line, "settings line");
  if (!read) {
    output_printf("Error in your input file. The first line must have 7 parameters.\n");
    name_place(name, sce.settings_line);
    return false;
  }
  if (!settings->at_end()) {
    output_printf("Error: the settings line holds more than its seven values (max_trials, kstop, pchange, ngs, seed, "
                  "user_sizes, npar): %s follows them.\n",
                  settings->shown_rest().c_str());
    name_place(name, sce.settings_line);
    return false;
  }
  if (sce.seed == 0) sce.seed = 3737;
  // Must come before the arrays are sized: a negative npar cast to size_t would ask for an
  // enormous allocation.
  if (sce.npar < 1 || sce.npar > sce_max_parameters) {
    output_printf("Error: the control file gives %d parameters; a calibration takes 1 to %d.\n", sce.npar,
                  sce_max_parameters);
    name_place(name, sce.settings_line);
    return false;
  }
  if (sce.user_sizes != 0 && sce.user_sizes != 1) {
    output_printf("Error: user_sizes is %d; it must be 0 (default sizes) or 1 (the sizes of the next line).\n",
                  sce.user_sizes);
    name_place(name, sce.settings_line);
    return false;
  }
  const auto n = static_cast<std::size_t>(sce.npar) + 1;
  sce.initial.assign(n, 0.0);
  sce.lower.assign(n, 0.0);
  sce.upper.assign(n, 0.0);

  // The six sizes stand on their own line, used with user sizes on.
  int sizes[6] = {};
  // This line is required and checked even when user_sizes is 0; its values are then dropped and
  // sce_check_params sets the sizes instead.
  number_scanner* size_line = in.next();
  sce.sizes_line = size_line != nullptr ? in.line() : sce.settings_line + 1;
  for (int& size : sizes) {
    if (size_line != nullptr && size_line->next_int(size)) continue;
    if (size_line != nullptr && !size_line->lacked()) return refuse_number(*size_line, name, sce.sizes_line, "size line");
    output_printf("Error: the line after the seven settings must hold six integers: npg, nps, nspl, min_ngs, "
                  "use_initial and print_population.\n");
    name_place(name, sce.sizes_line);
    return false;
  }
  if (!size_line->at_end()) {
    output_printf("Error: the line after the seven settings holds more than its six integers: npg, nps, nspl, "
                  "min_ngs, use_initial and print_population.\n");
    name_place(name, sce.sizes_line);
    return false;
  }
  if (sce.user_sizes == 1) {
    sce.npg = sizes[0];
    sce.nps = sizes[1];
    sce.nspl = sizes[2];
    sce.min_ngs = sizes[3];
    sce.use_initial = sizes[4];
    sce.print_population = sizes[5];
  }

  for (int i = 1; i <= sce.npar; ++i) {
    const auto k = static_cast<std::size_t>(i);
    number_scanner* values = in.next();
    if (values == nullptr) {
      output_printf("Error: the control file ends before the three numbers of parameter %d of %d (initial value, "
                    "lower and upper bound).\n",
                    i, sce.npar);
      // No line was taken this time, so line() is still that of the previous one, and adding 1
      // points just past it.
      name_place(name, in.line() + 1);
      return false;
    }
    const int line = in.line();
    int taken = 0;
    // taken counts the values read so far, for the message: a line holding only "0.5 0.1" is
    // reported as having 2 of its three numbers.
    for (double* v : {&sce.initial[k], &sce.lower[k], &sce.upper[k]}) {
      if (values->next_double(*v)) {
        ++taken;
        continue;
      }
      if (!values->lacked())
        return refuse_number(*values, name, line, format_text("line of parameter %d", i));
      output_printf("Error: the line of parameter %d holds %d of its three numbers (initial value, lower and upper "
                    "bound); each of them is needed.\n",
                    i, taken);
      name_place(name, line);
      return false;
    }
    if (!values->at_end()) return refuse_after_parameter(*values, i, sce.npar, name, line);
    // Equal bounds are refused as well, so each accepted parameter has a range of nonzero width.
    if (sce.lower[k] >= sce.upper[k]) {
      output_printf("ERROR:  Lower bound is greater than upper bound for variable %d\n", i);
      name_place(name, line);
      return false;
    }
    if (!parameter_values_sound(sce.initial[k], sce.lower[k], sce.upper[k], i)) {
      name_place(name, line);
      return false;
    }
  }
  if (number_scanner* after = in.next()) return refuse_after_parameter(*after, sce.npar, sce.npar, name, in.line());
  // Each parameter of the list takes the value of its line, in order.
  const int listed = listed_parameter_count(sce.list_file);
  // A negative count skips this comparison; only a count of zero or more is held against npar.
  if (listed >= 0 && listed != sce.npar) {
    output_printf("Error: the control file gives %d parameters (npar), but its parameter list file %s lists %d; give "
                  "one line of values for each parameter of the list.\n",
                  sce.npar, sce.list_file.c_str(), listed);
    name_place(name, sce.settings_line);
    return false;
  }
  // The failure returns above leave the file open; sce_open closes it after either outcome.
  close_file_handle(control);
  return true;
}

int sce_check_params(sce_data& sce) {
  // Where a setting stands: the settings line, or the size line for the
  // sizes given there.
  const auto place = [&](bool on_size_line) {
    if (sce.control_name.empty()) return;
    name_place(sce.control_name, on_size_line && sce.user_sizes == 1 ? sce.sizes_line : sce.settings_line);
  };
  // Defaults follow from npar alone, apart from min_ngs: with npar 3, nps is 4 and npg and nspl
  // are 7. They still pass through the checks below, as a large npar or ngs can push them over a
  // limit.
  if (sce.user_sizes == 0) {
    sce.use_initial = 0;
    sce.print_population = 0;
    sce.nps = sce.npar + 1;
    sce.npg = 2 * sce.npar + 1;
    sce.nspl = 2 * sce.npar + 1;
    sce.min_ngs = sce.ngs;
  }
  // The one setting that cannot be corrected here, so it is checked first; the limits below are
  // derived from ngs.
  if (sce.ngs < 1 || sce.ngs >= sce_max_population) {
    output_printf(" **ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION %d IS NOT A VALID CHOICE\n", sce.ngs);
    place(false);
    return -1;
  }
  int warnings = 0;
  if (sce.kstop < 0 || sce.kstop >= 20) {
    output_printf(" **WARNING** THE NUMBER OF SHUFFLING LOOPS IN WHICH THE CRITERION VALUE\n");
    output_printf(" MUST CHANGE SHOULD BE GREATER THAN 0 AND LESS THAN 10. kstop = %d WAS\n", sce.kstop);
    output_printf(" WAS SPECIFIED.  BUT kstop = 5 WILL BE USED INSTEAD.\n");
    place(false);
    sce.kstop = 5;
    ++warnings;
  }
  if (sce.min_ngs < 1 || sce.min_ngs > sce.ngs) {
    output_printf(" **WARNING** THE MINIMUM NUMBER OF COMPLEXES %d IS NOT A VALID CHOICE.\n", sce.min_ngs);
    output_printf(" SET IT TO DEFAULT\n");
    place(true);
    sce.min_ngs = sce.ngs;
    ++warnings;
  }
  // The upper limit is the population limit shared among the complexes, rounded down: with ngs 20
  // it is 1320 / 20 = 66 points each.
  if (sce.npg < 2 || sce.npg > sce_max_population / std::max(sce.ngs, 1)) {
    output_printf(" **WARNING** THE NUMBER OF POINTS IN A COMPLEX %d IS NOT\n", sce.npg);
    output_printf(" A VALID CHOICE, SET IT TO DEFAULT\n");
    place(true);
    sce.npg = 2 * sce.npar + 1;
    ++warnings;
  }
  // Has to follow the npg check, because a sub-complex may not hold more points than the corrected
  // complex.
  if (sce.nps < 2 || sce.nps > sce.npg || sce.nps > sce_max_subcomplex) {
    output_printf(" **WARNING** THE NUMBER OF POINTS IN A SUB-COMPLEX %d IS NOT\n", sce.nps);
    output_printf(" A VALID CHOICE, SET IT TO DEFAULT\n");
    place(true);
    sce.nps = sce.npar + 1;
    ++warnings;
  }
  if (sce.nspl < 1) {
    sce.nspl = sce.npg;
    ++warnings;
  }
  // An npg that passed its own check fits by construction, so only the default can bring the total
  // over the limit. With npar 40 and ngs 20, the default 81 gives 1620 points, and the fallback to
  // 2 complexes gives 162.
  if (static_cast<long long>(sce.npg) * sce.ngs > sce_max_population) {
    output_printf(" **WARNING** THE NUMBER OF POINTS IN INITIAL POPULATION %d EXCEED\n", sce.npg * sce.ngs);
    output_printf(" THE POPULATION LIMIT.  SET NGS TO 2, AND NPG, NPS AND NSPL TO DEFAULTS\n");
    place(false);
    sce.ngs = 2;
    sce.npg = 2 * sce.npar + 1;
    sce.nspl = 2 * sce.npar + 1;
    sce.nps = sce.npar + 1;
    ++warnings;
  }
  if (warnings > 0) output_printf(" *** TOTAL NUMBER OF WARNING MESSAGES IS %d\n", warnings);
  return warnings;
}

void sce_open(sce_data& sce, const std::string& control_file, const std::string& output_name) {
  sce.file_mode = 1;
  file_handle control;
  // Returning here leaves output_open as it was, 0 in a fresh sce_data, so sce_output_stream then
  // gives null.
  if (!open_file_handle(control, control_file, "r")) {
    output_printf("Can't open SCE input file %s\n", control_file.c_str());
    sce.setup_ok = 0;
    return;
  }
  if (!SCEIN(sce, control, control_file)) {
    sce.setup_ok = 0;
  } else {
    // Corrected sizes count as success; only the -1 for ngs fails the set-up.
    sce.setup_ok = sce_check_params(sce) == -1 ? 0 : 1;
  }
  // Done even after a failed set-up: run_sce compares output_path with the calibration's input
  // files before it looks at setup_ok.
  sce.output_open = 1;
  const naming_before_trials naming;
  sce.output_path = planned_file_name(output_name, true);
  sce.output_name = output_name;
  close_file_handle(control);
}

std::FILE* sce_output_stream(sce_data& sce) {
  // Once a trial's files have been refused this gives null, even if the output is already open.
  if (sce.output_open != 1 || sce.refused) return nullptr;
  if (sce.output_file.is_open()) return sce.output_file.stream;
  if (sce.output_name.empty()) return nullptr;
  bool opened = false;
  {
    // The inner block ends the plain naming right after the open, so the running trial gets its
    // own folder and prefix back. Mode "w" empties the file, which is why later calls return the
    // open stream above and never come here again.
    const naming_before_trials naming;
    opened = open_file_handle(sce.output_file, sce.output_name, "w");
  }
  if (!opened) {
    output_printf("Can't open output file %s\n", sce.output_path.c_str());
    // Turns the output off for the rest of the search, so a failed open is reported once and not
    // at each later call.
    sce.output_open = 0;
    return nullptr;
  }
  std::fprintf(sce.output_file.stream, "ENTER THE SHUFFLED COMPLEX EVOLUTION GLOBAL SEARCH\n");
  return sce.output_file.stream;
}
