// The stream networks shipped with the example catchment and the small
// sloped-stream projects, read with the real channel and grid-stream readers:
// every link drains to the outlet link, beds fall strictly downstream (the
// routing refuses a negative outlet slope), every node lies in watershed
// cells with its whole length, and no bed stands above its cell.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "channel/chan_input.h"
#include "channel/channel_network.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

const std::string data_dir = std::string(TORVA_TEST_DATA);

// A raster map of the project's format: six header lines, then the rows.
struct raster {
  int rows = 0, cols = 0;
  double size = 0.0;
  std::vector<double> values;  // row by row from the north-west
  double at(int row, int col) const { return values[static_cast<std::size_t>((row - 1) * cols + col - 1)]; }
};

raster read_raster(const std::string& path) {
  std::ifstream in(path);
  raster r;
  std::map<std::string, double> header;
  std::string line;
  for (int i = 0; i < 6 && std::getline(in, line); ++i) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) header[line.substr(0, colon)] = std::stod(line.substr(colon + 1));
  }
  r.rows = static_cast<int>(header["rows"]);
  r.cols = static_cast<int>(header["cols"]);
  r.size = (header["east"] - header["west"]) / r.cols;
  double v = 0.0;
  while (in >> v) r.values.push_back(v);
  return r;
}

struct network_case {
  const char* folder;  // under the test data folder
  const char* name;    // base name of the .chan and .gst files
  int links;
  int nodes;           // computational nodes of all links
};

class ExampleNetwork : public ::testing::TestWithParam<network_case> {
 protected:
  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
  }
  void TearDown() override { error_record.clear(); }
};

TEST_P(ExampleNetwork, DrainsToTheOutletWithFallingBedsInsideTheWatershed) {
  const network_case& c = GetParam();
  const std::string folder = data_dir + "/" + c.folder + "/";
  const raster mask_map = read_raster(folder + "mask.asc");
  const raster elev_map = read_raster(folder + "elevation.asc");
  ASSERT_GT(mask_map.rows, 0);
  ASSERT_EQ(mask_map.values.size(), static_cast<std::size_t>(mask_map.rows * mask_map.cols));
  ASSERT_EQ(elev_map.values.size(), mask_map.values.size());

  // Cells numbered row by row from the north-west, as the grid set-up does.
  array2d<int> mask = new_2d_int(mask_map.rows + 1, mask_map.cols + 1);
  for (int r = 0; r <= mask_map.rows + 1; ++r)
    for (int col = 0; col <= mask_map.cols + 1; ++col) mask[r][col] = 0;
  std::vector<double> cell_elev{0.0};
  for (int r = 1; r <= mask_map.rows; ++r)
    for (int col = 1; col <= mask_map.cols; ++col)
      if (mask_map.at(r, col) != 0.0) {
        cell_elev.push_back(elev_map.at(r, col));
        mask[r][col] = static_cast<int>(cell_elev.size()) - 1;
      }
  const int num_cells = static_cast<int>(cell_elev.size()) - 1;
  array1d<double> elevation;
  alloc_1d_double(elevation, num_cells, "elevation");
  for (int cell = 1; cell <= num_cells; ++cell) elevation[cell] = cell_elev[static_cast<std::size_t>(cell)];

  chan_grid_view grid{mask_map.rows, mask_map.cols, &mask, &elevation, mask_map.size, num_cells, nullptr};
  chan_input_options options;
  options.notices = false;
  options.read_grid_stream = true;
  options.grid_stream_file = folder + c.name + ".gst";
  channel_network net;
  channel_state st;
  stdout_capture out;
  const bool ok = read_chan_input(folder + c.name + ".chan", options, grid, net, st);
  const std::string console = out.finish();
  ASSERT_TRUE(ok) << console;

  ASSERT_EQ(net.num_links, c.links);
  const int outlet = net.num_links;
  EXPECT_EQ(net.dslink[outlet], 0);
  EXPECT_GE(net.nx[outlet], 2) << "the outlet slope needs the node above the outlet";
  int nodes = 0;
  for (int link = 1; link <= net.num_links; ++link) {
    SCOPED_TRACE("link " + std::to_string(link));
    EXPECT_TRUE(is_routed_link(net.ltype[link]));
    EXPECT_GT(net.chan_dx[link], 1e-4);
    EXPECT_GT(net.inv_mannings_n[link], 0.0);
    EXPECT_GT(net.bottom[1][link], 0.0);
    nodes += net.nx[link];
    // Every link drains into a link of a higher number, and that link
    // lists it among its upstream links: following dslink reaches the outlet.
    if (link != outlet) {
      const int down = net.dslink[link];
      ASSERT_GT(down, link);
      ASSERT_LE(down, net.num_links);
      bool listed = false;
      for (int k = 1; k <= net.ndep[down]; ++k) listed = listed || net.uslinks[down][k] == link;
      EXPECT_TRUE(listed);
      // Beds fall across the junction too.
      EXPECT_GT(net.bel[net.nx[link]][link], net.bel[1][down]);
    }
    for (int i = 1; i < net.nx[link]; ++i) EXPECT_GT(net.bel[i][link], net.bel[i + 1][link]) << "node " << i;
  }
  EXPECT_EQ(nodes, c.nodes);

  // Every node lies in watershed cells with its whole length, and no bed
  // stands above the cell that holds it.
  const grid_stream_tables& g = net.gst;
  std::map<std::pair<int, int>, double> share;
  for (int i = 1; i <= g.num_stream_cells; ++i)
    for (int k = 1; k <= g.gst_ncellsingrid[i]; ++k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      ASSERT_GE(cell, 1);
      ASSERT_LE(cell, num_cells);
      share[{link, node}] += g.gst_pct[i][k];
      EXPECT_LT(net.bel[node][link], elevation[cell]) << "link " << link << " node " << node << " cell " << cell;
    }
  ASSERT_EQ(share.size(), static_cast<std::size_t>(c.nodes));
  for (const auto& [piece, total] : share)
    EXPECT_NEAR(total, 1.0, 1e-5) << "link " << piece.first << " node " << piece.second;
}

INSTANTIATE_TEST_SUITE_P(
    Networks, ExampleNetwork,
    ::testing::Values(network_case{"../../examples/jacksboro", "stream", 11, 233},
                      network_case{"channel_runs/sloped_stream/one_link", "stream", 1, 10},
                      network_case{"channel_runs/sloped_stream/two_links", "stream", 2, 10},
                      network_case{"channel_runs/sloped_stream/coarse_nodes", "stream", 1, 6}),
    [](const ::testing::TestParamInfo<network_case>& info) {
      std::string name = info.param.folder;
      name = name.substr(name.find_last_of('/') + 1);
      return name;
    });

}  // namespace
