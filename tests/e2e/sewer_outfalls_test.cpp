// The storm sewer's outfalls, its surcharged manholes and the networks it
// refuses, through the real binary on tests/data/sewer_outfalls (and the
// stream outlet of tests/data/sewer):
//   tailwater/: an inlet drains through two 50 m pipes (D 0.45 m, slope
//     0.004) into an outfall onto its cell whose fixed level stands above the
//     end invert 95.6 m; 14.4 mm/h on seven 50 m cells for three hours.
//   surcharge/: an inlet, 50 m of D 0.6 m to a manhole on its own cell
//     (rim 99.5 m), then 2 x 40 m of D 0.375 m to a free outfall: 0.52 m3/s
//     into a trunk of 0.124 m3/s capacity for an hour.
//   surcharge_fed/: the same trunk fed as the reference figures feed it:
//     rain on the inlet's and the manhole's cells alone, through grates as
//     wide as their cells, 0.625 m3/s from the first update to 60 minutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

const std::string fixture = std::string(TORVA_TEST_DATA);

// The bound of every printed balance, in per cent of the water it moved (the
// bound of the summaries' warnings); the run and event errors of these
// networks stand near 0.01 %.
constexpr double balance_bound = 0.1;

struct outfall_run {
  e2e_result result;
  std::string summary;
  std::vector<std::vector<double>> flows;  // call, VtoSL, VtoTORVA, QtoSL, QtoTORVA, VfromHead, VtoHead
  double in = 0.0, made = 0.0, from_fixed = 0.0;
  std::string dir;
};

// Runs project `prj` of fixture folder `folder` with the given edits of its
// network file `net` (or `net_text` in its place) and lines added to the
// project file.
outfall_run run_case(const std::string& folder, const std::string& prj, const std::string& net,
                     const text_edits& net_edits = {}, const std::string& prj_extra = "", temp_dir* keep = nullptr,
                     const std::string& net_text = "",
                     const std::vector<std::pair<std::string, text_edits>>& file_edits = {}) {
  temp_dir own;
  temp_dir& dir = keep ? *keep : own;
  fs::copy(fs::path(fixture) / folder, dir.path(), fs::copy_options::recursive);
  for (const auto& [name, edits] : file_edits) write_file(dir / name, edited_text(read_file(dir / name), edits));
  if (!net_text.empty()) write_file(dir / net, net_text);
  if (!net_edits.empty()) write_file(dir / net, edited_text(read_file(dir / net), net_edits));
  if (!prj_extra.empty()) set_cards(dir / prj, prj_extra);
  e2e_case c;
  c.args = {prj};
  outfall_run r;
  r.result = run_torva(c, dir.path().string());
  r.dir = dir.path().string();
  if (r.result.status != 0) return r;
  r.summary = read_file(dir / "summary.txt");
  for (auto& row : number_rows(read_file(dir / "superlink_flows.out")))
    if (row.size() == 7) r.flows.push_back(row);
  r.in = summary_number(r.summary, "Volume of overland to subsurface drains", "Volume of overland to subsurface drains");
  r.made = summary_number(r.summary, "Subsurface drain continuity error m^3=", "Subsurface drain continuity error m^3=");
  if (r.summary.find("Volume of outfall fixed heads to drains") != std::string::npos)
    r.from_fixed = summary_number(r.summary, "Volume of outfall fixed heads to drains",
                                  "Volume of outfall fixed heads to drains");
  return r;
}

double overall_error(const std::string& summary) {
  return summary_number(summary, "Overall mass balance error =", "Overall mass balance error =");
}

// The flow file's columns add up to the run summary's lines, each line
// rounded to a litre: the inlets' intake (VtoSL) to what the surface gave the
// drains, apart from the water the fixed heads gave (VfromHead); what went to
// the model's cells and streams (VtoTORVA) apart from what the fixed heads
// took (VtoHead).
void expect_flow_columns_booked(const outfall_run& r) {
  ASSERT_FALSE(r.flows.empty());
  double intake = 0.0, given = 0.0, from_head = 0.0, to_head = 0.0;
  for (const std::vector<double>& f : r.flows) {
    intake += f[1];
    given += f[2];
    from_head += f[5];
    to_head += f[6];
  }
  const double rounding = 0.0005 * static_cast<double>(r.flows.size()) + 0.01;
  const auto booked = [&](const char* label) { return summary_number(r.summary, label, label); };
  EXPECT_NEAR(intake, r.in, rounding);
  EXPECT_NEAR(from_head, r.from_fixed, rounding);
  EXPECT_NEAR(to_head, booked("Volume of drains to outfall fixed heads"), rounding);
  EXPECT_NEAR(given, booked("Volume of subsurface drains to overland") + booked("Volume of subsurface drains to channels"),
              rounding);
}

// A fixed tail water fills the pipes below its level from the outfall: the
// cell holds only the rain that fell on it, so the rest is drawn from the
// fixed head, booked as an inflow of the network and of the run's balance.
// Each level keeps the network's continuity within 0.1 % of its inflow and
// the run's balance within 0.01 %; at 0.6 m the pipe's middle node stands at
// the backwater depth of the closed form (0.4147 m) and the outfall end at
// the tail water.
TEST(SewerOutfalls, AFixedTailWaterGivesTheWaterItPushesIntoThePipes) {
  struct level_case {
    const char* level;    // the outfall's fixed level (its bottom)
    double least_drawn;   // m3 the pipes must at least take from it
  } cases[] = {{"95.750", 0.2}, {"96.200", 7.0}};
  for (const level_case& c : cases) {
    SCOPED_TRACE(c.level);
    temp_dir dir;
    const outfall_run r = run_case("sewer_outfalls/tailwater", "tw.prj", "tw.net",
                                   {{"SJUNC 2 99.000 96.200", std::string("SJUNC 2 99.000 ") + c.level}}, "", &dir);
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    EXPECT_EQ(r.result.out.find("Warning: the storm-sewer network"), std::string::npos) << r.result.out;
    // No grid-pipe file: said on a line of its own.
    EXPECT_NE(r.result.out.find("\n No grid pipe file found\n"), std::string::npos) << r.result.out;
    EXPECT_GT(r.in, 400.0);
    EXPECT_LE(std::fabs(r.made), 1e-3 * r.in);
    EXPECT_GT(r.from_fixed, c.least_drawn);
    EXPECT_LT(std::fabs(overall_error(r.summary)), balance_bound);
    expect_flow_columns_booked(r);
    if (std::string(c.level) == "96.200") {
      const linknode_blocks heads(read_file(dir / "head.lnd"));
      ASSERT_FALSE(heads.blocks.empty());
      const std::vector<double>& last = heads.blocks.back().front();
      ASSERT_EQ(last.size(), 3u);
      EXPECT_NEAR(last[1] - 95.8, 0.4147, 0.02 * 0.4147);
      EXPECT_NEAR(last[2] - 95.6, 0.6, 0.01 * 0.6);
    }
  }
}

// Each kind of outfall books what it passes on and what flows back: a fixed
// head of type 500 takes the network's water out of the model and gives
// what the pipes draw below its level; a stream outlet standing 0.3 m above
// its pipe's end takes the backflow from its stream node as far as the node
// holds water, the rest from its fixed head. The network, the event and the
// run keep their water.
TEST(SewerOutfalls, EveryKindOfOutfallBooksItsWater) {
  struct kind_case {
    const char* name;
    const char* folder;
    const char* prj;
    const char* net;
    text_edits edits;
    double least_out;  // m3 the outfall must at least pass out of the model
  } cases[] = {
      {"a fixed head of type 500", "sewer_outfalls/tailwater", "tw.prj", "tw.net", {{"1.00 888 1 7", "1.00 500 1 7"}},
       400.0},
      {"a stream outlet above its pipe's end", "sewer", "stream.prj", "stream.sl",
       {{"SJUNC 2 11.7 7.5 1.0 999 2 2", "SJUNC 2 11.7 8.3 1.0 999 2 2"}}, 0.0},
  };
  for (const kind_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const outfall_run r = run_case(c.folder, c.prj, c.net, c.edits, "", &dir);
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    EXPECT_GT(r.from_fixed, 0.5);
    EXPECT_GE(summary_number(r.summary, "Volume of drains to outfall fixed heads", "Volume of drains to outfall fixed heads"),
              c.least_out);
    EXPECT_LE(std::fabs(r.made), 1e-3 * r.in + 0.01);
    EXPECT_LT(std::fabs(overall_error(r.summary)), balance_bound);
    EXPECT_LT(std::fabs(summary_number(r.summary, "mass conservation error:", "mass conservation error:")), balance_bound);
    expect_flow_columns_booked(r);
  }
}

// The outfall flow of the trunk's last pipe at each minute: a flow line
// holds each pipe's discharge and a last entry for the end node.
std::vector<double> outfall_flows(const std::string& dir) {
  const linknode_blocks flows(read_file(fs::path(dir) / "flow.lnd"));
  std::vector<double> q;
  for (const auto& block : flows.blocks)
    q.push_back(block.size() >= 2 && block[1].size() >= 2 ? block[1][block[1].size() - 2] : NAN);
  return q;
}

// The manhole's head at each minute: the last entry of a head line of the
// first superlink.
std::vector<double> manhole_heads(const std::string& dir) {
  const linknode_blocks heads(read_file(fs::path(dir) / "head.lnd"));
  std::vector<double> h;
  for (const auto& block : heads.blocks) h.push_back(!block.empty() && !block[0].empty() ? block[0].back() : NAN);
  return h;
}

// With HIGH_HEAD_RELEASE the water above the manhole's rim ponds on its cell
// and flows back as the head falls: the network's inflow is never negative
// (water released is not taken back and given out again every update), the
// trunk carries the ponded manhole's flow of the reference figures (0.359 and
// 0.362 m3/s at 50 and 59 minutes) within 5 %, the pond stands at most
// 0.311 m above the rim (the reference's 0.325 m within 5 %), and the
// network keeps its water. The reference put the storm's 0.625 m3/s straight
// into its two manholes from the first second and stopped it dead at 60
// minutes; here the rain reaches the inlets over 250 m of slope and through
// their grates (the inlet's cell stands 0.1 m deep to pass 0.5 m3/s), so
// about 500 m3 is still on the surface at 60 minutes, the pond peaks at 76
// minutes and the trunk leaves its surcharged flow at 119 against the
// reference's 110 (a lumped ponded manhole with the trunk's full-pipe
// relation, driven by the reference's inflow, drains at 107 minutes, driven
// by this run's pipe inflow at 113); after it the trunk carries only the surface's recession
// through the grates, 0.015 m3/s at 120 minutes and 0.013 at 121, below 0.006 from 149 (fed
// as the reference is, the same manhole drains at 111 minutes: below).
// Without the card the manhole's head rises instead and the trunk carries
// 0.625 m3/s.
TEST(SewerOutfalls, ASurchargedManholePondsOnItsCellAndDrainsBack) {
  temp_dir released_dir;
  const outfall_run released = run_case("sewer_outfalls/surcharge", "sur.prj", "sur.net", {}, "HIGH_HEAD_RELEASE\n", &released_dir);
  ASSERT_EQ(released.result.status, 0) << released.result.out;
  EXPECT_LE(std::fabs(released.made), 1e-3 * released.in);
  EXPECT_LT(std::fabs(overall_error(released.summary)), 0.05);
  ASSERT_GT(released.flows.size(), 1000u);
  for (const std::vector<double>& f : released.flows) EXPECT_GE(f[1], 0.0) << "update " << f[0];
  const std::vector<double> q = outfall_flows(released_dir.path().string());
  ASSERT_GT(q.size(), 180u);
  EXPECT_NEAR(q[50], 0.359, 0.05 * 0.359);
  EXPECT_NEAR(q[59], 0.362, 0.05 * 0.362);
  const std::vector<double> h = manhole_heads(released_dir.path().string());
  ASSERT_GT(h.size(), 180u);
  EXPECT_NEAR(*std::max_element(h.begin(), h.end()) - 99.5, 0.325, 0.05 * 0.325);
  // The pond drains at the trunk's surcharged flow, then the trunk falls
  // within two minutes to the recession of the surface.
  for (std::size_t m = 20; m <= 115; ++m) EXPECT_GT(q[m], 0.33) << m << " min";
  std::size_t drained = 0;
  for (std::size_t m = 61; m < q.size() && drained == 0; ++m)
    if (q[m] < 0.05) drained = m;
  EXPECT_GE(drained, 115u);
  EXPECT_LE(drained, 120u);
  for (std::size_t m = 121; m < q.size(); ++m) EXPECT_LT(q[m], 0.015) << m << " min";
  EXPECT_LT(h[120] - 96.5, 0.1);

  temp_dir held_dir;
  const outfall_run held = run_case("sewer_outfalls/surcharge", "sur.prj", "sur.net", {}, "", &held_dir);
  ASSERT_EQ(held.result.status, 0) << held.result.out;
  EXPECT_LE(std::fabs(held.made), 1e-3 * held.in);
  const std::vector<double> qh = outfall_flows(held_dir.path().string());
  ASSERT_GT(qh.size(), 60u);
  EXPECT_NEAR(qh[59], 0.625, 0.02 * 0.625);
}

// The surcharged manhole fed as the reference figures feed it (fixture
// surcharge_fed/): rain falls only on the inlet's cell (750 mm/h, 0.5208
// m3/s) and the manhole's (150 mm/h, 0.1042 m3/s) for 60 minutes, through
// grates as wide as their cells, so the water enters the two junctions in
// the update it falls and stops at 60 minutes, as the reference's inflow
// does. The trunk then carries 0.359 and 0.362 m3/s at 50 and 59 minutes,
// and falls below 0.006 m3/s at 111 minutes (the reference 110), at steps
// of 10 and 60 s alike, without an update of negative network inflow, the
// network keeping its water (the junctions' own balance, closed when a
// long step's storage widths miss it, counts their ponds). The
// pond holds what came in less what left: with the inlet's rim at its cell
// (100 m) the inlet ponds too (its head passes 100.05 m) and the manhole's
// pond stands 0.333 m (the reference 0.325); with the inlet as deep as the
// reference's (30 m) it holds the whole store, 0.386 m over 2,500 m2. The
// reference's own figures store about 1,000 m3 at 60 minutes (2,250 m3 in,
// about 0.35 m3/s out) and drain it at about 0.35 m3/s until 110 minutes,
// more than a 0.325 m pond over 2,500 m2 holds (812 m3).
TEST(SewerOutfalls, ASurchargedManholeFedAsTheReferenceDrainsOnTime) {
  struct fed_case {
    const char* name;
    text_edits net_edits;
    const char* step;
    bool inlet_ponds;
  } cases[] = {
      {"the reference's network", {}, "10", true},
      {"at steps of 60 s", {}, "60", true},
      {"the inlet as deep as the reference's", {{"SJUNC 1 100.000", "SJUNC 1 127.000"}}, "10", false},
  };
  for (const fed_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const outfall_run r = run_case("sewer_outfalls/surcharge_fed", "sur.prj", "sur.net", c.net_edits, "", &dir, "",
                                   {{"sur.prj", {{"TIMESTEP            10", std::string("TIMESTEP            ") + c.step}}}});
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    EXPECT_EQ(r.result.out.find("Warning: the storm-sewer network"), std::string::npos) << r.result.out;
    EXPECT_LE(std::fabs(r.made), 1e-3 * r.in);
    EXPECT_LT(std::fabs(overall_error(r.summary)), balance_bound);
    ASSERT_FALSE(r.flows.empty());
    for (const std::vector<double>& f : r.flows) EXPECT_GE(f[1], 0.0) << "update " << f[0];
    const std::vector<double> q = outfall_flows(r.dir);
    ASSERT_GT(q.size(), 180u);
    EXPECT_NEAR(q[50], 0.359, 0.05 * 0.359);
    EXPECT_NEAR(q[59], 0.362, 0.05 * 0.362);
    for (std::size_t m = 20; m <= 104; ++m) EXPECT_GT(q[m], 0.33) << m << " min";
    std::size_t drained = 0;
    for (std::size_t m = 61; m < q.size() && drained == 0; ++m)
      if (q[m] < 0.006) drained = m;
    EXPECT_NEAR(static_cast<double>(drained), 110.0, 0.05 * 110.0);
    for (std::size_t m = drained; m < q.size(); ++m) EXPECT_LT(q[m], 0.006) << m << " min";
    const std::vector<double> h = manhole_heads(r.dir);
    ASSERT_GT(h.size(), 180u);
    const double pond = *std::max_element(h.begin(), h.end()) - 99.5;
    if (c.inlet_ponds) {
      EXPECT_NEAR(pond, 0.325, 0.05 * 0.325);
    } else {
      // 2,250 m3 came in; what the outfall passed by 60 minutes (minute
      // values, trapezoids) left; the pipes hold about 25 m3.
      double out = 0.0;
      for (std::size_t m = 0; m < 60; ++m) out += 30.0 * (q[m] + q[m + 1]);
      EXPECT_NEAR(2500.0 * (h[60] - 99.5), 2250.0 - out - 25.0, 0.02 * 1000.0);
    }
  }
}

// An inner node of the trunk whose ground (97.9 m) stands below the head
// the surcharged trunk needs there ponds over its own cell, between the
// manhole's cell and the outfall's (lowered to 97.0 m so that the outfall's
// water runs off), and takes the pond back as the head falls: the network's
// inflow is never negative, the node stands on its pond above the ground
// while the trunk is surcharged and below it once the manhole has drained,
// and the network and the run keep their water.
TEST(SewerOutfalls, ASurchargedInnerNodePondsOnItsCellAndDrainsBack) {
  temp_dir dir;
  const outfall_run r = run_case(
      "sewer_outfalls/surcharge", "sur.prj", "sur.net",
      {{"NODE 2 102.000 96.3000 1.00 0 1 7", "NODE 2 97.900 96.3000 1.00 0 1 8"}}, "HIGH_HEAD_RELEASE\n", &dir, "",
      {{"mask.map", {{"1 1 1 1 1 0 1 0 1", "1 1 1 1 1 0 1 1 1"}}},
       {"elev.map", {{"100.0 100.25 100.5 100.75 101.0 0 99.5 0 99.0", "100.0 100.25 100.5 100.75 101.0 0 99.5 97.9 97.0"}}}});
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_LE(std::fabs(r.made), 1e-3 * r.in);
  EXPECT_LT(std::fabs(overall_error(r.summary)), balance_bound);
  ASSERT_GT(r.flows.size(), 1000u);
  for (const std::vector<double>& f : r.flows) EXPECT_GE(f[1], 0.0) << "update " << f[0];
  // The node's level (the trunk's middle node) stood above its ground and
  // is below it at the end.
  const linknode_blocks heads(read_file(dir / "head.lnd"));
  double highest = 0.0;
  for (const auto& block : heads.blocks)
    if (block.size() >= 2 && block[1].size() >= 3) highest = std::max(highest, block[1][1]);
  // The pond's 2,500 m2 hold the node within a few centimetres of its
  // ground, where the trunk alone stands at 98.1 m.
  EXPECT_GT(highest, 97.91);
  EXPECT_LT(highest, 98.0);
  ASSERT_GE(heads.blocks.back().size(), 2u);
  ASSERT_GE(heads.blocks.back()[1].size(), 3u);
  EXPECT_LT(heads.blocks.back()[1][1], 97.9);
}

struct bad_network {
  const char* name;
  text_edits edits;
  std::vector<std::string> said;
  std::string text = "";  // the network file in place of the fixture's
};

// Networks the hydraulics cannot use stop at set-up naming the network
// file, its line, the superlinks or superjunctions and what is allowed.
TEST(SewerOutfalls, NetworksThatCannotHoldWaterAreRefusedWithFileAndLine) {
  const std::string file = "Error in the superlink network file tw.net, line ";
  const std::string pipe1 = "PIPE 1 1 0.4500 0.0 0.00400 0.0130 50.00 0.0 0.0";
  const auto pipe_with = [&](const std::string& slope, const std::string& rough, const std::string& length) {
    return text_edits{{pipe1, "PIPE 1 1 0.4500 0.0 " + slope + " " + rough + " " + length + " 0.0 0.0"}};
  };
  const std::string cycle_net =
      "CONNECT 1 1 2\nCONNECT 2 2 3\nCONNECT 3 3 1\nCONNECT 4 4 3\n"
      "SJUNC 1 100.0 96.0 1.0 3 1 1 1.0 0.5\nSJUNC 2 100.0 96.0 1.0 0 1 2 0.0 0.0\n"
      "SJUNC 3 100.0 96.0 1.0 0 1 3 0.0 0.0\nSJUNC 4 99.0 95.0 1.0 888 1 7 0.0 0.0\n";
  std::string cycle_links;
  for (int l = 1; l <= 4; ++l)
    cycle_links += "SLINK " + std::to_string(l) +
                   " 1\nNODE 1 100.0 96.0 0.0 0 1 1 0.0 0.0\nNODE 2 100.0 96.0 0.0 0 1 2 0.0 0.0\n"
                   "PIPE 1 1 0.45 0.0 0.0 0.013 50.0 0.0 0.0\n";
  const bad_network cases[] = {
      {"a superlink from a junction to itself",
       {{"CONNECT 1 1 2", "CONNECT 1 1 1"}},
       {file + "2: superlink 1 runs from superjunction 1 to itself"}},
      {"a network without an outfall",
       {{"1.00 888 1 7", "1.00 0 1 7"}},
       {file + "3: the network has no outfall: an outfall is a superjunction of type 888"}},
      {"a directed cycle that leads nowhere",
       {},
       {file + "1: superlinks 1, 2, 3 run in a circle through superjunctions 1, 2, 3 and no superlink leads from it"},
       cycle_net + cycle_links},
      {"a pipe of 1e25 m", pipe_with("0.00400", "0.0130", "1e25"),
       {file + "9: pipe 1 of superlink 1: its length 1e+25 m is beyond the longest pipe a network may hold, 100000 m"}},
      {"a pipe shorter than its diameter", pipe_with("0.00400", "0.0130", "0.3"),
       {file + "9: pipe 1 of superlink 1: its length 0.3 m is shorter than its diameter 0.45 m"}},
      {"a pipe of no length", pipe_with("0.00400", "0.0130", "0.0"),
       {"Error: pipe length is zero or negative: node 1 link 1 (network file tw.net, line 9).\n"}},
      {"a slope of 5", pipe_with("5.0", "0.0130", "50.0"),
       {file + "9: pipe 1 of superlink 1: its slope 5 is steeper than 1"}},
      {"a roughness of 3", pipe_with("0.00400", "3.0", "50.0"),
       {file + "9: pipe 1 of superlink 1: its Manning roughness 3 is above 1"}},
      {"a roughness of 0", pipe_with("0.00400", "0.0", "50.0"),
       {"Error: pipe roughness value not valid: node 1 link 1 (network file tw.net, line 9).\n"}},
      {"a diameter of 0", {{pipe1, "PIPE 1 1 0.0 0.0 0.00400 0.0130 50.00 0.0 0.0"}},
       {file + "9: pipe 1 of superlink 1: the diameter 0 m is not above 0.002 m"}},
      {"a pipe end below its junction's bottom", {{"SJUNC 1 100.000 96.000", "SJUNC 1 100.000 96.500"}},
       {file + "6: node 1 of superlink 1, its upstream end, has its invert 96 m, 0.5 m below the bottom 96.5 m of "
               "superjunction 1 (SJUNC on line 3); a pipe end stands at or above the bottom of a superjunction that "
               "is not an outfall"}},
      {"a negative plan area", {{"NODE 2 100.800 95.8000 1.00", "NODE 2 100.800 95.8000 -1.00"}},
       {file + "7: node 2 of superlink 1: the plan area -1 is negative"}},
      {"a length that is not a number", pipe_with("0.00400", "0.0130", "50.0m"),
       {file + "9: the length \"50.0m\" is not a number"}},
  };
  for (const bad_network& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const outfall_run r = run_case("sewer_outfalls/tailwater", "tw.prj", "tw.net", c.edits, "", &dir, c.text);
    EXPECT_NE(r.result.status, 0);
    for (const std::string& text : c.said) EXPECT_NE(r.result.out.find(text), std::string::npos) << r.result.out;
    EXPECT_FALSE(fs::exists(dir / "superlink_flows.out"));
  }
}

// Loops are sound where every path leads on to the outfall: the inlet's
// water splits between a direct superlink and one through a manhole, joins
// again and leaves, the network keeping its water; so does a circle of
// superlinks with a way out.
TEST(SewerOutfalls, LoopsWithAWayOutRun) {
  const std::string head =
      "SJUNC 1 100.0 96.0 1.0 3 1 1 1.0 0.5\nSJUNC 2 99.5 95.6 1.0 0 1 3 0.0 0.0\n"
      "SJUNC 3 100.0 95.8 1.0 0 1 2 0.0 0.0\nSJUNC 4 99.0 95.2 1.0 888 1 7 0.0 0.0\n";
  // A superlink of one pipe between two nodes ("ground invert"), its slope
  // the fall of the inverts (negative where the circle runs uphill).
  const auto link = [](int l, const char* from, const char* to, double length) {
    const auto invert = [](const std::string& node) { return std::stod(node.substr(node.find(' ') + 1)); };
    return "SLINK " + std::to_string(l) + " 1\nNODE 1 " + std::string(from) + " 0.0 0 1 1 0.0 0.0\nNODE 2 " + to +
           " 0.0 0 1 2 0.0 0.0\nPIPE 1 1 0.45 0.0 " + std::to_string((invert(from) - invert(to)) / length) +
           " 0.013 " + std::to_string(length) + " 0.0 0.0\n";
  };
  struct loop_case {
    const char* name;
    std::string network;
  } cases[] = {
      {"two downhill paths, 1 -> 2 and 1 -> 3 -> 2",
       "CONNECT 1 1 2\nCONNECT 2 1 3\nCONNECT 3 3 2\nCONNECT 4 2 4\n" + head + link(1, "100.0 96.0", "99.5 95.6", 100.0) +
           link(2, "100.0 96.0", "100.0 95.8", 50.0) + link(3, "100.0 95.8", "99.5 95.6", 50.0) +
           link(4, "99.5 95.6", "99.0 95.2", 100.0)},
      {"a circle 1 -> 3 -> 2 -> 1 with a way out at 2",
       "CONNECT 1 2 1\nCONNECT 2 1 3\nCONNECT 3 3 2\nCONNECT 4 2 4\n" + head + link(1, "99.5 95.6", "100.0 96.0", 100.0) +
           link(2, "100.0 96.0", "100.0 95.8", 50.0) + link(3, "100.0 95.8", "99.5 95.6", 50.0) +
           link(4, "99.5 95.6", "99.0 95.2", 100.0)},
  };
  for (const loop_case& c : cases) {
    SCOPED_TRACE(c.name);
    const outfall_run r = run_case("sewer_outfalls/tailwater", "tw.prj", "tw.net", {}, "", nullptr, c.network);
    ASSERT_EQ(r.result.status, 0) << r.result.out;
    EXPECT_GT(r.in, 400.0);
    EXPECT_LE(std::fabs(r.made), 1e-3 * r.in);
    EXPECT_LT(std::fabs(overall_error(r.summary)), balance_bound);
  }
}

}  // namespace
}  // namespace torva_test
