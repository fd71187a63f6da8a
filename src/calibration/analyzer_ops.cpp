/*
 * Runs threshold tests over the nodes of a set of channel links and words the outcome as a report.
 * Binding an array sizes the result vectors; a test then asks the derived class for each node's
 * value through node_value and stores flags, values, counts, operator text and time. The report is
 * built from those stored results, so a test has to come before it. Arrays, node counts and the
 * clock are held by pointer and must outlive their use here.
 */
#include "calibration/analyzer_ops.h"

#include <algorithm>
#include <cstdio>

#include "base/clock.h"
#include "base/file_handle.h"

namespace {

std::string formatted(const char* format, double value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The wording of the event that triggered a report: the first bit of the
// mask in the order step, event start, event end, set-up, normal end, crash.
std::string event_wording(int mask, const std::string& date) {
  // An event mask of 6 takes the wording of bit 2, the first match. The step event adds no lead,
  // so its report shows the date alone.
  static constexpr struct {
    int bit;
    const char* lead;
  } wordings[] = {{1, ""},
                  {2, "the beginning of an event at "},
                  {4, "the end of an event at "},
                  {8, "the beginning of the simulation at "},
                  {16, "the end of simulation at "},
                  {32, "the program crash point at "}};
  for (const auto& w : wordings)
    if (mask & w.bit) return w.lead + date;
  return date;
}

}  // namespace

// The two-character words are tested first, or "<=" would be taken for "<". Only the start of the
// word counts: "<5" is op_lt, while a single "=" is op_none.
int parse_operator(std::string_view word) {
  if (word.starts_with("==")) return op_eq;
  if (word.starts_with("<=")) return op_le;
  if (word.starts_with(">=")) return op_ge;
  if (word.empty()) return op_none;
  switch (word.front()) {
    case '<': return op_lt;
    case '>': return op_gt;
    case '+': return op_add;
    case '-': return op_subtract;
    case '*': return op_multiply;
    case '\\': return op_divide;
    default: return op_none;
  }
}

// Only month and day are padded with zeros: 7 March 2001 at 05:04:09 reads "03-07-2001, 5:4: 9".
std::string report_date(double julian) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double seconds = 0.0;
  calendar_date(julian, year, month, day, hour, minute, seconds);
  char text[96];
  std::snprintf(text, sizeof text, "%02d-%02d-%4d, %d:%d:%2.0lf", month, day, year, hour, minute, seconds);
  return text;
}

// ---- logical_OP ----

void logical_OP::bind_common(int link_count, const array1d<int>* nx, int node_stride, const double* now,
                             std::string_view label) {
  link_count_ = std::max(link_count, 0);
  nx_ = nx;
  node_stride_ = std::max(node_stride, 0);
  now_ = now;
  label_ = std::string(label);
  // Link 0 and node 0 keep unused places so that links and nodes can be indexed from 1. With a
  // stride of 10 and 3 links there are 40 elements, and node 9 of link 3 is the last, at 9 + 3 *
  // 10 = 39.
  const std::size_t elements = static_cast<std::size_t>(node_stride_) * static_cast<std::size_t>(link_count_ + 1);
  passed_.assign(elements, 0);
  compared_.assign(elements, 0.0);
  passed_count_ = visited_count_ = 0;
}

// Does no range check; callers must keep the node below the stride, or the index would fall into
// the next link's elements.
std::size_t logical_OP::element(int link, int node) const {
  return static_cast<std::size_t>(node) + static_cast<std::size_t>(link) * static_cast<std::size_t>(node_stride_);
}

// Nodes 1..nx[i] of link i, never beyond the stride.
int logical_OP::node_count(int link) const {
  if (nx_ == nullptr || link < 1 || static_cast<std::size_t>(link) >= nx_->size()) return 0;
  // With a stride of 10, a link listing 12 nodes is cut to 9, and a negative count becomes 0.
  return std::clamp((*nx_)[static_cast<std::size_t>(link)], 0, std::max(node_stride_ - 1, 0));
}

// Shared loop of the five tests, which differ only in the predicate and the operator text. The
// predicate gets the node's value first and the threshold second.
template <class Pass>
bool logical_OP::run_comparison(double threshold, const char* text, Pass pass) {
  // Clearing first keeps results of an earlier test from showing at nodes this one does not visit.
  std::fill(passed_.begin(), passed_.end(), 0);
  std::fill(compared_.begin(), compared_.end(), 0.0);
  passed_count_ = visited_count_ = 0;
  for (int i = 1; i <= link_count_; ++i)
    for (int j = 1; j <= node_count(i); ++j) {
      double v = 0.0;
      // A node the array does not hold counts neither as visited nor as failed, so the closing
      // "out of" figure covers only nodes with a value.
      if (!node_value(i, j, v)) continue;
      const std::size_t e = element(i, j);
      compared_[e] = v;
      ++visited_count_;
      if (pass(v, threshold)) {
        passed_[e] = 1;
        ++passed_count_;
      }
    }
  op_text_ = formatted(text, threshold);
  // The time is copied here because the clock moves on; a report written later still carries the
  // time of the test.
  test_time_ = now_ != nullptr ? *now_ : 0.0;
  return passed_count_ > 0;
}

bool logical_OP::test_lt(double t) {
  return run_comparison(t, "< %4.6lf", [](double v, double x) { return v < x; });
}
bool logical_OP::test_le(double t) {
  return run_comparison(t, "<= %4.6lf", [](double v, double x) { return v <= x; });
}
bool logical_OP::test_gt(double t) {
  return run_comparison(t, "> %4.6lf", [](double v, double x) { return v > x; });
}
bool logical_OP::test_ge(double t) {
  return run_comparison(t, ">= %4.6lf", [](double v, double x) { return v >= x; });
}
// The equality is exact, with no tolerance, so a computed value that differs in its last bit does
// not pass.
bool logical_OP::test_eq(double t) {
  return run_comparison(t, "== %4.6lf", [](double v, double x) { return v == x; });
}

bool logical_OP::passed_at(int link, int node) const {
  if (link < 1 || link > link_count_ || node < 1 || node >= node_stride_) return false;
  return passed_[element(link, node)] != 0;
}

double logical_OP::value_at(int link, int node) const {
  if (link < 1 || link > link_count_ || node < 1 || node >= node_stride_) return 0.0;
  return compared_[element(link, node)];
}

// The count bit picks the heading and adds the closing line. For the nodes, listing the passed
// ones takes precedence; otherwise every node is printed, as a flag with its value if the count or
// values bit is set, else as a bare T or F. A node the test did not visit shows as F with value 0.
std::string logical_OP::test_report(int output, int mask) const {
  const std::string wording = event_wording(mask, report_date(test_time_));
  std::string text;
  if (output & out_count)
    text += "\n\nResults for logic test of the 2D stream array " + label_ + " at " + wording +
            ".  Nodes with values " + op_text_ + ":\n";
  else
    text += "\n\nValues in the 2D stream array " + label_ + " at " + wording + ": \n";
  char piece[96];
  for (int i = 1; i <= link_count_; ++i) {
    if (output & out_per_link) {
      std::snprintf(piece, sizeof piece, "%4d:", i);
      text += piece;
    }
    for (int j = 1; j <= node_count(i); ++j) {
      const bool ok = passed_at(i, j);
      const double v = value_at(i, j);
      if (output & out_list_passed) {
        if (!ok) continue;
        std::snprintf(piece, sizeof piece, "Link %3d, Node %3d", i, j);
        text += piece;
        if (output & out_values) {
          std::snprintf(piece, sizeof piece, ":  %14.6lf\n", v);
          text += piece;
        } else {
          text += "\n";
        }
      } else if (output & (out_count | out_values)) {
        std::snprintf(piece, sizeof piece, ok ? "[T, %6.4lf]" : "[F, %6.4lf]", v);
        text += piece;
      } else {
        text += ok ? "T" : "F";
      }
    }
    if (output & out_per_link) text += "\n";
  }
  if (output & out_count) {
    std::snprintf(piece, sizeof piece, "====> %d out of %d nodes passed the logic test.\n", passed_count_,
                  visited_count_);
    text += piece;
  }
  return text;
}

// Builds the text once, so file and console get the same report. The file is neither opened nor
// closed here, and a null or closed one is skipped.
void logical_OP::print_test_results(int output, int mask, file_handle* file) const {
  if (!(output & (out_console | out_file))) return;
  const std::string text = test_report(output, mask);
  if ((output & out_file) && file != nullptr && file->is_open()) std::fputs(text.c_str(), file->stream);
  if (output & out_console) std::fputs(text.c_str(), stdout);
}

// ---- st1d_logical_OP ----

void st1d_logical_OP::bind_array(const double* values, std::size_t count, int link_count, const array1d<int>* nx,
                                 int node_stride, const double* now, std::string_view label) {
  values_ = values;
  // A null array gets a count of 0, so the bounds check in node_value rejects all its nodes.
  count_ = values != nullptr ? count : 0;
  node_stride_ = std::max(node_stride, 0);
  bind_common(link_count, nx, node_stride, now, label);
}

bool st1d_logical_OP::node_value(int link, int node, double& value) const {
  const std::size_t e =
      static_cast<std::size_t>(node) + static_cast<std::size_t>(link) * static_cast<std::size_t>(node_stride_);
  // With a stride of 10 and 25 values, node 5 of link 2 is element 25, one past the end, and stays
  // unvisited.
  if (values_ == nullptr || e >= count_) return false;
  value = values_[e];
  return true;
}

// ---- st2d_logical_OP ----

void st2d_logical_OP::set_operand(int code, const array2d<double>* operand) {
  operand_code_ = code;
  operand_ = operand;
}

void st2d_logical_OP::bind_array(const array2d<double>* values, int link_count, const array1d<int>* nx,
                                 int node_stride, const double* now, std::string_view label) {
  values_ = values;
  bind_common(link_count, nx, node_stride, now, label);
}

// The signs are checked before the casts, since a negative index would turn into a huge unsigned
// one.
bool st2d_logical_OP::holds(const array2d<double>* a, int link, int node) {
  return a != nullptr && static_cast<bool>(*a) && node >= 0 && link >= 0 &&
         static_cast<std::size_t>(node) < a->rows() && static_cast<std::size_t>(link) < a->cols();
}

double st2d_logical_OP::operand_value(int link, int node) const {
  if (!holds(values_, link, node)) return 0.0;
  const double v = (*values_)[static_cast<std::size_t>(node)][link];
  // A node the second table lacks keeps its first value unchanged instead of being dropped from
  // the test.
  if (operand_code_ == op_none || !holds(operand_, link, node)) return v;
  const double w = (*operand_)[static_cast<std::size_t>(node)][link];
  switch (operand_code_) {
    case op_add: return v + w;
    case op_subtract: return v - w;
    case op_multiply: return v * w;
    // Dividing 6 by 0 gives 9999.99, an ordinary number that is then compared with the threshold
    // like any other value.
    case op_divide: return w == 0.0 ? divide_by_zero_value : v / w;
    default: return v;
  }
}

bool st2d_logical_OP::node_value(int link, int node, double& value) const {
  // Checked here because operand_value returns 0 for a missing node, which could not be told from
  // a real 0. Only the first table decides whether a node is visited.
  if (!holds(values_, link, node)) return false;
  value = operand_value(link, node);
  return true;
}
