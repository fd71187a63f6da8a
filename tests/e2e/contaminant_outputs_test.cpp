// The contaminants' own outputs (card ALL_CONTAM_OUTPUT) through the real
// binary, on tests/data/chan_contam: the steady two-trapezoid stream (five
// computational nodes of 100 m, b 2 m, side slope 1, depth 0.62733 m) with
// 200 g/m3 in every node, here carrying two contaminants (two_tracers.cmt:
// "Tracer", then "Salt" in rain of 2 g/m3). Each gets an overland
// concentration and mass map under its output name and, in the channels,
// <name>.chan.conc and <name>.chan.mass link/node files; and a batch of two
// runs writes the same files twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "chan_contam";

// Copies `from`, appends `extra` to the project and runs it with `args`
// before the project name.
e2e_result run_project(temp_dir& dir, const fs::path& from, const std::string& project, const std::string& extra,
                       const std::vector<std::string>& args = {}) {
  fs::copy(from, dir.path(), fs::copy_options::recursive);
  set_cards(dir / project, extra);
  e2e_case c;
  c.args = args;
  c.args.push_back(project);
  return run_torva(c, dir.path().string());
}

// The decay project with the two contaminants.
e2e_result run_two(temp_dir& dir, const std::string& extra, const std::vector<std::string>& args = {}) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string project = read_file(dir / "decay.prj");
  project.replace(project.find("tables.cmt"), 10, "two_tracers.cmt");
  project.replace(project.find("inflow.src"), 10, "inflow_two.src");
  write_file(dir / "decay.prj", with_cards(project, extra));
  e2e_case c;
  c.args = args;
  c.args.push_back("decay.prj");
  return run_torva(c, dir.path().string());
}

std::int32_t int_at(const std::string& bytes, std::size_t offset) {
  std::int32_t v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

TEST(ContaminantOutputsE2E, DataSetsCarryEachContaminantsObjectIdAndName) {
  // Two constituents: ids 5000 + (c - 1) x 2 for the concentration, one more
  // for the mass.
  struct row {
    const char* file;
    int id;
    const char* name;
  };
  const row rows[] = {{"tracer.out.conc", 5000, "conc_01"},
                      {"tracer.out.mass", 5001, "mass_01"},
                      {"salt.out.conc", 5002, "conc_02"},
                      {"salt.out.mass", 5003, "mass_02"}};
  temp_dir ascii, binary;
  ASSERT_EQ(run_two(ascii, "ALL_CONTAM_OUTPUT\nMAP_TYPE 1\n").status, 0);
  ASSERT_EQ(run_two(binary, "ALL_CONTAM_OUTPUT\nMAP_TYPE 2\n").status, 0);
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    const std::string text = read_file(ascii / r.file);
    EXPECT_EQ(text.substr(0, text.find("TS 1")), "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID " + std::to_string(r.id) +
                                                     "\nND 5\nNC 5\nNAME " + r.name + "\n");
    EXPECT_EQ(text.substr(text.size() - 6), "ENDDS\n");
    const std::string bytes = read_file(binary / r.file);
    EXPECT_EQ(int_at(bytes, 0), 3000);
    EXPECT_EQ(int_at(bytes, 32), 160);
    EXPECT_EQ(int_at(bytes, 36), r.id);
    EXPECT_EQ(int_at(bytes, 56), 190);
    EXPECT_EQ(std::string(bytes.c_str() + 60), r.name);
    EXPECT_EQ(int_at(bytes, static_cast<std::size_t>(bytes.size()) - 4), 210);
    // The summary names the data set with what it holds and its interval
    // (the map interval: 6 hours by default, 720 passes of 30 s).
    EXPECT_NE(read_file(ascii / "summary.txt")
                  .find(std::string("\n     ") + r.file + ": " + r.name + " map, every 360 minutes (720 time steps).\n"),
              std::string::npos);
  }
  // The channel files at every hydrograph time (30 minutes).
  const std::string summary = read_file(ascii / "summary.txt");
  for (const char* file : {"tracer.out.chan.conc", "salt.out.chan.mass"}) {
    EXPECT_TRUE(fs::exists(ascii / file)) << file;
    EXPECT_NE(summary.find(std::string("\n     ") + file + ": "), std::string::npos) << file;
  }
  EXPECT_NE(summary.find("tracer.out.chan.conc: CONCENTRATION of every channel node (link/node), every 30 minutes"),
            std::string::npos);
  // The salt's rain sets its cells at 2 g/m3, written as it stands.
  const std::string salt = read_file(ascii / "salt.out.conc");
  EXPECT_NE(salt.find("TS 1 0.500000\n1\n1\n1\n1\n1\n2.000000\n2.000000\n2.000000\n2.000000\n2.000000\n"),
            std::string::npos)
      << salt;
}

TEST(ContaminantOutputsE2E, SeparateGridsGoIntoEachContaminantsFolder) {
  temp_dir dir;
  fs::create_directories(dir / "tracer.out");
  fs::create_directories(dir / "salt.out");
  ASSERT_EQ(run_two(dir, "ALL_CONTAM_OUTPUT\n").status, 0);
  for (const char* name : {"tracer.out/conc_01.conc.0001.asc", "tracer.out/mass_01.mass.0001.asc",
                           "salt.out/conc_02.conc.0001.asc", "salt.out/mass_02.mass.0001.asc"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_FALSE(fs::exists(dir / "salt.out.conc"));
  // Without the folders the set-up makes them.
  temp_dir missing;
  const e2e_result r = run_two(missing, "ALL_CONTAM_OUTPUT\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(missing / "tracer.out/conc_01.conc.0001.asc"));
  EXPECT_TRUE(fs::exists(missing / "salt.out/mass_02.mass.0001.asc"));
}

// The node values of a link/node block: per link its fields after the count.
std::vector<std::vector<double>> block_values(const std::string& text, int block) {
  std::vector<std::vector<double>> links;
  const std::size_t at = text.find("TS    " + std::to_string(block) + "\n");
  if (at == std::string::npos) return links;
  std::istringstream lines(text.substr(at));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty()) {
    std::istringstream fields(line);
    std::vector<double> values;
    int count = 0, code = 0;
    double v = 0.0;
    fields >> count;
    while (fields >> code >> v) values.push_back(v);
    links.push_back(values);
  }
  return links;
}

TEST(ContaminantOutputsE2E, ChannelFilesFollowTheTracerNodeByNode) {
  // Blocks every minute for two minutes (three with the one at time 0, as
  // the header says, with the run's start): the first holds 200 g/m3 at all five
  // nodes, and C0 x the node's water in the mass file; then clean water from
  // the head and decay take the concentration down, most at the head, while
  // the mass stays the concentration times the same node water.
  temp_dir dir;
  ASSERT_EQ(run_two(dir, "ALL_CONTAM_OUTPUT\nMAP_TYPE 1\nHYD_FREQ 1\n").status, 0);
  const std::string conc = read_file(dir / "tracer.out.chan.conc");
  const std::string mass = read_file(dir / "tracer.out.chan.mass");
  EXPECT_EQ(conc.substr(0, conc.find("TS    0")),
            "TORVA_LINKNODE_CONCENTRATION\nNUM_LINKS     2\nTIME_STEP     1\nNUM_TS        3         \n"
            "START_TIME     1  6 2000  0  0  0\n");
  EXPECT_EQ(mass.substr(0, mass.find('\n')), "TORVA_LINKNODE_MASS");
  EXPECT_NE(conc.find("TS    0\n2   1  200.00000   1  200.00000   \n3   1  200.00000   1  200.00000   1  200.00000   \n\n"),
            std::string::npos)
      << conc;
  const double y = 0.62733, water = (2.0 + y) * y * 100.0;
  std::vector<double> last(5, 200.0);
  for (int block = 0; block <= 2; ++block) {
    SCOPED_TRACE(block);
    const auto c = block_values(conc, block), m = block_values(mass, block);
    ASSERT_EQ(c.size(), 2u);
    ASSERT_EQ(m.size(), 2u);
    std::vector<double> now;
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_EQ(c[i].size(), i == 0 ? 2u : 3u);
      ASSERT_EQ(m[i].size(), c[i].size());
      for (std::size_t k = 0; k < c[i].size(); ++k) {
        EXPECT_NEAR(m[i][k], c[i][k] * water, 1e-4 * c[i][k] * water);
        now.push_back(c[i][k]);
      }
    }
    for (std::size_t k = 0; k < now.size(); ++k) {
      if (block == 0) continue;
      EXPECT_LT(now[k], last[k]) << k;
      if (k > 0) {
        EXPECT_LT(now[0], now[k]) << k;  // the head cleans first
      }
    }
    last = now;
  }
  // The salt has its own pair.
  EXPECT_EQ(read_file(dir / "salt.out.chan.conc").substr(0, 28), "TORVA_LINKNODE_CONCENTRATION");
}

TEST(ContaminantOutputsE2E, StructureAndLakeLinksInTheChannelFiles) {
  // A writer's file: a structure link carries 0, a lake link the missing field.
  struct row {
    const char* what;
    fs::path from;
    const char* project;
    std::string extra, line;
  };
  const std::string lake_cards = "MAPPING_TABLE tables.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nINIT_CHAN_CONC 100.0\nTOT_TIME 2\n";
  const row rows[] = {
      {"weir", fixture, "weir.prj", "TOT_TIME 2\nMAP_TYPE 1\nALL_CONTAM_OUTPUT\n",
       "TS    0\n2   1  100.00000   1  100.00000   \n-2  0.00000   \n3   1  100.00000   1  100.00000   1  100.00000   \n\n"},
      {"lake", fs::path(TORVA_TEST_DATA) / "channel_runs", "lake.prj", lake_cards + "MAP_TYPE 1\nALL_CONTAM_OUTPUT\n",
       "TS    0\n0  -999.999   \n-2  0.00000   \n3   1  0.00000   1  0.00000   1  0.00000   \n\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir dir;
    if (r.from != fixture)
      for (const char* f : {"tables.cmt", "soils.map"}) {
        fs::create_directories(dir.path());
        fs::copy_file(fixture / f, dir / f);
      }
    const e2e_result res = run_project(dir, r.from, r.project, r.extra);
    ASSERT_EQ(res.status, 0) << res.out;
    const std::string text = read_file(dir / "tracer.out.chan.conc");
    EXPECT_NE(text.find(r.line), std::string::npos) << text;
  }
}

TEST(ContaminantOutputsE2E, NoChannelFilesWithoutOverlandConstituents) {
  // No overland transport: no contaminant is read, so nothing to write.
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string project = read_file(dir / "decay.prj");
  project.erase(project.find("OV_CON_TRANS\n"), 13);
  write_file(dir / "decay.prj", with_cards(project, "ALL_CONTAM_OUTPUT\nMAP_TYPE 1\n"));
  // The point source's line holds its discharge alone: no constituent value.
  write_file(dir / "inflow.src", "NUMPT 1\nPOINT 1 1 1.0\nNRPDS 0\n");
  e2e_case c;
  c.args = {"decay.prj"};
  ASSERT_EQ(run_torva(c, dir.path().string()).status, 0);
  for (const char* name : {"tracer.out.chan.conc", "tracer.out.chan.mass", "tracer.out.conc"})
    EXPECT_FALSE(fs::exists(dir / name)) << name;
}

TEST(ContaminantOutputsE2E, BatchRunsWriteTheSameConstituentFiles) {
  // Two runs in one process: the second writes what the first wrote, maps,
  // channel files, hydrograph and summary alike.
  struct row {
    const char* what;
    fs::path from;
    const char* project;
    std::string extra;
    std::vector<std::string> files;
  };
  const std::vector<std::string> common = {"summary.txt", "outlet.hyd", "tracer.out.conc", "tracer.out.mass",
                                           "tracer.out.chan.conc", "tracer.out.chan.mass"};
  const row rows[] = {
      {"decay", fixture, "decay.prj", "ALL_CONTAM_OUTPUT\nMAP_TYPE 1\nMAP_FREQ 1\nHYD_FREQ 1\n", common},
      {"lake", fs::path(TORVA_TEST_DATA) / "channel_runs", "lake.prj",
       "MAPPING_TABLE tables.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nINIT_CHAN_CONC 100.0\nTOT_TIME 30\n"
       "ALL_CONTAM_OUTPUT\nMAP_TYPE 2\n",
       common},
      // A soil column under a water table, and a tracer bound to eroded fines.
      {"soil", fs::path(TORVA_TEST_DATA) / "soil_contam", "redist_gw.prj", "", {"summary.txt", "outlet.hyd"}},
      {"sediment", fs::path(TORVA_TEST_DATA) / "ov_contam", "sediment.prj", "",
       {"summary.txt", "outlet.hyd", "outlet.sed"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    temp_dir dir;
    if (r.what == std::string("lake")) {
      fs::create_directories(dir.path());
      for (const char* f : {"tables.cmt", "soils.map"}) fs::copy_file(fixture / f, dir / f);
    }
    const e2e_result res = run_project(dir, r.from, r.project, r.extra, {"-b2"});
    ASSERT_EQ(res.status, 0) << res.out;
    for (const std::string& name : r.files) {
      const std::string first = read_file(dir / ("0000_" + name));
      EXPECT_FALSE(first.empty()) << name;
      EXPECT_EQ(first, read_file(dir / ("0001_" + name))) << name;
    }
  }
}

}  // namespace
}  // namespace torva_test
