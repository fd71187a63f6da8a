// Overland inputs: roughness, retention, interception, dikes, the boundary
// types, the options this build refuses, the starting water, the initial
// surface volume and the point sources.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/error_record.h"
#include "run/exchange_steps.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "run/overland_setup_view_of.h"
#include "run/overland_verbs.h"
#include "surface/overland_inputs.h"
#include "surface/surface_steps.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// Fixtures reach the readers in two ways. Roughness, retention, interception and hot-start tests
// open the file handle themselves with this prefix and put the bare file name on the card. Dike
// and snow-map tests put the prefixed path on the card and leave the opening to the reader. That
// is why some expected messages carry the full path and others just the file name.
const std::string data = std::string(TORVA_TEST_DATA) + "/overland_inputs/";

// A run over the 2 x 3 grid of the fixtures, active cells "110" / "111":
//   cell 1 (1,1)  cell 2 (1,2)  -
//   cell 3 (2,1)  cell 4 (2,2)  cell 5 (2,3)
struct run_fixture {
  // The fixture owns the model state. Tests set cards and arrays through ms, and the readers write
  // back into the same state through a view.
  std::unique_ptr<model_state> ms = init_model_state();
  std::string out;  // what the last call printed
  bool stopped = false;

  run_fixture() {
    model_state& m = *ms;
    m.rows = 2;
    m.cols = 3;
    m.gridsize = 10.0;
    m.project.overtype = 1;
    // Sized rows + 2 by cols + 2, so the 1-based grid keeps a spare row and column on each side.
    m.mask = array2d<int>::make_contiguous(4, 5);
    const char* active[] = {"110", "111"};
    int n = 0;
    // The number rises at active cells only, row by row. Cell (1,3) is inactive, so (2,1) becomes
    // cell 3 and (2,2) cell 4; the "grid cell 4 (row 2, column 2)" messages expected further down
    // depend on this order.
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 3; ++c)
        if (active[r - 1][c - 1] == '1') m.mask[static_cast<std::size_t>(r)][c] = ++n;
    m.num_cells = n;
    // Just the arrays these tests need from the start are allocated here, for cells 1 to n. The
    // dike, boundary and lake masks are left out on purpose of the tests that check whether a
    // reader allocated them or that add them by hand.
    for (array1d<double>* a : {&m.elevation, &m.ov_depth, &m.ov_depth_old, &m.retention_depth, &m.roughness,
                               &m.intercept_capacity, &m.intercept_coeff, &m.snow_swe})
      alloc_1d_double(*a, n, "test");
    // The error record and the summary log are globals shared by the whole test program, so a
    // fixture starts by resetting both.
    error_record.clear();
    summary_log = nullptr;
  }
  // Tests that expect a refusal leave a stop in the global record; clearing it here keeps it from
  // reaching tests that do not use this fixture.
  ~run_fixture() { error_record.clear(); }

  // Runs a reader, keeping its console output and whether it stopped the run.
  void run(void (*reader)(const overland_setup_view&)) {
    // Clearing per call makes stopped describe the latest reader alone, so one test can run two
    // readers in a row and check them separately.
    error_record.clear();
    stdout_capture cap;
    // The view is built at the call, after the test has finished setting its cards and handles.
    reader(view_of_overland_setup(*ms));
    out = cap.finish();
    // A reader that refuses its input records the stop and returns, which lets the test go on to
    // inspect the output and the arrays.
    stopped = error_record.stop != 0;
  }
  // A failed ASSERT_TRUE inside a helper leaves the helper, not the calling test. With a missing
  // fixture the test would carry on with a closed handle and fail again later.
  void open(file_handle& h, const std::string& fixture) { ASSERT_TRUE(open_file_handle(h, data + fixture, "r")); }
  // Element 0 is dropped because cells count from 1; the first expected value in a list therefore
  // belongs to cell 1.
  std::vector<double> cells(const array1d<double>& a) const { return {a.data() + 1, a.data() + 1 + ms->num_cells}; }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- Roughness ----

struct roughness_case {
  // Becomes the suffix of the generated test name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  const char* map;      // fixture of card ROUGHNESS, or none for the uniform card
  double manning_n;     // card MANNING_N (uniform runs)
  bool stops;
  std::vector<double> cells;              // expected values when it does not stop
  // Each entry is searched for anywhere in the output; their order is not checked.
  std::vector<std::string> message_has;   // expected lines when it stops
};

// The uniform value has to lie above 1e-6: 2e-6 is accepted, while 1e-6 itself stops the run, as
// does 0. The negative map value uses the same "n=0" headline as a zero would, and a further line
// gives the real value, -0.01, with its row and column.
const roughness_case roughness_cases[] = {
    {"uniform_value_on_every_cell", nullptr, 0.05, false, {0.05, 0.05, 0.05, 0.05, 0.05}, {}},
    {"uniform_just_above_limit", nullptr, 2e-6, false, {2e-6, 2e-6, 2e-6, 2e-6, 2e-6}, {}},
    {"uniform_at_limit_stops", nullptr, 1e-6, true, {},
     {"\nInvalid spatially uniform overland flow Manning n value=0.000001\n", "TORVA exiting.\n"}},
    {"uniform_missing_stops", nullptr, 0.0, true, {}, {"Manning n value=0.000000\n"}},
    {"map_values_on_active_cells", "roughness.map", 0.0, false, {0.03, 0.04, 0.05, 0.06, 0.07}, {}},
    {"map_negative_names_cell_and_file", "roughness_negative.map", 0.0, true, {},
     {"Overland Manning n=0 at grid cell 4.  Program terminating.\n", "-0.01 (row 2, column 2)",
      "roughness_negative.map"}},
};

class OverlandInputsRoughness : public ::testing::TestWithParam<roughness_case> {};

TEST_P(OverlandInputsRoughness, Case) {
  const roughness_case& c = GetParam();
  run_fixture f;
  if (c.map != nullptr) {
    f.ms->roughness_map = 1;
    f.ms->project.roughness = c.map;
    // The reader works from the already open handle; the name on the card is what it prints.
    f.open(f.ms->roughness_file, c.map);
  } else {
    f.ms->project.manning_n = c.manning_n;
    f.ms->project.manning_n_on = 1;
  }
  f.run(read_roughness);
  EXPECT_EQ(f.stopped, c.stops) << f.out;
  if (!c.stops) {
    // Exact comparison is intended, since Manning n is stored without any unit conversion that
    // could round it.
    EXPECT_EQ(f.cells(f.ms->roughness), c.cells);
  }
  for (const std::string& line : c.message_has) EXPECT_TRUE(contains(f.out, line)) << f.out;
  if (c.map != nullptr) {
    EXPECT_TRUE(contains(f.out, std::string("reading roughness map from file: ") + c.map + "\n"));
    // Also checked for the map with a negative value, so the file must be closed on the refusal
    // path too.
    EXPECT_FALSE(f.ms->roughness_file.is_open());
  }
}

INSTANTIATE_TEST_SUITE_P(Torva, OverlandInputsRoughness, ::testing::ValuesIn(roughness_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The switch asks for spatial roughness, but neither a map handle nor a table is there. The reader
// announces the table, finds the cells still at zero and stops at the first one.
TEST(OverlandInputsRoughnessMissing, SwitchWithoutMapOrTableStopsAtCellOne) {
  run_fixture f;
  f.ms->roughness_map = 1;
  f.run(read_roughness);
  EXPECT_TRUE(f.stopped);
  EXPECT_TRUE(contains(f.out, "reading roughness table and map from master table file\n"));
  EXPECT_TRUE(contains(f.out, "Overland Manning n=0 at grid cell 1.  Program terminating.\n"));
}

// A NaN compares false with any number, so a check written as "stop if n is at or below the limit"
// would let it through. This test pins down that it is refused.
TEST(OverlandInputsRoughnessMissing, NotANumberIsRefused) {
  run_fixture f;
  f.ms->project.manning_n = std::numeric_limits<double>::quiet_NaN();
  f.run(read_roughness);
  EXPECT_TRUE(f.stopped);
}

// ---- Retention ----

struct retention_case {
  const char* name;
  const char* map;       // fixture of card RETEN_DEPTH
  int uniform_on;        // card RETENTION
  double uniform;
  bool stops;
  std::vector<double> cells;
  // Null when the run is expected to pass. Otherwise it is text that must appear in the output.
  const char* message;
};

// Input is in millimetres and the stored depth in metres: a card value of 5 gives 5 / 1000 =
// 0.005. With both sources given, the map is used and the card's 9 mm is ignored. With neither,
// the depth is 0 and the run goes on, unlike roughness, where a missing value stops it.
const retention_case retention_cases[] = {
    {"uniform_card_in_mm", nullptr, 1, 5.0, false, {0.005, 0.005, 0.005, 0.005, 0.005}, nullptr},
    {"map_in_mm", "retention.map", 0, 0.0, false, {0.005, 0.005, 0.005, 0.005, 0.005}, nullptr},
    {"map_wins_over_uniform_card", "retention.map", 1, 9.0, false, {0.005, 0.005, 0.005, 0.005, 0.005}, nullptr},
    {"neither_gives_zero", nullptr, 0, 0.0, false, {0, 0, 0, 0, 0}, nullptr},
    {"negative_map_value_names_cell_and_file", "retention_negative.map", 0, 0.0, true, {},
     "retention depth (mm) of grid cell 5 (row 2, column 3) is -2"},
    {"negative_uniform_card_stops", nullptr, 1, -1.0, true, {},
     "retention depth value=-1.000000 mm (card RETENTION): it must not be negative"},
};

class OverlandInputsRetention : public ::testing::TestWithParam<retention_case> {};

TEST_P(OverlandInputsRetention, Case) {
  const retention_case& c = GetParam();
  run_fixture f;
  // The 7.0 makes an untouched cell visible. Without it, the "neither_gives_zero" case would pass
  // even if the reader wrote nothing.
  for (int i = 1; i <= 5; ++i) f.ms->retention_depth[static_cast<std::size_t>(i)] = 7.0;  // overwritten
  f.ms->project.retention_on = c.uniform_on;
  f.ms->project.retention = c.uniform;
  if (c.map != nullptr) {
    f.ms->project.reten_depth_on = 1;
    f.ms->project.reten_depth = c.map;
    f.open(f.ms->reten_depth_file, c.map);
  }
  f.run(read_retention);
  EXPECT_EQ(f.stopped, c.stops) << f.out;
  if (!c.stops) {
    const std::vector<double> got = f.cells(f.ms->retention_depth);
    // Compared with a few units of rounding allowed, because the values pass through the
    // conversion from millimetres.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.cells[i]) << "cell " << i + 1;
  }
  if (c.message != nullptr) {
    EXPECT_TRUE(contains(f.out, c.message)) << f.out;
    if (c.map != nullptr) {
      EXPECT_TRUE(contains(f.out, c.map)) << f.out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Torva, OverlandInputsRetention, ::testing::ValuesIn(retention_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Interception ----

TEST(OverlandInputsInterception, BothMapsLandOnTheCells) {
  run_fixture f;
  model_state& m = *f.ms;
  m.interception = 1;
  m.project.storage_capacity = "storage.map";
  m.project.interception_coeff = "coeff.map";
  f.open(m.storage_capacity_file, "storage.map");
  f.open(m.interception_coeff_file, "coeff.map");
  f.run(read_interception);
  ASSERT_FALSE(f.stopped) << f.out;
  // Capacities above 1 are accepted here; the upper limit of 1 applies to the coefficients.
  EXPECT_EQ(f.cells(m.intercept_capacity), (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5}));
  EXPECT_EQ(f.cells(m.intercept_coeff), (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
  EXPECT_TRUE(contains(f.out, "reading interception storage from file: storage.map\n"));
  EXPECT_TRUE(contains(f.out, "reading interception coeff. from file: coeff.map\n"));
  EXPECT_FALSE(m.storage_capacity_file.is_open());
  EXPECT_FALSE(m.interception_coeff_file.is_open());
}

TEST(OverlandInputsInterception, CoefficientAboveOneNamesCellAndFile) {
  run_fixture f;
  model_state& m = *f.ms;
  // No storage map is opened, so the reader turns to the table for storage and says so. The stop
  // comes from the coefficient map, whose value 1.5 at cell 2 exceeds 1.
  m.interception = 1;
  m.project.interception_coeff = "coeff_too_large.map";
  f.open(m.interception_coeff_file, "coeff_too_large.map");
  f.run(read_interception);
  EXPECT_TRUE(f.stopped);
  EXPECT_TRUE(contains(f.out, "reading interception storage table and map from master table file\n"));
  EXPECT_TRUE(contains(f.out, "interception coefficient of grid cell 2 (row 1, column 2) is 1.5")) << f.out;
  EXPECT_TRUE(contains(f.out, "coeff_too_large.map")) << f.out;
}

TEST(OverlandInputsInterception, OffLeavesTheArraysAlone) {
  run_fixture f;
  f.ms->intercept_coeff[1] = 0.7;
  f.run(read_interception);
  EXPECT_FALSE(f.stopped);
  // Empty output shows that with the switch off the reader returns before it announces any source.
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.ms->intercept_coeff[1], 0.7);
}

// ---- Dikes and the options this build refuses ----

TEST(OverlandInputsDikes, SideCodesLandOnTheCells) {
  run_fixture f;
  f.ms->project.dike_map_on = 1;
  // The handle is left closed here: the dike reader opens the file by the path on the card and
  // closes it afterwards.
  f.ms->project.dike_map = data + "dikes.map";
  f.run(read_dike_map);
  ASSERT_FALSE(f.stopped) << f.out;
  ASSERT_TRUE(f.ms->dike_mask);
  // Codes are sums of 1, 2, 4 and 8, one per side, so 15 = 1 + 2 + 4 + 8 has a dike on all four
  // sides. It is the largest valid code; the refusal test uses 16.
  EXPECT_EQ(std::vector<int>(f.ms->dike_mask.data() + 1, f.ms->dike_mask.data() + 6),
            (std::vector<int>{2, 8, 4, 1, 15}));
  EXPECT_TRUE(contains(f.out, "reading overland flow dike map from file: " + data + "dikes.map\n"));
  // The reader also prints how many cells carry a code; 15 occurs once in this map.
  EXPECT_TRUE(contains(f.out, "category 15 has 1 values"));
  EXPECT_FALSE(f.ms->dike_map_file.is_open());
}

TEST(OverlandInputsDikes, Refusals) {
  struct refusal {
    const char* map;
    std::vector<std::string> message_has;
  };
  const refusal cases[] = {
      {"no_such_dikes.map", {"Can't open input dike mask file named: " + data + "no_such_dikes.map\n"}},
      {"dikes_bad.map", {"dike code of grid cell 4 (row 2, column 2) is 16", "dikes_bad.map"}},
  };
  for (const refusal& c : cases) {
    // A new fixture per case, so that neither a mask nor a stop from the previous refusal carries
    // over.
    run_fixture f;
    f.ms->project.dike_map_on = 1;
    f.ms->project.dike_map = data + c.map;
    f.run(read_dike_map);
    EXPECT_TRUE(f.stopped) << c.map;
    for (const std::string& line : c.message_has) EXPECT_TRUE(contains(f.out, line)) << f.out;
  }
}

TEST(OverlandInputsDikes, WithoutTheCardNothingIsRead) {
  run_fixture f;
  f.run(read_dike_map);
  EXPECT_FALSE(f.stopped);
  // An unallocated mask is how a run without dikes looks.
  EXPECT_FALSE(f.ms->dike_mask);
  EXPECT_EQ(f.out, "");
}

struct option_case {
  const char* name;
  // A plain function pointer: the lambdas in the table convert to it because they capture nothing,
  // so a new case cannot use local variables.
  void (*set)(project_cards&);
  const char* message;  // nullptr: accepted
};

// These cases go through read_dike_map because that reader also checks the overland scheme. The
// fixture starts with scheme 1; 2 and 3 pass as well, with or without overland lakes, and 0 is
// refused.
const option_case option_cases[] = {
    {"explicit_is_accepted", [](project_cards&) {}, nullptr},
    {"ade_default_is_accepted", [](project_cards& p) { p.overtype = 2; }, nullptr},
    {"ade_pc_is_accepted", [](project_cards& p) { p.overtype = 3; }, nullptr},
    {"unknown_scheme_number", [](project_cards& p) { p.overtype = 0; }, "scheme number 0 (card OVERTYPE"},
    {"low_spots_without_dikes_are_not_read", [](project_cards& p) { p.lowspot_file_on = 1; }, nullptr},
    {"overland_lakes_with_ade_are_accepted",
     [](project_cards& p) {
       p.overtype = 2;
       p.overland_lake_map_on = 1;
     },
     nullptr},
    {"overland_lakes_with_ade_pc_are_accepted",
     [](project_cards& p) {
       p.overtype = 3;
       p.overland_lake_map_on = 1;
     },
     nullptr},
    {"overland_lakes_with_explicit_are_accepted", [](project_cards& p) { p.overland_lake_map_on = 1; }, nullptr},
};

class OverlandInputsOptions : public ::testing::TestWithParam<option_case> {};

TEST_P(OverlandInputsOptions, Case) {
  const option_case& c = GetParam();
  run_fixture f;
  c.set(f.ms->project);
  f.run(read_dike_map);
  // The message doubles as the expectation: a null message means the run must not stop.
  EXPECT_EQ(f.stopped, c.message != nullptr) << f.out;
  if (c.message != nullptr) {
    EXPECT_TRUE(contains(f.out, c.message)) << f.out;
    EXPECT_FALSE(f.ms->dike_mask);  // the dike map of a refused project is not read
  }
}

INSTANTIATE_TEST_SUITE_P(Torva, OverlandInputsOptions, ::testing::ValuesIn(option_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Boundary types ----

TEST(OverlandInputsBoundary, TypesAreTheValuesTruncatedTowardZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct row {
    double value, param;
    int type;
    boundary_fault fault;
  };
  // Truncation drops the fraction toward zero: 2.9 gives 2, 5.99 gives 5 and -0.5 gives 0, whereas
  // -1.0 and 6.0 fall outside 0 to 5 and give -1. The 1e12 row does not fit an int, so the range
  // has to be tested before the conversion. A negative parameter is a fault for type 1, where it
  // is a slope, but not for type 2, where it is a water level.
  const row rows[] = {
      {2.9, 101.5, 2, boundary_fault::none},          {-0.5, 0.0, 0, boundary_fault::none},
      {1.0, 0.02, 1, boundary_fault::none},           {5.99, 3.0, 5, boundary_fault::none},
      {3.0, 7.0, 3, boundary_fault::none},            {4.2, 1.0, 4, boundary_fault::none},
      {2.0, -3.5, 2, boundary_fault::none},  // a water level below datum
      {6.0, 0.0, -1, boundary_fault::unknown_type},   {-1.0, 0.0, -1, boundary_fault::unknown_type},
      {1e12, 0.0, -1, boundary_fault::unknown_type},  {nan, 0.0, 0, boundary_fault::not_a_number},
      {2.0, nan, 2, boundary_fault::not_a_number},    {1.5, -0.01, 1, boundary_fault::negative_slope},
  };
  for (const row& r : rows) {
    // Element 0 is padding, because cells count from 1; the single cell under test is cell 1.
    const std::vector<double> value{0.0, r.value}, param{0.0, r.param};
    // 9 is not a possible result, so a type that was never written shows up.
    std::vector<int> type{9, 9};
    const boundary_check check = boundary_types_from_values(value, param, type, 1);
    // With a NaN in either input only the fault and the cell are checked, and the type is left
    // open.
    if (r.fault != boundary_fault::not_a_number) {
      EXPECT_EQ(type[1], r.type) << r.value;
    }
    EXPECT_EQ(check.fault, r.fault) << r.value << " " << r.param;
    // Cell 0 means no fault, which is unambiguous because real cells start at 1.
    EXPECT_EQ(check.cell, r.fault == boundary_fault::none ? 0 : 1);
  }
}

TEST(OverlandInputsBoundary, FirstUnusableCellIsReported) {
  // Cells 2 and 4 both have unknown types, 7 and 9. The check must keep the first one it met while
  // it goes on through cell 4.
  const std::vector<double> value{0, 1, 7, 2, 9}, param{0, 0.1, 0, 100, 0};
  std::vector<int> type(5, 0);
  const boundary_check check = boundary_types_from_values(value, param, type, 4);
  EXPECT_EQ(check.cell, 2);
  EXPECT_EQ(check.fault, boundary_fault::unknown_type);
  EXPECT_EQ(type[3], 2);  // later cells still get their types
}

TEST(OverlandInputsBoundary, WithoutTheTableCode84StopsTheRun) {
  run_fixture f;
  f.ms->project.ov_boundary = 1;
  f.run(read_ov_boundary);
  EXPECT_TRUE(f.stopped);
  EXPECT_TRUE(contains(f.out, "Error: The OV_BOUNDARY card has been specified in the project file but the \n"
                              "       OVERLAND_BOUNDARY table was not found...\n"))
      << f.out;
  // The arrays are allocated before the table is found missing, so they exist after the stop and
  // the types are still 0.
  ASSERT_TRUE(f.ms->boundary_type && f.ms->boundary_value && f.ms->boundary_param);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(f.ms->boundary_type[static_cast<std::size_t>(i)], 0);
}

TEST(OverlandInputsBoundary, WithoutTheCardNothingIsAllocated) {
  run_fixture f;
  f.run(read_ov_boundary);
  EXPECT_FALSE(f.stopped);
  // The boundary arrays come into being only with the card, so an unallocated array marks a run
  // without boundary types.
  EXPECT_FALSE(f.ms->boundary_type);
}

// ---- Tables of the mapping table file ----

// A mapping table file with one index map (the fixture cells_index.map:
// cells 1..5 carry ids 1, 2, 3, 4, 1) and the given tables.
struct table_file {
  // The table file lies inside this directory, so the table_file object has to stay in scope until
  // the readers have run.
  torva_test::temp_dir dir;
  std::string name;

  explicit table_file(const std::string& tables) {
    name = (dir / "tables.txt").string();
    // The index map is given the name "CELLS" here, and the card line of a table refers to it by
    // that name. Both must match for the ids to reach the cells.
    torva_test::write_file(name, "TORVA_INDEX_MAP_TABLES\nINDEX_MAP \"" + data + "cells_index.map\" \"CELLS\"\n" +
                                     tables);
  }
};

// One table of the common layout: its card line, count line, column header
// and a row per id (id in columns 1-6, values from column 87).
std::string table(const char* card, const std::vector<std::string>& values) {
  // NUM_IDS is taken from the number of rows, so the two cannot disagree. Ids run from 1, which
  // means four values cover ids 1 to 4 of the index map.
  std::string text = std::string(card) + " \"CELLS\"\nNUM_IDS " + std::to_string(values.size()) + "\n";
  text += "ID  NAME  VALUES\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Six digits and the terminator need 7 bytes, so the buffer holds ids up to 999999.
    char id[8];
    std::snprintf(id, sizeof id, "%6d", static_cast<int>(i + 1));
    // The layout is by column: 6 characters of id and 80 blanks make 86, which puts the values at
    // column 87.
    text += id + std::string(80, ' ') + values[i] + "\n";
  }
  return text;
}

// Marks a table as present in the mapping table checklist, which the readers consult before they
// look for it. The entries used here are 1 roughness, 2 interception, 3 retention, 12 wetlands and
// 13 overland boundary.
void use_table(run_fixture& f, const table_file& t, int checklist_entry) {
  f.ms->project.mapping_table_on = 1;
  f.ms->project.mapping_table = t.name;
  f.ms->mapping_table_presence[static_cast<std::size_t>(checklist_entry)] = 1;
}

TEST(OverlandInputsTables, RoughnessAndRetentionFromTheirTables) {
  const table_file t(table("ROUGHNESS", {"0.011", "0.022", "0.033", "0.044"}) +
                     table("RETENTION", {"5", "10", "0", "2"}));
  run_fixture f;
  use_table(f, t, 1);
  use_table(f, t, 3);
  // With the switch on and no map handle open, the reader takes its values from the table.
  f.ms->roughness_map = 1;
  f.ms->project.reten_depth_on = 1;
  f.run(read_roughness);
  ASSERT_FALSE(f.stopped) << f.out;
  EXPECT_TRUE(contains(f.out, "reading roughness table and map from master table file\n"));
  // Cell 5 has the same id as cell 1, so it gets 0.011 again.
  EXPECT_EQ(f.cells(f.ms->roughness), (std::vector<double>{0.011, 0.022, 0.033, 0.044, 0.011}));
  f.run(read_retention);
  ASSERT_FALSE(f.stopped) << f.out;
  // Table values for retention are in millimetres, like the map and the card: 10 gives 0.010 m.
  EXPECT_EQ(f.cells(f.ms->retention_depth), (std::vector<double>{0.005, 0.010, 0.0, 0.002, 0.005}));
}

TEST(OverlandInputsTables, InterceptionMapOverridesTheTable) {
  const table_file t(table("INTERCEPTION", {"1 0.1", "2 0.2", "3 0.3", "4 0.4"}));
  run_fixture f;
  use_table(f, t, 2);
  f.ms->interception = 1;
  f.ms->project.storage_capacity = "storage.map";
  f.open(f.ms->storage_capacity_file, "storage.map");
  f.run(read_interception);
  ASSERT_FALSE(f.stopped) << f.out;
  // The table would give cell 5, with id 1, a capacity of 1; the 5.5 shows that the map was used.
  // The coefficients have no map and come from the table, so cell 5 repeats the 0.1 of cell 1.
  EXPECT_EQ(f.cells(f.ms->intercept_capacity), (std::vector<double>{1.5, 2.5, 3.5, 4.5, 5.5}));
  EXPECT_EQ(f.cells(f.ms->intercept_coeff), (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.1}));
  EXPECT_TRUE(contains(f.out, "reading interception coeff. table and map from the master table file\n"));
}

TEST(OverlandInputsTables, BoundaryTypesFromTheTable) {
  const table_file t(table("OVERLAND_BOUNDARY", {"0 0", "2.9 101.5", "-0.5 7", "1 0.02"}));
  run_fixture f;
  use_table(f, t, 13);
  f.ms->project.ov_boundary = 1;
  f.run(read_ov_boundary);
  ASSERT_FALSE(f.stopped) << f.out;
  const model_state& m = *f.ms;
  EXPECT_EQ(std::vector<int>(m.boundary_type.data() + 1, m.boundary_type.data() + 6),
            (std::vector<int>{0, 2, 0, 1, 0}));
  // The value array keeps the number as read, 2.9 or -0.5, while the type array holds its
  // truncation, 2 or 0.
  EXPECT_EQ(f.cells(m.boundary_value), (std::vector<double>{0, 2.9, -0.5, 1, 0}));
  EXPECT_EQ(f.cells(m.boundary_param), (std::vector<double>{0, 101.5, 7, 0.02, 0}));
}

TEST(OverlandInputsTables, UnknownBoundaryTypeNamesCellAndTable) {
  // Id 4 has type 7 and occurs at cell 4 alone, so that is the cell the message must name.
  const table_file t(table("OVERLAND_BOUNDARY", {"0 0", "2 100", "3 1", "7 0"}));
  run_fixture f;
  use_table(f, t, 13);
  f.ms->project.ov_boundary = 1;
  f.run(read_ov_boundary);
  EXPECT_TRUE(f.stopped);
  EXPECT_TRUE(contains(f.out, "overland boundary of grid cell 4 (row 2, column 2) has a type other than 0 to 5"))
      << f.out;
  EXPECT_TRUE(contains(f.out, "OVERLAND_BOUNDARY table of the mapping table file " + t.name)) << f.out;
}

TEST(OverlandInputsTables, WetlandsFromTheirTable) {
  const table_file t(table("WETLAND_PROPERTIES", {"1 2 3 4 5 0.1 7", "0 0 0 0 0 0.2 0", "0 0 0 0 0 0.3 0",
                                                  "0 0 0 0 0 0.4 0"}));
  run_fixture f;
  use_table(f, t, 12);
  f.ms->wetlands = 1;
  f.run(read_wetlands);
  ASSERT_FALSE(f.stopped) << f.out;
  const model_state& m = *f.ms;
  // Wetlands are numbered by the first appearance of their ids in the map.
  EXPECT_EQ(std::vector<int>(m.wetland_mask.data() + 1, m.wetland_mask.data() + 6),
            (std::vector<int>{1, 2, 3, 4, 1}));
  EXPECT_EQ(m.wetland_count, 4);
  // The second value of id 1 is 2; it is stored divided by 1000, as 0.002.
  EXPECT_DOUBLE_EQ(m.wetland_props[1].dw, 0.002);
  // The first and last occurrence coincide if the line is printed once, but also if it is absent,
  // when both searches return npos. The next check rules that out.
  EXPECT_EQ(f.out.find("Simulating wetlands\n"), f.out.rfind("Simulating wetlands\n"));  // printed once
  EXPECT_TRUE(contains(f.out, "Simulating wetlands\n"));
}

// ---- Starting water ----

TEST(OverlandInputsStartingWater, InitialHeadFillsCellsBelowIt) {
  run_fixture f;
  model_state& m = *f.ms;
  const double elevation[] = {0, 100.0, 100.5, 102.0, 101.0, 99.0};
  for (int i = 1; i <= 5; ++i) m.elevation[static_cast<std::size_t>(i)] = elevation[i];
  m.ov_depth[3] = 0.3;  // a cell above the head keeps what it holds
  m.project.init_elev_head_on = 1;
  m.project.init_elev_head = 101.0;
  f.run(init_surface_water);
  ASSERT_FALSE(f.stopped);
  // Depth is head minus elevation where that is positive: 101 - 100 = 1.0, 101 - 100.5 = 0.5 and
  // 101 - 99 = 2.0. Cell 4 lies exactly at the head and stays at 0, and cell 3, at 102, keeps its
  // 0.3.
  const std::vector<double> expected{1.0, 0.5, 0.3, 0.0, 2.0};
  EXPECT_EQ(f.cells(m.ov_depth), expected);
  // The old depth must start equal to the current one.
  EXPECT_EQ(f.cells(m.ov_depth_old), expected);
  // Filling the cells also switches on the flag for overland water.
  EXPECT_EQ(m.ov_active, 1);
}

TEST(OverlandInputsStartingWater, HotStartThenHead) {
  run_fixture f;
  model_state& m = *f.ms;
  for (int i = 1; i <= 5; ++i) m.elevation[static_cast<std::size_t>(i)] = 100.0;
  m.elevation[1] = 99.0;
  m.project.read_ov_hotstart_on = 1;
  m.project.read_ov_hotstart = "hotstart.map";
  f.open(m.ov_init_depth_file, "hotstart.map");
  m.project.init_elev_head_on = 1;
  m.project.init_elev_head = 99.5;
  f.run(init_surface_water);
  ASSERT_FALSE(f.stopped) << f.out;
  EXPECT_TRUE(contains(f.out, "reading overland hotstart map from file: hotstart.map\n"));
  // The hot start is loaded first and the head is applied on top. Cell 1, at 99.0, gets 99.5 -
  // 99.0 = 0.5; the other cells lie at 100, above the head, and keep their hot-start depths.
  EXPECT_EQ(f.cells(m.ov_depth), (std::vector<double>{0.5, 0.25, 0, 0, 0.5}));
  EXPECT_EQ(f.cells(m.ov_depth_old), f.cells(m.ov_depth));
  EXPECT_EQ(m.ov_active, 1);
  EXPECT_TRUE(m.ov_init_depth_file.is_open());  // the end-of-run summary closes it
}

TEST(OverlandInputsStartingWater, DryHotStartLeavesActiveFlag) {
  // Run with both starting values, since a dry map must neither set the flag nor clear it.
  for (int before : {0, 1}) {
    run_fixture f;
    model_state& m = *f.ms;
    m.ov_active = before;
    m.project.read_ov_hotstart_on = 1;
    m.project.read_ov_hotstart = "hotstart_zero.map";
    f.open(m.ov_init_depth_file, "hotstart_zero.map");
    f.run(init_surface_water);
    EXPECT_FALSE(f.stopped);
    EXPECT_EQ(m.ov_active, before);
  }
}

TEST(OverlandInputsStartingWater, NegativeHotStartDepthNamesCellAndFile) {
  run_fixture f;
  model_state& m = *f.ms;
  m.project.read_ov_hotstart_on = 1;
  m.project.read_ov_hotstart = "hotstart_negative.map";
  f.open(m.ov_init_depth_file, "hotstart_negative.map");
  f.run(init_surface_water);
  EXPECT_TRUE(f.stopped);
  EXPECT_TRUE(contains(f.out, "overland hot-start depth (m) of grid cell 3 (row 2, column 1) is -0.1")) << f.out;
  EXPECT_TRUE(contains(f.out, "hotstart_negative.map"));
}

// Mode 3 puts one value on all cells and mode 1 reads a map from the path on the card. Each block
// uses its own fixture, so a snow array filled by one mode cannot hide a failure of the next.
TEST(OverlandInputsStartingWater, SnowByMode) {
  {
    run_fixture f;
    f.ms->long_term = 1;
    f.ms->project.init_swe_depth = 3;
    f.ms->project.init_swe_depth_value = 0.2;
    f.run(init_surface_water);
    EXPECT_EQ(f.cells(f.ms->snow_swe), (std::vector<double>(5, 0.2)));
  }
  {
    run_fixture f;
    f.ms->long_term = 1;
    f.ms->project.init_swe_depth = 1;
    f.ms->project.init_swe_depth_map = data + "swe.map";
    f.run(init_surface_water);
    ASSERT_FALSE(f.stopped) << f.out;
    EXPECT_TRUE(contains(f.out, "reading initial snow swe map from file: " + data + "swe.map\n"));
    EXPECT_EQ(f.cells(f.ms->snow_swe), (std::vector<double>{0.1, 0.2, 0.3, 0.4, 0.5}));
    EXPECT_FALSE(f.ms->init_snow_file.is_open());
  }
  {
    run_fixture f;
    f.ms->long_term = 1;
    f.ms->project.init_swe_depth = 1;
    f.ms->project.init_swe_depth_map = data + "no_such_swe.map";
    f.run(init_surface_water);
    EXPECT_TRUE(f.stopped);
    EXPECT_TRUE(contains(f.out, "Can't open initial snow swe map file named: " + data + "no_such_swe.map\n"));
  }
  {
    run_fixture f;  // without long_term the snow cards are not read
    f.ms->project.init_swe_depth = 3;
    f.ms->project.init_swe_depth_value = 0.2;
    f.run(init_surface_water);
    EXPECT_EQ(f.cells(f.ms->snow_swe), (std::vector<double>(5, 0.0)));
  }
}

// ---- Initial surface volume ----

TEST(OverlandInputsSurfaceVolume, SumOfDepthTimesCellArea) {
  run_fixture f;
  model_state& m = *f.ms;
  const double depth[] = {0, 0.1, 0.2, 0.3, 0.4, 0.0};
  for (int i = 1; i <= 5; ++i) m.ov_depth[static_cast<std::size_t>(i)] = depth[i];
  init_ov_volume(view_of_overland_setup(m));
  // 10 m cells: 100 m2 x (0.1 + 0.2 + 0.3 + 0.4) m
  EXPECT_NEAR(m.initial_surface_volume, 100.0, 1e-9);

  // Cells of the overland lakes' initial extent hold the lakes' water.
  m.project.overland_lake_map_on = 1;
  // Allocated by hand, because the fixture leaves this array out.
  alloc_1d_int(m.oland_lake_mask, 5, "oland_lake_mask");
  // Any nonzero lake number excludes the cell. Cells 2 and 4 drop out, leaving 100 m2 x (0.1 +
  // 0.3) m = 40 m3.
  m.oland_lake_mask[2] = 1;
  m.oland_lake_mask[4] = 2;
  // The second call must replace the volume: adding to the first result would give 140 instead of
  // 40.
  init_ov_volume(view_of_overland_setup(m));
  EXPECT_NEAR(m.initial_surface_volume, 100.0 * (0.1 + 0.3), 1e-9);
}

TEST(OverlandInputsSurfaceVolume, KernelCountsCellsOutsideLakes) {
  // The 9.0 in element 0 belongs to no cell and must not be counted. Cells 1 to 3 sum to 1.75 m on
  // 2 m cells, that is 4 m2 each.
  const std::vector<double> depth{9.0, 0.5, 0.25, 1.0};
  const std::vector<int> lake{0, 0, 3, 0};
  // An empty lake mask means that no cell is excluded.
  EXPECT_DOUBLE_EQ(surface_water_volume(2.0, depth, {}, 3), 4.0 * 1.75);
  // Cell 2 lies in lake 3, so its 0.25 m is left out and 1.5 m remains.
  EXPECT_DOUBLE_EQ(surface_water_volume(2.0, depth, lake, 3), 4.0 * 1.5);
  EXPECT_DOUBLE_EQ(surface_water_volume(2.0, depth, {}, 0), 0.0);
}

// ---- Point sources ----

struct point_source_run : run_fixture {
  point_source_run() {
    model_state& m = *ms;
    m.ov_con_trans = 1;
    m.project.ov_point_source_on = 1;
    // Times are in days: the tolerance is 0.01 s, and 86400 turns seconds into days throughout
    // this fixture.
    m.time_tolerance = 0.01 / 86400.0;
    m.current_time = 100.0;
    alloc_1d_double(m.point_source_rate, 5, "point_source_rate");
    m.point_source_rate[2] = 0.01;  // m3/s
    m.point_source_rate[5] = 0.02;
    m.ov_contam_clocks[1].last = 100.0 - 60.0 / 86400.0;  // one minute ago
    // Due exactly now, so the step runs and covers the 60 s since the clock's last time.
    m.ov_contam_clocks[1].next = 100.0;
    clock_set_interval(m.overland_clock, 30.0);
    // Set later than the current time of 100.0 on purpose: the step must pull it back. The
    // infiltration clock below starts with an earlier last time, which must stay as it is.
    m.overland_clock.last = 100.5;
    m.overland_clock.next = 101.0;
    m.infiltration_clock.last = 99.0;
    m.infiltration_clock.next = 101.0;
  }
  // The driver's row of the point sources and the exchange after it.
  void step() {
    ov_point_source_step(*ms);
    wake_infiltration_for_point_sources(*ms);
  }
};

TEST(OverlandInputsPointSources, InflowClocksAndRestart) {
  point_source_run f;
  model_state& m = *f.ms;
  // The restart flag checked at the end belongs to this infiltration method, so the method must be
  // chosen before the step.
  m.infil = &infil_method_of(infil_type::redist);
  f.step();
  // 60 s x 0.01 m3/s = 0.6 m3 over 100 m2; 60 s x 0.02 = 1.2 m3.
  EXPECT_NEAR(m.ov_depth[2], 0.006, 1e-12);
  EXPECT_NEAR(m.ov_depth[5], 0.012, 1e-12);
  // Both the volume of this step and the running total hold 0.6 + 1.2 = 1.8 m3 after the first
  // step.
  EXPECT_NEAR(m.point_source_volume, 1.8, 1e-9);
  EXPECT_NEAR(m.point_source_total, 1.8, 1e-9);
  // New water brings the next overland step forward to one 30 s interval from now, ahead of the
  // 101.0 set before; the infiltration clock is moved to the same time.
  const double t = 100.0 + 30.0 / 86400.0;
  EXPECT_DOUBLE_EQ(m.overland_clock.next, t);
  EXPECT_DOUBLE_EQ(m.overland_clock.last, 100.0);  // was later than now
  EXPECT_DOUBLE_EQ(m.infiltration_clock.next, t);
  EXPECT_DOUBLE_EQ(m.infiltration_clock.last, 99.0);  // was not later
  EXPECT_EQ(m.redist_restart, 1);
}

TEST(OverlandInputsPointSources, NothingWhenNotDueOrSwitchedOff) {
  {
    point_source_run f;
    // 0.001 day is 86.4 s ahead, far beyond the 0.01 s tolerance, so the sources are not due.
    f.ms->ov_contam_clocks[1].next = 100.001;
    f.step();
    EXPECT_EQ(f.ms->ov_depth[2], 0.0);
    EXPECT_EQ(f.ms->overland_clock.next, 101.0);
  }
  {
    point_source_run f;
    // The point source card stays on; switching off contaminant transport alone is enough to stop
    // the inflow.
    f.ms->ov_con_trans = 0;
    f.step();
    EXPECT_EQ(f.ms->point_source_total, 0.0);
  }
}

TEST(OverlandInputsPointSources, InfiltrationClockNotLaterEndsTheStep) {
  point_source_run f;
  model_state& m = *f.ms;
  m.infil = &infil_method_of(infil_type::redist);
  // Infiltration is already due now, so there is nothing to bring forward: its clock stays at
  // 100.0 and no restart is requested.
  m.infiltration_clock.next = 100.0;
  f.step();
  EXPECT_EQ(m.infiltration_clock.next, 100.0);
  EXPECT_EQ(m.redist_restart, 0);
  EXPECT_DOUBLE_EQ(m.overland_clock.next, 100.0 + 30.0 / 86400.0);  // the overland clock still moves
}

}  // namespace
