// Damaged hot-start files through the real binary: the channel's depth and
// discharge pair (".dht", ".qht") and the soil's state file beside the
// soil-moisture map, each as a run wrote it (tests/data/hot_start_files) and
// then damaged one way: a value split in two, a swapped or foreign node, link
// or cell, a line too many or too few, a value outside its range, a level no
// run leaves (below its bed, far above the watershed, a lake's level its
// volume does not stand for), a pair in full cut short. Each stops the
// second run at set-up naming the file and the line, exit non-zero, nothing
// written; the intact files, older (six decimals) and in full, run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace torva_test {
namespace {

namespace fs = std::filesystem;

const fs::path data = fs::path(TORVA_TEST_DATA);
const fs::path files = data / "hot_start_files";

// Which run reads the files: its fixture, project, the hot-start files it
// takes from hot_start_files and the cards that make it read them.
struct reader {
  const char* fixture;
  const char* project;
  std::vector<const char*> taken;
  const char* cards;
};

// Five channel nodes read from the pair; the run writes its own elsewhere.
const reader channel_reader{"hot_start_channel", "chan.prj", {"chan_hot.dht", "chan_hot.qht"},
                            "READ_CHAN_HOTSTART chan_hot.dht\nWRITE_CHAN_HOTSTART chan_out\nTOT_TIME 5\n"};
// The 7 x 7 cells over the aquifer, on the heads the writing run left.
// The channel lake of channel_runs: three nodes and the lake's line, as the
// run left them after 150 minutes.
const reader lake_reader{"channel_runs", "lake.prj", {"lake_hot.dht", "lake_hot.qht"},
                         "READ_CHAN_HOTSTART lake_hot.dht\nWRITE_CHAN_HOTSTART chan_out\nTOT_TIME 5\n"};
// The same two runs' pairs as this program writes them now: a first line,
// every value in full (the depth file with each node's flow area) and a
// last line. The card names the pair by its base.
const reader full_channel_reader{"hot_start_channel", "chan.prj", {"chan_full.dht", "chan_full.qht"},
                                 "READ_CHAN_HOTSTART chan_full\nWRITE_CHAN_HOTSTART chan_out\nTOT_TIME 5\n"};
const reader full_lake_reader{"channel_runs", "lake.prj", {"lake_full.dht", "lake_full.qht"},
                              "READ_CHAN_HOTSTART lake_full\nWRITE_CHAN_HOTSTART chan_out\nTOT_TIME 5\n"};
const reader redist_reader{"hot_start", "redist.prj", {"sm_hot.map", "sm_hot.map.state", "hot_heads.map"},
                           "READ_SM_HOTSTART sm_hot.map\nWRITE_SM_HOTSTART sm_out.map\nWATER_TABLE hot_heads.map\n"
                           "TOT_TIME 20\nWRITE_OV_HOTSTART ov_out.map\n"};
const reader ga_reader{"hot_start", "ga.prj", {"ga_sm.map", "ga_sm.map.state", "ga_heads.map"},
                       "READ_SM_HOTSTART ga_sm.map\nWRITE_SM_HOTSTART sm_out.map\nWATER_TABLE ga_heads.map\n"
                       "TOT_TIME 20\nWRITE_OV_HOTSTART ov_out.map\n"};

// The block of the values behind the maps in full over the aquifer, cell
// by cell (a depth and the head the reading run's WATER_TABLE map gives),
// with cell `cell` given `row` instead.
std::string maps_in_full(int cell = 0, const std::string& row = "") {
  std::istringstream heads(read_file(files / "hot_heads.map"));
  std::string word;
  for (int header = 0; header < 12; ++header) heads >> word;  // six "key: value" lines
  std::string block = "maps_in_full surface_depth_m head_m\n";
  for (int i = 1; i <= 49; ++i) {
    heads >> word;
    block += i == cell ? row + "\n" : std::to_string(i) + " 0 " + word + "\n";
  }
  return block;
}

struct damaged_case {
  const char* name;
  const reader* by;
  const char* file;                                   // the damaged file
  std::vector<std::pair<std::string, std::string>> edits;  // each: the first `from` becomes `to`
  std::string appended;                               // a line added at the end
  std::vector<std::string> stdout_has;                // empty: the intact files run
  const char* cut_at = nullptr;                       // the file ends before the first of this text
};

const damaged_case damaged_cases[] = {
    {"intact_channel_pair", &channel_reader, "chan_hot.dht", {}, "", {}},
    {"intact_soil_state", &redist_reader, "sm_hot.map.state", {}, "", {}},
    {"intact_green_ampt_state", &ga_reader, "ga_sm.map.state", {}, "", {}},
    // The depth file.
    {"dht_value_split_by_a_comma",
     &channel_reader,
     "chan_hot.dht",
     {{"2 1 10.129113", "2 1 10,129113"}},
     "",
     {"Error in the channel hot-start file chan_hot.dht, line 2: \"2 1 10,129113 \": the water-surface elevation (m) "
      "holds \"10,129113\", which is not a number; a line holds the node, the link and the water-surface elevation "
      "(m), and may add the node's flow area (m2)."}},
    {"dht_value_split_by_a_blank",
     &channel_reader,
     "chan_hot.dht",
     {{"1 2 10.085810", "1 2 10 .085810"}},
     "",
     {"chan_hot.dht, line 3: the flow area 0.08581 m2 of node 1 of link 2 is not the 0.5625 m2 its section holds 0.25 "
      "m deep at the water surface 10 m the line gives (the bed lies at 9.75 m)."}},
    {"dht_rows_swapped",
     &channel_reader,
     "chan_hot.dht",
     {{"1 1 10.155223 \n2 1 10.129113 \n", "2 1 10.129113 \n1 1 10.155223 \n"}},
     "",
     {"chan_hot.dht, line 1: \"2 1 10.129113 \" names node 2 of link 1; the line of node 1 of link 1 belongs here"}},
    {"dht_foreign_link",
     &channel_reader,
     "chan_hot.dht",
     {{"1 2 10.085810", "1 3 10.085810"}},
     "",
     {"chan_hot.dht, line 3: \"1 3 10.085810 \" names node 1 of link 3; the line of node 1 of link 2 belongs here"}},
    {"dht_link_beyond_any_number",
     &channel_reader,
     "chan_hot.dht",
     {{"2 1 10.129113", "2 1e400 10.129113"}},
     "",
     {"chan_hot.dht, line 2: \"2 1e400 10.129113 \": the link holds \"1e400\", which"}},
    {"dht_a_row_too_many",
     &channel_reader,
     "chan_hot.dht",
     {},
     "4 2 9.9 \n",
     {"chan_hot.dht, line 6: \"4 2 9.9 \" is a line more than the 5 nodes of the network's links with a section"}},
    {"dht_a_row_too_few",
     &channel_reader,
     "chan_hot.dht",
     {{"3 2 9.953447 \n", ""}},
     "",
     {"Error in the channel hot-start file chan_hot.dht: the file ends after line 4 with 4 of the 5 lines the "
      "network needs (one per node of each link with a section): node 3 of link 2 has none."}},
    {"dht_area_below_zero",
     &channel_reader,
     "chan_hot.dht",
     {{"1 1 10.155223 ", "1 1 10.155223 -2"}},
     "",
     {"chan_hot.dht, line 1: the flow area -2 of node 1 of link 1 lies below 0 m2"}},
    // The lakes' lines after the nodes: a file without them (written before
    // they were) starts the lakes at the channel file's levels.
    {"intact_lake_pair", &lake_reader, "lake_hot.dht", {}, "", {}},
    {"dht_without_lake_lines", &lake_reader, "lake_hot.dht", {}, "", {}, "lake 1"},
    {"dht_lake_value_split_by_a_comma",
     &lake_reader,
     "lake_hot.dht",
     {{"100.63741278413546", "100,63741278413546"}},
     "",
     {"Error in the channel hot-start file lake_hot.dht, line 4: \"lake 1 100,63741278413546 52748.255682708084 52748.255682708084 2\": "
      "the water-surface elevation holds \"100,63741278413546\", which"}},
    {"dht_lake_line_cut_short",
     &lake_reader,
     "lake_hot.dht",
     {},
     "",
     {"lake_hot.dht, line 4: \"lake 1 100.63741278413546\": the volume lacks a value; a lake's line holds \"lake\", "
      "the lake, its water-surface elevation (m), its volume (m3, 0 or more), the volume its level and cells stand for"},
     " 52748.255682708084"},
    {"dht_lake_the_network_lacks",
     &lake_reader,
     "lake_hot.dht",
     {{"lake 1 ", "lake 2 "}},
     "",
     {"lake_hot.dht, line 4: \"lake 2 100.63741278413546 52748.255682708084 52748.255682708084 2\" names lake 2, which the network "
      "lacks: it has 1 channel lake(s)"}},
    {"dht_lake_a_row_too_many",
     &lake_reader,
     "lake_hot.dht",
     {},
     "lake 1 100.6 52748.2 52748.2 2\n",
     {"lake_hot.dht, line 5: \"lake 1 100.6 52748.2 52748.2 2\" is a line more than the 1 channel lake(s) of the network"}},
    {"dht_lake_line_before_the_last_node",
     &lake_reader,
     "lake_hot.dht",
     {{"3 3 97.239686 \n", ""}},
     "3 3 97.239686 \n",
     {"lake_hot.dht, line 3: \"lake 1 100.63741278413546 52748.255682708084 52748.255682708084 2\" is a lake's line, but node 3 of "
      "link 3 has no line yet"}},
    {"dht_lake_cells_beyond_its_list",
     &lake_reader,
     "lake_hot.dht",
     {{"52748.255682708084 2", "52748.255682708084 3"}},
     "",
     {"lake_hot.dht, line 4: the 3 flooded cells of lake 1 lie outside 0 to 2, the cells of its search list"}},
    {"dht_lake_volume_below_zero",
     &lake_reader,
     "lake_hot.dht",
     {{"52748.255682708084", "-1"}},
     "",
     {"lake_hot.dht, line 4: the volume -1 m3 of lake 1 lies below 0 m3"}},
    {"dht_lake_placed_volume_below_zero",
     &lake_reader,
     "lake_hot.dht",
     {{"52748.255682708084 2", "-0.5 2"}},
     "",
     {"lake_hot.dht, line 4: the placed volume -0.5 m3 of lake 1 lies below 0 m3"}},
    {"dht_lake_line_in_a_network_without_lakes",
     &channel_reader,
     "chan_hot.dht",
     {},
     "lake 1 100 50 50 1\n",
     {"chan_hot.dht, line 6: \"lake 1 100 50 50 1\" is a lake's line; this run's network has no channel lake"}},
    // A level no run leaves: far below its node's bed, far above the
    // watershed (the decimal point moved), or split from its decimals (the
    // second part is then no area of the node's section).
    {"dht_level_far_below_the_bed",
     &channel_reader,
     "chan_hot.dht",
     {{"1 2 10.085810", "1 2 -2.085810"}},
     "",
     {"chan_hot.dht, line 3: the water-surface elevation -2.08581 m of node 1 of link 2 lies 11.8358 m below its bed "
      "at 9.75 m"}},
    {"dht_stage_way_off",
     &channel_reader,
     "chan_hot.dht",
     {{"3 2 9.953447", "3 2 9953.447"}},
     "",
     {"chan_hot.dht, line 5: the water-surface elevation 9953.447 m of node 3 of link 2 lies 9943.9 m above its bed "
      "at 9.55 m, above the highest ground of the watershed (12 m) by more than the node's section is deep (2 m)"}},
    {"dht_level_split_from_its_decimals",
     &lake_reader,
     "lake_hot.dht",
     {{"3 3 97.239686", "3 3 97 239686"}},
     "",
     {"lake_hot.dht, line 3: the flow area 239686 m2 of node 3 of link 3 is not the"}},
    // A lake's level must be the one its placed volume stands for over its
    // flooded cells (a level changed alone would release water it does not hold).
    {"dht_lake_level_against_its_volume",
     &lake_reader,
     "lake_hot.dht",
     {{"lake 1 100.63741278413546", "lake 1 110.6"}},
     "",
     {"lake_hot.dht, line 4: the level 110.6 m of lake 1 over its 2 flooded cell(s) holds 252000 m3, not the placed "
      "volume 52748.2557 m3 the line gives"}},
    // The pair as written now: whole, it runs; cut short anywhere, even
    // inside its last number or before the lakes' lines, it is refused.
    {"intact_channel_pair_in_full", &full_channel_reader, "chan_full.dht", {}, "", {}},
    {"intact_lake_pair_in_full", &full_lake_reader, "lake_full.dht", {}, "", {}},
    {"dht_in_full_cut_inside_its_last_number",
     &full_channel_reader,
     "chan_full.dht",
     {},
     "",
     {"Error in the channel hot-start file chan_full.dht: the file ends after line 6 without its last line \"end of "
      "the channel hot start\": it was cut short"},
     "2906397\nend"},
    {"dht_in_full_cut_before_the_lake_lines",
     &full_lake_reader,
     "lake_full.dht",
     {},
     "",
     {"Error in the channel hot-start file lake_full.dht: the file ends after line 4 without its last line"},
     "lake 1"},
    {"qht_in_full_cut_short",
     &full_channel_reader,
     "chan_full.qht",
     {},
     "",
     {"Error in the channel hot-start discharge file chan_full.qht: the file ends after line 5 without its last line"},
     "3 2 0.469"},
    {"dht_in_full_line_without_its_area",
     &full_channel_reader,
     "chan_full.dht",
     {{"2 1 10.129112565424318 0.63612895502637878", "2 1 10.129112565424318"}},
     "",
     {"chan_full.dht, line 3: \"2 1 10.129112565424318\" lacks the flow area (m2) of node 2 of link 1"}},
    {"dht_in_full_line_after_its_last",
     &full_channel_reader,
     "chan_full.dht",
     {},
     "4 2 9.9 1\n",
     {"chan_full.dht, line 8: \"4 2 9.9 1\" follows the file's last line \"end of the channel hot start\" (line 7)"}},
    {"dht_in_full_lake_level_against_its_volume",
     &full_lake_reader,
     "lake_full.dht",
     {{"lake 1 100.63741278413546", "lake 1 100.64741278413546"}},
     "",
     {"lake_full.dht, line 5: the level 100.647413 m of lake 1 over its 2 flooded cell(s) holds 52948.2557 m3, not the "
      "placed volume 52748.2557 m3"}},
    // The discharge file beside it.
    {"qht_cut_to_one_line",
     &channel_reader,
     "chan_hot.qht",
     {{"2 1 0.165738\n1 2 0.261752\n2 2 0.362468\n3 2 0.469502\n", ""}},
     "",
     {"Error in the channel hot-start discharge file chan_hot.qht: the file ends after line 1 with 1 of the 5 lines "
      "the network needs (one per node of each link with a section): node 2 of link 1 has none."}},
    {"qht_value_split_by_a_blank",
     &channel_reader,
     "chan_hot.qht",
     {{"3 2 0.469502", "3 2 0 469502"}},
     "",
     {"chan_hot.qht, line 5: \"3 2 0 469502\" holds more than its values: \"469502\" follows them; a line holds the "
      "node, the link and the discharge (m3/s)."}},
    {"qht_swapped_id",
     &channel_reader,
     "chan_hot.qht",
     {{"1 2 0.261752", "2 1 0.261752"}},
     "",
     {"chan_hot.qht, line 3: \"2 1 0.261752\" names node 2 of link 1; the line of node 1 of link 2 belongs here"}},
    {"qht_a_row_too_many",
     &channel_reader,
     "chan_hot.qht",
     {},
     "1 3 0.5\n",
     {"chan_hot.qht, line 6: \"1 3 0.5\" is a line more than the 5 nodes"}},
    // The soil's state file.
    {"state_value_split_by_a_comma",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n3 0.20000000000000001 40 4.5 ", "\n3 0.20000000000000001 40 4,5 "}},
     "",
     {"Error in the soil-moisture hot start's state file sm_hot.map.state, line 8: the value \"4,5\" of cell 3 is not "
      "a number."}},
    {"state_value_split_by_a_blank",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n3 0.20000000000000001 40 4.5 ", "\n3 0.20000000000000001 40 4 .5 "}},
     "",
     {"sm_hot.map.state, line 8: the row of cell 3 holds 17 values; the method's state needs 16."}},
    {"state_rows_swapped",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n2 0.20000000000000001 40 4.5 7.4423344814902421 0 0.33631253909090247 0.33631253909090247 "
       "0.039445667548005416 0.039445667548005416 450 4320 0 0 4321 1 0\n"
       "3 0.20000000000000001 40 4.5 7.4494678659517994 0 0.33639616057932514 0.33639616057932514 "
       "0.039517315905856498 0.039517315905856498 450 4320 0 0 4321 1 0\n",
       "\n3 0.20000000000000001 40 4.5 7.4494678659517994 0 0.33639616057932514 0.33639616057932514 "
       "0.039517315905856498 0.039517315905856498 450 4320 0 0 4321 1 0\n"
       "2 0.20000000000000001 40 4.5 7.4423344814902421 0 0.33631253909090247 0.33631253909090247 "
       "0.039445667548005416 0.039445667548005416 450 4320 0 0 4321 1 0\n"}},
     "",
     {"sm_hot.map.state, line 7: the row must begin with the cell number 2."}},
    {"state_row_beyond_the_grid",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "50 0 0 0\n",
     {"sm_hot.map.state, line 105: the file holds more than the 49 cells of the grid."}},
    {"state_row_beyond_the_grid_after_an_empty_line",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "\n50 0 0 0\n",
     {"sm_hot.map.state, line 106: the file holds more than the 49 cells of the grid."}},
    {"state_row_beyond_the_grid_before_the_water_in_transit",
     &redist_reader,
     "sm_hot.map.state",
     {{"\nin_transit_to_aquifer", "\n50 0.2 40 4.5 7.4 0 0.3 0.3 0.04 0.04 450 4320 0 0 4321 1 0\nin_transit_to_aquifer"}},
     "",
     {"sm_hot.map.state, line 55: \"50 0.2 40 4.5 7.4 0 0.3 0.3 0.04 0.04 450 4320 0 0 4321 1 0\" is not the line of "
      "the water in transit to the aquifer"}},
    {"state_cut_short",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "",
     {"sm_hot.map.state, line 53: the file ends before the row of cell 49."},
     "\n49 "},
    {"state_without_the_water_in_transit",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "",
     {"sm_hot.map.state, line 54: the file ends before its \"in_transit_to_aquifer recharge_cm surface_out_m "
      "table_exchange_cm streams_m3 lakes_m3 tile_drains_m3\" line."},
     "\nin_transit_to_aquifer"},
    {"state_water_in_transit_split",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n2 0 0 -0.0008746236862755552\n", "\n2 0 0 -0.0008746236862755552,0\n"}},
     "",
     {"sm_hot.map.state, line 57: the value \"-0.0008746236862755552,0\" of cell 2 is not a number."}},
    {"state_water_in_transit_cut_short",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "",
     {"sm_hot.map.state, line 103: the file ends before the row of cell 49."},
     "\n49 0 0 -0.00053849199463495978"},
    {"state_infiltration_below_zero",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n1 0.20000000000000001 40 4.5 7.4233592145800369 0 ",
       "\n1 0.20000000000000001 40 4.5 7.4233592145800369 -2147483649 "}},
     "",
     {"sm_hot.map.state, line 6: the infiltration_not_in_zone_m -2.14748e+09 of cell 1 lies below 0."}},
    {"state_store_beyond_its_zone",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n1 0.20000000000000001 40 4.5 ", "\n1 0.20000000000000001 40 465 "}},
     "",
     {"sm_hot.map.state, line 6: the zone_upper_store_cm 465 of cell 1 is more than its part of the zone holds: "
      "4.5 cm of an upper part 10 cm deep (the zone zone_depth_cm 40 cm) at a porosity of 0.45."}},
    {"state_lower_store_beyond_its_zone",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n1 0.20000000000000001 40 4.5 7.4233592145800369 ", "\n1 0.20000000000000001 40 4.5 74.233592145800369 "}},
     "",
     {"sm_hot.map.state, line 6: the zone_lower_store_cm 74.2336 of cell 1 is more than its part of the zone holds"}},
    {"state_pulse_infiltration_below_zero",
     &redist_reader,
     "sm_hot.map.state",
     {{" 0.039255097632321996 0.039255097632321996 450 ", " 0.039255097632321996 -0.039255097632321996 450 "}},
     "",
     {"sm_hot.map.state, line 6: the pulse_infiltration_m -0.0392551 of cell 1 lies below 0."}},
    {"state_step_marker_not_whole",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n2 0.20000000000000001 40 4.5 7.4423344814902421 0 0.33631253909090247 0.33631253909090247 "
       "0.039445667548005416 0.039445667548005416 450 4320 ",
       "\n2 0.20000000000000001 40 4.5 7.4423344814902421 0 0.33631253909090247 0.33631253909090247 "
       "0.039445667548005416 0.039445667548005416 450 4320.5 "}},
     "",
     {"sm_hot.map.state, line 7: the redistributed_step 4320.5 of cell 2 lies outside the whole numbers from 0."}},
    {"state_event_step_differs_between_cells",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n3 0.20000000000000001 40 4.5 7.4494678659517994 0 0.33639616057932514 0.33639616057932514 "
       "0.039517315905856498 0.039517315905856498 450 4320 0 0 4321 ",
       "\n3 0.20000000000000001 40 4.5 7.4494678659517994 0 0.33639616057932514 0.33639616057932514 "
       "0.039517315905856498 0.039517315905856498 450 4320 0 0 4322 "}},
     "",
     {"sm_hot.map.state, line 8: the event_step 4322 of cell 3 differs from the 4321 of cell 1: it is one value of "
      "the run."}},
    {"state_passed_beyond_the_infiltration",
     &ga_reader,
     "ga_sm.map.state",
     {{"\n2 0.20000000000000001 0.039442616848189872 0\n", "\n2 0.20000000000000001 0.039442616848189872 0.5\n"}},
     "",
     {"ga_sm.map.state, line 7: the passed_to_aquifer_m 0.5 of cell 2 is more than the event's infiltration "
      "event_infiltration_m 0.0394426 it is part of."}},
    {"state_infiltration_below_zero_green_ampt",
     &ga_reader,
     "ga_sm.map.state",
     {{"\n2 0.20000000000000001 0.039442616848189872 0\n", "\n2 0.20000000000000001 -0.039442616848189872 0\n"}},
     "",
     {"ga_sm.map.state, line 7: the event_infiltration_m -0.0394426 of cell 2 lies below 0."}},
    // How the writing run ended, on the file's last line (a file without it:
    // between events), and the water in transit between the aquifer and its
    // exchanges.
    {"intact_soil_state_ended_in_an_event", &redist_reader, "sm_hot.map.state", {}, "run_ended in_event 1\n", {}},
    {"state_run_end_event_0",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended in_event 0\n",
     {"sm_hot.map.state, line 105: \"run_ended in_event 0\" is not a line this program writes: \"run_ended "
      "between_events\", or \"run_ended in_event\" and the number of the event the run ended in (1 to 1999)."}},
    {"state_run_end_event_split",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended in_event 1,5\n",
     {"sm_hot.map.state, line 105: \"run_ended in_event 1,5\" is not a line this program writes"}},
    {"state_run_end_given_twice",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\nrun_ended in_event 1\n",
     {"sm_hot.map.state, line 106: \"run_ended in_event 1\" is not a line this program writes after the "
      "\"run_ended\" line"}},
    {"state_clock_of_no_process",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\nended_at 2451706\nprocess_clock sewer 60 2451706 2451706.001\n",
     {"sm_hot.map.state, line 107: \"process_clock sewer 60 2451706 2451706.001\" is not a line this program writes "
      "after the \"run_ended\" line"}},
    {"state_clocks_cut_short",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\nended_at 2451706\nprocess_clock overland 60 2451706 2451706.001\n",
     {"sm_hot.map.state, line 107: the file ends before the time the run ended and every process clock"}},
    {"state_exchange_columns_missing",
     &redist_reader,
     "sm_hot.map.state",
     {{"table_exchange_cm\n", "table_exchange_cm streams_m3 lakes_m3 tile_drains_m3\n"}},
     "",
     {"sm_hot.map.state, line 56: the row of cell 1 holds 3 values; the method's state needs 6."}},
    // What the file holds after the rows besides: the values behind the maps
    // in full, and after how the run ended the passes it made, each read
    // whole; a file that has neither (one a run wrote before they were
    // written) runs, as the intact cases above.
    {"intact_soil_state_with_maps_in_full_and_passes",
     &redist_reader,
     "sm_hot.map.state",
     {},
     maps_in_full() + "run_ended between_events\npass_origin 2451696.5 4320 10\n",
     {}},
    {"state_maps_in_full_without_the_heads",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "maps_in_full surface_depth_m\n",
     {"sm_hot.map.state, line 105: \"maps_in_full surface_depth_m\" is not the line of the values behind the maps: "
      "\"maps_in_full surface_depth_m head_m water_content\"."}},
    {"state_maps_in_full_depth_below_zero",
     &redist_reader,
     "sm_hot.map.state",
     {},
     maps_in_full(2, "2 -0.001 12.5"),
     {"sm_hot.map.state, line 107: the surface_depth_m -0.001 of cell 2 lies below 0."}},
    {"state_maps_in_full_head_split",
     &redist_reader,
     "sm_hot.map.state",
     {},
     maps_in_full(3, "3 0 12,5"),
     {"sm_hot.map.state, line 108: the value \"12,5\" of cell 3 is not a number."}},
    {"state_maps_in_full_cut_short",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "maps_in_full surface_depth_m head_m\n1 0 12.5\n",
     {"sm_hot.map.state, line 106: the file ends before the row of cell 2."}},
    {"state_maps_in_full_twice",
     &redist_reader,
     "sm_hot.map.state",
     {},
     maps_in_full() + maps_in_full(),
     {"sm_hot.map.state, line 155: the file holds a second \"maps_in_full\" block."}},
    {"state_passes_not_whole",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\npass_origin 2451696.5 4320.5 10\n",
     {"sm_hot.map.state, line 106: \"pass_origin 2451696.5 4320.5 10\" is not the line of the passes: "
      "\"pass_origin\" then the Julian day the writing run's passes counted from (above 0), the passes it made (a "
      "whole number from 0) and the time step in seconds (above 0)."}},
    {"state_passes_split",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\npass_origin 2451696.5 4320 10,5\n",
     {"sm_hot.map.state, line 106: \"pass_origin 2451696.5 4320 10,5\" is not the line of the passes"}},
    {"state_passes_without_the_time_step",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\npass_origin 2451696.5 4320\n",
     {"sm_hot.map.state, line 106: \"pass_origin 2451696.5 4320\" is not the line of the passes"}},
    {"state_passes_twice",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\npass_origin 2451696.5 4320 10\npass_origin 2451696.5 4320 10\n",
     {"sm_hot.map.state, line 107: the file holds a second \"pass_origin\" line."}},
    // The aquifer's sweep order is written under Richards columns alone.
    {"state_sweep_order_without_richards_columns",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\naquifer_sweep_order 2\n",
     {"sm_hot.map.state, line 106: \"aquifer_sweep_order 2\" belongs to the Richards columns over a simulated "
      "aquifer; this run has none."}},
    // Whether the table reached the ground, 0 or 1, and the weather hour's
    // rates, each within what a surface evaporates.
    {"state_table_reached_ground_of_2",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\ntable_reached_ground 2\n",
     {"sm_hot.map.state, line 106: \"table_reached_ground 2\" is not the line of whether the water table reached "
      "the ground: \"table_reached_ground\" then 0 (it had not) or 1 (it had, in some cell)."}},
    {"state_weather_hour_rate_of_1_cm_s",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\nweather_hour_rates pet_rate_cm_s et_demand_rate_cm_s\n1 1e-6 1e-6\n2 1 1e-6\n",
     {"sm_hot.map.state, line 108: the pet_rate_cm_s 1 of cell 2 is above 0.00277778 cm/s (10 cm/h), more than any "
      "surface evaporates."}},
    {"state_weather_hour_rates_twice",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "run_ended between_events\nweather_hour_rates pet_rate_cm_s et_demand_rate_cm_s\n" + [] {
       std::string rows;
       for (int i = 1; i <= 49; ++i) rows += std::to_string(i) + " 0 0\n";
       return rows;
     }() + "weather_hour_rates pet_rate_cm_s et_demand_rate_cm_s\n",
     {"sm_hot.map.state, line 156: the file holds a second \"weather_hour_rates\" block."}},
    // The passes belong to how the run ended: before its line they are a row
    // too many.
    // A flow area 5 % off the one the node's section holds at its surface
    // (the reader takes 1 % and 0.001 m2; a tolerance of 5 or 10 % lets it
    // through).
    {"dht_in_full_area_five_percent_off",
     &full_channel_reader,
     "chan_full.dht",
     {{"2 1 10.129112565424318 0.63612895502637878", "2 1 10.129112565424318 0.66793540277769772"}},
     "",
     {"chan_full.dht, line 3: the flow area 0.667935 m2 of node 2 of link 1 is not the 0.6361 m2 its section holds"}},
    // A lake's volume no step leaves beside its level: three times the
    // volume the level stands for, half a cubic metre, 1e11 m3.
    {"dht_lake_volume_three_times_its_level",
     &full_lake_reader,
     "lake_full.dht",
     {{"lake 1 100.63741278413546 52748.255682708084 ", "lake 1 100.63741278413546 158244.76704812425 "}},
     "",
     {"lake_full.dht, line 5: the volume 158244.767 m3 of lake 1 is not one its level 100.637413 m stands for"}},
    {"dht_lake_volume_of_half_a_cubic_metre",
     &full_lake_reader,
     "lake_full.dht",
     {{"lake 1 100.63741278413546 52748.255682708084 ", "lake 1 100.63741278413546 0.5 "}},
     "",
     {"lake_full.dht, line 5: the volume 0.5 m3 of lake 1 is not one its level 100.637413 m stands for"}},
    {"dht_lake_volume_of_1e11_m3",
     &full_lake_reader,
     "lake_full.dht",
     {{"lake 1 100.63741278413546 52748.255682708084 ", "lake 1 100.63741278413546 99999999999 "}},
     "",
     {"lake_full.dht, line 5: the volume 1e+11 m3 of lake 1 is not one its level"}},
    // Discharges the node's section does not carry at its depth, either way.
    {"qht_discharge_of_minus_50",
     &full_channel_reader,
     "chan_full.qht",
     {{"3 2 0.46950186990060438", "3 2 -50"}},
     "",
     {"chan_full.qht, line 6: the discharge -50 m3/s of node 3 of link 2 is more than its section carries either way"}},
    {"qht_discharge_of_1e30",
     &full_channel_reader,
     "chan_full.qht",
     {{"1 1 0.076882078288782907", "1 1 1e30"}},
     "",
     {"chan_full.qht, line 2: the discharge 1e+30 m3/s of node 1 of link 1 is more than its section carries"}},
    {"qht_discharge_of_minus_1e30",
     &full_channel_reader,
     "chan_full.qht",
     {{"1 1 0.076882078288782907", "1 1 -1e30"}},
     "",
     {"chan_full.qht, line 2: the discharge -1e+30 m3/s of node 1 of link 1 is more than its section carries"}},
    {"qht_discharge_of_1e11",
     &full_channel_reader,
     "chan_full.qht",
     {{"2 2 0.36246814638419306", "2 2 1e11"}},
     "",
     {"chan_full.qht, line 5: the discharge 1e+11 m3/s of node 2 of link 2 is more than its section carries"}},
    // Infiltration not yet in the zone beyond what the zone can take.
    {"state_infiltration_not_in_zone_of_1000_m",
     &redist_reader,
     "sm_hot.map.state",
     {{"\n1 0.20000000000000001 40 4.5 7.4233592145800369 0 ", "\n1 0.20000000000000001 40 4.5 7.4233592145800369 1000 "}},
     "",
     {"sm_hot.map.state, line 6: the infiltration_not_in_zone_m 1000 of cell 1 is more than its zone can take: "
      "0.18 m"}},
    // A head in full that is not the one the WATER_TABLE map gives.
    {"state_maps_in_full_head_of_1e30",
     &redist_reader,
     "sm_hot.map.state",
     {},
     maps_in_full(2, "2 0 1e30"),
     {"sm_hot.map.state, line 107: the water table hot_heads.map (card WATER_TABLE) gives cell 2 a head of 14.339930 m; "
      "the run that wrote this state file"}},
    {"state_passes_before_the_run_end",
     &redist_reader,
     "sm_hot.map.state",
     {},
     "pass_origin 2451696.5 4320 10\nrun_ended between_events\n",
     {"sm_hot.map.state, line 105: the file holds more than the 49 cells of the grid."}},
};

void PrintTo(const damaged_case& c, std::ostream* os) { *os << c.name; }

class DamagedHotStart : public ::testing::TestWithParam<damaged_case> {};

TEST_P(DamagedHotStart, IsRefusedNamingTheFileAndLineAndNothingIsWritten) {
  const damaged_case& c = GetParam();
  temp_dir dir;
  fs::copy(data / c.by->fixture, dir.path(), fs::copy_options::recursive);
  for (const char* f : c.by->taken) fs::copy_file(files / f, dir / f, fs::copy_options::overwrite_existing);
  set_cards(dir / c.by->project, c.by->cards);
  std::string text = edited_text(read_file(dir / c.file), c.edits);
  if (c.cut_at) {
    const std::size_t cut = text.find(c.cut_at);
    ASSERT_NE(cut, std::string::npos) << c.cut_at;
    text.resize(cut);
  }
  write_file(dir / c.file, text + c.appended);
  e2e_case run;
  run.args = {c.by->project};
  const e2e_result r = run_torva(run, dir.path().string());
  if (c.stdout_has.empty()) {
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "outlet.hyd"));
    return;
  }
  EXPECT_NE(r.status, 0) << r.out;
  for (const std::string& s : c.stdout_has) EXPECT_NE(r.out.find(s), std::string::npos) << s << "\n" << r.out;
  for (const char* written : {"outlet.hyd", "hotstart_file", "sm_out.map", "chan_out.dht", "chan_out.dht.writing"})
    EXPECT_FALSE(fs::exists(dir / written)) << written;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedHotStart, ::testing::ValuesIn(damaged_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An overland map that is not the surface the state file beside it was
// written with (here dry where the state's run left 2 cm on cell 5): the
// surface of one moment with the soil of another, refused naming the state
// file's line, the map and the cell; the map of that surface runs.
TEST(DamagedHotStart, AnOverlandMapOfAnotherMomentIsRefused) {
  for (const bool agrees : {true, false}) {
    temp_dir dir;
    fs::copy(data / redist_reader.fixture, dir.path(), fs::copy_options::recursive);
    for (const char* f : redist_reader.taken) fs::copy_file(files / f, dir / f, fs::copy_options::overwrite_existing);
    set_cards(dir / redist_reader.project, std::string(redist_reader.cards) + "READ_OV_HOTSTART ov_in.map\n");
    // The heads map's header with a depth per cell: 0, and 2 cm on cell 5
    // where the map agrees.
    std::istringstream heads(read_file(files / "hot_heads.map"));
    std::string map, line;
    for (int k = 0; k < 6 && std::getline(heads, line); ++k) map += line + "\n";
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 7; ++c) map += r == 0 && c == 4 && agrees ? "0.020000 " : "0.000000 ";
      map += "\n";
    }
    write_file(dir / "ov_in.map", map);
    write_file(dir / "sm_hot.map.state",
               read_file(dir / "sm_hot.map.state") + maps_in_full(5, "5 0.02 " + [] {
                 std::istringstream h(read_file(files / "hot_heads.map"));
                 std::string w;
                 for (int k = 0; k < 12 + 5; ++k) h >> w;
                 return w;
               }()));
    const e2e_result r = run_torva({.args = {redist_reader.project}}, dir.path().string());
    if (agrees) {
      EXPECT_EQ(r.status, 0) << r.out;
      continue;
    }
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("sm_hot.map.state, line 110: the overland hot start ov_in.map (card READ_OV_HOTSTART) gives "
                         "cell 5 a surface depth of 0.000000 m; the run that wrote this state file left 0.02 m there "
                         "(surface_depth_m). The map and the state file are not of one moment"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir / "outlet.hyd"));
  }
}

// Water in transit between the aquifer and the streams of the run that wrote
// the file has nowhere to go in a run without a channel network: refused,
// naming the file, the line and the cell; the same block with nothing in
// transit runs.
TEST(DamagedHotStart, WaterInTransitToAStreamThisRunLacksIsRefused) {
  for (const bool held : {false, true}) {
    temp_dir dir;
    fs::copy(data / redist_reader.fixture, dir.path(), fs::copy_options::recursive);
    for (const char* f : redist_reader.taken) fs::copy_file(files / f, dir / f, fs::copy_options::overwrite_existing);
    set_cards(dir / redist_reader.project, redist_reader.cards);
    // Every row of the transit block gains the three exchanges; cell 2's
    // stream took 5 m3 from the aquifer.
    const std::string text = read_file(dir / "sm_hot.map.state");
    const std::string header = "in_transit_to_aquifer recharge_cm surface_out_m table_exchange_cm\n";
    const std::size_t block = text.find(header);
    ASSERT_NE(block, std::string::npos);
    std::string out = text.substr(0, block) + "in_transit_to_aquifer recharge_cm surface_out_m table_exchange_cm "
                                                "streams_m3 lakes_m3 tile_drains_m3\n";
    std::istringstream rows(text.substr(block + header.size()));
    std::string row;
    for (int cell = 1; std::getline(rows, row); ++cell) out += row + (held && cell == 2 ? " 5 0 0\n" : " 0 0 0\n");
    write_file(dir / "sm_hot.map.state", out);
    e2e_case run{.name = "nothing_in_transit", .args = {redist_reader.project}};
    if (held)
      run = setup_refusal("stream_transit", "", {redist_reader.project}, {},
                          {"Error in the soil-moisture hot start's state file sm_hot.map.state, line 57: cell 2 holds "
                           "5 m3 in transit between the aquifer and the streams routed by the channel network; this "
                           "run has no such exchange."});
    check_case_in(run, dir.path().string());
  }
}

// A channel lake carries the volume it holds and, apart, the volume its
// level and cells stand for (a change since its edge last moved): a line
// whose two differ starts the lake with the first, the water it holds.
TEST(DamagedHotStart, AChannelLakeStartsWithTheVolumeItHoldsNotTheOneItsEdgeStandsFor) {
  temp_dir dir;
  fs::copy(data / full_lake_reader.fixture, dir.path(), fs::copy_options::recursive);
  for (const char* f : full_lake_reader.taken) fs::copy_file(files / f, dir / f);
  set_cards(dir / full_lake_reader.project, full_lake_reader.cards);
  apply_file_edits(dir.path(), {{"lake_full.dht", "lake 1 100.63741278413546 52748.255682708084 ",
                                 "lake 1 100.63741278413546 53248.255682708084 "}});
  const e2e_result r = run_torva({.args = {full_lake_reader.project}}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string s = read_file(dir / "summary.txt");
  EXPECT_NE(s.find("initial volume in lakes                 53248.3"), std::string::npos) << s;
  EXPECT_NEAR(summary_number(s, "GLOBAL MASS BALANCE CALCULATIONS", "Initial volume in perennial lakes"), 53248.26,
              0.006)
      << s;
}

// One rule names the pair reading and writing: a name with ".dht" or ".qht"
// is the pair's base with that ending, any other the base. A depth file that
// is not there is named as looked for, without the naming step's line
// before the message; a state file that is not there, the same.
TEST(ChannelHotStartNames, ThePairIsNamedOneWayReadingAndWriting) {
  temp_dir dir;
  fs::copy(data / full_channel_reader.fixture, dir.path(), fs::copy_options::recursive);
  for (const char* f : full_channel_reader.taken) fs::copy_file(files / f, dir / f);
  set_cards(dir / "chan.prj", "READ_CHAN_HOTSTART chan_full.dht\nWRITE_CHAN_HOTSTART chan_out.dht\nTOT_TIME 5\n");
  const e2e_result r = run_torva({.args = {"chan.prj"}}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir / "chan_out.dht"));
  EXPECT_TRUE(fs::exists(dir / "chan_out.qht"));
  EXPECT_FALSE(fs::exists(dir / "chan_out.dht.dht"));
  EXPECT_FALSE(fs::exists(dir / "chan_out.dht.writing"));
  EXPECT_EQ(read_file(dir / "chan_out.dht").rfind("TORVA channel hot start: node link", 0), 0u);
}

TEST(ChannelHotStartNames, AMissingHotStartIsNamedAsLookedFor) {
  temp_dir dir;
  fs::copy(data / "hot_start_channel", dir.path(), fs::copy_options::recursive);
  set_cards(dir / "chan.prj", "READ_CHAN_HOTSTART ch1\n");
  const e2e_result r = run_torva({.args = {"chan.prj"}}, dir.path().string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Error: the channel hot start ch1.dht is not there (card READ_CHAN_HOTSTART ch1: the pair "
                       "ch1.dht and ch1.qht); looked for it in: "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Error getting new filename"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "outlet.hyd"));

  // The soil's state file: its own message alone.
  temp_dir soil;
  fs::copy(data / redist_reader.fixture, soil.path(), fs::copy_options::recursive);
  for (const char* f : {"sm_hot.map", "hot_heads.map"}) fs::copy_file(files / f, soil / f);
  set_cards(soil / redist_reader.project, redist_reader.cards);
  const e2e_result s = run_torva({.args = {redist_reader.project}}, soil.path().string());
  EXPECT_NE(s.status, 0);
  EXPECT_NE(s.out.find("has no state file sm_hot.map.state beside it"), std::string::npos) << s.out;
  EXPECT_EQ(s.out.find("Error getting new filename"), std::string::npos) << s.out;
}

// A depth file as written now comes with its discharge file: one alone is
// half a hot start, refused naming the file missing; an older depth file
// alone still runs (its channels start without flow).
TEST(ChannelHotStartNames, ADepthFileInFullNeedsItsDischargeFile) {
  for (const reader* by : {&full_channel_reader, &channel_reader}) {
    temp_dir dir;
    fs::copy(data / by->fixture, dir.path(), fs::copy_options::recursive);
    fs::copy_file(files / by->taken[0], dir / by->taken[0]);
    set_cards(dir / by->project, by->cards);
    const e2e_result r = run_torva({.args = {by->project}}, dir.path().string());
    if (by == &channel_reader) {
      EXPECT_EQ(r.status, 0) << r.out;
      continue;
    }
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("Error: the channel hot start chan_full.dht (card READ_CHAN_HOTSTART) has no discharge file "
                         "chan_full.qht beside it"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(fs::exists(dir / "outlet.hyd"));
  }
}

// A rolling hot start (read and written under one name) whose write fails
// at the run's end (a file-size limit the state file passes) keeps the
// earlier map and state file whole, says so, and leaves nothing beside.
TEST(RollingHotStart, AWriteThatFailsKeepsTheEarlierFiles) {
  temp_dir dir;
  fs::copy(data / redist_reader.fixture, dir.path(), fs::copy_options::recursive);
  for (const char* f : redist_reader.taken) fs::copy_file(files / f, dir / f, fs::copy_options::overwrite_existing);
  set_cards(dir / redist_reader.project, std::string(redist_reader.cards) + "WRITE_SM_HOTSTART sm_hot.map\n");
  const std::string map = read_file(dir / "sm_hot.map"), state = read_file(dir / "sm_hot.map.state");
  e2e_case c{.args = {redist_reader.project}, .limits = "ulimit -f 20"};
  const e2e_result r = run_torva(c, dir.path().string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Error: could not write the file sm_hot.map.writing.state: File too large."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("was not written whole: the earlier sm_hot.map and sm_hot.map.state are kept as they were"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(read_file(dir / "sm_hot.map"), map);
  EXPECT_EQ(read_file(dir / "sm_hot.map.state"), state);
  EXPECT_FALSE(fs::exists(dir / "sm_hot.map.writing"));
  EXPECT_FALSE(fs::exists(dir / "sm_hot.map.writing.state"));
  // Without the limit the same run writes both anew, in place.
  const e2e_result again = run_torva({.args = {redist_reader.project}}, dir.path().string());
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(read_file(dir / "sm_hot.map.state"), state);
  EXPECT_FALSE(fs::exists(dir / "sm_hot.map.writing.state"));
}

// The channel pair read and written under one name: written beside and put
// in place at the end; where the beside name cannot be written (a folder of
// that name), the earlier pair stays whole and the run says so.
TEST(RollingHotStart, AChannelPairThatCannotBeWrittenKeepsTheEarlierOne) {
  temp_dir dir;
  fs::copy(data / full_channel_reader.fixture, dir.path(), fs::copy_options::recursive);
  for (const char* f : full_channel_reader.taken) fs::copy_file(files / f, dir / f);
  set_cards(dir / "chan.prj", "READ_CHAN_HOTSTART chan_full\nWRITE_CHAN_HOTSTART chan_full\nTOT_TIME 5\n");
  const std::string depth = read_file(dir / "chan_full.dht"), discharge = read_file(dir / "chan_full.qht");
  fs::create_directory(dir / "chan_full.qht.writing");
  const e2e_result r = run_torva({.args = {"chan.prj"}}, dir.path().string());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Error: Can't open output file: chan_full.qht"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(dir / "chan_full.dht"), depth);
  EXPECT_EQ(read_file(dir / "chan_full.qht"), discharge);
  EXPECT_FALSE(fs::exists(dir / "chan_full.dht.writing"));
  fs::remove(dir / "chan_full.qht.writing");
  const e2e_result again = run_torva({.args = {"chan.prj"}}, dir.path().string());
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_NE(read_file(dir / "chan_full.dht"), depth);
  EXPECT_FALSE(fs::exists(dir / "chan_full.dht.writing"));
}

// How hot/ itself is in the second run's way: made read-only (which does
// not stop a run as root), a file of that name where the folder was, or no
// folder at all (the earlier hot/ put aside), which stop every user. Each
// is found at set-up, before the run writes anything.
enum class hot_folder { as_is, read_only, a_file, missing };

// A run's hot starts are one set: written beside their names and put in
// place together once every one is whole. A first run writes the set
// (under hot/: the overland map, the soil map and its state file, with the
// aquifer's hotstart_file; or the channel pair with the overland map); a
// second writes it again with one thing in its way. Each time the second
// run exits non-zero, says which files are kept (console and the summary's
// warnings), lists no hot start as written, and every earlier file of the
// set is byte-identical: those it had put in place already go back. A
// hot-start folder in the way stops the run at set-up, naming the card, the
// file and why, and every earlier file (the summary and hydrograph too) is
// byte-identical.
struct rolling_case {
  const char* name;
  const char* fixture;
  const char* project;
  const char* cards;
  std::vector<std::string> set;      // the set's files, under the folder
  std::vector<std::string> blocked;  // folders made where a file of the second run goes
  const char* limits = "";
  std::string stdout_has = "";
  hot_folder folder = hot_folder::as_is;
};

const char* const soil_set_cards = "WRITE_SM_HOTSTART hot/sm_hot.map\nWRITE_OV_HOTSTART hot/ov_hot.map\nTOT_TIME 20\n";
const std::vector<std::string> soil_set = {"hot/ov_hot.map", "hot/sm_hot.map", "hot/sm_hot.map.state",
                                           "hotstart_file"};
const char* const channel_set_cards = "WRITE_CHAN_HOTSTART hot/chan_hot\nWRITE_OV_HOTSTART hot/ov_hot.map\nTOT_TIME 5\n";
const std::vector<std::string> channel_set = {"hot/chan_hot.dht", "hot/chan_hot.qht", "hot/ov_hot.map"};

const std::string overland_folder_refused =
    "Error: card WRITE_OV_HOTSTART names the file hot/ov_hot.map, which the run writes at its end, but the folder ";

const rolling_case rolling_cases[] = {
    {"read_only_hot_start_folder", "hot_start", "redist.prj", soil_set_cards, soil_set, {}, "", overland_folder_refused,
     hot_folder::read_only},
    {"hot_start_folder_a_file", "hot_start", "redist.prj", soil_set_cards, soil_set, {}, "", overland_folder_refused,
     hot_folder::a_file},
    {"hot_start_folder_missing", "hot_start", "redist.prj", soil_set_cards, soil_set, {}, "", overland_folder_refused,
     hot_folder::missing},
    // The card as the project gives it (EXPLIC_BACKWATER stores the same name).
    {"channel_hot_start_folder_a_file", "hot_start_channel", "chan.prj", channel_set_cards, channel_set, {}, "",
     "Error: card WRITE_CHAN_HOTSTART names the file hot/chan_hot.dht, which the run writes at its end, but the "
     "folder ", hot_folder::a_file},
    {"overland_map_writing_blocked", "hot_start", "redist.prj", soil_set_cards, soil_set,
     {"hot/ov_hot.map.writing"}, "", "Can't open overland hotstart file for writing: hot/ov_hot.map"},
    {"soil_map_writing_blocked", "hot_start", "redist.prj", soil_set_cards, soil_set, {"hot/sm_hot.map.writing"},
     "", "Can't open soil moisture hotstart file for writing: hot/sm_hot.map"},
    {"soil_state_writing_blocked", "hot_start", "redist.prj", soil_set_cards, soil_set,
     {"hot/sm_hot.map.writing.state"}, "", "unable to write the file hot/sm_hot.map.writing.state"},
    {"aquifer_heads_writing_blocked", "hot_start", "redist.prj", soil_set_cards, soil_set,
     {"hotstart_file.writing"}, "", "Can't open gw hot start map for writing out hotstart info: hotstart_file"},
    // A file-size limit the maps pass and the soil's state file does not.
    {"soil_state_failing_alone", "hot_start", "redist.prj", soil_set_cards, soil_set, {}, "ulimit -f 20",
     "could not write the file hot/sm_hot.map.writing.state: File too large"},
    // A name that does not take its file: the overland map is put in place
    // and goes back.
    {"soil_state_cannot_be_put_in_place", "hot_start", "redist.prj", soil_set_cards, soil_set, {}, "",
     "Error: could not put "},
    {"depth_file_writing_blocked", "hot_start_channel", "chan.prj", channel_set_cards, channel_set,
     {"hot/chan_hot.dht.writing"}, "", "Error: Can't open output file: hot/chan_hot.dht"},
    {"discharge_file_writing_blocked", "hot_start_channel", "chan.prj", channel_set_cards, channel_set,
     {"hot/chan_hot.qht.writing"}, "", "Error: Can't open output file: hot/chan_hot.qht"},
    {"overland_map_beside_the_pair_blocked", "hot_start_channel", "chan.prj", channel_set_cards, channel_set,
     {"hot/ov_hot.map.writing"}, "", "Can't open overland hotstart file for writing: hot/ov_hot.map"},
    // The depth file goes in place first, then the discharge file cannot.
    {"discharge_file_cannot_be_put_in_place", "hot_start_channel", "chan.prj", channel_set_cards, channel_set, {},
     "", "in place as "},
};

void PrintTo(const rolling_case& c, std::ostream* os) { *os << c.name; }

class RollingHotStartSet : public ::testing::TestWithParam<rolling_case> {};

TEST_P(RollingHotStartSet, AFailureAnywhereKeepsEveryEarlierFileOfTheSet) {
  const rolling_case& c = GetParam();
  if (c.folder == hot_folder::read_only && ::geteuid() == 0)
    GTEST_SKIP() << "run as root, a read-only folder does not stop a write; hot_start_folder_a_file blocks the "
                    "folder for every user and the folders in the way below each file";
  temp_dir dir;
  fs::copy(data / c.fixture, dir.path(), fs::copy_options::recursive);
  fs::create_directory(dir / "hot");
  set_cards(dir / c.project, c.cards);
  const e2e_result one = run_torva({.args = {c.project}}, dir.path().string());
  ASSERT_EQ(one.status, 0) << one.out;
  std::vector<std::string> earlier;
  for (const std::string& f : c.set) earlier.push_back(read_file(dir / f));
  const std::string summary_before = read_file(dir / "summary.txt"), outlet_before = read_file(dir / "outlet.hyd");
  // The later runs end at another moment under heavier rain (the first
  // leaves the 7 x 7 surface dry): every file of their set differs from the
  // earlier one, so a file put in place shows.
  set_cards(dir / c.project, "TOT_TIME 10\nRAIN_INTENSITY 200\n");
  for (const std::string& b : c.blocked) fs::create_directory(dir / b);
  // A file of the set put in place after others: a folder under its name.
  std::string in_the_way;
  if (std::string(c.name).ends_with("cannot_be_put_in_place")) {
    in_the_way = c.fixture == std::string("hot_start") ? "hot/sm_hot.map.state" : "hot/chan_hot.qht";
    fs::rename(dir / in_the_way, dir / (in_the_way + ".kept"));
    fs::create_directory(dir / in_the_way);
  }
  const std::string a_file = "the hot-start folder's name taken by a file\n";
  if (c.folder == hot_folder::read_only) fs::permissions(dir / "hot", fs::perms::owner_write, fs::perm_options::remove);
  if (c.folder == hot_folder::a_file || c.folder == hot_folder::missing) fs::rename(dir / "hot", dir / "hot.kept");
  if (c.folder == hot_folder::a_file) write_file(dir / "hot", a_file);
  const e2e_result two = run_torva({.args = {c.project}, .limits = c.limits}, dir.path().string());
  if (c.folder == hot_folder::read_only) fs::permissions(dir / "hot", fs::perms::owner_write, fs::perm_options::add);
  if (c.folder == hot_folder::a_file) {
    EXPECT_EQ(read_file(dir / "hot"), a_file);
    fs::remove(dir / "hot");
  }
  if (c.folder == hot_folder::missing) {
    EXPECT_FALSE(fs::exists(dir / "hot"));
  }
  if (c.folder == hot_folder::a_file || c.folder == hot_folder::missing) fs::rename(dir / "hot.kept", dir / "hot");
  EXPECT_NE(two.status, 0) << two.out;
  EXPECT_NE(two.out.find(c.stdout_has), std::string::npos) << c.stdout_has << "\n" << two.out;
  if (c.folder != hot_folder::as_is) {
    const char* why = c.folder == hot_folder::a_file    ? "/hot is a file, not a folder.\n"
                      : c.folder == hot_folder::missing ? "/hot does not exist.\n"
                                                        : "/hot cannot be written (Permission denied).\n";
    EXPECT_NE(two.out.find(why), std::string::npos) << why << "\n" << two.out;
    EXPECT_EQ(two.out.find("Running...."), std::string::npos) << two.out;
    EXPECT_EQ(read_file(dir / "summary.txt"), summary_before);
    EXPECT_EQ(read_file(dir / "outlet.hyd"), outlet_before);
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(e.path().string().find(".writing"), std::string::npos) << e.path();
  } else {
    const std::string kept = "was not written whole: the earlier ";
    EXPECT_NE(two.out.find(kept), std::string::npos) << two.out;
    const std::string summary = read_file(dir / "summary.txt");
    const std::size_t warnings =
        summary.find("THE FOLLOWING WARNINGS ARE GIVEN FOR THE RUN:\n-The run's set of hot starts ");
    EXPECT_NE(warnings, std::string::npos) << summary;
    EXPECT_NE(summary.find(kept, warnings), std::string::npos) << summary;
    // The console's line and the summary's warning name every file of the set.
    for (const std::string* text : {&two.out, &summary}) {
      const std::size_t at = text->find("The run's set of hot starts ");
      const std::string line = at == std::string::npos ? "" : text->substr(at, text->find('\n', at) - at);
      for (const std::string& f : c.set) EXPECT_NE(line.find(f), std::string::npos) << f << "\n" << line;
    }
    EXPECT_EQ(summary.find("THE FOLLOWING HOT STARTS WERE WRITTEN"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("hot start: "), std::string::npos) << summary;
  }
  if (!in_the_way.empty()) {
    EXPECT_TRUE(fs::is_directory(dir / in_the_way));
    fs::remove(dir / in_the_way);
    fs::rename(dir / (in_the_way + ".kept"), dir / in_the_way);
  }
  for (std::size_t k = 0; k < c.set.size(); ++k) EXPECT_EQ(read_file(dir / c.set[k]), earlier[k]) << c.set[k];
  // Nothing is left beside the names but the folders in the way.
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.path().string().find(".writing") != std::string::npos) {
      EXPECT_TRUE(e.is_directory()) << e.path();
    }
  // Out of the way, the same run puts a new set in place and lists it.
  for (const std::string& b : c.blocked) fs::remove(dir / b);
  const e2e_result three = run_torva({.args = {c.project}}, dir.path().string());
  ASSERT_EQ(three.status, 0) << three.out;
  EXPECT_NE(read_file(dir / "summary.txt").find("THE FOLLOWING HOT STARTS WERE WRITTEN:\n     "), std::string::npos);
  for (std::size_t k = 0; k < c.set.size(); ++k) {
    EXPECT_TRUE(fs::exists(dir / c.set[k])) << c.set[k];
    EXPECT_NE(read_file(dir / c.set[k]), earlier[k]) << c.set[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Set, RollingHotStartSet, ::testing::ValuesIn(rolling_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace torva_test
