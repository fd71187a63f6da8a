// The sediment, contaminant and nutrient outputs through the real binary,
// each number checked against the volumes and masses the run itself prints:
// overland erosion maps and the outlet sediment series, the channel sediment
// files, the contaminant series, maps and link/node files, and the nutrient
// maps and link/node files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

constexpr double cell_area = 100.0 * 100.0;

double summary_value(const std::string& summary, const std::string& label) {
  return summary_number(summary, "", label);
}

double sum_of(const std::vector<double>& v, std::size_t from = 0) {
  double s = 0.0;
  for (std::size_t k = from; k < v.size(); ++k) s += v[k];
  return s;
}

// Every node value of a link/node block.
double block_sum(const std::vector<std::vector<double>>& block) {
  double s = 0.0;
  for (const auto& link : block) s += sum_of(link);
  return s;
}

// Ten 100 m cells of a plane eroded by 36 mm/h for three hours, two classes,
// a pass of 30 s, maps every minute (every other pass), the outlet series
// every pass. OUTLET_SED_FLUX (m3/s, all classes without channels) x 30 s is
// what the summary routes through the outlet; MAX_SED_FLUX (cm3/s, the
// sediment leaving each cell) at the outlet cell gives it again; the last
// NET_SED_VOLUME map (mm of net deposition, negative where eroded) holds
// deposited less eroded, the last VOL_SED_SUSP map (m3 in suspension on each
// cell) what remains in suspension.
TEST(OutputUnitsTransportE2E, ErosionMapsAndOutletSeriesHoldTheSedimentVolumes) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(
      dir.path(), "erosion", "plane.prj",
      {{"TIMESTEP            10", "TIMESTEP            30"},
       {"HYD_FREQ            10", "HYD_FREQ            0.5"},
       {"", "MAP_TYPE 1\nMAP_FREQ 1\nMAX_SED_FLUX flux.dat\nNET_SED_VOLUME net.dat\nVOL_SED_SUSP susp.dat\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  double routed = 0.0, net = 0.0, suspended = 0.0;
  for (const std::string k : {"1", "2"}) {
    routed += summary_value(s, "Total sediment " + k + " routed through outlet");
    net += summary_value(s, "Total sediment " + k + " deposited on surface:") -
           summary_value(s, "Total sediment " + k + " eroded from surface:");
    suspended += summary_value(s, "Total sediment " + k + " remaining in suspension:");
  }
  ASSERT_GT(routed, 1.0);
  ASSERT_LT(net, -2.0);

  const std::vector<std::vector<double>> outlet = number_rows(read_file(dir / "outlet.sed"));
  ASSERT_EQ(outlet.size(), 481u);
  double by_series = 0.0;
  for (std::size_t k = 1; k < outlet.size(); ++k) by_series += outlet[k][1] * 30.0;
  EXPECT_NEAR(by_series, routed, 1e-4 * routed);

  const dataset_blocks flux(read_file(dir / "flux.dat")), net_map(read_file(dir / "net.dat")),
      susp(read_file(dir / "susp.dat"));
  ASSERT_EQ(flux.times.size(), 240u);
  double by_map = 0.0;
  for (const auto& v : flux.values) by_map += v[0] / 1e6 * 60.0;  // the outlet cell
  EXPECT_NEAR(by_map, routed, 0.01 * routed);
  EXPECT_NEAR(sum_of(net_map.values.back()) / 1000.0 * cell_area, net, 0.005);
  EXPECT_NEAR(sum_of(susp.values.back()), suspended, 0.005);
  // Each data set is named as what it holds, with its unit.
  const struct {
    const char* file;
    const char* name;
  } names[] = {{"net.dat", "\nNAME net_sediment_depth_mm\n"}, {"susp.dat", "\nNAME suspended_sediment_volume_m3\n"}};
  for (const auto& n : names) EXPECT_NE(read_file(dir / n.file).find(n.name), std::string::npos) << n.file;
}

// Channel sediment, outlet series every minute (every other pass). The sand
// of an eroding stream: OUTLET_SED_FLUX (m3/s per class) over time is the
// summary's sand outlet discharge; OUT_SED_LOC at the outlet node, under its
// count and link/node pair, repeats it class by class; CHAN_SED_FLUX at the
// outlet node is its all-class sum in cm3/s. The wash load below a lake:
// OUTLET_SED_TSS (g/m3) x the outlet discharge / the particle density
// (2.65 x 998.2 x 1000 g/m3) is the fine class's outlet rate, which over
// time is the summary's wash-load outlet discharge; OUT_TSS_LOC at the
// outlet node repeats the concentration.
TEST(OutputUnitsTransportE2E, ChannelSedimentFilesHoldTheOutletVolumes) {
  const struct {
    const char* name;
    const char* project;
    const char* list_file;
    const char* list;     // the outlet node, link and node
    const char* located;  // the OUT_SED_LOC file
    const char* header;   // its count and pair
    const char* discharged;
    int links;
  } cases[] = {
      {"sand", "trap.prj", "sed_loc.txt", "1\n2 3\n", "sed_loc.out", "1\n   2    3\n", "Total sand outlet discharge:", 2},
      {"wash load", "lake.prj", "lake_sed_loc.txt", "1\n5 2\n", "lake_sed_loc.out", "1\n   5    2\n",
       "Total wash-load outlet discharge:", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const e2e_result r = run_fixture_project(
        dir.path(), "chan_sediment", c.project,
        {{"HYD_FREQ            30", "HYD_FREQ            1"},
         {"", "CHAN_SED_FLUX sedflux.lnk\nOUTLET_SED_TSS tss.out\nOUT_TSS_LOC tss_loc.out\n"}},
        {{c.list_file, c.list}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / "summary.txt");
    const double discharged = summary_value(s, c.discharged);
    ASSERT_GT(discharged, 0.1);

    const std::vector<std::vector<double>> outlet = number_rows(read_file(dir / "outlet.sed"));
    ASSERT_EQ(outlet.size(), 361u);
    double by_series = 0.0;
    for (std::size_t k = 1; k < outlet.size(); ++k) by_series += sum_of(outlet[k], 1) * 60.0;
    EXPECT_NEAR(by_series, discharged, 0.002 * discharged);

    const std::string located = read_file(dir / c.located);
    const std::string header = c.header;
    ASSERT_EQ(located.substr(0, header.size()), header);
    const std::vector<std::vector<double>> rows = number_rows(located.substr(header.size()));
    ASSERT_EQ(rows.size(), outlet.size());
    const linknode_blocks flux(read_file(dir / "sedflux.lnk"));
    expect_linknode_header(flux, "STREAM_SED_FLUX", c.links, 1, outlet.size(), "START_TIME     1  6 2000  0  0  0");
    for (std::size_t k = 0; k < rows.size(); ++k) {
      ASSERT_EQ(rows[k].size(), outlet[k].size()) << k;
      for (std::size_t i = 1; i < rows[k].size(); ++i) EXPECT_NEAR(rows[k][i], outlet[k][i], 1e-10) << k;
      EXPECT_NEAR(flux.blocks[k].back().back(), sum_of(outlet[k], 1) * 1e6, 1e-4) << k;
    }

    const std::vector<std::vector<double>> tss = number_rows(read_file(dir / "tss.out"));
    const std::vector<std::vector<double>> tss_at = number_rows(read_file(dir / "tss_loc.out"));
    const std::vector<std::vector<double>> q = number_rows(read_file(dir / "outlet.hyd"));
    ASSERT_EQ(tss.size(), outlet.size());
    ASSERT_EQ(tss_at.size(), outlet.size());
    int compared = 0;
    for (std::size_t k = 0; k < tss.size(); ++k) {
      EXPECT_EQ(tss_at[k][1], tss[k][1]) << k;
      if (tss[k][1] < 10.0) continue;
      // The rate is the step's mean flux into the outlet, the concentration
      // the node's at the step's end: they part by a few percent on the limbs.
      EXPECT_NEAR(tss[k][1] * q[k][1] / (2.65 * 998.2 * 1000.0), outlet[k][1], 0.05 * outlet[k][1]) << k;
      ++compared;
    }
    EXPECT_EQ(compared > 0, std::string(c.name) == "wash load");
  }
}

// A decaying tracer in a steady stream (clean water from the head). Its
// series at the outlet node every pass: OUT_MASS_LOCATION (g/s) x 30 s is
// the summary's outlet mass flux (kg), and so, nearly, OUT_CON_LOCATION
// times the discharge; its link/node files every minute, headed by the
// run's interval, blocks and start: the masses (g) of the first and last
// blocks are the channels' initial and final dissolved masses.
TEST(OutputUnitsTransportE2E, ContaminantChannelFilesHoldTheSummaryMasses) {
  temp_dir series_dir, files_dir;
  const e2e_result series = run_fixture_project(
      series_dir.path(), "chan_contam", "decay.prj",
      {{"TOT_TIME            2", "TOT_TIME            30"},
       {"HYD_FREQ            30", "HYD_FREQ            0.5"},
       {"", "IN_HYD_LOCATION outlet.txt\nOUT_HYD_LOCATION q.out\nOUT_MASS_LOCATION m.out\nOUT_CON_LOCATION c.out\n"}},
      {{"outlet.txt", "1\n2 3\n"}});
  ASSERT_EQ(series.status, 0) << series.out;
  const std::string s = read_file(series_dir / "summary.txt");
  const double out = summary_value(s, "Outlet mass flux ..........");
  ASSERT_GT(out, 100.0);
  const std::vector<std::vector<double>> m = number_rows(read_file(series_dir / "m.out"));
  const std::vector<std::vector<double>> conc = number_rows(read_file(series_dir / "c.out"));
  const std::vector<std::vector<double>> q = number_rows(read_file(series_dir / "q.out"));
  ASSERT_EQ(m.size(), 61u);
  ASSERT_EQ(conc.size(), m.size());
  ASSERT_EQ(q.size(), m.size());
  double by_series = 0.0, by_conc = 0.0;
  for (std::size_t k = 1; k < m.size(); ++k) {
    by_series += m[k][1] * 30.0 / 1000.0;
    by_conc += conc[k][1] * q[k][1] * 30.0 / 1000.0;
  }
  EXPECT_NEAR(by_series, out, 0.006);
  // OUT_CON_LOCATION (g/m3) x the discharge: the concentration at the
  // step's end, decaying by 1.5 % a step, against the step's mean flux.
  EXPECT_NEAR(by_conc, out, 0.02 * out);

  const e2e_result files = run_fixture_project(files_dir.path(), "chan_contam", "decay.prj",
                                               {{"TOT_TIME            2", "TOT_TIME            30"},
                                                {"HYD_FREQ            30", "HYD_FREQ            1"},
                                                {"", "MAP_TYPE 1\nALL_CONTAM_OUTPUT\n"}});
  ASSERT_EQ(files.status, 0) << files.out;
  const std::string f = read_file(files_dir / "summary.txt");
  const linknode_blocks mass(read_file(files_dir / "tracer.out.chan.mass"));
  const std::string start = "START_TIME     1  6 2000  0  0  0";
  expect_linknode_header(mass, "MASS", 2, 1, 31, start);
  expect_linknode_header(linknode_blocks(read_file(files_dir / "tracer.out.chan.conc")), "CONCENTRATION", 2, 1, 31, start);
  EXPECT_NEAR(block_sum(mass.blocks.front()) / 1000.0, summary_value(f, "Initial Dissolved Mass in Channels ...."), 0.006);
  EXPECT_NEAR(block_sum(mass.blocks.back()) / 1000.0, summary_value(f, "Final Dissolved Mass in Channels ...."), 0.006);
}

// Overland constituents with a pass of 60 s, so that the map of the last
// pass is the end of the run. A tracer in the rain (2 g/m3): OV_CON_MAP
// (g/m3) x DEPTH (m) x the cell area is the final dissolved mass on the
// overland (kg). Ammonium on a wet watershed: the species' mass map (g) is
// the overland masses of the summary at the end; its concentration (g/m3) x
// DEPTH x the area is the mass; TOTAL_OV_N (g) is the nitrogen of the
// species and the un-ionized ammonia, no less than the ammonium.
TEST(OutputUnitsTransportE2E, OverlandConstituentMapsHoldTheSummaryMasses) {
  const struct {
    const char* name;
    const char* fixture;
    const char* project;
    text_edits edits;
  } cases[] = {
      {"tracer", "ov_contam", "tracer.prj",
       {{"TIMESTEP            10", "TIMESTEP            60"},
        {"TOT_TIME            2880", "TOT_TIME            120"},
        {"", "MAP_TYPE 1\nMAP_FREQ 1\nOV_CON_MAP conc.dat\nDEPTH depth.dat\n"}}},
      {"ammonium", "nutrients", "nutr.prj",
       {{"TIMESTEP            30", "TIMESTEP            60"},
        {"OV_INIT_NH4         0.5", "OV_INIT_NH4         50"},
        {"", "MAP_TYPE 1\nMAP_FREQ 1\nOUT_OV_NH4 nh4\nTOTAL_OV_N tn.ds\nDEPTH depth.dat\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const e2e_result r = run_fixture_project(dir.path(), c.fixture, c.project, c.edits);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string s = read_file(dir / "summary.txt");
    const bool tracer = std::string(c.name) == "tracer";
    const double final_mass =
        summary_number(s, tracer ? "Overland Contaminant Transport Summary for Tracer"
                                 : "Overland Contaminant Transport Summary for Ammonium",
                       "Final Dissolved Mass on Overland");
    ASSERT_GT(final_mass, 1.0);
    const dataset_blocks depth(read_file(dir / "depth.dat"));
    const dataset_blocks conc(read_file(dir / (tracer ? "conc.dat" : "nh4.conc")));
    ASSERT_EQ(conc.times.size(), depth.times.size());
    double by_conc = 0.0;
    for (std::size_t p = 0; p < conc.values.back().size(); ++p)
      by_conc += conc.values.back()[p] * depth.values.back()[p] * cell_area;
    EXPECT_NEAR(by_conc / 1000.0, final_mass, 0.006);
    if (tracer) continue;
    const dataset_blocks mass(read_file(dir / "nh4.mass")), total(read_file(dir / "tn.ds"));
    EXPECT_NEAR(sum_of(mass.values.back()) / 1000.0, final_mass, 0.006);
    EXPECT_NEAR(by_conc, sum_of(mass.values.back()), 1e-4 * by_conc);
    EXPECT_GE(sum_of(total.values.back()), sum_of(mass.values.back()));
    EXPECT_NEAR(sum_of(total.values.back()), sum_of(mass.values.back()), 0.01 * sum_of(mass.values.back()));
  }
}

// Ammonium in a steady stream (200 g/m3), a pass of 60 s so that the map
// times reach the end; every nutrient link/node file is headed by the map
// interval, its blocks and the run's start. OUT_ST_NH4's mass file (kg),
// its concentration (g/m3) x the node's water, holds the channels'
// final ammonium mass of the summary in its last block, TOTAL_CHAN_N (kg)
// at least as much; OUT_HYD_NH4 (g, the outlet node's mass, every minute,
// as the species file from time 0) is that node's value of the species file
// x 1000, and its concentration
// (g/m3) x the node's water (the 0.627 m normal depth of the 2 m trapezoid,
// 100 m long) is the mass.
TEST(OutputUnitsTransportE2E, ChannelNutrientFilesHoldTheSummaryMasses) {
  temp_dir dir;
  const e2e_result r = run_fixture_project(
      dir.path(), "nutrients_chan", "trap.prj",
      {{"TOT_TIME            2", "TOT_TIME            10"},
       {"TIMESTEP            30", "TIMESTEP            60"},
       {"HYD_FREQ            30", "HYD_FREQ            1"},
       {"ST_INIT_NH4         2.0", "ST_INIT_NH4         200.0"},
       {"", "OUT_ST_NH4 st_nh4\nTOTAL_CHAN_N tn.lnk\nTOTAL_CHAN_KN tkn.lnk\nTOTAL_CHAN_P tp.lnk\n"
            "OUT_HYD_NH4 hyd_nh4\nMAP_FREQ 1\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const char* nh4 = "Channel Contaminant Transport Summary for Ammonium (NH4+)";
  const double final_mass = summary_number(s, nh4, "Final Dissolved Mass in Channels");
  ASSERT_GT(final_mass, 10.0);
  const linknode_blocks species(read_file(dir / "st_nh4.mass")), total(read_file(dir / "tn.lnk"));
  const linknode_blocks species_conc(read_file(dir / "st_nh4.conc"));
  const std::string start = "START_TIME     1  6 2000  0  0  0";
  const struct {
    const linknode_blocks& file;
    const char* kind;
  } headers[] = {{species, "NH4_MASS"},
                 {species_conc, "NH4_CONC"},
                 {total, "TOTAL_NITROGEN"},
                 {linknode_blocks(read_file(dir / "tkn.lnk")), "TOTAL_KJELDAHL_NITROGEN"},
                 {linknode_blocks(read_file(dir / "tp.lnk")), "TOTAL_PHOSPHORUS"}};
  for (const auto& h : headers) expect_linknode_header(h.file, h.kind, 2, 1, 11, start);
  ASSERT_EQ(species.blocks.size(), 11u);
  EXPECT_NEAR(block_sum(species.blocks.back()), final_mass, 0.006);
  EXPECT_GE(block_sum(total.blocks.back()), block_sum(species.blocks.back()));

  const std::vector<std::vector<double>> mass = number_rows(read_file(dir / "hyd_nh4.mass"));
  const std::vector<std::vector<double>> conc = number_rows(read_file(dir / "hyd_nh4.conc"));
  ASSERT_EQ(mass.size(), 11u);
  ASSERT_EQ(conc.size(), mass.size());
  const double y = 0.62733, water = (2.0 + y) * y * 100.0;
  for (std::size_t k = 0; k < mass.size(); ++k) {
    EXPECT_NEAR(mass[k][1], species.blocks[k].back().back() * 1000.0, 0.01) << k;
    EXPECT_NEAR(species_conc.blocks[k].back().back() * water / 1000.0, species.blocks[k].back().back(), 1e-3) << k;
    EXPECT_NEAR(conc[k][1] * water, mass[k][1], 1e-3 * mass[k][1]) << k;
  }
}

}  // namespace
}  // namespace torva_test
