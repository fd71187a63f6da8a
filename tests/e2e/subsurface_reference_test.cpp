// The water below the surface at its seams, through the real binary: head
// boundaries of every type, Richards columns on the aquifer, the long-term
// soil zone, stream seepage at a long step, runs that move almost nothing,
// and the groundwater step of event runs (chained hot starts are
// hot_start_test.cpp's). Each run, counted from its own
// end-of-run block with every row by its size, makes or loses at most 0.1
// percent of the water it moved and no more than its rows' print rounding,
// and the water moved it prints is the sum of its rows by size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

struct seam_case {
  const char* name;
  const char* fixture;  // folder under tests/data
  const char* project;
  const char* summary;
};

const seam_case cases[] = {
    {"fixed_head_drain", "subsurface_seams/fixed_head/drain", "run.prj", "summary.txt"},
    {"fixed_head_feeding", "subsurface_seams/fixed_head/feeding", "run.prj", "summary.txt"},
    {"fixed_head_drying_neighbour", "subsurface_seams/fixed_head/drying_neighbour", "run.prj", "summary.txt"},
    {"fixed_head_small_difference", "subsurface_seams/fixed_head/small_difference", "run.prj", "summary.txt"},
    {"boundary_type5_drain", "subsurface_seams/boundary_type5/drain", "run.prj", "summary.txt"},
    {"richards_aquifer_table_at_ground", "subsurface_seams/richards_aquifer/table_at_ground", "run.prj",
     "summary.txt"},
    {"richards_aquifer_table_0_5m", "subsurface_seams/richards_aquifer/table_0.5m", "run.prj", "summary.txt"},
    {"richards_aquifer_dried_well", "subsurface_seams/richards_aquifer/dried_well", "run.prj", "summary.txt"},
    {"richards_aquifer_control_no_aquifer", "subsurface_seams/richards_aquifer/control_no_aquifer", "run.prj",
     "summary.txt"},
    {"richards_table_no_aquifer", "subsurface_seams/richards_table_no_aquifer", "run.prj", "summary.txt"},
    {"long_term_redist_zone_dt300", "subsurface_seams/long_term/redist_zone_dt300", "run.prj", "summary.txt"},
    {"long_term_redist_fixed_head", "subsurface_seams/long_term/redist_fixed_head", "run.prj", "summary.txt"},
    {"long_term_control_no_aquifer", "subsurface_seams/long_term/control_no_aquifer", "run.prj", "summary.txt"},
    {"long_term_tile_free_redist", "subsurface_seams/long_term/tile_free_redist", "tile.prj", "summary.txt"},
    {"stream_seepage_dt3600", "subsurface_seams/tiny_moved/stream_seepage_dt3600", "run.prj", "summary.txt"},
    {"tile_free_ga", "subsurface_seams/tiny_moved/tile_free_ga", "tile.prj", "summary.txt"},
    {"wet_redist_no_pumping", "subsurface_seams/tiny_moved/wet_redist_no_pumping", "wet_redist.prj",
     "summary_wet_nowell.txt"},
    {"gw_timestep_300", "subsurface_seams/gw_timestep/gw300", "run.prj", "summary.txt"},
    {"gw_timestep_21600", "subsurface_seams/gw_timestep/gw21600", "run.prj", "summary.txt"},
    {"injection_well", "subsurface_seams/signed_rows/injection", "wells.prj", "summary.txt"},
    {"theis_dry_ga", "subsurface/theis", "dry_ga.prj", "summary_dry_ga.txt"},
    {"theis_dry_redist", "subsurface/theis", "dry_redist.prj", "summary_dry_redist.txt"},
    {"theis_wet_redist", "subsurface/theis", "wet_redist.prj", "summary_wet_redist.txt"},
    {"water_table_redist_above", "subsurface/water_table", "wt_redist_above.prj", "summary_wt_redist_above.txt"},
    {"water_table_ga_above", "subsurface/water_table", "wt_ga_above.prj", "summary_wt_ga_above.txt"},
    {"water_table_alone_above", "subsurface/water_table", "wt_alone_above.prj", "summary_wt_alone_above.txt"},
};

// The last value printed after `label` in `block`; 0 when the block has no such line.
double value(const std::string& block, const std::string& label) {
  const std::size_t at = block.rfind(label);
  return at == std::string::npos ? 0.0 : std::strtod(block.c_str() + at + label.size(), nullptr);
}

struct counted {
  double made = 0.0;   // m3 the run made (negative: lost)
  double moved = 0.0;  // every flow row by its size
  double stores = 0.0; // the larger of the initial and final stores
  int rows = 0;        // rows read, each printed to 0.01 m3
  int nonzero = 0;     // of them, and of the store lines, those not printed as 0.00
};

// How many lines of `block` that start with `start` print a value other than 0.00.
int nonzero_lines(const std::string& block, const std::string& start) {
  const std::regex line("(^|\n)" + start + R"([^\n]*?(-?[0-9]+\.[0-9]+)[ \t]*(?=\n))");
  int n = 0;
  for (auto it = std::sregex_iterator(block.begin(), block.end(), line); it != std::sregex_iterator(); ++it)
    n += std::strtod((*it)[2].str().c_str(), nullptr) != 0.0;
  return n;
}

// From the end-of-run block: the stores at the start and the end, every flow
// across the run's edge (rain, point sources, overland boundaries, discharge,
// evaporation, pumping, leakage, head boundaries each way, the inset model's
// boundaries, the drains' fixed heads, lake evaporation) and the soil water
// that leaves through the soil's bottom (with the aquifer: onto fixed-head
// cells, the downward flux less the recharge).
counted count_run(const std::string& summary) {
  const std::size_t at = summary.rfind("GLOBAL MASS BALANCE CALCULATIONS");
  const std::string g = summary.substr(at);
  const std::size_t gw_at = summary.rfind("GROUNDWATER CALCULATIONS", at);
  const bool aquifer = gw_at != std::string::npos;
  const std::string gw = aquifer ? summary.substr(gw_at, at - gw_at) : std::string();
  const double in_rows[] = {value(g, "Total amount of precip="),
                            value(g, "Total overland point sources="),
                            value(g, "Total channel point sources="),
                            value(g, "Volume gained from specified head boundary:"),
                            value(g, "Volume gained from specified discharge boundary:"),
                            value(g, "Volume gained from XY boundaries"),
                            value(g, "Volume of outfall fixed heads to drains"),
                            value(gw, "Gain from head boundaries"),
                            aquifer ? 0.0 : value(g, "Total flux from gw to river="),
                            aquifer ? 0.0 : value(g, "Total flux from gw to lakes=")};
  const double out_rows[] = {value(g, "Total amount of discharge="),
                             value(g, "Total pumping from groundwater="),
                             value(g, "Total amount of evaporation="),
                             value(gw, "Leakage to deep aquifer+"),
                             value(g, "Volume lost to specified slope boundary:"),
                             value(g, "Volume lost to specified head boundary:"),
                             value(g, "Volume lost to XY boundaries"),
                             value(g, "Volume of drains to outfall fixed heads"),
                             value(g, "Volume of lake evap="),
                             value(gw, "Loss to head boundaries"),
                             aquifer ? 0.0 : value(g, "Total flux from river to gw="),
                             aquifer ? 0.0 : value(g, "Total flux from lakes to gw=")};
  const double down = value(g, "Total downward flux from unsaturated zone=");
  const double below = aquifer ? down - value(g, "Total recharge inputs to groundwater=") : down;
  counted c;
  const double initial = sum_of_lines(g, "Initial volume"), final = sum_of_lines(g, "Final volume");
  c.made = final - initial + below;
  for (double x : in_rows) {
    c.made -= x;
    c.moved += std::fabs(x);
    c.nonzero += x != 0.0;
  }
  for (double x : out_rows) {
    c.made += x;
    c.moved += std::fabs(x);
    c.nonzero += x != 0.0;
  }
  c.moved += std::fabs(below);
  c.nonzero += nonzero_lines(g, "Initial volume") + nonzero_lines(g, "Final volume") + 2 * (below != 0.0);
  c.stores = std::max(std::fabs(initial), std::fabs(final));
  c.rows = 28;
  return c;
}

// The aquifer's own rows by size, as its block prints them and the streams'
// and lakes' exchanges the global block prints.
double aquifer_rows_by_size(const std::string& summary) {
  const std::size_t at = summary.rfind("GLOBAL MASS BALANCE CALCULATIONS");
  const std::size_t gw_at = summary.rfind("GROUNDWATER CALCULATIONS", at);
  const std::string gw = summary.substr(gw_at, at - gw_at), g = summary.substr(at);
  double s = 0.0;
  for (const char* label :
       {"Sat/unsat. trickery (into gw) =", "Exfiltration back on overland =", "Recharge to groundwater =",
        "Gain from head boundaries", "Loss to head boundaries", "Leakage to deep aquifer+", "Pumping",
        "To tile drains", "Gain from XY boundaries", "Loss to XY boundaries"})
    s += std::fabs(value(gw, label));
  for (const char* label : {"Total flux from river to gw=", "Total flux from gw to river=",
                            "Total flux from lakes to gw=", "Total flux from gw to lakes="})
    s += std::fabs(value(g, label));
  return s;
}

class SubsurfaceReference : public ::testing::TestWithParam<seam_case> {};

TEST_P(SubsurfaceReference, MakesOrLosesAtMostATenthOfAPercentOfTheWaterItMoved) {
  const seam_case& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_fixture_project(dir.path(), c.fixture, c.project, {});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / c.summary);
  ASSERT_NE(summary.rfind("GLOBAL MASS BALANCE CALCULATIONS"), std::string::npos) << summary;
  const counted w = count_run(summary);
  ASSERT_GT(w.moved, 0.0) << summary;
  // Each row prints to 0.01 m3; a residual below 0.01 m3 or one part in a
  // million of the stores is one the summary says it ignores.
  const double allowed = std::max({0.001 * w.moved, 0.01, 1e-6 * w.stores});
  const std::string block = summary.substr(summary.rfind("GLOBAL MASS BALANCE CALCULATIONS"));
  EXPECT_LE(std::fabs(w.made), allowed) << "made " << w.made << " m3 of " << w.moved << " moved\n" << block;
  // And what is left is the rows' print rounding, half a hundredth of a cubic
  // metre each at most, whatever the stores hold.
  EXPECT_LE(std::fabs(w.made), 0.005 * w.nonzero + 1e-6) << "made " << w.made << " m3\n" << block;
  // The water moved it prints is that of its rows by size.
  const double printed = value(block, "Water moved by the run =");
  EXPECT_NEAR(printed, w.moved, 0.005 * w.rows + 1e-6 * w.moved) << block;
  if (summary.find("GROUNDWATER CALCULATIONS") != std::string::npos) {
    EXPECT_NEAR(value(summary, "Water moved by the aquifer ="), aquifer_rows_by_size(summary),
                0.005 * 16 + 1e-6 * w.moved)
        << summary.substr(summary.rfind("GROUNDWATER CALCULATIONS"));
  }
  EXPECT_EQ(block.find("THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN"), std::string::npos) << block;
}

INSTANTIATE_TEST_SUITE_P(Torva, SubsurfaceReference, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<seam_case>& info) { return std::string(info.param.name); });

// Out-of-range groundwater cards stop the run at set-up naming the card, the
// value and the range, and leave no summary block behind.
TEST(SubsurfaceReference, GroundwaterCardsOutOfTheirRangeStopTheRun) {
  const struct {
    const char* line;
    const char* message;
  } refused[] = {{"GW_LEAKAGE_RATE -1", "GW_LEAKAGE_RATE is -1; it must be >= 0."},
                 {"GW_TIMESTEP -60", "GW_TIMESTEP is -60; it must be > 0."},
                 {"GW_TIMESTEP 0", "GW_TIMESTEP is 0; it must be > 0."},
                 {"SINGLE_UNSAT_SAT 1.5", "SINGLE_UNSAT_SAT is 1.5; it must be 0 to 1."},
                 {"SINGLE_UNSAT_SAT -0.5", "SINGLE_UNSAT_SAT is -0.5; it must be 0 to 1."}};
  for (const auto& t : refused) {
    SCOPED_TRACE(t.line);
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), "subsurface_seams/fixed_head/drain", "run.prj",
                                             {{"GW_TIMESTEP         300", t.line}});
    EXPECT_NE(r.status, 0);
    EXPECT_NE((r.out + r.err).find(t.message), std::string::npos) << r.out << r.err;
  }
}

// A boundary type the solver does not know stops set-up naming the map, the
// cell and the types allowed.
TEST(SubsurfaceReference, UnknownBoundaryTypeStopsTheRun) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "subsurface_seams/fixed_head/drain", dir.path(), fs::copy_options::recursive);
  write_file(dir / "bound.map", edited_text(read_file(dir / "bound.map"), {{"1 1 1 1 1 2", "1 1 8 1 1 2"}}));
  e2e_case c;
  c.args = {"run.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_NE(r.status, 0);
  const std::string said = r.out + r.err;
  EXPECT_NE(said.find("bound.map"), std::string::npos) << said;
  EXPECT_NE(said.find("is 8"), std::string::npos) << said;
  EXPECT_NE(said.find("the types are 0 to 7"), std::string::npos) << said;
}

}  // namespace
}  // namespace torva_test
