// Nested models through the real binary, on tests/data/xy: an outer run
// (a 5 x 5 grid of 100 m cells under 36 mm/h of rain for an hour) writes
// the overland depths on the boundary of an inset model's mask (its 3 x 3
// centre); the inset run, nearly without rain, holds its boundary cells at
// those depths, and water flows in from them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA) + "/xy";

e2e_result run_in(const temp_dir& dir, const std::string& project) {
  e2e_case c;
  c.args = {project};
  return run_torva(c, dir.path().string());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<double> numbers_after(const std::string& line, std::size_t from) {
  std::vector<double> v;
  std::istringstream in(line.substr(from));
  for (double x; in >> x;) v.push_back(x);
  return v;
}

TEST(XyBoundaries, OuterRunWritesTheInsetBoundaryAndTheInsetRunHoldsIt) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  const e2e_result outer = run_in(dir, "outer.prj");
  ASSERT_EQ(outer.status, 0) << outer.out;
  const std::vector<std::string> lines = lines_of(read_file(dir / "outer_ov.txt"));
  // Header, point count, the ids of the mask's boundary cells (the inset's own
  // numbers: every cell but the centre), one line per 10 minutes from 0 to
  // 90, the end mark.
  ASSERT_EQ(lines.size(), 3u + 10u + 1u);
  EXPECT_EQ(lines[0], "XY_OV_DEPTH");
  EXPECT_EQ(lines[1], "8");
  std::string ids = "DATE       TIME \t";
  for (int id : {1, 2, 3, 4, 6, 7, 8, 9}) ids += "              " + std::to_string(id);
  EXPECT_EQ(lines[2], ids);
  EXPECT_EQ(lines[3].substr(0, 17), "2020 01 01 00 00\t");
  EXPECT_EQ(lines[12].substr(0, 17), "2020 01 01 01 30\t");
  EXPECT_EQ(lines[13], "END_TS");
  const std::vector<double> half_hour = numbers_after(lines[6], 17);
  ASSERT_EQ(lines[6].substr(0, 17), "2020 01 01 00 30\t");
  ASSERT_EQ(half_hour.size(), 8u);
  for (double v : half_hour) EXPECT_GT(v, 0.01) << lines[6];
  // Each point sits at a cell centre: the value is that outer cell's depth,
  // and the mask is symmetric north-south as the outer grid is.
  EXPECT_EQ(half_hour[0], half_hour[5]);
  EXPECT_EQ(half_hour[2], half_hour[7]);

  fs::create_directory(dir / "maps");
  const e2e_result inset = run_in(dir, "inset.prj");
  ASSERT_EQ(inset.status, 0) << inset.out;
  // The second map, half an hour and one 10 s step in: the boundary cells
  // stand at the outer depths (moved only by that step's flow), the centre
  // holds what flowed in from them.
  const std::vector<std::string> map = lines_of(read_file(dir / "maps/depth.0002.asc"));
  ASSERT_EQ(map.size(), 9u);
  std::vector<double> depth;
  for (int r = 6; r < 9; ++r)
    for (double v : numbers_after(map[static_cast<std::size_t>(r)], 0)) depth.push_back(v);
  ASSERT_EQ(depth.size(), 9u);
  const int boundary_cells[8] = {0, 1, 2, 3, 5, 6, 7, 8};
  for (int k = 0; k < 8; ++k)
    EXPECT_NEAR(depth[static_cast<std::size_t>(boundary_cells[k])], half_hour[static_cast<std::size_t>(k)],
                0.03 * half_hour[static_cast<std::size_t>(k)])
        << "cell " << boundary_cells[k] + 1;
  EXPECT_GT(depth[4], 0.005) << "the centre cell fills from its boundary";
  const std::string summary = read_file(dir / "inset_summary.txt");
  const std::size_t at = summary.find("Volume gained from specified head boundary:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(std::strtod(summary.c_str() + at + 43, nullptr), 1000.0) << summary;
}

TEST(XyBoundaries, UnreadableBoundaryInputStopsTheRunNamingTheFile) {
  temp_dir dir;
  fs::copy(fixture, dir.path(), fs::copy_options::recursive);
  const e2e_result r = run_in(dir, "inset.prj");  // the outer run has not written outer_ov.txt
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Error: unable to open overland xy boundary input file."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("The XY boundary input file is outer_ov.txt."), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "inset.hyd"));
}

}  // namespace
}  // namespace torva_test
