#include "calibration/sce_control.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "input/number_scanner.h"
#include "input/project_folder.h"
#include "input/text_reader.h"
#include "base/run_record.h"
#include "base/text_format.h"

namespace {

// The free-form numbers after the three name lines, read value after value
// across line ends (white space separates them), with the line of each value
// for the messages.
class control_numbers {
 public:
  control_numbers(file_handle& control, int first_line) : first_line_(first_line) {
    std::string line;
    while (read_line(line, control) == 1) lines_.emplace_back(line);
  }
  // 1 when the value was read, 0 when none is left, -1 when the next value
  // is no such number (fault() says why).
  int next_int(int& value) {
    return next([&](number_scanner& s) { return s.next_int(value); });
  }
  int next_double(double& value) {
    return next([&](number_scanner& s) { return s.next_double(value); });
  }
  const std::string& fault() const { return fault_; }
  // Line of the file where the next value is looked for.
  int line() {
    skip_ended_lines();
    return first_line_ + static_cast<int>(at_);
  }
  // What is left to read where the next value is looked for; empty when
  // the file holds nothing more.
  std::string rest() {
    skip_ended_lines();
    return at_ < lines_.size() ? value_text(lines_[at_].rest()) : std::string();
  }
  // Line of the value read last.
  int last_line() const { return last_line_; }
  // True when the line of the value read last holds nothing more.
  bool line_done() const {
    const auto at = static_cast<std::size_t>(last_line_ - first_line_);
    return at >= lines_.size() || lines_[at].at_end();
  }

 private:
  template <class Read>
  int next(Read read) {
    skip_ended_lines();
    if (at_ >= lines_.size()) return 0;
    last_line_ = first_line_ + static_cast<int>(at_);
    if (read(lines_[at_])) return 1;
    fault_ = lines_[at_].fault();
    return -1;
  }
  void skip_ended_lines() {
    while (at_ < lines_.size() && lines_[at_].at_end()) ++at_;
  }

  std::vector<number_scanner> lines_;
  std::size_t at_ = 0;
  int first_line_;
  int last_line_ = 0;
  std::string fault_;
};

void name_place(const std::string& file, int line) { output_printf("  (File: %s, line %d)\n", file.c_str(), line); }

// A value of the control file that is no number of its kind (`what` names
// it): the text, the file and its line. False.
bool refuse_number(const control_numbers& in, const std::string& file, const char* what) {
  output_printf("Error: the %s %s.\n", what, in.fault().c_str());
  name_place(file, in.last_line());
  return false;
}

// First token of the next line of the control file; empty at its end.
std::string name_line(file_handle& control) {
  std::string line, token;
  if (read_line(line, control) == 1) next_token(line, token);
  return token;
}

}  // namespace

bool SCEIN(sce_data& sce, file_handle& control, const std::string& name) {
  output_printf(" ENTER THE SCEIN SUBROUTINE --- \n");
  sce.project_file = name_line(control);
  if (!sce.project_file.empty()) find_project_folder(sce.project_file);
  sce.list_file = name_line(control);
  sce.obs_file = name_line(control);

  control_numbers in(control, 4);
  sce.user_sizes = 0;
  const int first_values_line = in.line();
  // Two whole numbers, the change criterion, four whole numbers.
  int got = 1;
  for (int* v : {&sce.max_trials, &sce.kstop, &sce.ngs, &sce.seed, &sce.user_sizes, &sce.npar}) {
    if (got == 1 && v == &sce.ngs) got = in.next_double(sce.pchange);
    if (got == 1) got = in.next_int(*v);
  }
  if (got < 0) return refuse_number(in, name, "settings line");
  if (got == 0) {
    output_printf("Error in your input file. The first line must have 7 parameters.\n");
    name_place(name, first_values_line);
    return false;
  }
  if (sce.seed == 0) sce.seed = 3737;
  if (sce.npar < 1 || sce.npar > sce_max_parameters) {
    output_printf("Error: the control file gives %d parameters; a calibration takes 1 to %d.\n", sce.npar,
                  sce_max_parameters);
    name_place(name, first_values_line);
    return false;
  }
  if (sce.user_sizes != 0 && sce.user_sizes != 1) {
    output_printf("Error: user_sizes is %d; it must be 0 (default sizes) or 1 (the sizes of the next line).\n",
                  sce.user_sizes);
    name_place(name, first_values_line);
    return false;
  }
  const auto n = static_cast<std::size_t>(sce.npar) + 1;
  sce.initial.assign(n, 0.0);
  sce.lower.assign(n, 0.0);
  sce.upper.assign(n, 0.0);

  // With user sizes on, the six stand together on their own line.
  int sizes[6] = {};
  const int sizes_line = in.line();
  for (int& size : sizes) {
    const bool on_its_line = sce.user_sizes == 0 || in.line() == sizes_line;
    const int read = on_its_line ? in.next_int(size) : 0;
    if (read < 0) return refuse_number(in, name, "size line");
    if (read == 0) {
      output_printf("Error: the line after the seven settings must hold six integers: npg, nps, nspl, min_ngs, "
                    "use_initial and print_population.\n");
      name_place(name, sizes_line);
      return false;
    }
  }
  if (sce.user_sizes == 1 && !in.line_done()) {
    output_printf("Error: the line after the seven settings holds more than its six integers: npg, nps, nspl, "
                  "min_ngs, use_initial and print_population.\n");
    name_place(name, sizes_line);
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
    const int line = in.line();
    int read = 1;
    for (double* v : {&sce.initial[k], &sce.lower[k], &sce.upper[k]})
      if (read == 1) read = in.next_double(*v);
    if (read < 0) return refuse_number(in, name, format_text("line of parameter %d", i).c_str());
    if (read == 0) {
      output_printf("Error: the control file ends before the three numbers of parameter %d of %d (initial value, "
                    "lower and upper bound).\n",
                    i, sce.npar);
      name_place(name, line);
      return false;
    }
    if (sce.lower[k] >= sce.upper[k]) {
      output_printf("ERROR:  Lower bound is greater than upper bound for varialbe %d\n", i);
      name_place(name, line);
      return false;
    }
  }
  // A value split in two ("0 01" for "0.01"), or one too many, shifts the
  // bounds after it: whatever follows the last parameter is refused.
  if (const int after = in.line(); !in.rest().empty()) {
    output_printf("Error: the control file holds %s after the three numbers of its last parameter (%d); each "
                  "parameter takes an initial value, a lower and an upper bound, and nothing follows them.\n",
                  quoted_value(in.rest()).c_str(), sce.npar);
    name_place(name, after);
    return false;
  }
  close_file_handle(control);
  return true;
}

int sce_check_params(sce_data& sce) {
  if (sce.user_sizes == 0) {
    sce.use_initial = 0;
    sce.print_population = 0;
    sce.nps = sce.npar + 1;
    sce.npg = 2 * sce.npar + 1;
    sce.nspl = 2 * sce.npar + 1;
    sce.min_ngs = sce.ngs;
  }
  if (sce.ngs < 1 || sce.ngs >= sce_max_population) {
    output_printf(" **ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION %d IS NOT A VALID CHOICE\n", sce.ngs);
    return -1;
  }
  int warnings = 0;
  if (sce.kstop < 0 || sce.kstop >= 20) {
    output_printf(" **WARNING** THE NUMBER OF SHUFFLING LOOPS IN WHICH THE CRITERION VALUE\n");
    output_printf(" MUST CHANGE SHOULD BE GREATER THAN 0 AND LESS THAN 10. kstop = %d WAS\n", sce.kstop);
    output_printf(" WAS SPECIFIED.  BUT kstop = 5 WILL BE USED INSTEAD.\n");
    sce.kstop = 5;
    ++warnings;
  }
  if (sce.min_ngs < 1 || sce.min_ngs > sce.ngs) {
    output_printf(" **WARNING** THE MINIMUM NUMBER OF COMPLEXES %d IS NOT A VALID CHOICE.\n", sce.min_ngs);
    output_printf(" SET IT TO DEFAULT\n");
    sce.min_ngs = sce.ngs;
    ++warnings;
  }
  if (sce.npg < 2 || sce.npg > sce_max_population / std::max(sce.ngs, 1)) {
    output_printf(" **WARNING** THE NUMBER OF POINTS IN A COMPLEX %d IS NOT\n", sce.npg);
    output_printf(" A VALID CHOICE, SET IT TO DEFAULT\n");
    sce.npg = 2 * sce.npar + 1;
    ++warnings;
  }
  if (sce.nps < 2 || sce.nps > sce.npg || sce.nps > sce_max_subcomplex) {
    output_printf(" **WARNING** THE NUMBER OF POINTS IN A SUB-COMPLEX %d IS NOT\n", sce.nps);
    output_printf(" A VALID CHOICE, SET IT TO DEFAULT\n");
    sce.nps = sce.npar + 1;
    ++warnings;
  }
  if (sce.nspl < 1) {
    sce.nspl = sce.npg;
    ++warnings;
  }
  if (static_cast<long long>(sce.npg) * sce.ngs > sce_max_population) {
    output_printf(" **WARNING** THE NUMBER OF POINTS IN INITIAL POPULATION %d EXCEED\n", sce.npg * sce.ngs);
    output_printf(" THE POPULATION LIMIT.  SET NGS TO 2, AND NPG, NPS AND NSPL TO DEFAULTS\n");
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
  if (!open_file_handle(control, control_file, "r")) {
    output_printf("Can't open SCE input file %s\n", control_file.c_str());
    sce.setup_ok = 0;
    return;
  }
  if (!SCEIN(sce, control, control_file)) {
    sce.setup_ok = 0;
  } else {
    sce.setup_ok = sce_check_params(sce) == -1 ? 0 : 1;
  }
  sce.output_open = 1;
  if (!open_file_handle(sce.output_file, output_name, "w")) {
    output_printf("Can't open output file %s\n", output_name.c_str());
    sce.setup_ok = 0;
  }
  close_file_handle(control);
}
