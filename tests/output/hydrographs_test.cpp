// Hydrographs and point series: the outlet line in every run kind, the
// hydrograph times, the decimal year, and one hydrograph time of a small
// channel run with its location, lake and link/node files.
#include <gtest/gtest.h>

#include <cstdio>

#include "output/hydrographs.h"
#include "run/model_state.h"
#include "run/output_verbs.h"
#include "run/output_view_of.h"
#include "test_support.h"

namespace torva_test {
namespace {

// Returns the one line that write_outlet_line prints, for comparison with the expected layouts.
// The tests after it go from single functions to whole output passes: first the line layout, the
// choice of hydrograph passes and the decimal year, then a small channel run whose files are
// opened, written through a view of the run state, closed and read back. In that run the step
// counter decides whether write_hydrographs prints at all and which time it prints, unless Julian
// dates are on.
std::string outlet_line(double t, double v, bool long_term, bool julian, bool cfs) {
  std::FILE* f = std::tmpfile();
  write_outlet_line(f, t, v, long_term, julian, cfs);
  std::rewind(f);
  char buf[128] = {};
  // One byte of the buffer is held back, so a line of up to 127 characters comes back whole; the
  // length is taken from the count read.
  const std::size_t n = std::fread(buf, 1, sizeof(buf) - 1, f);
  std::fclose(f);
  return std::string(buf, n);
}

TEST(OutletHydrograph, LineLayoutOfEveryRunKind) {
  struct row { bool long_term, julian, cfs; double t, v; const char* line; };
  // The value arrives already converted, 1.5 * 35.314667 = 52.972, and is printed as given. Julian
  // and long-term times carry eight decimals, and long-term runs print the discharge with four
  // decimals instead of three.
  const row rows[] = {
      // dt 30 s, a hydrograph every 2 passes, Q = 1.5 m3/s: the line of pass 2.
      {false, false, false, 1.0, 1.5, "    1.00     1.500\n"},
      {false, false, true, 1.0, 1.5 * 35.314667, "    1.00     52.972\n"},
      {false, true, false, 2460462.5, 1.5, "2460462.50000000     1.500\n"},
      {false, true, true, 2460462.5, 52.972, "2460462.50000000     52.972\n"},
      {true, false, false, 2024.25, 1.5, "   2024.25000000      1.5000\n"},
      {true, true, true, 2460462.5, 52.972, "2460462.50000000     52.9720\n"},
  };
  for (const row& r : rows) EXPECT_EQ(outlet_line(r.t, r.v, r.long_term, r.julian, r.cfs), r.line) << r.line;
}

TEST(OutletHydrograph, WritesAtPassesThatAreMultiplesOfTheIntervalFromTheFirst) {
  auto ms = init_model_state();
  ms->hyd_steps = 10;
  // Pass 0 counts as a multiple, so the first pass of a run is a hydrograph time.
  for (int counter : {0, 10, 20, 1000}) {
    ms->step_counter = counter;
    EXPECT_TRUE(is_hydrograph_time(view_of_output(*ms))) << counter;
  }
  for (int counter : {1, 5, 9, 11, 999}) {
    ms->step_counter = counter;
    EXPECT_FALSE(is_hydrograph_time(view_of_output(*ms))) << counter;
  }
  // An interval of 0 acts as 1, which makes pass 3 a hydrograph time and keeps a zero out of the
  // remainder.
  ms->hyd_steps = 0;  // never below one pass
  ms->step_counter = 3;
  EXPECT_TRUE(is_hydrograph_time(view_of_output(*ms)));
}

// The day number enters whole, without taking one off: day 61 at 06:30 is 61 * 1440 + 390 = 88230
// minutes, about 0.1674 of the leap year. Midnight at the start of 1 January therefore gives the
// year plus one day, not the bare year.
TEST(OutletHydrograph, DecimalYearCountsTheMinutesOfLeapYearsByTheCalendar) {
  // 1 March 2020 (day 61) at 06:30: a leap year of 527040 minutes.
  EXPECT_DOUBLE_EQ(decimal_year(2020, 61, 6, 30), 2020.0 + (61 * 1440.0 + 390.0) / 527040.0);
  // The same day number in a common year is 2 March; only the divisor changes, to 365 * 1440.
  EXPECT_DOUBLE_EQ(decimal_year(2021, 61, 6, 30), 2021.0 + (61 * 1440.0 + 390.0) / 525600.0);
  // 1900 was no leap year, 2000 was.
  EXPECT_DOUBLE_EQ(decimal_year(1900, 1, 0, 0), 1900.0 + 1440.0 / 525600.0);
  // A year divisible by 100 is a leap year only if 400 divides it too.
  EXPECT_DOUBLE_EQ(decimal_year(2000, 1, 0, 0), 2000.0 + 1440.0 / 527040.0);
}

// A two-link channel run at pass 4 of a 30 s step: link 1 a trapezoid of
// three nodes, link 2 a lake link of lake 1.
class HydrographStep : public ::testing::Test {
 protected:
  void SetUp() override {
    ms_ = init_model_state();
    model_state& ms = *ms_;
    ms.time_step = 30.0;
    ms.hyd_steps = 2;
    // Pass 4 is a multiple of the interval 2, and 4 * 30 s gives the 2.00 minutes seen in the
    // expected lines.
    ms.step_counter = 4;
    ms.outlet_discharge = 2.0;
    ms.chan_explicit = 1;
    ms.num_links = 2;
    alloc_1d_int(ms.ltype, 2, "ltype");
    alloc_1d_int(ms.nx, 2, "nx");
    alloc_1d_int(ms.og_nx1, 2, "og_nx1");
    ms.ltype[1] = 4;
    ms.ltype[2] = 32;
    ms.nx[1] = 3;
    // One more than nx, so the link/node blocks list four positions for this link and the fourth
    // prints the missing value.
    ms.og_nx1[1] = 4;
    ms.nx[2] = ms.og_nx1[2] = 1;
    // These arrays are indexed by node first and link second.
    for (array2d<double>* a : {&ms.qp, &ms.yp, &ms.bel, &ms.area, &ms.chan_depth, &ms.qriv})
      alloc_2d_double(4, 2, *a, "channel");
    // The numbers are chosen to make each file's columns distinct: depths 0.25, 0.50, 0.75, stages
    // 99.25, 98.50, 97.75, and velocities 0.4 * j / 2.0 = 0.2, 0.4, 0.6.
    for (int j = 1; j <= 3; ++j) {
      ms.qp[j][1] = 0.4 * j;
      ms.bel[j][1] = 100.0 - j;
      ms.yp[j][1] = ms.bel[j][1] + 0.25 * j;
      ms.chan_depth[j][1] = 0.25 * j;
      ms.area[j][1] = 2.0;
    }
    ms.lakes.num_lakes = 1;
    alloc_1d_int(ms.lakes.lake2link, 2, "lake2link");
    // Indexed by link, giving the lake's number: link 2 leads to lake 1.
    ms.lakes.lake2link[2] = 1;
    alloc_1d_double(ms.lake_elev, 1, "lake_elev");
    alloc_1d_double(ms.lake_volume, 1, "lake_volume");
    ms.lake_elev[1] = 95.5;
    ms.lake_volume[1] = 1234.5;
    ms.nhyd = 2;
    alloc_1d_int(ms.hlink, 2, "hlink");
    alloc_1d_int(ms.hnode, 2, "hnode");
    // The locations are listed with node 3 before node 1, so the expected columns show that list
    // order is kept rather than node order.
    ms.hlink[1] = 1;
    ms.hnode[1] = 3;
    ms.hlink[2] = 1;
    ms.hnode[2] = 1;
  }
  // The member pointer selects the handle, so one helper serves every output file. Each test opens
  // just the files it reads back; the other handles stay closed while the writers run.
  void open(file_handle model_state::*h, const std::string& name) {
    ASSERT_TRUE(open_file_handle((*ms_).*h, (dir_ / name).string(), "w")) << name;
  }
  std::string text(file_handle model_state::*h, const std::string& name) {
    // Closing comes first so that buffered text reaches the file before it is read; the handle
    // cannot be written to afterwards without opening it again.
    close_file_handle((*ms_).*h);
    return read_file(dir_ / name);
  }
  temp_dir dir_;
  std::unique_ptr<model_state> ms_;
};

TEST_F(HydrographStep, OutletLocationsAndLakesGetOneLineEachInCfsWhereConverted) {
  model_state& ms = *ms_;
  open(&model_state::outlet_hydro_file, "outlet.hyd");
  open(&model_state::sig_outlet_hydro_file, "outlet6.hyd");
  open(&model_state::out_hyd_location_file, "q.loc");
  open(&model_state::out_dep_location_file, "d.loc");
  open(&model_state::out_gwflux_location_file, "gw.loc");  // a list of count 0
  open(&model_state::lake_output_file, "lakes.out");
  // Turns on the conversion by 35.314667: the outlet's 2.0 becomes 70.629334, and nodes 3 and 1
  // with 1.2 and 0.4 become 42.377600 and 14.125867.
  ms.qout_cfs = 1;
  write_hydrographs(view_of_output(ms));
  ms.step_counter = 5;  // not a hydrograph time
  write_hydrographs(view_of_output(ms));
  // Still 1 after two calls, as the call at pass 5 wrote nothing.
  EXPECT_EQ(ms.hyd_line_count, 1);
  EXPECT_EQ(text(&model_state::outlet_hydro_file, "outlet.hyd"), "    2.00     70.629\n");
  EXPECT_EQ(text(&model_state::sig_outlet_hydro_file, "outlet6.hyd"), "    2.00    70.629334\n");
  // Discharges are converted, depths never.
  EXPECT_EQ(text(&model_state::out_hyd_location_file, "q.loc"), "    2.00000000    42.377600    14.125867 \n");
  EXPECT_EQ(text(&model_state::out_dep_location_file, "d.loc"), "    2.00000000     0.750000     0.250000 \n");
  EXPECT_EQ(text(&model_state::out_gwflux_location_file, "gw.loc"), "    2.00000000 \n");
  // The time is followed by the lake's elevation and then its volume.
  EXPECT_EQ(text(&model_state::lake_output_file, "lakes.out"), "    2.00000000    95.500   1234.500 \n");
}

// With Julian dates the 6-digit hydrograph keeps the outlet file's eight
// decimals: rows 10 minutes apart stay apart.
TEST_F(HydrographStep, JulianDatesOfTheSixDigitHydrographTellRowsApart) {
  model_state& ms = *ms_;
  open(&model_state::sig_outlet_hydro_file, "outlet6.hyd");
  // The time column now comes from current_time. The step counter stays at 4, so both calls fall
  // on a hydrograph time.
  ms.project.strict_julian_date = 1;
  for (double minutes : {10.0, 20.0}) {
    // Ten minutes are 10 / 1440 = 0.00694444 of a day, which two decimals would print the same as
    // twenty.
    ms.current_time = 2451696.5 + minutes / 1440.0;
    write_hydrographs(view_of_output(ms));
  }
  EXPECT_EQ(text(&model_state::sig_outlet_hydro_file, "outlet6.hyd"),
            "2451696.50694444     2.000000\n2451696.51388889     2.000000\n");
}

TEST_F(HydrographStep, LinknodeBlocksOfEachFileAndTheSedimentFluxSharingTheDepthNumbers) {
  model_state& ms = *ms_;
  open(&model_state::chan_depth_file, "depth.ln");
  open(&model_state::chan_sed_flux_file, "sed.ln");
  open(&model_state::chan_discharge_file, "q.ln");
  open(&model_state::chan_velocity_file, "v.ln");
  open(&model_state::chan_stage_file, "stage.ln");
  array2d<double> sed;
  alloc_2d_double(4, 2, sed, "sed");
  for (int pass = 0; pass < 2; ++pass) {
    // Set again in each pass because the writer zeroes the array once its block is out; the second
    // block would otherwise hold no flux.
    sed[2][1] = 7.0;
    write_channel_linknode_blocks(view_of_output(ms), &sed);
  }
  EXPECT_EQ(sed[2][1], 0.0);  // cleared after every block
  // Stands for a position without a node: the fourth of link 1 and, in the discharge file, the
  // whole of link 2.
  const std::string missing = "0  -999.999   ";
  // In the depth file the lake link prints -1 and the lake's elevation instead of a node depth.
  const std::string lake_line = "-1 95.50000   \n";
  // Depth and sediment blocks draw on one running number: depth takes 0 and 2, sediment 1 and 3
  // over the two passes. The discharge file counts its own blocks 0 and 1.
  EXPECT_EQ(text(&model_state::chan_depth_file, "depth.ln"),
            "TS    0\n4   1  0.25000   1  0.50000   1  0.75000   " + missing + "\n" + lake_line + "\n" +
                "TS    2\n4   1  0.25000   1  0.50000   1  0.75000   " + missing + "\n" + lake_line + "\n");
  const std::string sed_text = text(&model_state::chan_sed_flux_file, "sed.ln");
  EXPECT_EQ(sed_text.substr(0, 8), "TS    1\n");
  EXPECT_NE(sed_text.find("1  7.00000   "), std::string::npos) << sed_text;
  EXPECT_NE(sed_text.find("TS    3\n"), std::string::npos) << sed_text;
  // A reverse search limited to position 0 tests that the file begins with this text.
  EXPECT_EQ(text(&model_state::chan_discharge_file, "q.ln").rfind(
                "TS    0\n4   1  0.40000   1  0.80000   1  1.20000   " + missing + "\n" + missing + "\n\nTS    1\n", 0),
            0u);
  EXPECT_NE(text(&model_state::chan_velocity_file, "v.ln").find("4   1  0.20000   1  0.40000   1  0.60000   "),
            std::string::npos);
  // This is the second pass's block, and it repeats the same stages because the run state did not
  // change in between.
  EXPECT_NE(text(&model_state::chan_stage_file, "stage.ln").find("TS    1\n4   1  99.25000   1  98.50000   1  97.75000   "),
            std::string::npos);
}

}  // namespace
}  // namespace torva_test
