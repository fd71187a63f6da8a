// Output analyzers: read at set-up from the analyzer file (card analyzers),
// told of every event of the run, each comparing one channel array with a
// threshold and reporting on the console, into its own file, or both. The
// run's analyzers and their files go with the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calibration/analyzer_line.h"
#include "calibration/analyzer_ops.h"
#include "base/file_handle.h"

struct analyzer_view;
struct calibration_record;

class analyzer {
 public:
  virtual ~analyzer() { close_analyzer_file(); }

  // Runs the test when the analyzer watches the event: a due timed report
  // (step event) ends the handling of the mask.
  void check_event(int mask);
  void run_test(int mask);
  // Reads the fields after the kind, binds the operator to its array and
  // opens the report file. False, with `why`, when the line sets up nothing.
  bool parse_analyzer_line(const analyzer_view& v, const std::string& rest, std::string& why);
  // Opens the report file for writing; when it cannot be opened the reports
  // go on to the console only (output bit f cleared) and false is returned.
  bool open_analyzer_file();
  void close_analyzer_file();

  int when = 0;
  int output = 0;
  int op_code = 0;
  double threshold = 0.0;
  file_handle file;
  std::string file_name;
  bool file_refused = false;  // the report file named on the line did not open
  const double* now = nullptr;
  double tolerance = 0.0;  // of the time comparisons, days
  double last_report = 0.0;
  double next_report = 0.0;
  double interval = 0.0;  // days
  const logical_OP* op() const { return op_.get(); }

 protected:
  // Creates the operator and binds it to the array the token names; false
  // when the token names no array (after its message).
  virtual bool make_operator(const analyzer_view& v, const std::string& token, std::string& why) = 0;
  std::unique_ptr<logical_OP> op_;
};

// "2DS": a [node][link] array of the channel network (depth, area, flow).
class stanalyzer_2dst : public analyzer {
 protected:
  bool make_operator(const analyzer_view& v, const std::string& token, std::string& why) override;

 private:
  bool select_array(const std::string& token, const analyzer_view& v, st2d_logical_OP& op, std::string& why);
};

// "1DS": one constituent's row of a per-constituent channel table.
class stanalyzer_1dst : public analyzer {
 protected:
  bool make_operator(const analyzer_view& v, const std::string& token, std::string& why) override;

 private:
  bool select_array(const std::string& token, const analyzer_view& v, st1d_logical_OP& op, std::string& why);
};

// The run's analyzers in file order.
struct analyzer_list {
  std::vector<std::unique_ptr<analyzer>> items;
};

// Reads the analyzer file and builds the run's list; unless super_quiet,
// prints "Set up %d analyzers...". A file that cannot be opened gives no
// analyzers (the file layer says why).
void read_analyzers(const analyzer_view& v, const std::string& file_name);
// Tells every analyzer of the list, in order, of the event `mask`.
// The report files the analyzer file `file_name` names (output letter f),
// in file order; none when it cannot be opened. Reports nothing: the
// analyzers' reader refuses a faulty line at set-up.
std::vector<std::string> analyzer_report_files(const std::string& file_name);
void notify_analyzers(const calibration_record& calibration, int mask);
// Destroys the run's analyzers and closes their files.
void free_analyzers(calibration_record& calibration);
