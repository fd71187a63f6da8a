// Comparison operators of the output analyzers: the five tests over every
// node of links 1..L, the second operand of a [node][link] array, and the
// report layouts chosen by the output bits.
#include "calibration/analyzer_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace {

using node = std::pair<int, int>;  // link, node

// Two links with a node stride of 4: link 1 has 2 nodes, link 2 has 3.
// Element 3 of link 1 lies beyond its node count and holds a value no test
// may look at.
class FlatArray : public ::testing::Test {
 protected:
  // Lays out a flat array in which link i, node j sits at j + i * stride. Links and nodes count
  // from 1, so the first stride of elements and slot 0 of each link are unused; the last node,
  // link 2 node 3, is element 3 + 2 * 4 = 11 of 12.
  void SetUp() override {
    alloc_1d_int(nx, 2, "nx");
    nx[1] = 2;
    nx[2] = 3;
    values.assign(3 * stride, 0.0);
    values[1 + 1 * stride] = 0.4;
    values[2 + 1 * stride] = 0.5;
    values[3 + 1 * stride] = 100.0;  // not a node of link 1
    values[1 + 2 * stride] = 0.5;
    values[2 + 2 * stride] = 0.6;
    // The smallest double above 0.5. It separates > from >= and == from a comparison with a
    // tolerance, although it prints as 0.5000.
    values[3 + 2 * stride] = std::nextafter(0.5, 1.0);
    now = julian_date(2000, 6, 1, 0, 30, 0.0);
    // The array is sized and filled before its address is handed over, because a later
    // reallocation of values would leave that pointer dangling.
    op.bind_array(values.data(), values.size(), 2, &nx, stride, &now, "conc_1");
  }
  // Asks for the flag of slots 1 to 3 of both links, so a flag wrongly set for node 3 of link 1,
  // beyond its count, would show up in the set.
  std::set<node> passed() const {
    std::set<node> out;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j < stride; ++j)
        if (op.passed_at(i, j)) out.insert({i, j});
    return out;
  }
  static constexpr int stride = 4;
  array1d<int> nx;
  std::vector<double> values;
  double now = 0.0;
  // Declared after the arrays and the clock whose addresses it is given, so it is destroyed before
  // them.
  st1d_logical_OP op;
};

TEST_F(FlatArray, EachComparisonFlagsExactlyItsNodes) {
  struct row {
    const char* name;
    // A pointer to a member of the base class, so that one loop can run the five comparisons on
    // the derived object.
    bool (logical_OP::*test)(double);
    std::set<node> want;
    const char* text;
  };
  const row rows[] = {
      {"lt", &logical_OP::test_lt, {{1, 1}}, "< 0.500000"},
      {"le", &logical_OP::test_le, {{1, 1}, {1, 2}, {2, 1}}, "<= 0.500000"},
      {"gt", &logical_OP::test_gt, {{2, 2}, {2, 3}}, "> 0.500000"},
      {"ge", &logical_OP::test_ge, {{1, 2}, {2, 1}, {2, 2}, {2, 3}}, ">= 0.500000"},
      // Exact equality only: the value one bit above 0.5 fails.
      {"eq", &logical_OP::test_eq, {{1, 2}, {2, 1}}, "== 0.500000"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The result tells whether at least one node passed; which ones is asked afterwards through
    // passed_at.
    EXPECT_TRUE((op.*r.test)(0.5));
    EXPECT_EQ(passed(), r.want);
    EXPECT_EQ(op.passed_count(), static_cast<int>(r.want.size()));
    EXPECT_EQ(op.visited_count(), 5);  // never node 3 of link 1
    EXPECT_EQ(op.op_text(), r.text);
  }
  // No node exceeds 1000, so the result is false, and the flags set by the last row of the loop
  // must be gone.
  EXPECT_FALSE(op.test_gt(1000.0));
  EXPECT_TRUE(passed().empty());
  EXPECT_EQ(op.test_time(), now);
}

TEST_F(FlatArray, NodesTheArrayDoesNotHoldAreNotVisited) {
  st1d_logical_OP short_op;
  // Only link 1 fits in 8 elements.
  short_op.bind_array(values.data(), 8, 2, &nx, stride, &now, "short");
  // Elements 0 to 7 hold link 1, with its nodes at 5 and 6, while link 2 would start its nodes at
  // 9. Two nodes are therefore visited instead of five.
  EXPECT_TRUE(short_op.test_ge(0.0));
  EXPECT_EQ(short_op.visited_count(), 2);
  st1d_logical_OP none;
  none.bind_array(nullptr, 0, 2, &nx, stride, &now, "none");
  EXPECT_FALSE(none.has_array());
  // A node holding an ordinary value would pass this threshold, so false can come only from having
  // no node to visit.
  EXPECT_FALSE(none.test_ge(-1e300));
  EXPECT_EQ(none.visited_count(), 0);
}

TEST(SecondOperand, CombinesBeforeTheComparisonAndDivisionByZeroGivesTheMarker) {
  array1d<int> nx;
  alloc_1d_int(nx, 1, "nx");
  nx[1] = 2;
  // These arrays are indexed [node][link], whereas operand_value and value_at take the link first.
  array2d<double> v = array2d<double>::make_contiguous(4, 2), w = array2d<double>::make_contiguous(4, 2);
  v[1][1] = 12.0;
  w[1][1] = 10.0;
  v[2][1] = 3.0;
  w[2][1] = 0.0;
  const double now = 0.0;
  struct row {
    int code;
    double node1, node2;
  };
  // Node 1 combines 12 with 10 and node 2 combines 3 with 0. Division gives 12 / 10 = 1.2 at node
  // 1 and the marker at node 2; op_none leaves the first operand as it is.
  const row rows[] = {{op_add, 22.0, 3.0},
                      {op_subtract, 2.0, 3.0},
                      {op_multiply, 120.0, 0.0},
                      {op_divide, 1.2, divide_by_zero_value},
                      {op_none, 12.0, 3.0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    st2d_logical_OP op;
    op.set_operand(r.code, &w);
    op.bind_array(&v, 1, &nx, 3, &now, "x");
    EXPECT_DOUBLE_EQ(op.operand_value(1, 1), r.node1);
    EXPECT_DOUBLE_EQ(op.operand_value(1, 2), r.node2);
    // The threshold lies below both combined values in each row. The comparison is run so that
    // value_at can be checked after it, while operand_value was already read before.
    op.test_ge(-1e300);
    EXPECT_DOUBLE_EQ(op.value_at(1, 1), r.node1);
    EXPECT_DOUBLE_EQ(op.value_at(1, 2), r.node2);
  }
}

TEST(OperatorWords, TwoCharacterWordsFirstThenTheFirstCharacter) {
  // "<=" must be tried before its first character, or it would read as "<". "<>" is no
  // two-character word and falls back to "<", while "=" alone has no meaning, so "=<" gives
  // op_none. The division sign is a single backslash, doubled here by C++ escaping.
  const std::pair<const char*, int> rows[] = {
      {"<", op_lt},  {">", op_gt},       {"==", op_eq},      {"<=", op_le},      {">=", op_ge},
      {"+", op_add}, {"-", op_subtract}, {"*", op_multiply}, {"\\", op_divide},  {"=", op_none},
      {"<>", op_lt}, {">x", op_gt},      {"", op_none},      {"lt", op_none},    {"=<", op_none},
  };
  for (const auto& [word, code] : rows) EXPECT_EQ(parse_operator(word), code) << word;
}

// Reports of one comparison (> 0.5 on the flat array) in each layout.
TEST_F(FlatArray, ReportLayouts) {
  // The reports below are built from the flags and values of this comparison, so it has to run
  // first.
  op.test_gt(0.5);
  const std::string date = "06-01-2000, 0:30: 0";
  const std::string results_head = "\n\nResults for logic test of the 2D stream array conc_1 at the beginning of an "
                                   "event at " + date + ".  Nodes with values > 0.500000:\n";
  struct row {
    const char* name;
    // The output bits choose the layout and the mask chooses the phrase about the moment: 1 adds
    // none, 2 and 4 name the beginning and end of an event, 8 and 16 those of the simulation, 32
    // the crash point. With out_count the heading states the criterion and a tally follows the
    // nodes.
    int output, mask;
    std::string want;
  };
  const row rows[] = {
      {"count and per link",
       out_count | out_per_link,
       2,
       results_head + "   1:[F, 0.4000][F, 0.5000]\n   2:[F, 0.5000][T, 0.6000][T, 0.5000]\n"
                      "====> 2 out of 5 nodes passed the logic test.\n"},
      {"passed nodes with values at a step",
       out_list_passed | out_values,
       1,
       "\n\nValues in the 2D stream array conc_1 at " + date +
           ": \nLink   2, Node   2:        0.600000\nLink   2, Node   3:        0.500000\n"},
      {"passed nodes alone at the end of the simulation",
       out_list_passed,
       16,
       "\n\nValues in the 2D stream array conc_1 at the end of simulation at " + date +
           ": \nLink   2, Node   2\nLink   2, Node   3\n"},
      {"flags on one line", 0, 8,
       "\n\nValues in the 2D stream array conc_1 at the beginning of the simulation at " + date + ": \nFFFTT"},
      {"values on one line with the count", out_count | out_values, 32,
       "\n\nResults for logic test of the 2D stream array conc_1 at the program crash point at " + date +
           ".  Nodes with values > 0.500000:\n[F, 0.4000][F, 0.5000][F, 0.5000][T, 0.6000][T, 0.5000]"
           "====> 2 out of 5 nodes passed the logic test.\n"},
      {"flags per link at the end of an event", out_per_link, 4,
       "\n\nValues in the 2D stream array conc_1 at the end of an event at " + date + ": \n   1:FF\n   2:FTT\n"},
  };
  for (const row& r : rows) EXPECT_EQ(op.test_report(r.output, r.mask), r.want) << r.name;
}

TEST_F(FlatArray, ReportGoesToTheFileAndTheConsoleItsBitsChoose) {
  torva_test::temp_working_dir dir;
  op.test_lt(0.5);
  // The text is requested without the file and console bits, since those choose where it goes and
  // must not change it.
  const std::string text = op.test_report(out_count, 1);
  struct row {
    int output;
    bool to_file, to_console;
  };
  for (const row& r : {row{out_count | out_file, true, false}, row{out_count | out_console, false, true},
                       row{out_count | out_file | out_console, true, true}}) {
    file_handle f;
    ASSERT_TRUE(open_file_handle(f, "report.txt", "w"));
    torva_test::stdout_capture capture;
    op.print_test_results(r.output, 1, &f);
    // The capture ends before the checks, so a failure message is not swallowed by it.
    const std::string console = capture.finish();
    // Closing the file puts buffered text on disk before it is read back.
    close_file_handle(f);
    // Opening with "w" empties the file for each row, so a row without the file bit must leave it
    // empty.
    EXPECT_EQ(torva_test::read_file("report.txt"), r.to_file ? text : "") << r.output;
    EXPECT_EQ(console, r.to_console ? text : "") << r.output;
  }
}

}  // namespace
