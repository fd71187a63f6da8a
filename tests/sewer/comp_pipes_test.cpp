// Computational pipes: the grading of single and several pipes, and the
// rewritten tables of a network.
#include "sewer/comp_pipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "sewer/superlink_network.h"
#include "sewer/superlink_read_detail.h"

namespace {

std::string text(const std::vector<comp_piece>& pieces) {
  std::ostringstream out;
  for (std::size_t i = 0; i < pieces.size(); ++i) out << (i ? ", " : "") << pieces[i].length;
  return out.str();
}

TEST(ComputationalPipes, GradingOfOnePipe) {
  struct row {
    double length;
    std::string pieces;
  } rows[] = {
      {5, "5"},
      {10, "10"},
      {20, "10, 10"},
      {29, "14.5, 14.5"},
      {30, "10, 10, 10"},
      {59, "10, 39, 10"},
      {60, "10, 20, 20, 10"},
      {80, "10, 20, 20, 20, 10"},
      {159, "10, 20, 99, 20, 10"},
      {160, "10, 20, 50, 50, 20, 10"},
      {210, "10, 20, 50, 50, 50, 20, 10"},
      {359, "10, 20, 50, 199, 50, 20, 10"},
      {360, "10, 20, 50, 100, 100, 50, 20, 10"},
      {370, "10, 20, 50, 110, 100, 50, 20, 10"},
      {1000, "10, 20, 50, 100, 100, 100, 100, 100, 100, 140, 100, 50, 20, 10"},
  };
  for (const row& r : rows) {
    const std::vector<comp_piece> pieces = cut_superlink({r.length});
    EXPECT_EQ(text(pieces), r.pieces) << r.length;
    for (const comp_piece& p : pieces) EXPECT_EQ(p.pipe, 1);
  }
}

TEST(ComputationalPipes, GradingOfSeveralPipes) {
  struct row {
    std::vector<double> lengths;
    std::string pieces;
  } rows[] = {
      {{5, 5}, "5, 5"},
      {{8, 8, 8}, "8, 8, 8"},
      {{15, 15}, "5, 10, 15"},
      {{11, 11}, "11, 11"},
      {{20, 20}, "10, 10, 20"},
      {{30, 30}, "10, 20, 30"},
      {{35, 30}, "10, 25, 30"},
      {{12, 40, 12}, "12, 20, 20, 12"},
      {{45, 45}, "10, 17.5, 17.5, 45"},
      {{50, 5}, "10, 20, 20, 5"},
      {{5, 50}, "5, 20, 30"},
      {{6, 30, 6}, "6, 15, 15, 6"},
      {{60, 60}, "10, 20, 30, 60"},
      {{80, 80}, "10, 20, 50, 80"},
      {{100, 100}, "10, 20, 35, 35, 35, 35, 20, 10"},
      {{100, 100, 100}, "10, 20, 35, 35, 100, 35, 35, 20, 10"},
      {{100, 100, 100, 100}, "10, 20, 35, 35, 100, 100, 35, 35, 20, 10"},
      {{25, 25, 25, 25}, "10, 15, 25, 25, 15, 10"},
      {{250, 40}, "10, 20, 50, 85, 85, 15, 15, 10"},
      {{150, 60, 150}, "10, 20, 50, 70, 60, 70, 50, 20, 10"},
      {{200, 5, 200}, "10, 20, 50, 60, 60, 5, 60, 60, 50, 20, 10"},
      {{500, 500}, "10, 20, 50, 100, 320, 320, 100, 50, 20, 10"},
  };
  for (const row& r : rows) {
    const std::vector<comp_piece> pieces = cut_superlink(r.lengths);
    EXPECT_EQ(text(pieces), r.pieces);
    // The pieces follow the input pipes in order and add up to each length.
    std::vector<double> sums(r.lengths.size() + 1, 0.0);
    int last = 1;
    for (const comp_piece& p : pieces) {
      ASSERT_GE(p.pipe, last) << r.pieces;
      ASSERT_LE(p.pipe, static_cast<int>(r.lengths.size())) << r.pieces;
      last = p.pipe;
      sums[static_cast<std::size_t>(p.pipe)] += p.length;
    }
    for (std::size_t p = 1; p <= r.lengths.size(); ++p) EXPECT_NEAR(sums[p], r.lengths[p - 1], 1e-9) << r.pieces;
  }
}

// One superlink of the given input pipes, nodes with inverts falling 1 m per
// pipe, node 1 an inlet on cell (1, 1).
superlink_network network_of(const std::vector<double>& lengths, int node_rows) {
  superlink_network s;
  const int j = static_cast<int>(lengths.size()), d = j + 2;
  s.n_sjunc = 2;
  s.n_slink = 1;
  s.max_nnodes = j;
  s.max_dim = d;
  alloc_1d_int(s.nnodes, d, "nnodes");
  alloc_1d_int(s.superlink_cnodes, d, "superlink_cnodes");
  alloc_2d_double(d, d, s.dx, "dx");
  alloc_2d_int(s.otc_node, d, d, "otc_node");
  alloc_2d_int(s.otc_pipe, d, d, "otc_pipe");
  EXPECT_TRUE(make_node_tables(s, node_rows, d));
  s.nnodes[1] = j;
  s.inlet_type[0][1] = 3;  // a superjunction's type, kept when the tables grow
  for (int k = 1; k <= j + 1; ++k) {
    s.node_ground_elev[k][1] = 100.0 - k;
    s.slink_node_Zinv[k][1] = 98.0 - k;
    s.As[k][1] = 1.5;
    s.inlet_type[k][1] = 2;
    s.superlink_node_i[k][1] = 1;
    s.superlink_node_j[k][1] = k;
    s.grate_sidelength_node[k][1] = 0.6;
  }
  for (int k = 1; k <= j; ++k) {
    s.dx[k][1] = lengths[static_cast<std::size_t>(k - 1)];
    s.sec_type[k][1] = k == 1 ? 1 : 3;
    s.diameter[k][1] = 0.5 * k;
    s.M_n[k][1] = 0.01 * k;
  }
  return s;
}

// Pieces longer than the bound are cut into equal ones no longer than it;
// where that would exceed the most pieces, the bound grows until they fit.
TEST(ComputationalPipes, PiecesAreLimitedInLength) {
  struct row {
    const char* name;
    std::vector<comp_piece> pieces;
    double longest;
    int most;
    std::string lengths;
    std::vector<int> pipes;
  } rows[] = {
      {"short pieces stay", {{10, 1}, {25, 1}, {5, 2}}, 25.0, 1000, "10, 25, 5", {1, 1, 2}},
      {"a hair over the bound stays whole", {{25.0 + 1e-12, 1}}, 25.0, 1000, "25", {1}},
      {"250 m in tens", {{250, 1}}, 25.0, 1000, "25, 25, 25, 25, 25, 25, 25, 25, 25, 25", std::vector<int>(10, 1)},
      {"uneven pipes, each its own", {{30, 1}, {60, 2}}, 25.0, 1000, "15, 15, 20, 20, 20", {1, 1, 2, 2, 2}},
      {"no bound", {{400, 1}}, 0.0, 1000, "400", {1}},
      {"the most pieces", {{100, 1}, {100, 2}}, 10.0, 4, "50, 50, 50, 50", {1, 1, 2, 2}},
      {"already beyond the most", {{100, 1}, {100, 2}, {100, 3}}, 10.0, 2, "100, 100, 100", {1, 2, 3}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<comp_piece> out = limit_piece_length(r.pieces, r.longest, r.most);
    EXPECT_EQ(text(out), r.lengths);
    std::vector<int> pipes;
    for (const comp_piece& p : out) pipes.push_back(p.pipe);
    EXPECT_EQ(pipes, r.pipes);
    EXPECT_LE(static_cast<int>(out.size()), std::max(r.most, static_cast<int>(r.pieces.size())));
  }
}

// Without the graded cut, the pipes as read are limited in length: each
// keeps its section, slope and roughness, and the superlink its length and
// fall, the inner nodes on the straight line between the input nodes.
TEST(ComputationalPipes, LongPipesAsReadAreCutToTheBound) {
  superlink_network s = network_of({35, 30}, 10 * 2 + 2);
  ASSERT_TRUE(cut_computational_pipes(s, false, 25.0));
  ASSERT_EQ(s.superlink_cnodes[1], 4);
  const double lengths[] = {17.5, 17.5, 15.0, 15.0};
  for (int k = 1; k <= 4; ++k) EXPECT_DOUBLE_EQ(s.dxc[k][1], lengths[k - 1]) << k;
  EXPECT_EQ(s.otc_node[2][1], 3);
  EXPECT_EQ(s.otc_pipe[2][1], 3);
  EXPECT_EQ(s.otc_node[3][1], 5);
  EXPECT_EQ(s.sec_type[2][1], 1);
  EXPECT_EQ(s.sec_type[3][1], 3);
  EXPECT_DOUBLE_EQ(s.M_n[4][1], 0.02);
  EXPECT_DOUBLE_EQ(s.slink_node_Zinv[2][1], 97.0 - 0.5);
  EXPECT_DOUBLE_EQ(s.slink_node_Zinv[3][1], 96.0);
  EXPECT_DOUBLE_EQ(s.slink_node_Zinv[4][1], 95.5);
  EXPECT_DOUBLE_EQ(s.slink_node_Zinv[5][1], 95.0);
  EXPECT_EQ(s.inlet_type[3][1], 2);
  EXPECT_EQ(s.inlet_type[2][1], 0);
  EXPECT_EQ(s.As[2][1], 0.0);
}

TEST(ComputationalPipes, RewritesTheTablesOfASuperlink) {
  superlink_network s = network_of({35, 30}, 10 * 2 + 2);
  ASSERT_TRUE(cut_computational_pipes(s, true, 0.0));
  // 10, 25 from pipe 1 and 30 from pipe 2.
  ASSERT_EQ(s.superlink_cnodes[1], 3);
  EXPECT_EQ(s.nnodes[1], 2);
  EXPECT_EQ(s.max_nnodes, 3);
  EXPECT_EQ(s.max_dim, 4 + 2);
  EXPECT_DOUBLE_EQ(s.dxc[1][1], 10.0);
  EXPECT_DOUBLE_EQ(s.dxc[2][1], 25.0);
  EXPECT_DOUBLE_EQ(s.dxc[3][1], 30.0);
  EXPECT_DOUBLE_EQ(s.dx[1][1], 35.0);  // the input lengths stay
  EXPECT_EQ(s.sec_type[2][1], 1);
  EXPECT_EQ(s.sec_type[3][1], 3);
  EXPECT_DOUBLE_EQ(s.M_n[3][1], 0.02);
  // Input node 2 is computational node 3; node 2 lies 10 m into pipe 1.
  EXPECT_EQ(s.otc_node[1][1], 1);
  EXPECT_EQ(s.otc_node[2][1], 3);
  EXPECT_EQ(s.otc_node[3][1], 4);
  EXPECT_EQ(s.otc_pipe[1][1], 1);
  EXPECT_EQ(s.otc_pipe[2][1], 3);
  EXPECT_DOUBLE_EQ(s.slink_node_Zinv[2][1], 97.0 - 10.0 / 35.0);
  EXPECT_DOUBLE_EQ(s.node_ground_elev[2][1], 99.0 - 10.0 / 35.0);
  EXPECT_EQ(s.inlet_type[2][1], 0);
  EXPECT_EQ(s.As[2][1], 0.0);
  EXPECT_EQ(s.superlink_node_j[2][1], 0);
  EXPECT_EQ(s.grate_sidelength_node[2][1], 0.0);
  // The input nodes keep everything.
  EXPECT_DOUBLE_EQ(s.slink_node_Zinv[3][1], 96.0);
  EXPECT_EQ(s.inlet_type[3][1], 2);
  EXPECT_EQ(s.superlink_node_j[3][1], 2);
  EXPECT_EQ(s.superlink_node_j[4][1], 3);
  EXPECT_DOUBLE_EQ(s.As[4][1], 1.5);
}

TEST(ComputationalPipes, VeryLongPipeGrowsTheNodeTables) {
  // 10 km in one pipe: 10, 20, 50, 96 x 100, 140, 100, 50, 20, 10 = 104
  // pieces, far more than the rows the tables were made with.
  superlink_network s = network_of({10000.0}, 10 * 2 + 2);
  ASSERT_TRUE(cut_computational_pipes(s, true, 0.0));
  const int n = s.superlink_cnodes[1];
  ASSERT_EQ(n, 104);
  EXPECT_EQ(s.node_dim, n + 2);
  EXPECT_EQ(s.dxc.rows(), static_cast<std::size_t>(n + 3));
  EXPECT_EQ(s.inlet_type[0][1], 3);
  EXPECT_EQ(s.max_nnodes, n);
  EXPECT_EQ(s.max_dim, n + 2);
  double total = 0.0;
  for (int k = 1; k <= n; ++k) total += s.dxc[k][1];
  EXPECT_NEAR(total, 10000.0, 1e-6);
  EXPECT_DOUBLE_EQ(s.slink_node_Zinv[n + 1][1], 96.0);
  EXPECT_NEAR(s.slink_node_Zinv[n][1], 97.0 - 9990.0 / 10000.0, 1e-12);
  EXPECT_EQ(s.otc_node[2][1], n + 1);
}

}  // namespace
