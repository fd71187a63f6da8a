// Grid maps the run writes in its own form, read back through the real
// binary where a map of their kind is an input: a first run writes the map;
// a second reads a copy of it through the card that takes such a map and
// writes the same kind of map again, at once (TOT_TIME 0) or where nothing
// changes it. The map comes back byte for byte, and differs from the one the
// second run writes without the card: the header was taken and every value
// arrived in its cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// A 3 x 3 map over the coupling fixture's mask (a cross of five cells).
std::string cross_map(const std::vector<const char*>& values) {
  std::string text = "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n";
  for (std::size_t k = 0; k < values.size(); ++k) text += std::string(values[k]) + (k % 3 == 2 ? "\n" : " ");
  return text;
}

// Green-Ampt soils on the cross: uniform maps for the second run, varied
// ones from which the first run's exchange maps are written; a uniform
// roughness map.
const std::vector<std::pair<std::string, std::string>> cross_soils = {
    {"ksat.map", cross_map({"0", "1", "0", "1", "1", "1", "0", "1", "0"})},
    {"ksat_varied.map", cross_map({"0", "0.5", "0", "0.6", "0.7", "0.8", "0", "0.9", "0"})},
    {"por.map", cross_map({"0", "0.45", "0", "0.45", "0.45", "0.45", "0", "0.45", "0"})},
    {"por_varied.map", cross_map({"0", "0.41", "0", "0.42", "0.43", "0.44", "0", "0.45", "0"})},
    {"cap.map", cross_map({"10", "10", "10", "10", "10", "10", "10", "10", "10"})},
    {"moist.map", cross_map({"0.2", "0.2", "0.2", "0.2", "0.2", "0.2", "0.2", "0.2", "0.2"})},
    {"rough_uniform.map", cross_map({"0.05", "0.05", "0.05", "0.05", "0.05", "0.05", "0.05", "0.05", "0.05"})}};
const char* const cross_soil_cards =
    "GREEN_AMPT\nCONDUCTIVITY ksat.map\nCAPILLARY cap.map\nPOROSITY por.map\nMOISTURE moist.map\n"
    "SOIL_MOIST_DEPTH 0.4\nTOP_LAYER_DEPTH 0.1\n";

// A file the first run writes and the copy of it the second run reads.
struct copied {
  const char* written;
  const char* copy;
};

struct round_trip {
  const char* name;
  const char* fixture;
  const char* project;
  std::string first;            // cards of the run that writes the map
  std::vector<copied> copies;   // the map, then the files that go with it
  std::string second;           // cards of the second run, which write the map again
  const char* read;             // the cards that read the copies
  const char* again;            // the map the second run writes
  std::vector<std::pair<std::string, std::string>> files = {};  // written before the first run
  text_edits second_edits = {};  // of the fixture's project, for the second run
};

// The 7 x 7 cells over the aquifer under heavy rain: after 20 minutes water
// stands on the surface, the soil is wetter than its MOISTURE map and the
// heads have moved off the WATER_TABLE map. The soil's state file goes with
// its map, and the second run starts where the first ended.
const char* const hot_first = "TOT_TIME 20\nRAIN_INTENSITY 200\nWRITE_OV_HOTSTART ov1.map\nWRITE_SM_HOTSTART sm1.map\n";
const char* const hot_second = "TOT_TIME 0\nSTART_TIME 0 20\nRAIN_INTENSITY 200\nWRITE_OV_HOTSTART ov2.map\n"
                               "WRITE_SM_HOTSTART sm2.map\n";
// The coupled model's roughness and soils: an event run of the first storm
// that reads its maps before the event and writes them after it.
const std::string virn_first = std::string(cross_soil_cards) +
                               "CONDUCTIVITY ksat_varied.map\nPOROSITY por_varied.map\nKSAT_TO_VIRN ksat1.map\n"
                               "POROS_TO_VIRN por1.map\nVIRN_FIRST\nROUGH_FROM_VIRN rough_in.map\n";
const std::string virn_second =
    std::string(cross_soil_cards) + "ROUGH_TO_VIRN rough2.map\nKSAT_TO_VIRN ksat2.map\nPOROS_TO_VIRN por2.map\n";

// The soil's hot start is its map, the state file beside it and the heads
// the same run left.
const std::vector<copied> soil_set = {
    {"sm1.map", "sm_in.map"}, {"sm1.map.state", "sm_in.map.state"}, {"hotstart_file", "heads_in.map"}};
// The Manning roughness of the cross as a map instead of a value.
const text_edits roughness_as_map = {{"MANNING_N           0.05\n", "ROUGHNESS rough_uniform.map\n"}};

const round_trip round_trips[] = {
    {"overland_hot_start_as_overland_hot_start", "hot_start", "redist.prj", hot_first, {{"ov1.map", "ov_in.map"}},
     hot_second, "READ_OV_HOTSTART ov_in.map", "ov2.map"},
    {"soil_hot_start_as_soil_hot_start", "hot_start", "redist.prj", hot_first, soil_set, hot_second,
     "READ_SM_HOTSTART sm_in.map\nWATER_TABLE heads_in.map", "sm2.map"},
    {"soil_hot_start_as_initial_moisture", "hot_start", "redist.prj", hot_first, {{"sm1.map", "moist_in.map"}},
     hot_second, "MOISTURE moist_in.map", "sm2.map"},
    {"groundwater_hot_start_as_water_table", "hot_start", "redist.prj", hot_first,
     {{"hotstart_file", "heads_in.map"}}, hot_second, "WATER_TABLE heads_in.map", "hotstart_file"},
    // The ground after four hours of erosion, a few tens of micrometres
    // lower.
    {"adjusted_elevations_as_elevations", "erosion", "plane.prj", "ADJUST_ELEV adj1.map\n",
     {{"adj1.map", "adj_in.map"}}, "TOT_TIME 0\nADJUST_ELEV adj2.map\n", "ELEVATION adj_in.map", "adj2.map"},
    {"roughness_exchange_map_as_exchange_map", "coupling", "virn_event.prj", virn_first,
     {{"exchange/rough.map", "exchange/rough_in2.map"}}, virn_second, "VIRN_FIRST\nROUGH_FROM_VIRN rough_in2.map",
     "exchange/rough2.map", cross_soils},
    {"roughness_exchange_map_as_roughness", "coupling", "virn_event.prj", virn_first,
     {{"exchange/rough.map", "rough_map.map"}}, virn_second, "ROUGHNESS rough_map.map", "exchange/rough2.map",
     cross_soils, roughness_as_map},
    {"conductivity_exchange_map_as_exchange_map", "coupling", "virn_event.prj", virn_first,
     {{"exchange/ksat1.map", "exchange/ksat_in.map"}}, virn_second, "VIRN_FIRST\nKSAT_FROM_VIRN ksat_in.map",
     "exchange/ksat2.map", cross_soils},
    {"conductivity_exchange_map_as_conductivity", "coupling", "virn_event.prj", virn_first,
     {{"exchange/ksat1.map", "ksat_in.map"}}, virn_second, "CONDUCTIVITY ksat_in.map", "exchange/ksat2.map",
     cross_soils},
    {"porosity_exchange_map_as_porosity", "coupling", "virn_event.prj", virn_first,
     {{"exchange/por1.map", "por_in.map"}}, virn_second, "POROSITY por_in.map", "exchange/por2.map", cross_soils},
};

void PrintTo(const round_trip& c, std::ostream* os) { *os << c.name; }

class MapRoundTrip : public ::testing::TestWithParam<round_trip> {};

TEST_P(MapRoundTrip, AWrittenMapReadBackArrivesWhole) {
  const round_trip& c = GetParam();
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / c.fixture, dir.path(), fs::copy_options::recursive);
  for (const auto& [name, text] : c.files) write_file(dir / name, text);
  const fs::path project = dir / c.project;
  const std::string fixture_project = read_file(project);
  write_file(project, with_cards(fixture_project, c.first));
  const e2e_result first = run_torva({.args = {c.project}}, dir.path().string());
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string map = read_file(dir / c.copies.front().written);
  ASSERT_FALSE(map.empty()) << c.copies.front().written;
  for (const copied& f : c.copies) fs::copy_file(dir / f.written, dir / f.copy);
  // The second run, without the cards and with them.
  const std::string second_project = edited_text(fixture_project, c.second_edits);
  std::string again[2];
  for (const bool reads : {false, true}) {
    fs::remove(dir / c.again);
    write_file(project, with_cards(second_project, c.second + (reads ? std::string(c.read) + "\n" : "")));
    const e2e_result second = run_torva({.args = {c.project}}, dir.path().string());
    ASSERT_EQ(second.status, 0) << reads << "\n" << second.out;
    again[reads] = read_file(dir / c.again);
  }
  EXPECT_EQ(again[1], map);
  EXPECT_NE(again[0], map);
}

INSTANTIATE_TEST_SUITE_P(Maps, MapRoundTrip, ::testing::ValuesIn(round_trips),
                         [](const auto& info) { return std::string(info.param.name); });

// The depth grids of MAP_TYPE 0 are ESRI ASCII grids for GIS viewers: given
// as an overland hot start, each is refused at set-up naming its header.
TEST(MapRoundTrip, TheDepthGridsForViewersAreRefusedAsInputs) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "maps", dir.path(), fs::copy_options::recursive);
  const std::string project = read_file(dir / "maps.prj");
  write_file(dir / "maps.prj", with_cards(project, "MAP_TYPE 0\nDEPTH grids\nFLOOD_GRID flood.asc\n"));
  const e2e_result first = run_torva({.args = {"maps.prj"}}, dir.path().string());
  ASSERT_EQ(first.status, 0) << first.out;
  for (const char* grid : {"grids/depth.0003.asc", "flood.asc"}) {
    fs::copy_file(dir / grid, dir / "ov_in.map", fs::copy_options::overwrite_existing);
    write_file(dir / "maps.prj", with_cards(project, "READ_OV_HOTSTART ov_in.map\n"));
    const e2e_result second = run_torva({.args = {"maps.prj"}}, dir.path().string());
    EXPECT_NE(second.status, 0) << grid;
    EXPECT_NE(second.out.find("Error: map ov_in.map has an ESRI ASCII grid header (\"ncols\" at line 1)"),
              std::string::npos)
        << grid << "\n" << second.out;
  }
}

}  // namespace
}  // namespace torva_test
