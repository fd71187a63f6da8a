// Time series and elevation series: file blocks, look-ups, the relative
// shift, multi-column blocks, pump lines and the end-of-run reset.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>

#include <string>
#include <vector>

#include "run/project_file.h"
#include "input/replace_values.h"
#include "input/text_reader.h"
#include "input/time_series.h"
#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "test_support.h"
#include "input/run_carryover.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

class Series : public ::testing::Test {
 protected:
  temp_dir dir;
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The lists and the replacement state belong to the current carry-over record, not to the
  // fixture, so they are emptied before and after each test. replace_active needs its own line,
  // since emptying the pairs at the end of a run leaves it set.
  static void reset() {
    free_time_series_list();
    carryover().elev_series_list.clear();
    free_replace_list();
    carryover().replace_active = false;
    error_record.clear();
  }
  std::string file(const std::string& name, const std::string& content) {
    write_file(dir / name, content);
    return (dir / name).string();
  }
  // Reads a file quietly and returns what it printed.
  std::string read_ts(const std::string& content, const std::string& name = "ts.txt") {
    stdout_capture out;
    read_time_series_file(file(name, content));
    return out.finish();
  }
  // Builds a series without a file. new_time_series enters it in the current carry-over record,
  // which owns it, so the reference is good until that list is emptied.
  static time_series& make_ts(std::vector<double> t, std::vector<double> v, std::string name = "s") {
    time_series* ts = new_time_series();
    ts->times = std::move(t);
    ts->values = std::move(v);
    ts->name = std::move(name);
    return *ts;
  }
  static elev_series& make_es(std::vector<double> x, std::vector<double> y, std::string name = "e") {
    elev_series* es = new_elev_series();
    es->x = std::move(x);
    es->y = std::move(y);
    es->name = std::move(name);
    return *es;
  }
};

TEST_F(Series, LineKinds) {
  // Keywords count at the start of the line and in capitals: text may follow END_TS, but a leading
  // blank, small letters or the cut-off END_T make an ordinary line.
  const std::pair<std::string, int> rows[] = {
      {"TORVA_TS", ts_line_start},     {"RELATIVE times", ts_line_relative}, {"ABSOLUTE", ts_line_absolute},
      {"END_TS here", ts_line_end},    {"END_T", ts_line_other},            {"relative", ts_line_other},
      {" TORVA_TS", ts_line_other},    {"", ts_line_other},
  };
  for (const auto& [line, kind] : rows) EXPECT_EQ(time_series_line_kind(line), kind) << line;
}

TEST_F(Series, FileBlocksNamesAndKinds) {
  // Text before and between the blocks is passed over. In the first block, the quotes and blanks
  // round the name are dropped and the empty line among the points adds no point.
  const std::string path = file("ts.txt",
                                "header text\n"
                                "TORVA_TS\n"
                                "   \"inflow main\"  \n"
                                "ABSOLUTE\n"
                                "2000 1 1 12 0 5.0\n"
                                "\n"
                                "2000 1 2 12 0 7.0\n"
                                "END_TS\n"
                                "between blocks\n"
                                "TORVA_TS\n"
                                "rel\n"
                                "RELATIVE\n"
                                "0 0 1 6 0 3.5\n"
                                "END_TS\n"
                                "TORVA_TS\n"
                                "open\n"
                                "anything\n"
                                "2001 6 1 0 0 1.0\n");
  stdout_capture out;
  EXPECT_EQ(read_time_series_file(path), 3);
  EXPECT_EQ(out.finish(), "Read time series inflow main\nRead time series rel\nRead time series open\n"
                          "3 time series read from file " + path + "\n");
  ASSERT_EQ(carryover().time_series_list.size(), 3u);
  const time_series& a = *carryover().time_series_list[0];
  EXPECT_EQ(a.relative, 0);
  ASSERT_EQ(a.count(), 2);
  // Absolute times are Julian dates, which change at noon: 12:00 on 1 January 2000 is 2451545.0,
  // and the point one day later adds 1.
  EXPECT_DOUBLE_EQ(a.times[0], 2451545.0);
  EXPECT_DOUBLE_EQ(a.times[1], 2451546.0);
  EXPECT_DOUBLE_EQ(a.values[1], 7.0);
  const time_series& r = *carryover().time_series_list[1];
  EXPECT_EQ(r.relative, 1);
  ASSERT_EQ(r.count(), 1);
  // A relative time is a span in days: in 0 0 1 6 0 the third field is days and the fourth hours,
  // so 1 + 6/24 = 1.25.
  EXPECT_NEAR(r.times[0], 1.25, 1e-9);
  // A block without its end line ends at the end of the file; a kind line
  // other than RELATIVE makes the series absolute.
  const time_series& o = *carryover().time_series_list[2];
  EXPECT_EQ(o.relative, 0);
  EXPECT_EQ(o.count(), 1);
}

TEST_F(Series, MissingFileAndTwoFilesInOrder) {
  stdout_capture out;
  EXPECT_EQ(read_time_series_file((dir / "none.txt").string()), -1);
  EXPECT_NE(out.finish().find("Error: Time series file not found [" + (dir / "none.txt").string() + "]\n"),
            std::string::npos);
  // A second file adds to the list and does not replace it. A block without points still makes a
  // series.
  read_ts("TORVA_TS\nfirst\nABSOLUTE\nEND_TS\n", "a.txt");
  read_ts("TORVA_TS\nsecond\nABSOLUTE\nEND_TS\n", "b.txt");
  ASSERT_EQ(carryover().time_series_list.size(), 2u);
  EXPECT_EQ(carryover().time_series_list[0]->name, "first");
  EXPECT_EQ(carryover().time_series_list[1]->name, "second");
}

// A point line must hold its numbers, each written whole, and nothing more:
// anything else stops the set-up naming the block, the line and the value.
TEST_F(Series, BadPointLinesStopTheSetUpNamingLineAndValue) {
  struct row {
    std::string line;
    std::string said;
  };
  // The five time fields must be whole numbers, while the value may be a real. A comma does not
  // split words here, so 4,5 is one bad value, whereas 4 5 is one value too many.
  const row rows[] = {
      {"2000 1 x 12 0 2", "holds \"x\", which is not a whole number: \"2000 1 x 12 0 2\""},
      {"2000 1 2.5 12 0 2", "holds \"2.5\", which is not a whole number"},
      {"2000 1 2 12 0", "lacks a value"},
      {"2000 1 2 12 0 nan", "holds \"nan\", which is not a number"},
      {"2000 1 2 12 0 0.5x", "holds \"0.5x\", which is not a number"},
      {"2000 1 2 12 0 4,5", "holds \"4,5\", which is not a number"},
      {"2000 1 2 12 0 4 5", "holds more than its values"},
  };
  for (const row& r : rows) {
    carryover().time_series_list.clear();
    error_record.clear();
    const std::string printed = read_ts("TORVA_TS\ns\nABSOLUTE\n2000 1 1 12 0 1\n\n" + r.line + "\nEND_TS\n");
    EXPECT_NE(printed.find("Error: point line 3 of time series [s] in file "), std::string::npos) << printed;
    EXPECT_NE(printed.find(r.said), std::string::npos) << printed;
    EXPECT_EQ(error_record.stop, 1) << r.line;
  }
  error_record.clear();

  stdout_capture missing;
  EXPECT_EQ(read_elev_series_file((dir / "none.txt").string()), -1);
  EXPECT_NE(missing.finish().find("Error: Elevation series file not found ["), std::string::npos);
}

TEST_F(Series, ColumnBlock) {
  file_handle h;
  ASSERT_TRUE(open_file_handle(h,
                               file("xy.txt",
                                    "2000 1 1 12 0 1 2 3\n"
                                    "2000 1 2 12 0 4 5 6\n"
                                    "2000 1 3 12 0 7 8 9\n"
                                    "END_TS\n"
                                    "after\n"),
                               "r"));
  const std::string base = std::string(120, 'b');
  stdout_capture out;
  // The handle stands at the first point line, with no start, name or kind line to read. The five
  // time fields are followed by three values, one for each series, and the series share the times.
  std::vector<time_series*> cols = read_time_series_columns(h, 3, "bdy");
  const std::string printed = out.finish();
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[0]->name, "bdy_0000");
  EXPECT_EQ(cols[2]->name, "bdy_0002");
  // The returned pointers do not own the series; the carry-over list does, and emptying it leaves
  // them dangling.
  EXPECT_EQ(cols[0], carryover().time_series_list[0].get());
  // (A row with a comma is refused: BadPointLinesStopTheSetUpNamingLineAndValue.)
  EXPECT_EQ(printed.find("Error"), std::string::npos);
  for (time_series* c : cols) {
    EXPECT_EQ(c->times, (std::vector<double>{2451545.0, 2451546.0, 2451547.0}));
    EXPECT_EQ(c->relative, 0);
  }
  EXPECT_EQ(cols[1]->values, (std::vector<double>{2, 5, 8}));
  std::string line;
  // The block reader consumes END_TS and stops there, so the caller can go on with the line after
  // it.
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "after");

  EXPECT_TRUE(read_time_series_columns(h, 0, "x").empty());
  // The file has no lines left, yet the column still gets its series. The base name is cut to 100
  // characters before the column number is added, so 120 letters give a name of 105.
  std::vector<time_series*> longname = read_time_series_columns(h, 1, base);
  EXPECT_EQ(longname.at(0)->name, std::string(100, 'b') + "_0000");
}

TEST_F(Series, PumpLines) {
  make_ts({1}, {1}, "pump_rate");
  make_es({1}, {1}, "pump_curve");
  struct row {
    std::string line;
    int link_type;
    int link, node, flow_type;
    bool series, elevation;
  };
  // flow_type is 1 for TS and 0 for ELEV. The word pump finds pump_curve, so a shortened name is
  // enough. A name that is absent or unknown leaves the pointer null without an error. With link
  // type 4 the node comes out as 1, not as the 7 of the line.
  const row rows[] = {
      {"3 7 TSERIES pump_rate", 1, 3, 7, 1, true, false},
      {"3 7 ELEVATION pump", 4, 3, 1, 0, false, true},
      {"3 7 ELEV missing", 1, 3, 7, 0, false, false},
      {"3 7 TS", 1, 3, 7, 1, false, false},
  };
  for (const row& r : rows) {
    // The 12 is the link number used in messages, as the failing call below shows; the pump's own
    // link, 3, comes from the line.
    std::unique_ptr<pump> p = read_link_pump(r.line, 12, r.link_type);
    ASSERT_NE(p, nullptr) << r.line;
    EXPECT_EQ(p->reserved, 0);
    EXPECT_EQ(p->link, r.link) << r.line;
    EXPECT_EQ(p->node, r.node) << r.line;
    EXPECT_EQ(p->flow_type, r.flow_type) << r.line;
    EXPECT_EQ(p->series != nullptr, r.series) << r.line;
    EXPECT_EQ(p->elevation != nullptr, r.elevation) << r.line;
  }
  EXPECT_EQ(error_record.stop, 0);
  stdout_capture out;
  EXPECT_EQ(read_link_pump("3 7 elev pump_curve", 12, 1), nullptr);
  EXPECT_NE(out.finish().find("\n\nError in the channel input file: Flow type for pump is incorrectly\n"
                              "defined for link 12. Must be ELEV or TS.\n"),
            std::string::npos);
  EXPECT_EQ(error_record.stop, 1);
}

TEST_F(Series, EndOfRunEmptiesTheSeriesAndPairs) {
  make_ts({1}, {1}, "t");
  make_es({1}, {1}, "e");
  ASSERT_TRUE(parse_replace_param("[a] \"%d\""));
  carryover().replace_active = true;
  {
    auto ms = init_model_state();
    // Ending the run empties the two series lists and the replacement pairs, but replace_active
    // keeps its value for the next run.
    free_model_state(*ms);
  }
  EXPECT_TRUE(carryover().time_series_list.empty());
  EXPECT_TRUE(carryover().elev_series_list.empty());
  EXPECT_TRUE(carryover().replace_list.empty());
  EXPECT_TRUE(carryover().replace_active);
}

// Two runs in a row, the curve file changed between them: each run reads
// its file again and looks up its own curve, never the one of the run before.
TEST_F(Series, EachRunReadsItsElevationSeriesAgain) {
  const std::string project = file("run.prj", "TORVAPROJECT\nelev_series_file " + (dir / "curve.txt").string() + "\n");
  for (const double level : {10.0, 20.0}) {
    // The curve rises from 0 at x = 0 to level at x = 1, so x = 0.5 gives 5 in the first run and
    // 10 in the second. A curve kept from the first run would show as a second list entry.
    file("curve.txt", "TORVA_ES\nweir\n0 0\n1 " + std::to_string(level) + "\nEND_ES\n");
    auto ms = init_model_state();
    stdout_capture out;
    read_project_file(project, ms->project, ms->general, ms->precip);
    EXPECT_EQ(out.finish(), "1 elevation series read from file " + (dir / "curve.txt").string() + "\n");
    ASSERT_EQ(carryover().elev_series_list.size(), 1u) << level;
    EXPECT_DOUBLE_EQ(elev_series_value(0.5, find_elev_series("weir")), level / 2) << level;
    ms.reset();
    EXPECT_TRUE(carryover().elev_series_list.empty()) << level;
  }
}

}  // namespace

// Each driver's carry-over record holds its own series: what one driver's
// runs read is not seen by runs of another record.
TEST(RunCarryover, EachRecordHoldsItsOwnSeriesAndReplacementLine) {
  run_carryover a, b;
  a.replace_line_index = 3;
  {
    // carryover() gives the record of the scope in force, so the new series goes into a.
    const carryover_scope in_a(a);
    new_time_series()->name = "inflow";
    EXPECT_EQ(carryover().replace_line_index, 3);
  }
  {
    const carryover_scope in_b(b);
    EXPECT_EQ(find_time_series("inflow"), nullptr);
    EXPECT_EQ(carryover().replace_line_index, 0);
  }
  // Leaving a scope keeps the contents of its record, so the series is found again in a. The list
  // is freed inside the scope because free_time_series_list works on the current record.
  const carryover_scope again(a);
  EXPECT_NE(find_time_series("inflow"), nullptr);
  free_time_series_list();
  EXPECT_TRUE(a.time_series_list.empty());
}
