// Overland lakes and dike low spots: the low-spot file, the lake file and
// lake map, the lake extent (rising and falling), the lake step and the
// explicit routing beside the lakes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "surface/explicit_lakes.h"
#include "surface/explicit_routing.h"
#include "surface/olake_extent.h"
#include "surface/olake_inputs.h"
#include "surface/lowspot_file.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Captures the standard error stream of the code under test.
class stderr_capture {
 public:
  stderr_capture() {
    std::fflush(stderr);
    tmp_ = std::tmpfile();
    saved_ = dup(fileno(stderr));
    dup2(fileno(tmp_), fileno(stderr));
  }
  std::string finish() {
    std::fflush(stderr);
    dup2(saved_, fileno(stderr));
    close(saved_);
    std::rewind(tmp_);
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, tmp_)) > 0) text.append(buffer, n);
    std::fclose(tmp_);
    return text;
  }

 private:
  std::FILE* tmp_ = nullptr;
  int saved_ = -1;
};

// ---- Card words and headers ----

TEST(LakesCardWords, FirstWordIsRemovedAndComparedWhole) {
  struct row {
    const char* line;
    const char* word;
    int result;
    const char* rest;
  };
  const row rows[] = {
      {"SPOT 1 2", "spot", 0, " 1 2"},   {" \tspot\t3", "spot", 0, "\t3"},  {"Spots 1", "spot", 1, " 1"},
      {"SPOT,1 2", "spot", 1, " 2"},     {"", "spot", 1, ""},                {"LAKES 1", "lake", 1, " 1"},
      {"lake 2 10.5", "lake", 0, " 2 10.5"}, {"sp", "spot", 1, ""},
  };
  for (const row& r : rows) {
    std::string line = r.line;
    EXPECT_EQ(cmp_card_word(line, r.word), r.result) << r.line;
    EXPECT_EQ(line, r.rest) << r.line;
  }
}

TEST(LakesCardWords, HeaderIsALeadingPartOverTheTokensLength) {
  EXPECT_TRUE(header_token_matches("TORVA_OVERLAND_LAKE_FILE", "torva_overland_lake_file"));
  EXPECT_TRUE(header_token_matches("torva_overland extra", "torva_overland_lake_file"));
  EXPECT_TRUE(header_token_matches("", "torva_overland_lake_file"));
  EXPECT_FALSE(header_token_matches("TORVA_OVERLAND_LAKE_FILES", "torva_overland_lake_file"));
  EXPECT_FALSE(header_token_matches("LAKE 1 2", "torva_overland_lake_file"));
  EXPECT_TRUE(header_token_matches("LowSpot", "lowspot"));
  EXPECT_FALSE(header_token_matches("SPOT 1 1 2 0.5 3", "lowspot"));
}

// ---- Low-spot file ----

struct lowspot_read {
  bool ok = false;
  int count = -1;
  std::vector<low_spot> spots;
  std::string err;
  int code = 0;
};

lowspot_read read_spots(const std::string& text) {
  temp_dir dir;
  write_file(dir / "spots.txt", text);
  file_handle file;
  lowspot_read r;
  if (!open_file_handle(file, (dir / "spots.txt").string(), "r")) return r;
  error_record.clear();
  stderr_capture cap;
  r.ok = read_lowspot_file(file, "spots.txt", r.count, r.spots);
  r.err = cap.finish();
  r.code = error_record.stop != 0 ? own_message_code : 0;  // reported codes are cleared; the stop flag stays
  close_file_handle(file);
  error_record.clear();
  return r;
}

TEST(LakesLowspotFile, SpotCardsFillTheRecordsInFileOrder) {
  const lowspot_read r = read_spots(
      "LOWSPOT\n# two spots\nSPOT 2 3 4 0.5 101.25\nspotless 9 9 9 9 9\n  spot\t1, 2, 8, 1.5, 99\nSPOT 5\n");
  ASSERT_TRUE(r.ok) << r.err;
  ASSERT_EQ(r.count, 3);
  ASSERT_EQ(r.spots.size(), 4u);
  EXPECT_EQ(r.spots[1].spot_row, 2);
  EXPECT_EQ(r.spots[1].spot_col, 3);
  EXPECT_EQ(r.spots[1].side, 4);
  EXPECT_DOUBLE_EQ(r.spots[1].width_fraction, 0.5);
  EXPECT_DOUBLE_EQ(r.spots[1].crest_elev, 101.25);
  EXPECT_EQ(r.spots[2].spot_row, 1);
  EXPECT_EQ(r.spots[2].side, 8);
  EXPECT_DOUBLE_EQ(r.spots[2].width_fraction, 1.5);
  EXPECT_DOUBLE_EQ(r.spots[2].crest_elev, 99.0);
  // Missing values read 0.
  EXPECT_EQ(r.spots[3].spot_row, 5);
  EXPECT_EQ(r.spots[3].spot_col, 0);
  EXPECT_DOUBLE_EQ(r.spots[3].crest_elev, 0.0);
  EXPECT_EQ(r.err, "");
}

TEST(LakesLowspotFile, BadFilesStopWithTheirMessages) {
  struct row {
    const char* name;
    const char* text;
    const char* err;
  };
  const row rows[] = {
      {"bad_header", "SPOTS\nSPOT 1 1 2 0.5 3\n",
       "The lowspot input file: spots.txt does not start with the LOWSPOT card.\n"
       "The file format is invalid.  Program terminated.\n"},
      {"header_only", "LOWSPOT\n",
       "Premature end-of-file in the lowspot input file.\nNo SPOT cards encountered before end of file.\n"
       "Program terminated.\n"},
      {"only_comments", "lowspot\n# nothing here\nSPOTS 1 1 2 0.5 3\n",
       "Premature end-of-file in the lowspot input file.\nNo SPOT cards encountered before end of file.\n"
       "Program terminated.\n"},
      // A value is read whole: text after a number, or another kind of number.
      {"side_not_whole", "LOWSPOT\nSPOT 1 1 2 0.5 3\nSPOT 1 2 2.0 0.5 3\n",
       "Error in the lowspot input file spots.txt, line 3: SPOT takes a row, a column and a side (whole numbers), a "
       "width fraction and a crest elevation; it holds \"2.0\", which is not a whole number.\n"},
      {"crest_with_a_unit", "LOWSPOT\nSPOT 1 1 2 0.5 3m\n", "line 2: SPOT takes a row, a column and a side (whole "
       "numbers), a width fraction and a crest elevation; it holds \"3m\", which is not a number.\n"},
      {"a_sixth_value", "LOWSPOT\nSPOT 1 1 2 0.5 3 4\n", "line 2: SPOT takes a row, a column and a side (whole "
       "numbers), a width fraction and a crest elevation; it holds more.\n"},
  };
  for (const row& c : rows) {
    const lowspot_read r = read_spots(c.text);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.code, own_message_code) << c.name;
    EXPECT_EQ(r.count, 0) << c.name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

// A plane of two cells (row 1: cells 1 and 2) with a dike between them; the
// low spot read from the file lets the water of the high side cross.
TEST(LakesLowspotFile, WaterCrossesTheDikeAtTheSpotFromTheFile) {
  const lowspot_read r = read_spots("LOWSPOT\nSPOT 1 1 2 1.0 100.0\n");
  ASSERT_TRUE(r.ok);
  std::vector<low_spot> spots = r.spots;
  array2d<int> mask = array2d<int>::make_contiguous(3, 4);
  mask[1][1] = 1;
  mask[1][2] = 2;
  const double elevation[] = {0.0, 100.0, 100.0};
  double depth[] = {0.0, 0.5, 0.0};
  embankment_flow(10.0, 10.0, mask, elevation, depth, r.count, spots);
  EXPECT_LT(depth[1], 0.5);
  EXPECT_GT(depth[2], 0.0);
  EXPECT_NEAR(depth[1] + depth[2], 0.5, 1e-12);  // what leaves one side reaches the other
  EXPECT_GT(spots[1].spot_flow, 0.0);

  // A crest above the water passes nothing.
  std::vector<low_spot> high = r.spots;
  high[1].crest_elev = 101.0;
  double still[] = {0.0, 0.5, 0.0};
  embankment_flow(10.0, 10.0, mask, elevation, still, 1, high);
  EXPECT_DOUBLE_EQ(still[1], 0.5);
  EXPECT_DOUBLE_EQ(still[2], 0.0);
}

// ---- Lake file ----

struct lake_read {
  bool ok = false;
  std::vector<olake_data> lakes;
  std::string out, err;
  bool stopped = false;
};

lake_read read_lakes(const std::string& text, int lake_count) {
  temp_dir dir;
  write_file(dir / "lakes.txt", text);
  file_handle file;
  lake_read r;
  if (!open_file_handle(file, (dir / "lakes.txt").string(), "r")) return r;
  r.lakes.assign(static_cast<std::size_t>(lake_count) + 1, olake_data{});
  error_record.clear();
  stdout_capture out;
  stderr_capture err;
  r.ok = read_lake_file(file, lake_count, r.lakes);
  r.err = err.finish();
  r.out = out.finish();
  r.stopped = error_record.stop != 0;
  close_file_handle(file);
  error_record.clear();
  return r;
}

TEST(LakesLakeFile, LakeCardsSetLevelAndLowestLevelAndAreEchoed) {
  const lake_read r =
      read_lakes("TORVA_OVERLAND\nLAKES 1 5 5\n# comment\nLAKE 2 101.25 300\nlake 1 99.5 0\n", 2);
  ASSERT_TRUE(r.ok) << r.err;
  EXPECT_FALSE(r.stopped);
  EXPECT_DOUBLE_EQ(r.lakes[1].wse, 99.5);
  EXPECT_DOUBLE_EQ(r.lakes[1].min_wse, 99.5);
  EXPECT_DOUBLE_EQ(r.lakes[2].wse, 101.25);
  EXPECT_DOUBLE_EQ(r.lakes[2].min_wse, 101.25);
  EXPECT_EQ(r.out, "1   Elev: 101.25   Volume: 300.00\n2   Elev: 99.50   Volume: 0.00\n");
}

TEST(LakesLakeFile, BadFilesStopWithTheirMessages) {
  struct row {
    const char* name;
    const char* text;
    int lakes;
    const char* err;
  };
  const row rows[] = {
      {"longer_header", "TORVA_OVERLAND_LAKE_FILES\nLAKE 1 1 1\n", 1,
       "The overland lake input data file doesn't start with\n TORVA_OVERLAND_LAKE_FILE card.\n"
       "The file format is invalid.  Program terminated.\n"},
      {"header_only", "TORVA_OVERLAND_LAKE_FILE\n", 1,
       "Premature end-of-file in the overland lake input data file.\n"
       "No LAKE cards encountered before end of file.\nProgram terminated.\n"},
      {"lakes_is_no_card", "TORVA_OVERLAND_LAKE_FILE\nLAKES 1 1 1\n", 1,
       "No LAKE cards encountered before end of file.\n"},
      {"too_few_cards", "TORVA_OVERLAND_LAKE_FILE\nLAKE 1 1 1\n", 2,
       "Incorrect number of LAKE cards in the overland lake input data file.\n"
       "Expected 2 LAKE cards, read 1\nProgram terminated.\n"},
      {"number_above_count", "TORVA_OVERLAND_LAKE_FILE\nLAKE 3 1 1\n", 2,
       "LAKE card for lake 3 in the overland lake input data file, but the lake map\nhas lakes 1 to 2 only.\n"},
      {"number_zero", "TORVA_OVERLAND_LAKE_FILE\nLAKE 0 1 1\n", 2, "LAKE card for lake 0 in"},
      {"repeated_number", "TORVA_OVERLAND_LAKE_FILE\nLAKE 1 1 1\nLAKE 1 2 2\n", 2,
       "LAKE card for lake 1 given twice in the overland lake input data file\n(lakes 1 to 2 need one card each).\n"},
      {"number_not_whole", "TORVA_OVERLAND_LAKE_FILE\nLAKE 1.5 100 1\n", 2,
       "line 2: LAKE takes a lake number (a whole number), a water-surface elevation and a volume; it holds \"1.5\", "
       "which is not a whole number.\n"},
      {"level_with_a_unit", "TORVA_OVERLAND_LAKE_FILE\nLAKE 1 100m\n", 1, "it holds \"100m\", which is not a number.\n"},
      // One value short: the volume would be taken for the level.
      {"one_value_short", "TORVA_OVERLAND_LAKE_FILE\nLAKE 1 9500.0\n", 1,
       "line 2: LAKE takes a lake number (a whole number), a water-surface elevation and a volume; it holds 2 of these "
       "3 values.\n"},
      {"value_after_the_volume", "TORVA_OVERLAND_LAKE_FILE\nLAKE 1 95 00.0 5\n", 1,
       "it holds more: \"5\" follows its volume.\n"},
  };
  for (const row& c : rows) {
    const lake_read r = read_lakes(c.text, c.lakes);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_TRUE(r.stopped) << c.name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

// ---- Lake extent ----

// A grid of rows x cols cells, all active, numbered row by row from 1, with
// 1 ha cells (dx = 100 m).
struct lake_grid {
  int rows, cols, n;
  std::vector<int> above, right, below, left, mask, lake_new, dikes;
  std::vector<double> elevation, depth;
  std::vector<olake_data> lakes;
  double inflow = 0.0, outflow = 0.0;
  olake_workspace work;

  lake_grid(int r, int c, std::vector<double> elev, std::vector<int> lake_cells, int lake_count)
      : rows(r), cols(c), n(r * c) {
    for (auto* v : {&above, &right, &below, &left, &mask, &lake_new, &dikes}) v->assign(n + 1, 0);
    elevation.assign(n + 1, 0.0);
    depth.assign(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
      const int row = (i - 1) / cols, col = (i - 1) % cols;
      above[i] = row > 0 ? i - cols : 0;
      below[i] = row < rows - 1 ? i + cols : 0;
      left[i] = col > 0 ? i - 1 : 0;
      right[i] = col < cols - 1 ? i + 1 : 0;
      elevation[i] = elev[i - 1];
      mask[i] = lake_new[i] = lake_cells[i - 1];
    }
    lakes.assign(lake_count + 1, olake_data{});
    for (int i = 1; i <= n; ++i)
      if (mask[i] > 0) lakes[mask[i]].cell_count += 1;
  }
  void level(int lake, double wse) { lakes[lake].wse = lakes[lake].min_wse = wse; }
  olake_grid grid(bool with_dikes = false) {
    olake_grid g;
    g.cells = n;
    g.dx = 100.0;
    g.elevation = elevation.data();
    g.depth = depth.data();
    g.abovecon = above.data();
    g.rightcon = right.data();
    g.belowcon = below.data();
    g.leftcon = left.data();
    g.lake_mask = mask.data();
    g.lake_new = lake_new.data();
    g.dike_mask = with_dikes ? dikes.data() : nullptr;
    return g;
  }
  olake_result move(double pending, int lake = 1, bool with_dikes = false) {
    lakes[lake].pending_change = pending;
    return olake_extent(grid(with_dikes), lakes, inflow, outflow, work);
  }
  // Water held by the lake (over its current cells) and on the other cells, m3.
  double volume() const {
    double v = 0.0;
    for (int i = 1; i <= n; ++i)
      v += lake_new[i] > 0 ? (lakes[lake_new[i]].wse - elevation[i]) * 1e4 : depth[i] * 1e4;
    return v;
  }
};

// The bowl: ground 100.5 at the corners, 100 at the sides, 99 in the middle,
// where lake 1 stands at 99.5.
lake_grid bowl() {
  lake_grid b(3, 3, {100.5, 100, 100.5, 100, 99, 100, 100.5, 100, 100.5}, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1);
  b.level(1, 99.5);
  return b;
}

TEST(LakesExtent, LakeAtRestKeepsItsLevelCellsAndVolume) {
  lake_grid b = bowl();
  const double before = b.volume();
  EXPECT_EQ(b.move(0.0).fault, olake_fault::none);
  EXPECT_DOUBLE_EQ(b.lakes[1].wse, 99.5);
  EXPECT_EQ(b.lakes[1].cell_count, 1);
  EXPECT_DOUBLE_EQ(b.volume(), before);
  EXPECT_DOUBLE_EQ(b.inflow, 0.0);
  EXPECT_DOUBLE_EQ(b.outflow, 0.0);
}

TEST(LakesExtent, RiseBelowTheNeighboursKeepsTheCells) {
  lake_grid b = bowl();
  b.move(2000.0);  // 0.2 m over 1 ha
  EXPECT_NEAR(b.lakes[1].wse, 99.7, 1e-12);
  EXPECT_EQ(b.lakes[1].cell_count, 1);
  EXPECT_DOUBLE_EQ(b.inflow, 2000.0);
}

TEST(LakesExtent, LakeInABowlRisesAndSpreadsOverTheSides) {
  lake_grid b = bowl();
  b.depth[2] = 0.01;  // some runoff still on one side cell
  const double before = b.volume();
  // 0.5 m brings the lake to the sides (5,000 m3), the rest spreads over 5 ha.
  b.move(5000.0 + 5 * 1e4 * 0.1);
  EXPECT_EQ(b.lakes[1].cell_count, 5);
  for (int side : {2, 4, 6, 8}) EXPECT_EQ(b.lake_new[side], 1) << side;
  for (int corner : {1, 3, 7, 9}) EXPECT_EQ(b.lake_new[corner], 0) << corner;
  EXPECT_DOUBLE_EQ(b.depth[2], 0.0);  // its water went into the lake
  // The dry sides form one group, the wet one (0.01 m higher) a second.
  EXPECT_NEAR(b.volume(), before + 10000.0, 1e-6);
  EXPECT_NEAR(b.inflow, 10000.0 + 100.0, 1e-9);
  // Falling back gives the side cells back once the level is below them.
  b.move(-((b.lakes[1].wse - 100.0) * 5e4 + 0.2 * 1e4));  // to the sides over 5 ha, then 0.2 m over 1 ha
  EXPECT_NEAR(b.lakes[1].wse, 99.8, 1e-9);
  EXPECT_EQ(b.lakes[1].cell_count, 1);
  for (int side : {2, 4, 6, 8}) EXPECT_EQ(b.lake_new[side], 0) << side;
  EXPECT_GT(b.outflow, 0.0);
}

TEST(LakesExtent, OneCandidateAtTheLevelJoinsWithItsWater) {
  // Lake of two cells at 100.0; one open neighbour whose surface is exactly
  // the lake level (ground 99.9, 0.1 m of water).
  lake_grid b(1, 3, {99.0, 99.0, 99.9}, {1, 1, 0}, 1);
  b.level(1, 100.0);
  b.depth[3] = 0.1;
  const double t = 2 * 1e4 * 0.3;  // A = 100.3
  b.move(t);
  // wse = (Y + Z A) / (Z + 1) = (100 + 2 x 100.3) / 3
  EXPECT_NEAR(b.lakes[1].wse, (100.0 + 2 * 100.3) / 3.0, 1e-12);
  EXPECT_EQ(b.lake_new[3], 1);
  EXPECT_EQ(b.lakes[1].cell_count, 3);
  EXPECT_DOUBLE_EQ(b.depth[3], 0.0);
  EXPECT_NEAR(b.inflow, t + 1000.0, 1e-9);
}

TEST(LakesExtent, CandidatesWithin1em4FormOneGroup) {
  // Lake cell 2 in a row of three; its neighbours stand at 100.00005 and
  // 100.0. A level of 100.0001 over three cells takes both.
  lake_grid b(1, 3, {100.00005, 99.0, 100.0}, {0, 1, 0}, 1);
  b.level(1, 99.5);
  b.move((100.0001 - 99.5) * 1e4 + 2 * 1e4 * 0.0001 + 1e-7);
  EXPECT_EQ(b.lakes[1].cell_count, 3);
  // 100.0002 starts its own group: with just enough water to reach it, the
  // cell at 100.0 joins and the higher one stays out.
  lake_grid c(1, 3, {100.0002, 99.0, 100.0}, {0, 1, 0}, 1);
  c.level(1, 99.5);
  c.move(0.5 * 1e4 + 2 * 1e4 * 0.0001);
  EXPECT_EQ(c.lake_new[3], 1);
  EXPECT_EQ(c.lake_new[1], 0);
  EXPECT_NEAR(c.lakes[1].wse, 100.0001, 1e-9);
}

TEST(LakesExtent, ACellFoundFromTwoLakeCellsIsOneCandidate) {
  // A 2 x 2 grid with the lake on cells 1, 3 and 4: cell 2 touches lake
  // cells 1 and 4 and is still one candidate.
  lake_grid b(2, 2, {99.0, 100.0, 99.0, 99.0}, {1, 0, 1, 1}, 1);
  b.level(1, 99.5);
  const double before = b.volume();
  b.move(3 * 1e4 * 0.5 + 4 * 1e4 * 0.1);  // to 100.0, then 0.1 m over four cells
  EXPECT_EQ(b.lakes[1].cell_count, 4);
  EXPECT_NEAR(b.lakes[1].wse, 100.1, 1e-9);
  EXPECT_NEAR(b.volume(), before + 19000.0, 1e-6);
}

TEST(LakesExtent, ADikeKeepsTheLakeFromSpreading) {
  lake_grid b(1, 2, {99.0, 99.5}, {1, 0}, 1);
  b.level(1, 99.8);
  b.dikes[1] = 2;  // dike on the right side of the lake cell
  b.move(1e4 * 0.5, 1, true);
  EXPECT_EQ(b.lake_new[2], 0);
  EXPECT_NEAR(b.lakes[1].wse, 100.3, 1e-12);
}

TEST(LakesExtent, AFallBelowTheStartingLevelKeepsItsVolume) {
  lake_grid b = bowl();
  b.move(-1e4 * 0.7);  // takes it to 98.8, below its card level: nothing is made up
  EXPECT_NEAR(b.lakes[1].wse, 98.8, 1e-12);
  EXPECT_EQ(b.lakes[1].cell_count, 1);
  EXPECT_NEAR(b.outflow, 7000.0, 1e-9);
}

TEST(LakesExtent, AFallingLakeThatGainedNoCellsTakesItsNewLevel) {
  lake_grid b = bowl();
  b.move(1e4 * 0.3);   // 99.8, no new cells
  b.move(-1e4 * 0.1);  // 99.7, still above the card level
  EXPECT_NEAR(b.lakes[1].wse, 99.7, 1e-12);
  EXPECT_NEAR(b.outflow, 1000.0, 1e-9);
}

TEST(LakesExtent, ALakeSpreadBelowItsStartingLevelIsNotLiftedBack) {
  // A lake on a high cell at its ground level spreads down over two lower
  // cells; a later small fall keeps the lower level instead of jumping back
  // to the starting level (which would make water).
  lake_grid b(1, 3, {100.0, 100.5, 100.0}, {0, 1, 0}, 1);
  b.level(1, 100.5);
  b.move(1e4 * 0.1);
  ASSERT_EQ(b.lakes[1].cell_count, 3);
  const double spread = b.lakes[1].wse;
  EXPECT_LT(spread, 100.5);
  const double before = b.volume();
  b.move(-1.0);
  EXPECT_LE(b.lakes[1].wse, spread);
  EXPECT_LE(b.volume(), before);
}

TEST(LakesExtent, Sort2KeepsTheOrderOfEqualKeys) {
  double keys[] = {0, 3, 1, 2, 1, 0.5, 1, 9, -1};
  int ids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  sort2(8, keys, ids);
  const double want_keys[] = {0, -1, 0.5, 1, 1, 1, 2, 3, 9};
  const int want_ids[] = {0, 8, 5, 2, 4, 6, 3, 1, 7};
  for (int k = 1; k <= 8; ++k) {
    EXPECT_DOUBLE_EQ(keys[k], want_keys[k]) << k;
    EXPECT_EQ(ids[k], want_ids[k]) << k;
  }
}

// ---- Routing beside the lakes ----

struct face_grid {
  lake_grid cells;
  std::vector<double> slope_x, slope_y, retention, roughness, qx, qy, change, wse, gained;

  face_grid(lake_grid g) : cells(std::move(g)) {
    const int n = cells.n;
    slope_x.assign(n + 1, 0.0);
    slope_y.assign(n + 1, 0.0);
    retention.assign(n + 1, 0.0);
    roughness.assign(n + 1, 0.05);
    qx.assign(n + 1, 0.0);
    qy.assign(n + 1, 0.0);
    change.assign(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
      if (cells.right[i]) slope_x[i] = (cells.elevation[i] - cells.elevation[cells.right[i]]) / 100.0;
      if (cells.below[i]) slope_y[i] = (cells.elevation[i] - cells.elevation[cells.below[i]]) / 100.0;
    }
  }
  void route(double dt) {
    const int count = static_cast<int>(cells.lakes.size()) - 1;
    wse.assign(count + 1, 0.0);
    gained.assign(count + 1, 0.0);
    for (int k = 1; k <= count; ++k) wse[k] = cells.lakes[k].wse;
    explicit_grid g;
    g.cells = cells.n;
    g.dx = 100.0;
    g.rightcon = cells.right.data();
    g.belowcon = cells.below.data();
    g.leftcon = cells.left.data();
    g.abovecon = cells.above.data();
    g.slope_x = slope_x.data();
    g.slope_y = slope_y.data();
    g.retention = retention.data();
    g.roughness = roughness.data();
    g.depth = cells.depth.data();
    g.qx = qx.data();
    g.qy = qy.data();
    olake_faces L{cells.lake_new.data(), cells.elevation.data(), wse.data(), gained.data(), count};
    route_olake_faces(g, L, dt, change.data());
  }
};

TEST(LakesRouting, DryCellBesideAHigherLakeGetsNothing) {
  face_grid f(lake_grid(1, 2, {99.0, 99.5}, {1, 0}, 1));
  f.cells.level(1, 100.0);
  f.route(3600.0);
  EXPECT_DOUBLE_EQ(f.cells.depth[2], 0.0);
  EXPECT_DOUBLE_EQ(f.gained[1], 0.0);
  EXPECT_DOUBLE_EQ(f.qx[1], 0.0);
}

TEST(LakesRouting, WaterCrossingTheBorderGoesToThePendingChange) {
  // Cell 2 (ground 100, 0.05 m) drains into the lake at 99.5 on its left;
  // cell 3 on its right is dry and higher.
  face_grid f(lake_grid(1, 3, {99.0, 100.0, 100.2}, {1, 0, 0}, 1));
  f.cells.level(1, 99.5);
  f.cells.depth[2] = 0.05;
  f.route(30.0);
  const double lost = (0.05 - f.cells.depth[2]) * 1e4;
  EXPECT_GT(lost, 0.0);
  EXPECT_NEAR(f.gained[1], lost, 1e-9);
  EXPECT_LT(f.qx[1], 0.0);  // the face of lake cell 1 carries water toward it
  EXPECT_DOUBLE_EQ(f.cells.depth[1], 0.0);  // a lake cell keeps its depth
}

TEST(LakesRouting, ALongPassNeverDrainsACellBelowDry) {
  // A wet cell between two lakes far below it, routed over a whole day.
  face_grid f(lake_grid(1, 3, {90.0, 100.0, 90.0}, {1, 0, 2}, 2));
  f.cells.level(1, 90.5);
  f.cells.level(2, 90.5);
  f.cells.depth[2] = 0.2;
  f.route(86400.0);
  EXPECT_GE(f.cells.depth[2], 0.0);
  EXPECT_NEAR(f.gained[1] + f.gained[2], 0.2 * 1e4 - f.cells.depth[2] * 1e4, 1e-9);
}

TEST(LakesRouting, FacesInsideAndBetweenLakesCarryNothing) {
  // Lake 1 on cells 1 and 2 (levels differ from the ground), lake 2 on cell 3.
  face_grid f(lake_grid(1, 3, {99.0, 98.0, 97.0}, {1, 1, 2}, 2));
  f.cells.level(1, 100.0);
  f.cells.level(2, 97.5);
  f.route(30.0);
  EXPECT_DOUBLE_EQ(f.qx[1], 0.0);
  EXPECT_DOUBLE_EQ(f.qx[2], 0.0);
  EXPECT_DOUBLE_EQ(f.gained[1], 0.0);
  EXPECT_DOUBLE_EQ(f.gained[2], 0.0);
}

}  // namespace
