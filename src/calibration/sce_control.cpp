#include "calibration/sce_control.h"

#include <algorithm>
#include <cstdio>

#include "input/number_scanner.h"
#include "input/project_folder.h"
#include "input/text_reader.h"
#include "run/run_record.h"

namespace {

std::string rest_of_file(file_handle& control) {
  std::string text, line;
  while (read_line(line, control) == 1) {
    text += line;
    text += '\n';
  }
  return text;
}

// The free-form numbers after the three name lines: the rest of the control
// file, read value after value across line ends, with the line of each value
// for the messages.
class control_numbers {
 public:
  control_numbers(file_handle& control, int first_line)
      : text_(rest_of_file(control)), scan_(text_), first_line_(first_line) {}
  bool next_int(int& value) { return scan_.next_int(value); }
  bool next_double(double& value) { return scan_.next_double(value); }
  // Line of the file where the next value is looked for.
  int line() const {
    const char* p = scan_.position();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    return first_line_ + static_cast<int>(std::count(text_.c_str(), p, '\n'));
  }

 private:
  std::string text_;
  number_scanner scan_;
  int first_line_;
};

void name_place(const std::string& file, int line) { output_printf("  (File: %s, line %d)\n", file.c_str(), line); }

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
  if (!(in.next_int(sce.max_trials) && in.next_int(sce.kstop) && in.next_double(sce.pchange) &&
        in.next_int(sce.ngs) && in.next_int(sce.seed) && in.next_int(sce.user_sizes) && in.next_int(sce.npar))) {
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

  int sizes[6] = {};
  const int sizes_line = in.line();
  for (int& s : sizes) {
    if (!in.next_int(s)) {
      output_printf("Error: the line after the seven settings must hold six integers: npg, nps, nspl, min_ngs, "
                    "use_initial and print_population.\n");
      name_place(name, sizes_line);
      return false;
    }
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
    (void)(in.next_double(sce.initial[k]) && in.next_double(sce.lower[k]) && in.next_double(sce.upper[k]));
    if (sce.lower[k] >= sce.upper[k]) {
      output_printf("ERROR:  Lower bound is greater than upper bound for varialbe %d\n", i);
      name_place(name, line);
      return false;
    }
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
