// Nested models through the real binary. On tests/data/xy an outer run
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

// The trapezoid stream of tests/data/channel_runs (1 m3/s into a 1 x 5 strip
// of 100 m cells, its points given X_Y along y = 50 every 100 m) and an inset
// mask over columns 2 and 3: the segment of link 1 ending on the inset's
// west side and that of link 2 ending on its east side cross it; each
// crossing is the segment's midpoint with the node before its end.
TEST(XyBoundaries, StreamFlowIsWrittenWhereLinksCrossTheInsetBoundary) {
  temp_dir dir;
  fs::copy(std::string(TORVA_TEST_DATA) + "/channel_runs", dir.path(), fs::copy_options::recursive);
  std::string chan = read_file(dir / "trap.chan");
  const int xs[2][4] = {{0, 100, 200, -1}, {200, 300, 400, 500}};
  std::size_t at = chan.find("LINK 1\nNODE 1");
  for (int link = 0; link < 2; ++link)
    for (int node = 0; node < 4 && xs[link][node] >= 0; ++node) {
      const std::string card = "NODE " + std::to_string(node + 1) + "\n";
      at = chan.find(card, at) + card.size();
      const std::string x_y = "X_Y " + std::to_string(xs[link][node]) + " 50\n";
      chan.insert(at, x_y);
      at += x_y.size();
    }
  write_file(dir / "trap.chan", chan);
  write_file(dir / "inset.map", "north: 100.0\nsouth: 0.0\neast: 300.0\nwest: 100.0\nrows: 1\ncols: 2\n1 1\n");
  write_file(dir / "trap.prj", read_file(dir / "trap.prj") + "XYBDYOUTPUT_MASK inset.map\nXYBDYOUTPUT_STFLOW st.txt\n");
  const e2e_result r = run_in(dir, "trap.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("TORVA identified 2 stream link/nodes as crossing the inset mask boundary.\n1,1\t2,1\t\n"),
            std::string::npos)
      << r.out;
  const std::vector<std::string> lines = lines_of(read_file(dir / "st.txt"));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "XY_STREAM_HYDROGRAPHS");
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(lines[2], "X                 \t         50.000        250.000");
  EXPECT_EQ(lines[3], "Y                 \t         50.000         50.000");
  EXPECT_EQ(lines.back(), "END_TS");
  // Six hours at 30 minutes, from time 0; the steady flow passes both.
  EXPECT_EQ(lines.size(), 4u + 13u + 1u);
  const std::string& last = lines[lines.size() - 2];
  EXPECT_EQ(last.substr(0, 17), "2000 06 01 06 00\t");
  for (double q : numbers_after(last, 17)) EXPECT_NEAR(q, 1.0, 0.01) << last;
}

// The pumped aquifer of tests/data/groundwater (Green-Ampt over a solved
// aquifer) with an outer head of 3.5 m at its middle cell, whose table
// stands at 3 m over a porosity of 0.3: the first groundwater step lifts it
// by 0.5 m, 0.5 x 1e4 x 0.3 = 1500 m3 gained, and the outer model keeps it
// there while the aquifer spreads that water and the well pumps: the
// aquifer's change is the gain less the loss and the pumping.
TEST(XyBoundaries, GroundwaterHeadsComeFromTheOuterModel) {
  temp_dir dir;
  fs::copy(std::string(TORVA_TEST_DATA) + "/groundwater", dir.path(), fs::copy_options::recursive);
  write_file(dir / "gw_xy.txt",
             "XY_GW_HEAD\n1\nDATE       TIME \t              3\n"
             "2000 06 01 00 00\t     3.50000000\n2000 06 01 01 00\t     3.50000000\nEND_TS\n");
  write_file(dir / "pumped.prj", read_file(dir / "pumped.prj") + "XYBDYINPUT_GWHEAD gw_xy.txt\n");
  const e2e_result r = run_in(dir, "pumped.prj");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  const auto value = [&](const std::string& label) {
    const std::size_t at = s.find(label);
    return at == std::string::npos ? -1.0 : std::strtod(s.c_str() + at + label.size(), nullptr);
  };
  const double gain = value("Gain from XY boundaries"), loss = value("Loss to XY boundaries");
  EXPECT_GE(gain, 1500.0 - 1e-6) << s;
  EXPECT_EQ(value("Volume gained from XY boundaries"), gain) << s;
  EXPECT_NEAR(value("GW volume end =") - value("GW volume start ="), gain - loss - value("Pumping  "), 0.01) << s;
  const std::string wells = read_file(dir / "wells.out");
  const std::vector<std::vector<double>> rows = number_rows(wells);
  ASSERT_GE(rows.size(), 2u) << wells;
  EXPECT_EQ(rows[0][1], 3.0);
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i][1], 3.5, 0.001) << wells;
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
