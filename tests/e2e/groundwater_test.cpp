// The groundwater model seen from outside: pumping booked as rate x time,
// the hot start and the saturated-source map written, well levels at the
// listed cells, the refusals of bad groundwater input, and the same outputs
// on one and on four threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path fixture = fs::path(TORVA_TEST_DATA) / "groundwater";

double value_after(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? -1.0 : std::strtod(text.c_str() + at + label.size(), nullptr);
}

struct edit {
  std::string from, to;  // `from` empty: `to` is appended
};

e2e_result run_project(temp_dir& dir, const std::string& project, const std::vector<edit>& edits,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  std::string text = read_file(dir / project);
  for (const edit& e : edits) {
    if (e.from.empty()) {
      text += e.to;
      continue;
    }
    const std::size_t at = text.find(e.from);
    EXPECT_NE(at, std::string::npos) << e.from;
    if (at != std::string::npos) text.replace(at, e.from.size(), e.to);
  }
  write_file(dir / project, text);
  e2e_case c;
  c.args = {project};
  c.env = env;
  return run_torva(c, dir.path().string());
}

// 864 m3/day (0.01 m3/s) from the middle cell for the hour of the run: the
// pumping lines of both summary blocks read 36 m3. With Green-Ampt the heads
// stay, so the hot start and the well levels repeat the water table.
TEST(Groundwater, PumpingIsRateTimesTimeAndTheHotStartIsWritten) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "pumped.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NEAR(value_after(summary, "Total pumping from groundwater="), 36.0, 1e-9) << summary;
  EXPECT_NEAR(value_after(summary, "Pumping                          "), 36.0, 1e-9);
  ASSERT_TRUE(fs::exists(dir / "hotstart_file"));
  const std::string hot = read_file(dir / "hotstart_file");
  EXPECT_NE(hot.find("3.0"), std::string::npos) << hot;
  EXPECT_FALSE(fs::exists(dir / "satsource_file"));
  // Two well cells (the middle and the outlet), one line per hydrograph time.
  const std::string wells = read_file(dir / "wells.out");
  EXPECT_NE(wells.find("    3.000000     2.000000 \n"), std::string::npos) << wells;
}

// A water table above the ground of the outlet cell with the redistribution
// method: the heads are solved, the cell exfiltrates, and the saturated
// sources map marks it alone.
TEST(Groundwater, TableAtTheGroundWritesTheSaturatedSources) {
  temp_dir dir;
  const e2e_result r = run_project(dir, "redist.prj", {});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_TRUE(fs::exists(dir / "satsource_file"));
  const std::string sat = read_file(dir / "satsource_file");
  EXPECT_NE(sat.find("0 0 0 \n0 0 0 \n0 1 0 \n"), std::string::npos) << sat;
  EXPECT_TRUE(fs::exists(dir / "hotstart_file"));
  const std::string summary = read_file(dir / "summary.txt");
  EXPECT_NE(summary.find("GROUNDWATER CALCULATIONS"), std::string::npos);
}

TEST(Groundwater, OneAndFourThreadsWriteTheSameFiles) {
  std::vector<std::string> files;
  for (const char* threads : {"1", "4"}) {
    temp_dir dir;
    const e2e_result r = run_project(dir, "redist.prj", {}, {{"OMP_NUM_THREADS", threads}});
    ASSERT_EQ(r.status, 0) << r.out;
    files.push_back(read_file(dir / "hotstart_file") + read_file(dir / "outlet.hyd"));
  }
  EXPECT_EQ(files[0], files[1]);
}

struct refusal_case {
  const char* name;
  std::vector<edit> edits;
  std::string message;
};

const refusal_case refusals[] = {
    {"relaxation_missing",
     {{"GW_RELAX_COEFF 1.0\n", ""}},
     "GW_RELAX_COEFF must be given and above 0 for the groundwater solver (found 0)"},
    {"relaxation_negative",
     {{"GW_RELAX_COEFF 1.0", "GW_RELAX_COEFF -1.0"}},
     "GW_RELAX_COEFF must be given and above 0 for the groundwater solver (found -1)"},
    {"no_boundary_types",
     {{"GW_BOUNDFILE bound.map\n", ""}},
     "give GW_BOUNDFILE or a GROUNDWATER_BOUNDARY table"},
    {"static_flux_outside_the_grid",
     {{"flux.txt", "flux_outside.txt"}},
     "Error in the static flux table file flux_outside.txt, line 2: row 4, column 2 lies outside the grid of 3 rows "
     "and 3 columns."},
    {"static_flux_table_missing",
     {{"flux.txt", "no_such_flux.txt"}},
     "Can't open static flux table file: no_such_flux.txt\n"},
    {"well_cell_outside_the_grid",
     {{"wells.txt", "wells_outside.txt"}},
     "Error in the well location file wells_outside.txt, line 3: row 3, column 9 lies outside the grid"},
};

class GroundwaterRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(GroundwaterRefusal, StopsNamingTheFileAndValue) {
  const refusal_case& c = GetParam();
  temp_dir dir;
  const e2e_result r = run_project(dir, "pumped.prj", c.edits);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Torva, GroundwaterRefusal, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
