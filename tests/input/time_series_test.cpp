// Time series and elevation series: file blocks, look-ups, the relative
// shift, multi-column blocks, pump lines and the end-of-run reset.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>

#include <string>
#include <vector>

#include "input/project_file.h"
#include "input/replace_values.h"
#include "input/text_reader.h"
#include "input/time_series.h"
#include "run/clock.h"
#include "run/error_record.h"
#include "run/file_handle.h"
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
  const std::pair<std::string, int> rows[] = {
      {"TORVA_TS", ts_line_start},     {"RELATIVE times", ts_line_relative}, {"ABSOLUTE", ts_line_absolute},
      {"END_TS here", ts_line_end},    {"END_T", ts_line_other},            {"relative", ts_line_other},
      {" TORVA_TS", ts_line_other},    {"", ts_line_other},
  };
  for (const auto& [line, kind] : rows) EXPECT_EQ(time_series_line_kind(line), kind) << line;
}

TEST_F(Series, FileBlocksNamesAndKinds) {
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
  EXPECT_DOUBLE_EQ(a.times[0], 2451545.0);
  EXPECT_DOUBLE_EQ(a.times[1], 2451546.0);
  EXPECT_DOUBLE_EQ(a.values[1], 7.0);
  const time_series& r = *carryover().time_series_list[1];
  EXPECT_EQ(r.relative, 1);
  ASSERT_EQ(r.count(), 1);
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
  read_ts("TORVA_TS\nfirst\nABSOLUTE\nEND_TS\n", "a.txt");
  read_ts("TORVA_TS\nsecond\nABSOLUTE\nEND_TS\n", "b.txt");
  ASSERT_EQ(carryover().time_series_list.size(), 2u);
  EXPECT_EQ(carryover().time_series_list[0]->name, "first");
  EXPECT_EQ(carryover().time_series_list[1]->name, "second");
}

TEST_F(Series, BadPointLinesAreSkippedWithAMessage) {
  const std::string printed = read_ts("TORVA_TS\ns\nABSOLUTE\n2000 1 1 12 0 1\n2000 1 x 12 0 2\n2000 1 3 12 0\n"
                                      "2000 1 4 12 0 nan\n2000 1 5 12 0 4\nEND_TS\n");
  ASSERT_EQ(carryover().time_series_list.size(), 1u);
  EXPECT_EQ(carryover().time_series_list[0]->values, (std::vector<double>{1, 4}));
  EXPECT_NE(printed.find("Warning: point line 2 of time series [s] in file "), std::string::npos);
  EXPECT_NE(printed.find("cannot be read and is skipped: 2000 1 x 12 0 2\n"), std::string::npos);
  EXPECT_NE(printed.find("point line 3 of"), std::string::npos);
  EXPECT_NE(printed.find("point line 4 of"), std::string::npos);
}

TEST_F(Series, FileLinesAreSubstituted) {
  ASSERT_TRUE(parse_replace_param("[q] \"%.1f\""));
  carryover().replace_list[0].double_value = 8.5;
  carryover().replace_active = true;
  read_ts("TORVA_TS\nq\nABSOLUTE\n2000 1 1 12 0 [q]\nEND_TS\n");
  ASSERT_EQ(carryover().time_series_list.at(0)->count(), 1);
  EXPECT_DOUBLE_EQ(carryover().time_series_list[0]->values[0], 8.5);
}

TEST_F(Series, RelativeSeriesShiftedByTheRunStart) {
  read_ts("TORVA_TS\nrel\nRELATIVE\n0 0 1 6 0 3.5\n0 0 2 0 30 4\nEND_TS\n"
          "TORVA_TS\nabs\nABSOLUTE\n2000 1 1 12 0 1\nEND_TS\n");
  auto ms = init_model_state();
  const double start = julian_date(2010, 5, 3, 12, 0, 0.0);
  ms->current_time = start;
  shift_relative_time_series(*ms);
  const time_series& r = *carryover().time_series_list[0];
  EXPECT_NEAR(r.times[0], start + 1.25, 1e-8);
  EXPECT_NEAR(r.times[1], start + 2.0 + 30.0 / 1440.0, 1e-8);
  EXPECT_EQ(r.relative, 1);
  EXPECT_DOUBLE_EQ(carryover().time_series_list[1]->times[0], 2451545.0);  // absolute series untouched
  EXPECT_NEAR(time_series_value(start + 1.25, &r), 3.5, 1e-9);
}

TEST_F(Series, LookupInterpolatesAndHoldsEnds) {
  time_series& s = make_ts({10, 20, 30}, {1, 3, 2});
  time_series& one = make_ts({10}, {7});
  const std::pair<double, double> rows[] = {{5, 1},  {10, 1}, {15, 2},   {20, 3},
                                            {25, 2.5}, {30, 2}, {99, 2}, {12.5, 1.5}};
  for (const auto& [t, v] : rows) EXPECT_DOUBLE_EQ(time_series_value(t, &s), v) << t;
  // Backward look-ups after forward ones give the same values.
  for (auto it = std::rbegin(rows); it != std::rend(rows); ++it)
    EXPECT_DOUBLE_EQ(time_series_value(it->first, &s), it->second) << it->first;
  for (double t : {0.0, 10.0, 50.0}) EXPECT_DOUBLE_EQ(time_series_value(t, &one), 7.0);
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(Series, StepAtRepeatedTimeIsTheSameFromEveryStart) {
  // Two points at one time make a jump; the value there is the later point,
  // whichever interval the previous look-up ended in.
  time_series& s = make_ts({0, 10, 10, 20}, {1, 1, 5, 5});
  for (double before : {0.5, 15.0, 10.0}) {
    time_series_value(before, &s);
    EXPECT_DOUBLE_EQ(time_series_value(10.0, &s), 5.0) << before;
    EXPECT_DOUBLE_EQ(time_series_value(9.0, &s), 1.0) << before;
  }
}

TEST_F(Series, ParallelLookupsMatchSerialOnes) {
  std::vector<double> t, v;
  for (int i = 0; i < 200; ++i) {
    t.push_back(i);
    v.push_back(i * i * 0.5);
  }
  time_series& s = make_ts(t, v);
  const int n = 5000;
  std::vector<double> serial(n), parallel(n);
  for (int i = 0; i < n; ++i) serial[i] = time_series_value((i * 7919 % n) * 199.0 / n, &s);
#pragma omp parallel for schedule(static) num_threads(4)
  for (int i = 0; i < n; ++i) parallel[i] = time_series_value((i * 7919 % n) * 199.0 / n, &s);
  EXPECT_EQ(serial, parallel);
}

TEST_F(Series, MissingOrEmptySeriesStopsTheRun) {
  time_series& empty = make_ts({}, {}, "dry");
  {
    stdout_capture out;
    EXPECT_EQ(time_series_value(1.0, nullptr), 0.0);
    EXPECT_NE(out.finish().find("Error: attempting to extract a value from a time series that does not exist.\n"),
              std::string::npos);
    EXPECT_EQ(error_record.stop, 1);
  }
  error_record.clear();
  {
    stdout_capture out;
    EXPECT_EQ(time_series_value(1.0, &empty), 0.0);
    EXPECT_NE(out.finish().find("Error: attempting to extract a value from a time series [dry] with no entries.\n"),
              std::string::npos);
    EXPECT_EQ(error_record.stop, 1);
  }
  error_record.clear();
  elev_series& flat = make_es({}, {}, "flat");
  {
    stdout_capture out;
    EXPECT_EQ(elev_series_value(1.0, nullptr), 0.0);
    EXPECT_EQ(elev_series_step_value(1.0, &flat), 0.0);
    const std::string printed = out.finish();
    EXPECT_NE(printed.find("an elevation series that does not exist.\n"), std::string::npos);
    // Once the run is stopping, further failures print nothing more.
    EXPECT_EQ(printed.find("[flat] with no entries"), std::string::npos);
    EXPECT_EQ(error_record.stop, 1);
  }
}

TEST_F(Series, TimesOutOfOrderWarnAndNoIntervalGivesZero) {
  std::string printed = read_ts("TORVA_TS\nbad\nABSOLUTE\n2000 1 3 12 0 1\n2000 1 1 12 0 2\n2000 1 5 12 0 3\nEND_TS\n");
  EXPECT_NE(printed.find("Warning: the points of time series [bad] in file "), std::string::npos);
  const time_series& s = *carryover().time_series_list.at(0);
  stdout_capture out;
  EXPECT_EQ(time_series_value(std::nan(""), &s), 0.0);
  EXPECT_EQ(out.finish(), "Error: something is really messed up with your time series [bad].\n");
  EXPECT_EQ(error_record.stop, 0);
}

TEST_F(Series, FindByLeadingName) {
  make_ts({1}, {1}, "inflow_main");
  make_ts({1}, {2}, "inflow");
  make_es({1}, {1}, "weir_a");
  EXPECT_EQ(find_time_series("inflow"), carryover().time_series_list[0].get());
  EXPECT_EQ(find_time_series("inflow_m"), carryover().time_series_list[0].get());
  EXPECT_EQ(find_time_series("outflow"), nullptr);
  EXPECT_EQ(find_time_series(""), nullptr);
  EXPECT_EQ(find_elev_series("weir"), carryover().elev_series_list[0].get());
  EXPECT_EQ(find_elev_series(""), nullptr);
}

TEST_F(Series, ElevationSeriesFileAndLookups) {
  const std::string path = file("es.txt",
                                "TORVA_ES\n"
                                "\"rating curve\" extra\n"
                                "1 10\n2 20\n3 30\n"
                                "END_ES\n"
                                "TORVA_ES\nsecond\n5 1\n");
  stdout_capture out;
  EXPECT_EQ(read_elev_series_file(path), 2);
  EXPECT_EQ(out.finish(), "2 elevation series read from file " + path + "\n");
  ASSERT_EQ(carryover().elev_series_list.size(), 2u);
  const elev_series& e = *carryover().elev_series_list[0];
  EXPECT_EQ(e.name, "rating curve");
  struct row {
    double x, linear, step;
  };
  const row rows[] = {{0, 10, 10}, {1, 10, 10}, {1.5, 15, 10}, {2, 20, 10},
                      {2.5, 25, 20}, {3, 30, 30}, {4, 30, 30}};
  for (const row& r : rows) {
    EXPECT_DOUBLE_EQ(elev_series_value(r.x, &e), r.linear) << r.x;
    EXPECT_DOUBLE_EQ(elev_series_step_value(r.x, &e), r.step) << r.x;
  }
  EXPECT_DOUBLE_EQ(elev_series_value(-3, carryover().elev_series_list[1].get()), 1.0);

  stdout_capture missing;
  EXPECT_EQ(read_elev_series_file((dir / "none.txt").string()), -1);
  EXPECT_NE(missing.finish().find("Error: Elevation series file not found ["), std::string::npos);
}

TEST_F(Series, ColumnBlock) {
  file_handle h;
  ASSERT_TRUE(open_file_handle(h,
                               file("xy.txt",
                                    "2000 1 1 12 0 1 2 3\n"
                                    "2000 1 2 12 0 4,5 6\n"
                                    "2000 1 3 12 0 7 8 9\n"
                                    "END_TS\n"
                                    "after\n"),
                               "r"));
  const std::string base = std::string(120, 'b');
  stdout_capture out;
  std::vector<time_series*> cols = read_time_series_columns(h, 3, "bdy");
  const std::string printed = out.finish();
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[0]->name, "bdy_0000");
  EXPECT_EQ(cols[2]->name, "bdy_0002");
  EXPECT_EQ(cols[0], carryover().time_series_list[0].get());
  // The row with a comma cannot be read and is left out of every column.
  EXPECT_NE(printed.find("point line 2 of time series [bdy_0000]"), std::string::npos);
  for (time_series* c : cols) {
    EXPECT_EQ(c->times, (std::vector<double>{2451545.0, 2451547.0}));
    EXPECT_EQ(c->relative, 0);
  }
  EXPECT_EQ(cols[1]->values, (std::vector<double>{2, 8}));
  std::string line;
  ASSERT_EQ(read_line(line, h), 1);
  EXPECT_EQ(line, "after");

  EXPECT_TRUE(read_time_series_columns(h, 0, "x").empty());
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
  const row rows[] = {
      {"3 7 TSERIES pump_rate", 1, 3, 7, 1, true, false},
      {"3 7 ELEVATION pump", 4, 3, 1, 0, false, true},
      {"3 7 ELEV missing", 1, 3, 7, 0, false, false},
      {"3 7 TS", 1, 3, 7, 1, false, false},
  };
  for (const row& r : rows) {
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
    const carryover_scope in_a(a);
    new_time_series()->name = "inflow";
    EXPECT_EQ(carryover().replace_line_index, 3);
  }
  {
    const carryover_scope in_b(b);
    EXPECT_EQ(find_time_series("inflow"), nullptr);
    EXPECT_EQ(carryover().replace_line_index, 0);
  }
  const carryover_scope again(a);
  EXPECT_NE(find_time_series("inflow"), nullptr);
  free_time_series_list();
  EXPECT_TRUE(a.time_series_list.empty());
}
