// Overland constituents through the real binary, with the constituent mass
// balance as the oracle: initial + loads = final + out + decay + infiltrated.
// The plane is a row of ten 100 m cells tilted 1% toward the outlet cell at
// its west end, with no infiltration; the pond is the same row holding its
// water below the retention depth, so that nothing moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace torva_test {
namespace {

// Copies the fixture and writes the project with each `replace` pair's
// first text swapped for the second (an empty first text appends).
e2e_result run_fixture(temp_dir& dir, const std::string& project,
                       const text_edits& replace = {},
                       const std::vector<std::string>& extra_args = {}) {
  fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam", dir.path(), fs::copy_options::recursive);
  write_file(dir / project, edited_text(read_file(dir / project), replace));
  e2e_case c;
  c.args = extra_args;
  c.args.push_back(project);
  return run_torva(c, dir.path().string());
}

// The value of an aligned summary line: the label, its fill, then the number.
double amount(const std::string& text, const std::string& label, std::size_t from = 0) {
  const std::size_t at = text.find(label + " ", from);
  EXPECT_NE(at, std::string::npos) << label << "\n" << text;
  if (at == std::string::npos) return -1e30;
  std::size_t p = at + label.size();
  while (p < text.size() && (text[p] == ' ' || text[p] == '.')) ++p;
  return std::strtod(text.c_str() + p, nullptr);
}

// Rain 36 mm/h for three hours on ten cells of 100 m: 10,800 m3 at 2 g/m3.
constexpr double rain_load_kg = 0.036 * 3.0 * 10 * 100.0 * 100.0 * 2.0 / 1000.0;

TEST(OvContamE2E, RainTracerLeavesByTheOutletAndTheBalanceCloses) {
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "tracer.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // No infiltration method, so no soil layers: nothing to allocate, no error line.
  EXPECT_EQ(r.out.find("Attempting to allocate"), std::string::npos) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t at = s.find("Overland Contaminant Transport Summary for Tracer");
  ASSERT_NE(at, std::string::npos) << s;
  const double precip = amount(s, "Precipitation gain", at);
  const double out = amount(s, "Outlet flux", at);
  const double final_mass = amount(s, "Final Dissolved Mass on Overland", at);
  EXPECT_NEAR(precip, rain_load_kg, 0.005 * rain_load_kg);
  // Drained: all but a trace has left by the outlet.
  EXPECT_NEAR(out, precip, 0.005 * precip);
  EXPECT_NEAR(out + final_mass + amount(s, "Infiltration", at) + amount(s, "Decay loss", at), precip, 1e-6 * precip);
  EXPECT_NEAR(amount(s, "Dissolved mass balance error", at), 0.0, 1e-3);
  EXPECT_NEAR(amount(s, "Negative mass", at), 0.0, 1e-9);
}

// The last line of an ASCII grid: its values.
std::vector<double> grid_values(const fs::path& file) {
  const std::string text = read_file(file);
  const std::size_t last = text.find_last_of('\n', text.size() - 2);
  std::istringstream in(text.substr(last + 1));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(OvContamE2E, ContaminantMapsShowTheRainsConcentration) {
  // Uniform rain at 2 g/m3 on a surface that holds nothing else keeps every
  // cell at 2 g/m3 however the water moves; the mass map is that
  // concentration over each cell's water.
  temp_dir dir;
  fs::create_directories(dir / "maps");
  const e2e_result r =
      run_fixture(dir, "tracer.prj", {{"", "MAP_FREQ            60\nMAP_TYPE            0\nALL_CONTAM_OUTPUT\n"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("opening file maps/conc_01.conc.0002.asc"), std::string::npos) << r.out;
  const std::vector<double> conc = grid_values(dir / "maps" / "conc_01.conc.0002.asc");
  const std::vector<double> mass = grid_values(dir / "maps" / "mass_01.mass.0002.asc");
  ASSERT_EQ(conc.size(), 10u);
  ASSERT_EQ(mass.size(), 10u);
  for (std::size_t i = 0; i < conc.size(); ++i) {
    EXPECT_NEAR(conc[i], 2.0, 0.01) << i;
    EXPECT_GT(mass[i], 0.0) << i;
  }
  EXPECT_GT(mass[0], mass[9]);  // deeper water toward the outlet
}

// The tracer table with a second contaminant in the rain, at 3 g/m3.
void add_second_contaminant(temp_dir& dir) {
  std::string table = read_file(dir / "tracer.cmt");
  table.replace(table.find("NUM_CONTAM 1"), 12, "NUM_CONTAM 2");
  table += "\"Second\" \"Land use\" \"maps\"\nPRECIP_CONC 3.0\nPARTITION 0.0\nNUM_IDS 1\n"
           "ID    DESCRIPTION                          VALUES\n"
           "1     Grass                                                                           0 0 0 0 0 0 0 0\n";
  write_file(dir / "tracer.cmt", table);
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::int32_t int32_at(const std::string& b, std::size_t at) {
  const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return static_cast<std::int32_t>(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
}

double double_at(const std::string& b, std::size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, sizeof v);  // little-endian, as the machine
  return v;
}

TEST(OvContamE2E, OverlandContaminantDataSetSumsTheContaminants) {
  // OV_CON_MAP: one data set (object 1020, "contaminant_conc") stepped at
  // every map time with the contaminants' dissolved concentrations summed
  // per cell: rain at 2 and 3 g/m3 on a surface holding nothing else keeps
  // every wet cell at 5 g/m3 while it rains. The binary form holds the same
  // steps; with MAP_TYPE 0 the set-up says it writes no grids.
  const std::string cards = "MAP_FREQ            60\nOV_CON_MAP          conc.dat\n";
  constexpr int cells = 10;
  temp_dir text_dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam", text_dir.path(), fs::copy_options::recursive);
  add_second_contaminant(text_dir);
  set_cards(text_dir / "tracer.prj", "MAP_TYPE 1\n" + cards);
  e2e_case c;
  c.args = {"tracer.prj"};
  const e2e_result r = run_torva(c, text_dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> l = text_lines(read_file(text_dir / "conc.dat"));
  ASSERT_GT(l.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 7),
            (std::vector<std::string>{"DATASET", "OBJTYPE grid2d", "BEGSCL", "OBJID 1020", "ND 10", "NC 10",
                                      "NAME contaminant_conc"}));
  EXPECT_EQ(l.back(), "ENDDS");
  std::vector<double> times;
  std::vector<std::vector<double>> values;
  for (std::size_t i = 7; i + 2 * cells < l.size() && l[i].starts_with("TS 1 "); i += 1 + 2 * cells) {
    times.push_back(std::stod(l[i].substr(5)));
    std::vector<double> v;
    for (int k = 1; k <= cells; ++k) EXPECT_EQ(l[i + static_cast<std::size_t>(k)], "1");
    for (int k = 1; k <= cells; ++k) v.push_back(std::stod(l[i + cells + static_cast<std::size_t>(k)]));
    values.push_back(v);
  }
  // Every map time of the two days (the first one pass in), then the end record.
  ASSERT_EQ(times.size(), 48u);
  EXPECT_EQ(7 + times.size() * (1 + 2 * cells) + 1, l.size());
  for (std::size_t s = 0; s < times.size(); ++s)
    for (double v : values[s]) {
      if (times[s] < 180.0)
        EXPECT_NEAR(v, 5.0, 0.025) << times[s];
      else
        EXPECT_LE(v, 5.025) << times[s];
    }

  temp_dir bin_dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam", bin_dir.path(), fs::copy_options::recursive);
  add_second_contaminant(bin_dir);
  set_cards(bin_dir / "tracer.prj", "MAP_TYPE 2\n" + cards);
  ASSERT_EQ(run_torva(c, bin_dir.path().string()).status, 0);
  const std::string b = read_file(bin_dir / "conc.dat");
  constexpr std::size_t header = 100, step = 4 + 2 + 8 + cells * 2 + cells * 8;
  ASSERT_EQ(b.size(), header + times.size() * step + 4);
  EXPECT_EQ(int32_at(b, 32), 160);
  EXPECT_EQ(int32_at(b, 36), 1020);
  EXPECT_EQ(b.substr(60, 17), "contaminant_conc\0"s);
  EXPECT_EQ(int32_at(b, b.size() - 4), 210);
  for (std::size_t s = 0; s < times.size(); ++s) {
    const std::size_t at = header + s * step;
    EXPECT_EQ(int32_at(b, at), 200);
    EXPECT_NEAR(double_at(b, at + 6), times[s], 5e-7);
    for (std::size_t k = 0; k < cells; ++k)
      EXPECT_NEAR(double_at(b, at + 14 + 2 * cells + 8 * k), values[s][k], 5e-7) << s << " " << k;
  }

  temp_dir grid_dir;
  const e2e_result g = run_fixture(grid_dir, "tracer.prj", {{"", "MAP_TYPE 0\n" + cards}});
  ASSERT_EQ(g.status, 0) << g.out << g.err;
  EXPECT_NE(g.out.find("Note: OV_CON_MAP is written as a data set (MAP_TYPE 1 or 2), not as grid files; "
                       "ALL_CONTAM_OUTPUT gives each contaminant's grids.\n"),
            std::string::npos)
      << g.out;
  EXPECT_FALSE(fs::exists(grid_dir / "conc.dat"));
}

TEST(OvContamE2E, PondedMassDecaysFirstOrder) {
  // 60 mm/h for 10 minutes at 5 g/m3 on ten 1 ha cells: 5 kg, held below the
  // retention depth (the outlet's slope lets out almost nothing), decaying at
  // 1 per day until the end at 12 hours; on average the load is 5 minutes old
  // when the rain stops.
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "decay.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t at = s.find("Overland Contaminant Transport Summary for Decayer");
  ASSERT_NE(at, std::string::npos) << s;
  const double m0 = 5.0;
  EXPECT_NEAR(amount(s, "Precipitation gain", at), m0, 0.005);
  const double decay = amount(s, "Decay loss", at);
  const double expected = m0 * (1.0 - std::exp(-(720.0 - 5.0) / 1440.0));
  EXPECT_NEAR(decay, expected, 0.01 * expected);
  EXPECT_NEAR(amount(s, "Final Dissolved Mass on Overland", at) + decay + amount(s, "Outlet flux", at), m0, 0.011);
  EXPECT_NEAR(amount(s, "Dissolved mass balance error", at), 0.0, 1e-3);
}

TEST(OvContamE2E, InitialDissolvedMassOnAPondDecaysFirstOrder) {
  // The pond of the decay fixture starts under 0.1 m of water (an overland
  // hot start, below the 0.2 m retention, so nothing moves) at the table's
  // initial concentration of 5 g/m3, and no tracer in the rain: M0 = 5 x 0.1
  // x ten cells of 1 ha = 50 kg, decaying at 1 per day for the twelve hours
  // of the run, so M0 (1 - e^-0.5) decays and M0 e^-0.5 is left.
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam", dir.path(), fs::copy_options::recursive);
  write_file(dir / "pond.map", "north: 100.0\nsouth: 0.0\neast: 1000.0\nwest: 0.0\nrows: 1\ncols: 10\n"
                               "0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1 0.1\n");
  std::string table = read_file(dir / "decay.cmt");
  table.replace(table.find("PRECIP_CONC 5.0"), 15, "PRECIP_CONC 0.0");
  table.replace(table.find("0 1.0 0 0 0 0 0 0"), 17, "0 1.0 0 0 0 5.0 0 0");
  write_file(dir / "decay.cmt", table);
  set_cards(dir / "decay.prj", "OV_INIT_DEPTH pond.map\n");
  e2e_case c;
  c.args = {"decay.prj"};
  const e2e_result r = run_torva(c, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t at = s.find("Overland Contaminant Transport Summary for Decayer");
  ASSERT_NE(at, std::string::npos) << s;
  const double m0 = 50.0;
  EXPECT_NEAR(amount(s, "Initial Dissolved Mass on Overland", at), m0, 0.005);
  EXPECT_EQ(amount(s, "Precipitation gain", at), 0.0);
  const double decayed = m0 * (1.0 - std::exp(-0.5));
  EXPECT_NEAR(amount(s, "Decay loss", at), decayed, 0.01 * decayed);
  EXPECT_NEAR(amount(s, "Final Dissolved Mass on Overland", at), m0 - decayed, 0.01 * (m0 - decayed));
  EXPECT_NEAR(amount(s, "Dissolved mass balance error", at), 0.0, 1e-3);
}

TEST(OvContamE2E, SedimentBoundMassByPartitionCoefficient) {
  // The rain tracer on the eroding plane (fines of 0.05 mm and sand). With a
  // partition coefficient of 0 nothing attaches and everything leaves
  // dissolved; with a large one the rain's mass goes onto the suspended
  // fines, and leaves with them, settles with them onto the land, or is still
  // suspended at the end. Either way the masses add up to the load.
  struct row {
    const char* partition;
    bool attaches;
  };
  for (const row& c : {row{"0.0", false}, row{"1000000", true}}) {
    temp_dir dir;
    fs::copy(fs::path(TORVA_TEST_DATA) / "ov_contam", dir.path(), fs::copy_options::recursive);
    std::string table = read_file(dir / "sediment.cmt");
    table.replace(table.find("PARTITION 0.0"), 13, std::string("PARTITION ") + c.partition);
    write_file(dir / "sediment.cmt", table);
    e2e_case e;
    e.args = {"sediment.prj"};
    const e2e_result r = run_torva(e, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("bad number"), std::string::npos);
    EXPECT_EQ(r.out.find("NAN"), std::string::npos);
    const std::string s = read_file(dir / "summary.txt");
    const std::size_t at = s.find("Overland Contaminant Transport Summary for Tracer");
    ASSERT_NE(at, std::string::npos) << s;
    const double precip = amount(s, "Precipitation gain", at);
    const double source = amount(s, "Sediment source", at);
    const double attached_out = amount(s, "Attached exiting outlet", at);
    const double attached_final = amount(s, "Final attached to susp seds", at);
    const double land = amount(s, "Final undissolved mass", at);
    const double dissolved_out = amount(s, "Outlet flux", at);
    EXPECT_NEAR(precip, rain_load_kg, 0.005 * rain_load_kg) << c.partition;
    if (!c.attaches) {
      EXPECT_EQ(source, 0.0);
      EXPECT_EQ(attached_out + attached_final + land, 0.0);
      EXPECT_NEAR(dissolved_out, precip, 0.005 * precip);
    } else {
      EXPECT_LT(source, -0.99 * precip);  // nearly all of it attaches
      EXPECT_GT(attached_out, 0.01 * precip);
      EXPECT_LT(dissolved_out, 0.01 * precip);
    }
    // Dissolved and attached together: what came with the rain.
    EXPECT_NEAR(dissolved_out + amount(s, "Final Dissolved Mass on Overland", at) + attached_out + attached_final + land,
                precip, 0.005 * precip)
        << c.partition;
    EXPECT_NEAR(amount(s, "Dissolved mass balance error", at), 0.0, 0.5) << c.partition;
  }
}

// Cards that change nothing: the uniform overland values (the contaminant
// table sets them), the soil kinetics factor (stored only) and the overland
// point sources (their file has no reader). Each is accepted, noted once on
// the console and in the summary, and the tracer's amounts are those of the
// run without it.
TEST(OvContamE2E, InertCardsAreNotedOnceAndChangeNothing) {
  temp_dir plain_dir;
  const e2e_result plain = run_fixture(plain_dir, "tracer.prj");
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  const std::string base = read_file(plain_dir / "summary.txt");
  const std::size_t base_at = base.find("Overland Contaminant Transport Summary for Tracer");
  ASSERT_NE(base_at, std::string::npos) << base;
  struct row {
    const char* cards;
    const char* note;
  };
  const row rows[] = {
      {"OV_DECAY_COEF 0.5\nOV_MASS_LOAD 3.0\n",
       "Note: OV_DECAY_COEF, OV_MASS_LOAD: no effect; the overland coefficients and masses of the contaminants come "
       "from the CONTAMINANT_TRANSPORT table.\n"},
      {"ov_disp_coef 2.0\nOV_UPTAKE_RATE 1.0\n",
       "Note: OV_DISP_COEF, OV_UPTAKE_RATE: no effect; the overland coefficients and masses of the contaminants come "
       "from the CONTAMINANT_TRANSPORT table.\n"},
      {"SOIL_KINETICS_TIMESTEP_FACTOR 4\n",
       "Note: SOIL_KINETICS_TIMESTEP_FACTOR: no effect; the soil constituent step follows the soil water steps.\n"},
      {"OV_POINT_SOURCE no_such_sources.txt\n",
       "Note: OV_POINT_SOURCE: the file no_such_sources.txt is not read; no point-source water or mass is added.\n"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.cards);
    temp_dir dir;
    const e2e_result r = run_fixture(dir, "tracer.prj", {{"", c.cards}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::size_t first = r.out.find(c.note);
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(c.note, first + 1), std::string::npos) << "noted twice";
    const std::string s = read_file(dir / "summary.txt");
    EXPECT_NE(s.find(c.note), std::string::npos);
    const std::size_t at = s.find("Overland Contaminant Transport Summary for Tracer");
    ASSERT_NE(at, std::string::npos) << s;
    for (const char* label : {"Precipitation gain", "Outlet flux", "Final Dissolved Mass on Overland", "Decay loss",
                              "Initial undissolved mass", "Uptake from soil", "Dissolved mass balance error"})
      EXPECT_EQ(amount(s, label, at), amount(base, label, base_at)) << label;
    EXPECT_NE(s.find("volume from overland point sources:        0.0\n"), std::string::npos);
  }
}

TEST(OvContamE2E, SecondBatchRunRepeatsTheFirst) {
  // Two runs of the sediment-bound tracer in one process: nothing the first
  // run leaves behind changes the second.
  temp_dir dir;
  const e2e_result r = run_fixture(dir, "sediment.prj", {}, {"-b2"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* name : {"summary.txt", "outlet.hyd", "outlet.sed"}) {
    const std::string first = read_file(dir / (std::string("0000_") + name));
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_EQ(first, read_file(dir / (std::string("0001_") + name))) << name;
  }
  EXPECT_NE(read_file(dir / "0001_summary.txt").find("Overland Contaminant Transport Summary for Tracer"),
            std::string::npos);
}

// Runs a project of the channel fixtures (copied into dir, with the
// channel contaminant table) with the tracer at 2 g/m3 in the rain.
e2e_result run_with_rain_tracer(temp_dir& dir, const std::string& project) {
  std::string table = read_file(dir / "tables.cmt");
  table.replace(table.find("PRECIP_CONC 0.0"), 15, "PRECIP_CONC 2.0");
  write_file(dir / "tables.cmt", table);
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

TEST(OvContamE2E, RainTracerReachesTheStreamAsTheChannelCountsIt) {
  // The five-cell stream fixture under 36 mm/h of rain at 2 g/m3 for an hour:
  // what the cells send to the stream nodes is what the channel receives.
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "chan_contam", dir.path(), fs::copy_options::recursive);
  std::string project = read_file(dir / "decay.prj");
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"TOT_TIME            2", "TOT_TIME            120"},
                                                        {"RAIN_INTENSITY      0.001", "RAIN_INTENSITY      36.0"},
                                                        {"RAIN_DURATION       1", "RAIN_DURATION       60"},
                                                        {"INIT_CHAN_CONC      200.0", "INIT_CHAN_CONC      0.0"},
                                                        {"CHAN_DECAY_COEF     43.2", "CHAN_DECAY_COEF     0.0"}}) {
    const std::size_t at = project.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    project.replace(at, from.size(), to);
  }
  write_file(dir / "decay.prj", project);
  const e2e_result r = run_with_rain_tracer(dir, "decay.prj");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string s = read_file(dir / "summary.txt");
  const std::size_t ov = s.find("Overland Contaminant Transport Summary for Tracer");
  ASSERT_NE(ov, std::string::npos) << s;
  const double lateral = amount(s, "Lateral flow to streams", ov);
  EXPECT_GT(lateral, 0.0);
  EXPECT_NEAR(amount(s, "Dissolved mass balance error", ov), 0.0, 0.01);
  EXPECT_NEAR(amount(s, "Mass gain from overland"), lateral, 0.01 * lateral + 0.005) << s;
}

TEST(OvContamE2E, RainTracerRunningIntoALakeIsTheLakesOverlandFlux) {
  // The lake project of the channel runs, its three land cells tilted back
  // toward the lake (two cells at 98 m holding 3 m of water) under 36 mm/h
  // of rain at 2 g/m3 for an hour: the tracer the land cells send into the
  // lake leaves the overland as "Flux to lake", and the overland balance
  // closes with it. With channel constituents the lake counts the same mass
  // as its overland flux; without them the overland still books it.
  for (const bool channels : {true, false}) {
    SCOPED_TRACE(channels ? "with channel constituents" : "without");
    temp_dir dir;
    fs::copy(fs::path(TORVA_TEST_DATA) / "channel_runs", dir.path(), fs::copy_options::recursive);
    for (const char* f : {"tables.cmt", "soils.map"})
      fs::copy_file(fs::path(TORVA_TEST_DATA) / "chan_contam" / f, dir / f);
    std::string elev = read_file(dir / "lake_elev.map");
    elev.replace(elev.find("98.0 98.0 104.0 103.9 103.8"), 27, "98.0 98.0 103.8 103.9 104.0");
    write_file(dir / "lake_elev.map", elev);
    set_cards(dir / "lake.prj", std::string("MAPPING_TABLE tables.cmt\nOV_CON_TRANS\nRAIN_INTENSITY 36.0\n"
                                            "RAIN_DURATION 60\nTOT_TIME 240\n") +
                                    (channels ? "CHAN_CON_TRANS\n" : ""));
    const e2e_result r = run_with_rain_tracer(dir, "lake.prj");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string s = read_file(dir / "summary.txt");
    const std::size_t ov = s.find("Overland Contaminant Transport Summary for Tracer");
    ASSERT_NE(ov, std::string::npos) << s;
    const double precip = amount(s, "Precipitation gain", ov);
    const double to_lake = amount(s, "Flux to lake", ov);
    EXPECT_GT(to_lake, 0.1 * precip) << s;
    EXPECT_NEAR(amount(s, "Final Dissolved Mass on Overland", ov) + amount(s, "Lateral flow to streams", ov) + to_lake,
                precip, 0.005 * precip)
        << s;
    EXPECT_NEAR(amount(s, "Dissolved mass balance error", ov), 0.0, 0.5) << s;
    if (channels) {
      const std::size_t lake = s.find("Lake Contaminant Transport Summary for Tracer");
      ASSERT_NE(lake, std::string::npos) << s;
      EXPECT_NEAR(amount(s, "Overland flux", lake), to_lake, 0.01 + 1e-4 * to_lake) << s;
      EXPECT_NEAR(amount(s, "Dissolved mass balance error", lake), 0.0, 0.5) << s;
    }
  }
}

}  // namespace
}  // namespace torva_test
