// Link/node time-series files: the header, the block of a mixed network,
// the header intervals and the writer of a further output.
#include <gtest/gtest.h>

#include <functional>

#include "output/linknode_files.h"
#include "output/linknode_headers.h"
#include "base/clock.h"
#include "run/model_state.h"
#include "run/output_view_of.h"
#include "test_support.h"

namespace torva_test {
namespace {

std::string written(const std::function<void(std::FILE*)>& write) {
  std::FILE* f = std::tmpfile();
  write(f);
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

TEST(LinknodeHeader, KindLineThenFourLinesAndNoKindLineOutsideTheKinds) {
  const linknode_timing t{.time_step = 30, .count = 49, .day = 1, .month = 6, .year = 2024, .hour = 12, .minute = 0};
  EXPECT_EQ(written([&](std::FILE* f) { write_linknode_header(f, linknode_stream_depth, 3, t); }),
            "TORVA_LINKNODE_STREAM_DEPTH\nNUM_LINKS     3\nTIME_STEP     30\nNUM_TS        49        \n"
            "START_TIME     1  6 2024 12  0  0\n");
  EXPECT_EQ(written([&](std::FILE* f) { write_linknode_header(f, linknode_concentration, 1, t); }).substr(0, 30),
            "TORVA_LINKNODE_CONCENTRATION\nN");
  EXPECT_EQ(written([&](std::FILE* f) { write_linknode_header(f, 32, 1, t); }).substr(0, 10), "NUM_LINKS ");
  // The end of the run states the blocks written in place of the first count.
  EXPECT_EQ(written([&](std::FILE* f) {
              write_linknode_header(f, linknode_stream_flow, 12, t);
              std::fputs("TS    0\n", f);
              restate_linknode_count(f, linknode_stream_flow, 12, 30, 1234567);
              std::fputs("TS    1\n", f);
            }),
            "TORVA_LINKNODE_STREAM_FLOW\nNUM_LINKS     12\nTIME_STEP     30\nNUM_TS        1234567   \n"
            "START_TIME     1  6 2024 12  0  0\nTS    0\nTS    1\n");
  EXPECT_STREQ(linknode_kind_name(linknode_stream_sed_flux), "STREAM_SED_FLUX");
  EXPECT_STREQ(linknode_kind_name(29), "TOTAL_KJELDAHL_NITROGEN");
}

// Link 1 a trapezoid with 3 valid nodes and 5 printed, link 2 a lake link
// of lake 1, link 3 a structure, link 4 of no kind.
struct small_network {
  int valid[5] = {0, 3, 1, 1, 0};
  int printed[5] = {0, 5, 1, 1, 0};
  int ltype[5] = {0, 4, 32, 64, 0};
  int lake_of_link[5] = {0, 0, 1, 0, 0};
  double lake_values[2] = {0.0, 101.25};
  array2d<double> first, second;

  small_network() {
    alloc_2d_double(6, 4, first, "first");
    alloc_2d_double(6, 4, second, "second");
    for (int j = 1; j <= 3; ++j) {
      first[j][1] = 10.0 + j;
      second[j][1] = 2.0;
    }
    first[1][3] = 0.5;
    first[4][1] = 99.0;  // beyond the valid nodes: never printed
  }
  linknode_links links() const {
    return {.links = 4, .valid = valid, .printed = printed, .ltype = ltype, .lake_of_link = lake_of_link,
            .lake_values = lake_values, .lake_count = 1};
  }
};

TEST(LinknodeBlock, EachValueModeWritesLakesStructuresAndMissingNodesAsItSays) {
  small_network n;
  const std::string missing = "0  -999.999   ";
  const std::string mode0 = written([&](std::FILE* f) { write_linknode_ts(f, n.links(), 7, {&n.first, &n.second}, 0); });
  EXPECT_EQ(mode0, "TS    7\n5   1  11.00000   1  12.00000   1  13.00000   " + missing + missing + "\n" + missing +
                       "\n-2  0.50000   \n\n\n");
  const std::string mode1 = written([&](std::FILE* f) { write_linknode_ts(f, n.links(), 0, {&n.first, &n.second}, 1); });
  EXPECT_EQ(mode1, "TS    0\n5   1  9.00000   1  10.00000   1  11.00000   " + missing + missing +
                       "\n-1 101.25000   \n" + missing + "\n\n\n");
  const std::string mode2 = written([&](std::FILE* f) { write_linknode_ts(f, n.links(), 0, {&n.first, &n.second}, 2); });
  EXPECT_NE(mode2.find("5   1  5.50000   1  6.00000   1  6.50000   "), std::string::npos) << mode2;
  // A zero divisor gives 0; without printed counts the valid count is printed.
  n.second[2][1] = 0.0;
  linknode_links no_printed = n.links();
  no_printed.printed = nullptr;
  const std::string ratio = written([&](std::FILE* f) { write_linknode_ts(f, no_printed, 0, {&n.first, &n.second}, 2); });
  EXPECT_NE(ratio.find("\n3   1  5.50000   1  0.00000   1  6.50000   \n"), std::string::npos) << ratio;
}

// The interval in whole minutes (0 when they cannot state it) and the output
// times of a day-long run: one at pass 0 and one per interval for the
// hydrograph times, one per interval from pass 1 for the map times.
TEST(LinknodeHeader, IntervalIsWholeMinutesAndTheCountHoldsTheFirstBlock) {
  auto ms = init_model_state();
  ms->tot_time = 1440;
  struct row { int steps; double dt; int minutes, hydrograph_times, map_times; };
  for (const row r : {row{60, 30.0, 30, 49, 48}, row{1, 60.0, 1, 1441, 1441}, row{2, 45.0, 0, 961, 960},
                      row{7, 10.0, 0, 1235, 1235}, row{1, 30.0, 0, 2881, 2881}, row{1, 3600.0, 60, 25, 25},
                      row{3, 20.0, 1, 1441, 1440}}) {
    ms->time_step = r.dt;
    EXPECT_EQ(whole_minutes(r.steps, r.dt), r.minutes) << r.steps << " x " << r.dt;
    EXPECT_EQ(expected_output_times(view_of_output(*ms), r.steps, 0), r.hydrograph_times) << r.steps << " x " << r.dt;
    EXPECT_EQ(expected_output_times(view_of_output(*ms), r.steps, 1), r.map_times) << r.steps << " x " << r.dt;
  }
  // A run whose end is not known ahead leaves the count to the end of the run.
  ms->long_term = 1;
  EXPECT_EQ(expected_output_times(view_of_output(*ms), 60, 0), 0);
}

TEST(LinknodeHeaders, ChannelFilesGetTheirKindsOnlyWithChannelRouting) {
  temp_dir dir;
  for (int routing : {0, 1}) {
    auto ms = init_model_state();
    ms->tot_time = 1440;
    ms->hyd_steps = 60;
    ms->time_step = 30.0;
    ms->num_links = 2;
    ms->chan_explicit = routing;
    ms->project.chan_depth_on = ms->project.chan_velocity_on = 1;
    const std::string depth = (dir / ("depth" + std::to_string(routing))).string();
    const std::string velocity = (dir / ("velocity" + std::to_string(routing))).string();
    ASSERT_TRUE(open_file_handle(ms->chan_depth_file, depth, "w"));
    ASSERT_TRUE(open_file_handle(ms->chan_velocity_file, velocity, "w"));
    write_linknode_headers(view_of_output(*ms), julian_date(2024, 6, 1, 12, 30, 0.0));
    close_file_handle(ms->chan_depth_file);
    close_file_handle(ms->chan_velocity_file);
    if (routing) {
      EXPECT_EQ(read_file(depth), "TORVA_LINKNODE_STREAM_DEPTH\nNUM_LINKS     2\nTIME_STEP     30\nNUM_TS        49        \n"
                                  "START_TIME     1  6 2024 12 30  0\n");
      EXPECT_EQ(read_file(velocity).substr(0, 31), "TORVA_LINKNODE_STREAM_VELOCITY\n");
    } else {
      EXPECT_EQ(read_file(depth), "");
    }
  }
}

TEST(LinknodeWriter, PrintsTheFirstReadNodeCountLakesMissingStructuresZeroAndCountsBlocks) {
  temp_dir dir;
  // Link 1 a trapezoid of nx1 6 and og_nx1 5, link 2 a lake link, link 3 a structure.
  const int nx1[4] = {0, 6, 1, 1}, og_nx1[4] = {0, 5, 1, 1}, ltype[4] = {0, 4, 32, 64}, lake2link[4] = {0, 0, 1, 0};
  const double lakes[2] = {0.0, 8.0};
  const int stride = 7;
  std::vector<double> flat(4 * stride, 0.0);
  for (int j = 1; j <= 6; ++j) flat[1 * stride + j] = 2.0 * j;
  linknode_writer w;
  init_linknode_writer(w);
  bind_linknode_flat(w, linknode_mass, flat.data(), nx1, og_nx1, ltype, lake2link, lakes, 1, 3, stride);
  open_linknode_writer(w, (dir / "con").string(), "_1", ".mass", 2.0);
  write_linknode_writer_header(w, {.time_step = 5, .count = 3, .day = 14, .month = 8, .year = 2003, .hour = 6,
                                   .minute = 30});
  write_linknode_step(w);
  write_linknode_step(w);
  EXPECT_EQ(w.block, 2);
  restate_linknode_writer_count(w);
  EXPECT_DOUBLE_EQ(w.lake_values[1], 4.0);  // kept, divided by the factor
  close_linknode_writer(w);
  const std::string text = read_file(dir / "con_1.mass");
  const std::string block = "5   1  1.00000   1  2.00000   1  3.00000   1  4.00000   1  5.00000   \n"
                            "0  -999.999   \n-2  0.00000   \n\n";
  EXPECT_EQ(text, "TORVA_LINKNODE_MASS\nNUM_LINKS     3\nTIME_STEP     5\nNUM_TS        2         \n"
                  "START_TIME    14  8 2003  6 30  0\nTS    0\n" + block + "TS    1\n" + block);

  // A writer whose file did not open says so at every step and still counts.
  linknode_writer lost;
  init_linknode_writer(lost);
  bind_linknode_rows(lost, linknode_concentration, nullptr, nx1, og_nx1, ltype, lake2link, lakes, 1, 3, stride);
  stdout_capture out;
  open_linknode_writer(lost, (dir / "no_such_folder" / "c").string(), "", ".conc", 1.0);
  write_linknode_step(lost);
  const std::string said = out.finish();
  EXPECT_NE(said.find("Error: unable to open file "), std::string::npos) << said;
  EXPECT_NE(said.find("Error writing to link/node file...\n"), std::string::npos) << said;
  EXPECT_EQ(lost.block, 1);
  close_linknode_writer(lost);
}

}  // namespace
}  // namespace torva_test
