// Comparison operators of the output analyzers: an operator is bound to one
// channel array, compares every node of links 1..L with a threshold, keeps a
// pass flag and the compared value per node, and writes the report of the
// last comparison.
//
// Two kinds: st1d_logical_OP watches a flat per-element array (node j of
// link i at element j + i S, S the node stride); st2d_logical_OP watches a
// [node][link] table, optionally combined with a second table by an
// arithmetic code before the comparison.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/alloc.h"

struct file_handle;

// Operator words of an analyzer line: the five comparisons, then the
// arithmetic codes a second operand takes, then "none".
enum analyzer_op_code : int {
  op_lt = 0,
  op_gt = 1,
  op_eq = 2,
  op_le = 3,
  op_ge = 4,
  op_add = 5,
  op_subtract = 6,
  op_multiply = 7,
  op_divide = 8,
  op_none = 9,
};

// Output bits of an analyzer line (letters t, v, s, f, c, d).
enum analyzer_output_bit : int {
  out_list_passed = 1,  // t: list the nodes that passed
  out_per_link = 2,     // v: one line per link
  out_console = 4,      // s
  out_file = 8,         // f
  out_count = 16,       // c: heading of the logic test and the closing count
  out_values = 32,      // d: show the values
};

// The code of an operator word: the two-character words first, then the
// first character; anything else is op_none.
int parse_operator(std::string_view word);

// Value of a node divided by a second value of 0.
inline constexpr double divide_by_zero_value = 9999.99;

// The date of a report, "%02d-%02d-%4d, %d:%d:%2.0lf" (month, day, year,
// hour, minute, seconds) of a Julian date.
std::string report_date(double julian);

class logical_OP {
 public:
  virtual ~logical_OP() = default;

  // Each compares every node of links 1..L with the threshold; true when at
  // least one node passed.
  bool test_lt(double threshold);
  bool test_le(double threshold);
  bool test_gt(double threshold);
  bool test_ge(double threshold);
  bool test_eq(double threshold);

  // The report of the last test for the output bits and the event mask that
  // triggered it, as written.
  std::string test_report(int output, int mask) const;
  // Writes the report to the console (bit s) and into `file` (bit f, when open).
  void print_test_results(int output, int mask, file_handle* file) const;

  // The last test's flag and compared value of node j of link i (false and
  // 0 for a node the test did not visit).
  bool passed_at(int link, int node) const;
  double value_at(int link, int node) const;
  int passed_count() const { return passed_count_; }
  int visited_count() const { return visited_count_; }
  const std::string& op_text() const { return op_text_; }
  const std::string& label() const { return label_; }
  double test_time() const { return test_time_; }
  // True once an array is bound: a test compares something.
  virtual bool has_array() const = 0;

 protected:
  // Stores L, the node counts, the stride, the time link and the label;
  // sizes and clears the flags and the compared values.
  void bind_common(int link_count, const array1d<int>* nx, int node_stride, const double* now,
                   std::string_view label);
  // The value node j of link i is compared by; false when the array does
  // not hold the node (it is then not visited).
  virtual bool node_value(int link, int node, double& value) const = 0;

 private:
  template <class Pass>
  bool run_comparison(double threshold, const char* text, Pass pass);
  std::size_t element(int link, int node) const;
  int node_count(int link) const;

  const double* now_ = nullptr;
  double test_time_ = 0.0;
  std::string op_text_;
  std::string label_;
  int link_count_ = 0;
  const array1d<int>* nx_ = nullptr;
  int node_stride_ = 0;
  std::vector<unsigned char> passed_;  // element j + i S
  std::vector<double> compared_;
  int passed_count_ = 0;
  int visited_count_ = 0;
};

// A flat per-element array: node j of link i at element j + i S.
class st1d_logical_OP : public logical_OP {
 public:
  // `values` holds `count` elements (a null array, or one too short for a
  // node, leaves those nodes unvisited).
  void bind_array(const double* values, std::size_t count, int link_count, const array1d<int>* nx, int node_stride,
                  const double* now, std::string_view label);
  bool has_array() const override { return values_ != nullptr; }

 protected:
  bool node_value(int link, int node, double& value) const override;

 private:
  const double* values_ = nullptr;
  std::size_t count_ = 0;
  int node_stride_ = 0;
};

// A [node][link] table, with an optional second table.
class st2d_logical_OP : public logical_OP {
 public:
  void set_operand(int code, const array2d<double>* operand);
  void bind_array(const array2d<double>* values, int link_count, const array1d<int>* nx, int node_stride,
                  const double* now, std::string_view label);
  bool has_array() const override { return values_ != nullptr && static_cast<bool>(*values_); }
  // The value of node j of link i after the second operand.
  double operand_value(int link, int node) const;

 protected:
  bool node_value(int link, int node, double& value) const override;

 private:
  static bool holds(const array2d<double>* a, int link, int node);
  const array2d<double>* values_ = nullptr;
  const array2d<double>* operand_ = nullptr;
  int operand_code_ = op_none;
};
