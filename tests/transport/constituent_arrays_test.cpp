// The constituent index space: contaminants first, then the nutrient
// species (adopted rows) and soil-only pools; every array one row per
// constituent. And the reader of the contaminant inputs on a small grid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/mapping_tables.h"
#include "run/constituents_setup_view_of.h"
#include "run/constituents_view_of.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "run/model_state.h"
#include "test_support.h"
#include "transport/constituent_arrays.h"
#include "transport/transport_setup.h"

namespace {

using torva_test::stdout_capture;
using torva_test::temp_dir;
using torva_test::write_file;

// Sets just the grid size, the two project switches and the layer count. It allocates no
// constituent arrays, so each test decides which allocation calls are made and in what order.
std::unique_ptr<model_state> state(int cells, bool soil, bool nutrients, int layers) {
  auto ms = init_model_state();
  ms->num_cells = cells;
  ms->project.soil_con_trans = soil ? 1 : 0;
  ms->project.nutrients = nutrients ? 1 : 0;
  ms->num_soil_layers = layers;
  return ms;
}

// The expected totals add up as contaminants + 9 species + 4 pools when soil transport is on: {2,
// true} gives 2 + 9 + 4 = 15, the first species at 2 + 1 = 3, and 15 - 2 = 13 rows after the
// contaminants.
TEST(ConstituentArrays, IndexLayoutOfContaminantsSpeciesAndPools) {
  struct row {
    int contaminants;
    bool soil;
    int total, first_vok, vok_count;
  };
  // NUM_CONTAM 0 puts the species at 1; soil transport adds four pools.
  for (const row& r : {row{0, false, 9, 1, 9}, row{2, false, 11, 3, 9}, row{2, true, 15, 3, 13}, row{0, true, 13, 1, 13}}) {
    auto ms = state(4, r.soil, true, 2);
    // The last argument selects the call: 0 adds the contaminants, 1 the nutrient rows. The
    // contaminant call goes first because the species are numbered on from the contaminants
    // already there.
    alloc_constituent_arrays(view_of_constituents(*ms), r.contaminants, 4, 0);
    alloc_constituent_arrays(view_of_constituents(*ms), 99, 4, 1);  // the count of the nutrient call is its own
    // Gives each case its own label in a failure message: 0, 20, 21 and 1.
    SCOPED_TRACE(r.contaminants * 10 + r.soil);
    EXPECT_EQ(ms->num_constituents, r.total);
    EXPECT_EQ(ms->num_contaminants, r.contaminants);
    EXPECT_EQ(ms->first_vok_constituent, r.first_vok);
    EXPECT_EQ(ms->num_vok_constituents, r.vok_count);
    for (int c = 1; c <= r.total; ++c) {
      // Type 1 is a contaminant, 2 one of the nine species, 3 a soil-only pool. With the first
      // species at 3, constituent 11 gives 11 - 3 = 8 and is still a species, while 12 gives 9 and
      // is the first pool.
      const int want = c <= r.contaminants ? 1 : (c - r.first_vok < 9 ? 2 : 3);
      EXPECT_EQ(ms->constituent_type[c], want) << c;
    }
    // The size field here counts the entries from 1 and leaves slot 0 out, unlike size() of the
    // array1d work arrays tested further down, which includes it.
    EXPECT_EQ(ms->constituent_type.size, r.total);
    // Every per-constituent array holds one entry per constituent.
    for (const safe_array<double>* a : {&ms->precip_conc, &ms->OV_MASS_INIT, &ms->GLOBAL_MASS_OUT, &ms->ov_exit_mass,
                                        &ms->event_ov_neg_mass, &ms->global_vok_loss_mass})
      EXPECT_EQ(a->size, r.total) << a->name;
    for (const safe_array_2d<double>* a : {&ms->ov_conc, &ms->ov_mass, &ms->land_mass, &ms->ov_decay,
                                           &ms->cell_subsurface_mass, &ms->cell_soil_infil_mass}) {
      EXPECT_EQ(a->rows, r.total) << a->name;
      EXPECT_EQ(a->columns, 4) << a->name;
    }
    // Without soil transport the soil arrays stay empty. With it they have an entry for every
    // constituent, contaminants included, so one constituent index serves both the overland and
    // the soil arrays.
    EXPECT_EQ(ms->soil_mass.slices, r.soil ? r.total : 0);
    EXPECT_EQ(ms->soil_decay.rows, r.soil ? r.total : 0);
    EXPECT_EQ(ms->soil_step_gw_down_mass.size, r.soil ? r.total : 0);
    EXPECT_FALSE(ms->ov_conc.range_flag);
  }
}

// One contaminant comes first, so the species take rows 2 to 10 and the pools rows 11 to 14. The
// test then compares pointers, since equal values alone would not tell an adopted row from a
// copied one.
TEST(ConstituentArrays, NutrientRowsAreAdoptedNotCopied) {
  auto ms = state(3, true, true, 3);
  alloc_constituent_arrays(view_of_constituents(*ms), 1, 3, 0);
  std::vector<std::vector<double>> conc(9, std::vector<double>(4, 0.0)), mass(9, std::vector<double>(4, 0.0));
  // One flat block for 13 pools, 4 layers (0 to 3) and 4 cell slots (0 to 3, slot 0 unused). Pool
  // k, layer j, cell i is at (k * 4 + j) * 4 + i.
  std::vector<double> pool_cells(13 * 4 * 4, 0.0);
  std::vector<std::vector<double*>> pools(13, std::vector<double*>(4, nullptr));
  vok_constituent_rows rows;
  for (int k = 0; k < 9; ++k) {
    // Each species gets its own value in cell 2, 10 to 18, so a row adopted in the wrong order
    // would show.
    conc[k][2] = 10.0 + k;
    rows.conc[k] = conc[k].data();
    rows.mass[k] = mass[k].data();
  }
  for (int k = 0; k < 13; ++k) {
    // Each pool is handed over as a table of layer pointers into the flat block, so the table and
    // the block must both outlive the record's use of them.
    for (int j = 0; j <= 3; ++j) pools[k][j] = &pool_cells[(k * 4 + j) * 4];
    rows.soil_pools[k] = pools[k].data();
  }
  alloc_constituent_arrays(view_of_constituents(*ms), 0, 3, 1, &rows);
  // Row n + 1 of ov_conc is the first species' own array.
  EXPECT_EQ(ms->ov_conc.row(2), conc[0].data());
  EXPECT_FALSE(ms->ov_conc.owns_row(2));
  // Constituent 10 is the ninth species (1 contaminant + 9), whose own array is conc[8], holding
  // 10 + 8 = 18 in cell 2.
  EXPECT_DOUBLE_EQ(ms->ov_conc.at(10, 2), 18.0);
  // No maxconc rows given: owned zero rows take their place.
  EXPECT_TRUE(ms->ov_max_conc.owns_row(2));
  // Four soil-only pools own their ov_conc rows after the nine species.
  EXPECT_EQ(ms->ov_conc.rows, 14);
  EXPECT_TRUE(ms->ov_conc.owns_row(11));
  // The soil mass slices after the contaminant are the pools, in order.
  EXPECT_TRUE(ms->soil_mass.owns_slice(1));
  // Slice 1 belongs to the contaminant, so pool k (from 0) is slice k + 2: pools[0] is slice 2 and
  // pools[12] slice 14.
  EXPECT_EQ(ms->soil_mass.slice(2), pools[0].data());
  EXPECT_EQ(ms->soil_mass.slice(14), pools[12].data());
  // A write through the record must land in the caller's block: slice 14 is pool 12, so layer 3,
  // cell 2 is element (12 * 4 + 3) * 4 + 2 = 206.
  ms->soil_mass.at(14, 3, 2) = 7.0;
  EXPECT_DOUBLE_EQ(pool_cells[(12 * 4 + 3) * 4 + 2], 7.0);
  // Releasing the record leaves the adopted storage to its owner.
  ms.reset();
  // The record is released while the vectors are still alive, so this read and the vectors' own
  // destruction would go wrong if the record had freed rows it had only adopted.
  EXPECT_DOUBLE_EQ(conc[8][2], 18.0);
}

// The work arrays are sized by cells and layers, not by constituents, so the second call has no
// reason to make them again.
TEST(ConstituentArrays, FirstCallMakesTheCellWorkArraysOnce) {
  auto ms = state(5, true, false, 2);
  ms->project.contam_map_on = 1;
  alloc_constituent_arrays(view_of_constituents(*ms), 2, 5, 0);
  EXPECT_EQ(ms->ov_point_flow.size(), 6u);
  EXPECT_EQ(ms->contam_map.size(), 6u);
  for (const array1d<double>& w : ms->ov_transport_cell_work) EXPECT_EQ(w.size(), 6u);
  EXPECT_EQ(ms->soil_mass_work.rows, 5);
  EXPECT_EQ(ms->soil_mass_work.columns, 3);  // layers 0..2 and one spare
  EXPECT_EQ(ms->soil_cell_work.size, 5);
  EXPECT_EQ(ms->soil_layer_thickness.size, 3);
  // A marker value: if the second call allocated the array afresh, the 1.5 would be lost.
  ms->ov_point_flow[3] = 1.5;
  alloc_constituent_arrays(view_of_constituents(*ms), 0, 5, 1);
  EXPECT_DOUBLE_EQ(ms->ov_point_flow[3], 1.5);
  EXPECT_EQ(ms->soil_mass_work.rows, 5);
}

// ---- The reader of the contaminant inputs ----

std::string index_map(const std::string& row_text) {
  // The header describes a grid 20 m wide and 10 m high in one row of two columns, so its cells
  // are 10 m, the same as the gridsize the fixture sets. A change to one needs the other.
  return "north: 100\nsouth: 90\neast: 120\nwest: 100\nrows: 1\ncols: 2\n" + row_text + "\n";
}

// Pads the id to 6 characters and the description to 80, so the values start at character 87. The
// buffer has room for 112 characters of values; snprintf cuts a longer row short, losing its
// newline.
std::string table_row(int id, const std::string& values) {
  char text[200];
  std::snprintf(text, sizeof text, "%-6d%-80s%s\n", id, "row", values.c_str());
  return text;
}

// A grid of one row and two active cells, with soil index 1 in cell 1 and 2 in cell 2. Each cell
// therefore takes the table row of its own number. The error record is shared by all tests, so it
// is cleared before and after each one.
class ContaminantInputs : public ::testing::Test {
 protected:
  temp_dir dir;
  std::unique_ptr<model_state> ms = init_model_state();

  // The table-driven tests also call this themselves after replacing ms, because a fresh record
  // lacks the grid, the mask and the switches set here.
  void SetUp() override {
    error_record.clear();
    summary_log = nullptr;
    reset_file_naming();
    ms->rows = 1;
    ms->cols = 2;
    ms->mask = new_2d_int(2, 3);
    ms->mask[1][1] = 1;
    ms->mask[1][2] = 2;
    ms->num_cells = 2;
    ms->gridsize = 10.0;
    ms->project.ov_con_trans = 1;
    ms->project.mapping_table_on = 1;
    ms->mapping_table_presence[checklist_contaminants] = 1;
  }
  void TearDown() override { error_record.clear(); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  void tables(const std::string& block) {
    write_file(dir / "soil.map", index_map("1 2"));
    write_file(dir / "tables.cmt",
               "TORVA_INDEX_MAP_TABLES\nINDEX_MAP " + path("soil.map") + " \"Soils\"\n" + block);
    ms->project.mapping_table = path("tables.cmt");
  }
  // Row 2 is ten times row 1, so a value tells both its column and its cell: 4 is the fourth
  // column in cell 1, 40 the same column in cell 2.
  static std::string contaminant(const std::string& name, const std::string& map) {
    return "\"" + name + "\" \"" + map + "\" \"" + name + ".out\"\nPRECIP_CONC 2.5\nPARTITION 0.3\nNUM_IDS 2\nID DESC\n" +
           table_row(1, "1 2 3 4 5 6 7 8") + table_row(2, "10 20 30 40 50 60 70 80");
  }
};

TEST_F(ContaminantInputs, BlockFillsTheRowsAndSettlesTheLayers) {
  tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 2\n" + contaminant("Tracer", "Soils") + contaminant("Salt", "Soils"));
  ms->project.soil_con_trans = 1;
  ms->infil = &infil_method_of(infil_type::redist);
  ms->soil_moist_depth = 60.0;
  ms->top_layer_depth = 30.0;
  stdout_capture cap;
  read_contaminant_inputs(view_of_constituents_setup(*ms));
  cap.finish();
  ASSERT_EQ(error_record.code, 0);
  EXPECT_EQ(ms->contam_table_read, 1);
  EXPECT_EQ(ms->num_contam_table, 2);
  EXPECT_EQ(ms->num_constituents, 2);
  EXPECT_EQ(ms->contam_descriptions[2], "Salt");
  EXPECT_EQ(ms->contam_output_names[1], "Tracer.out");
  // Value columns: disp, decay, uptake, land mass, gw conc, ov conc, Kd, max conc.
  EXPECT_DOUBLE_EQ(ms->ov_disp.at(2, 1), 1.0);
  // The indices are constituent, then cell: the fourth value column of the row of id 2 is 40.
  EXPECT_DOUBLE_EQ(ms->land_mass.at(1, 2), 40.0);
  EXPECT_DOUBLE_EQ(ms->ov_conc.at(2, 2), 60.0);
  EXPECT_DOUBLE_EQ(ms->soil_partition_coef.at(1, 1), 7.0);
  EXPECT_DOUBLE_EQ(ms->ov_max_conc.at(1, 2), 80.0);
  EXPECT_DOUBLE_EQ(ms->precip_conc[2], 2.5);
  EXPECT_EQ(ms->precip_conc.size, 2);
  EXPECT_EQ(ms->ov_conc.rows, 2);
  // D = 60 cm, T = 30 cm and no mixing depth: M = T, two layers.
  EXPECT_DOUBLE_EQ(ms->mixing_layer_depth, 30.0);
  EXPECT_EQ(ms->num_soil_layers, 2);
  EXPECT_TRUE(ms->THETA);
  EXPECT_EQ(ms->soil_mass.slices, 2);
}

TEST_F(ContaminantInputs, LoadMapReplacesTheFirstContaminantsLandMass) {
  tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 2\n" + contaminant("Tracer", "Soils") + contaminant("Salt", "Soils"));
  // Both values differ from the 4 and 40 that the table gives the two cells, so the checks below
  // can tell which source won.
  write_file(dir / "load.map", index_map("0.25 9"));
  ms->project.contam_map_on = 1;
  ms->project.contam_map = path("load.map");
  ms->infil = &infil_method_of(infil_type::green_ampt);
  stdout_capture cap;
  read_contaminant_inputs(view_of_constituents_setup(*ms));
  const std::string out = cap.finish();
  ASSERT_EQ(error_record.code, 0) << out;
  EXPECT_NE(out.find("reading contamimant load map from file: " + path("load.map")), std::string::npos);
  EXPECT_DOUBLE_EQ(ms->land_mass.at(1, 1), 0.25);
  EXPECT_DOUBLE_EQ(ms->land_mass.at(1, 2), 9.0);
  EXPECT_DOUBLE_EQ(ms->land_mass.at(2, 1), 4.0);  // the second keeps its table value
  EXPECT_EQ(ms->num_soil_layers, 1);
}

TEST_F(ContaminantInputs, NoContaminantSkipsTheLoadMapWithAWarning) {
  tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 0\n");
  ms->mapping_table_presence[checklist_contaminants] = 0;  // a count of 0 leaves the checklist's flag unset
  ms->project.contam_map_on = 1;
  // This file is never written, so an attempt to read it could not pass unnoticed as a success.
  ms->project.contam_map = path("missing.map");
  stdout_capture cap;
  read_contaminant_inputs(view_of_constituents_setup(*ms));
  const std::string out = cap.finish();
  EXPECT_EQ(error_record.code, 0);
  EXPECT_EQ(ms->num_constituents, 0);
  EXPECT_EQ(ms->num_contam_table, 0);
  EXPECT_NE(out.find("Warning: the contaminant load map " + path("missing.map") + " is not read"), std::string::npos)
      << out;
}

TEST_F(ContaminantInputs, NegativeValuesAreRefusedNamingTheCellAndTheValue) {
  struct row {
    const char* what;
    std::string block, load_map;
    std::string message;
  };
  const std::string good = contaminant("Tracer", "Soils");
  std::string bad_decay = good;
  // The text occurs only in the row of id 2, and the replacement changes its second value, the
  // decay coefficient, from 20 to -2.
  bad_decay.replace(bad_decay.find("10 20 30"), 8, "10 -2 30");
  std::string bad_precip = good;
  bad_precip.replace(bad_precip.find("PRECIP_CONC 2.5"), 15, "PRECIP_CONC -1");
  const row rows[] = {
      // The table's values are refused as read, naming the line.
      {"decay", bad_decay, "", "line 11: value 2 (the decay coefficient) of the row of id 2 in table "
                               "CONTAMINANT_TRANSPORT is -2; the decay coefficient is from 0 to 10000 per day.\n"},
      {"rain", bad_precip, "", "line 6: contaminant 1 (\"Tracer\") gives PRECIP_CONC -1; PRECIP_CONC (the "
                               "concentration in rain) is from 0 to 1e+06 g/m3.\n"},
      {"load map", good, "3 -0.5", "Error: contaminant load map " + path("load.map") +
                                       " gives grid cell 2 (row 1, column 2) the value -0.5; the land mass of "
                                       "contaminant 1 (\"Tracer\") must be a number of 0 or more.\n"},
  };
  for (const row& r : rows) {
    // Each case starts from a fresh record, so the load map switch of one case cannot carry over
    // into another.
    ms = init_model_state();
    SetUp();
    tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n" + r.block);
    if (!r.load_map.empty()) {
      // Cell 1 holds a valid 3, so the message must name cell 2 and not simply the first cell of
      // the map.
      write_file(dir / "load.map", index_map(r.load_map));
      ms->project.contam_map_on = 1;
      ms->project.contam_map = path("load.map");
    }
    stdout_capture cap;
    read_contaminant_inputs(view_of_constituents_setup(*ms));
    const std::string out = cap.finish();
    // Stored, or reported already by the table reader (which ends the run).
    EXPECT_TRUE(error_record.code == own_message_code || error_record.failed) << r.what;
    EXPECT_EQ(error_record.stop, 1) << r.what;
    EXPECT_NE(out.find(r.message), std::string::npos) << r.what << "\n" << out;
    error_record.clear();
  }
}

TEST_F(ContaminantInputs, RefusalsAddNoConstituent) {
  struct row {
    const char* what;
    int mapping_table, richards;
    int code;
  };
  // No mapping table: the uniform source has no count (125); Richards with
  // soil transport would write over its columns (4000).
  for (const row& r : {row{"uniform", 0, 0, 125}, row{"richards", 1, 1, own_message_code}}) {
    ms = init_model_state();
    SetUp();
    tables("CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n" + contaminant("Tracer", "Soils"));
    ms->project.mapping_table_on = r.mapping_table;
    ms->infil = &infil_method_of(r.richards ? infil_type::richards : infil_type::none);
    // The one flag sets both the infiltration method and soil transport, since it is the two
    // together that are refused.
    ms->project.soil_con_trans = r.richards;
    stdout_capture cap;
    read_contaminant_inputs(view_of_constituents_setup(*ms));
    const std::string out = cap.finish();
    EXPECT_EQ(error_record.code, r.code) << r.what;
    // The refusal must come before any allocation, leaving no half-made constituent behind.
    EXPECT_EQ(ms->num_constituents, 0) << r.what;
    if (r.richards) {
      EXPECT_EQ(error_record.stop, 1);
      EXPECT_NE(out.find("SOIL_CON_TRANS"), std::string::npos) << out;
    }
    error_record.clear();
  }
}

}  // namespace
