// Nothing a user has is lost to a run. A run whose outputs would write over a
// file it reads, or two of whose outputs would share one file (by whatever
// path the names reach it), is refused at set-up naming both cards and the
// file, and leaves every file as it was, writing none. A hot start read at
// set-up and written under the same name at the end (a rolling forecast)
// runs. A set-up cut short by a signal, like a refused one, leaves every file
// the user had as it was; the earlier summary is kept and the run's own, with
// its message, is written beside it. A batch or a calibration whose run is
// refused so starts no further run and writes none of its own files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "e2e_harness.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

// The earlier run's files, as a user has them when the next run starts.
const std::pair<const char*, const char*> earlier_run[] = {
    {"outlet.hyd", "0.0 0.000\n10.0 0.125\n"},
    {"summary.txt", "the earlier run's summary\n"},
    {"out_time.out", "total time (s):     0.01\n"},
};

struct collision_case {
  std::string name;
  std::string cards;                 // set in minimal.prj
  std::string message;               // on the console
  std::vector<std::pair<std::string, std::string>> files{};  // written before the run
  std::vector<std::pair<std::string, std::string>> links{};  // symbolic link, its target
  std::string fixture = "minimal_project";
  std::string project = "minimal.prj";
  std::vector<std::string> options{};  // before the project on the command line
  std::string also{};                  // on the console too: the other card of the pair
  std::string input{};                 // on the command line in place of the project: a calibration's input file
};

void PrintTo(const collision_case& c, std::ostream* os) { *os << c.name; }

class OutputCollision : public ::testing::TestWithParam<collision_case> {};

TEST_P(OutputCollision, RefusedAndEveryFileKept) {
  const collision_case& c = GetParam();
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / c.fixture, dir.path(), fs::copy_options::recursive);
  for (const auto& [name, text] : earlier_run) write_file(dir / name, text);
  for (const auto& [name, text] : c.files) {
    fs::create_directories((dir / name).parent_path());
    write_file(dir / name, text);
  }
  for (const auto& [link, target] : c.links) fs::create_symlink(target, dir / link);
  set_cards(dir / c.project, c.cards);
  const auto before = files_of(dir.path());
  std::vector<std::string> args = c.options;
  args.push_back(c.input.empty() ? c.project : c.input);
  const e2e_result r = run_torva({.args = args}, dir.path().string());
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(c.message), std::string::npos);
  EXPECT_NE(r.out.find(c.also), std::string::npos);
  EXPECT_EQ(r.out.find("Running...."), std::string::npos);
  EXPECT_EQ(files_of(dir.path()), before);
}

const collision_case collision_cases[] = {
    {"output_over_the_project_file", "OUTLET_HYDRO minimal.prj",
     "Error: card OUTLET_HYDRO would write over minimal.prj ("},
    {"summary_over_the_mask", "SUMMARY mask.map", "Error: card SUMMARY would write over mask.map ("},
    {"two_outputs_in_one_file", "SUMMARY summary.txt\nOUTLET_HYDRO summary.txt",
     "Error: card SUMMARY and card OUTLET_HYDRO would both write summary.txt ("},
    {"output_over_the_elevations", "OUTLET_HYDRO elev.map", "), which the run reads (card ELEVATION)."},
    // The same file by another path: a folder and back, a symbolic link.
    {"output_over_an_input_by_another_path", "OUTLET_HYDRO sub/../elev.map",
     "), which the run reads (card ELEVATION).", {{"sub/keep.txt", "kept\n"}}},
    {"output_over_an_input_through_a_link", "WATERSHED_MASK mask_link.map\nOUTLET_HYDRO mask.map",
     "), which the run reads (card WATERSHED_MASK).", {}, {{"mask_link.map", "mask.map"}}},
    // The output folder is applied: the hydrograph goes where the elevations are read.
    {"output_folder_applied", "OUTPUT_FOLDER out\nELEVATION out/elev.map\nOUTLET_HYDRO elev.map",
     "), which the run reads (card ELEVATION).",
     {{"out/elev.map", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n"
                       "10.0 9.0 10.0\n9.0 8.0 9.0\n10.0 7.0 10.0\n"}}},
    // A batch run's prefix is applied: its hydrograph goes to 0000_elev.map.
    {"batch_prefix_applied", "ELEVATION 0000_elev.map\nOUTLET_HYDRO elev.map",
     "Error: card OUTLET_HYDRO would write over elev.map (",
     {{"0000_elev.map", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n"
                        "10.0 9.0 10.0\n9.0 8.0 9.0\n10.0 7.0 10.0\n"}},
     {}, "minimal_project", "minimal.prj", {"-b1"}},
    // An inset model's boundary output over the inset's own mask.
    {"xy_output_over_its_mask", "XYBDYOUTPUT_OVDEP inset_mask.map",
     "Error: card XYBDYOUTPUT_OVDEP would write over inset_mask.map (", {}, {}, "xy", "outer.prj"},
    // The nutrient cards' files: a species' outlet series over an initial value map.
    {"nutrient_series_over_an_input", "OV_INIT_NO3 no3.conc\nOUT_HYD_NO3 no3",
     "Error: card OUT_HYD_NO3 would write over no3.conc (", {{"no3.conc", "a map\n"}}, {}, "nutrients", "nutr.prj"},
    {"output_over_the_aquatic_environment", "OUTLET_HYDRO aq.env", "), which the run reads (card AQ_ENV).", {}, {},
     "nutrients", "nutr.prj"},
    // A map card's folder of numbered grid files over an input read there.
    {"map_folder_over_an_input", "MAP_FREQ 30\nDEPTH maps\nELEVATION maps/depth.0002.asc",
     "Error: card DEPTH would write over maps/depth.NNNN.asc (",
     {{"maps/depth.0002.asc", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n"
                              "10.0 9.0 10.0\n9.0 8.0 9.0\n10.0 7.0 10.0\n"}}},
    // Only a hot start rolls over onto itself: another kind's input does not.
    {"hot_start_over_another_kind", "READ_OV_HOTSTART hot.map\nWRITE_SM_HOTSTART hot.map",
     "Error: card WRITE_SM_HOTSTART would write over hot.map (",
     {{"hot.map", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n"
                  "0 0 0\n0 0 0\n0 0 0\n"}}},
    // The state file beside a soil-moisture hot start read is an input too.
    {"output_over_the_state_file_read", "READ_SM_HOTSTART sm_in.map\nOUTLET_HYDRO sm_in.map.state",
     "Error: card OUTLET_HYDRO would write over sm_in.map.state (",
     {{"sm_in.map", "a map\n"}, {"sm_in.map.state", "a state\n"}}, {}, "hot_start", "ga.prj", {},
     "), which the run reads (card READ_SM_HOTSTART)."},
    // A hot start is written first beside its name: that name is an output too.
    {"hot_start_written_beside_over_an_input", "READ_OV_HOTSTART ov.map.writing\nWRITE_OV_HOTSTART ov.map",
     "Error: card WRITE_OV_HOTSTART (written first as ov.map.writing) would write over ov.map.writing (",
     {{"ov.map.writing", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n0 0 0\n0 0 0\n0 0 0\n"}}},
    // The constituent state written beside the hot starts is an output of its own.
    {"constituent_state_over_the_hydrograph", "WRITE_OV_HOTSTART ov.map\nOUTLET_HYDRO ov.map.constituents",
     "Error: card OUTLET_HYDRO and the constituent state beside card WRITE_OV_HOTSTART would both write "
     "ov.map.constituents (",
     {}, {}, "ov_contam", "decay.prj"},
    // Each line of a card that may repeat names a file: the first of two series files.
    {"output_over_a_repeated_cards_first_file", "TIME_SERIES_FILE series2.txt\nOUTLET_HYDRO series.txt",
     "Error: card OUTLET_HYDRO would write over series.txt (",
     {{"series2.txt", "TORVA_TS\ninflow_c\nRELATIVE\n0 0 0 0 0 4.0\nEND_TS\n"}}, {}, "project_input",
     "two_series.prj", {}, "), which the run reads (card TIME_SERIES_FILE)."},
    // Files the run writes under names of its own when its cards mean it will.
    {"groundwater_hot_start_over_the_mask", "WATERSHED_MASK hotstart_file",
     "Error: the groundwater hot start (card GW_SIMULATION) would write over hotstart_file (",
     {{"hotstart_file", "a map\n"}}, {}, "hot_start", "ga.prj", {}, "), which the run reads (card WATERSHED_MASK)."},
    {"saturated_sources_over_the_elevations", "ELEVATION satsource_file",
     "Error: the saturated source map (card WATER_TABLE) would write over satsource_file (",
     {{"satsource_file", "a map\n"}}, {}, "hot_start", "ga.prj", {}, "), which the run reads (card ELEVATION)."},
    {"evaporation_output_over_the_elevations", "ELEVATION evap_out",
     "Error: the evaporation output (card INF_REDIST, INF_LAYERED_SOIL or INF_RICHARDS) would write over evap_out (",
     {{"evap_out", "a map\n"}}, {}, "hot_start", "redist.prj", {}, "), which the run reads (card ELEVATION)."},
    {"short_links_over_the_elevations", "ELEVATION short_links.out",
     "Error: the channel network's short links (card CHAN_EXPLIC) would write over short_links.out (",
     {{"short_links.out", "a map\n"}}, {}, "chan_contam", "plane.prj", {}, "), which the run reads (card ELEVATION)."},
    {"thalweg_check_over_the_mask", "WATERSHED_MASK bad_thalweg.out",
     "Error: the channel network's thalweg check (card CHAN_EXPLIC) would write over bad_thalweg.out (",
     {{"bad_thalweg.out", "a map\n"}}, {}, "chan_contam", "plane.prj", {},
     "), which the run reads (card WATERSHED_MASK)."},
    {"bed_elevations_over_the_elevations", "ELEVATION new_bed_elevations.txt",
     "Error: the channel bed elevations (channel sediment) would write over new_bed_elevations.txt (",
     {{"new_bed_elevations.txt", "a map\n"}}, {}, "chan_contam", "plane.prj", {},
     "), which the run reads (card ELEVATION)."},
    {"sewer_flows_over_the_elevations", "ELEVATION superlink_flows.out",
     "Error: the storm-sewer flows (card STORM_SEWER) would write over superlink_flows.out (",
     {{"superlink_flows.out", "a map\n"}}, {}, "sewer_adverse", "fa.prj", {},
     "), which the run reads (card ELEVATION)."},
    // A nutrient species' overland maps over an initial value map: the
    // numbered grids in the folder the card names, or its data set files.
    {"nutrient_grid_maps_over_an_input", "OV_INIT_NO3 no3/OV_no3_mass.mass.0002.asc\nOUT_OV_NO3 no3",
     "Error: card OUT_OV_NO3 would write over no3/OV_no3_mass.mass.NNNN.asc (",
     {{"no3/OV_no3_mass.mass.0002.asc", "a map\n"}}, {}, "nutrients", "nutr.prj", {},
     "), which the run reads (card OV_INIT_NO3)."},
    {"nutrient_data_set_over_an_input", "MAP_TYPE 1\nOV_INIT_NO3 no3.conc\nOUT_OV_NO3 no3",
     "Error: card OUT_OV_NO3 would write over no3.conc (", {{"no3.conc", "a map\n"}}, {}, "nutrients", "nutr.prj", {},
     "), which the run reads (card OV_INIT_NO3)."},
    // A file named inside an input read at set-up: an index map of the mapping table.
    {"output_over_a_mapping_tables_index_map", "OUTLET_HYDRO wellid.map",
     "Error: card OUTLET_HYDRO would write over wellid.map (", {}, {}, "subsurface/theis", "dry_redist.prj", {},
     "), which the run reads (index map Wells of the mapping table wells.cmt, card MAPPING_TABLE)."},
    // Files named inside other inputs read at set-up: a stream index map of
    // the stream mapping table, the overland map of the aquatic environment file.
    {"output_over_a_stream_index_map", "ST_MAPPING_TABLE streams.cmt\nOUTLET_HYDRO links.stm",
     "Error: card OUTLET_HYDRO would write over links.stm (", {}, {}, "channel_runs", "trap.prj", {},
     "), which the run reads (stream index map \"Link roughness\" of the stream mapping table streams.cmt, card "
     "ST_MAPPING_TABLE)."},
    {"output_over_the_aquatic_environments_map", "OUTLET_HYDRO aq_ids.map",
     "Error: card OUTLET_HYDRO would write over aq_ids.map (", {}, {}, "nutrients", "nutr.prj", {},
     "), which the run reads (the overland map (OV_MAP) of the aquatic environment file aq.env, card AQ_ENV)."},
    // A batch: the replacement values of the runs are read, and a refused
    // run starts no further run (the second would write 0001_vals.txt).
    {"batch_output_over_its_replacement_values",
     "REPLACE_PARAMS params.txt\nREPLACE_VALS 0000_vals.txt\nOUTLET_HYDRO vals.txt",
     "Error: card OUTLET_HYDRO would write over vals.txt (",
     {{"params.txt", "1\n[rain] \"%5.1f\"\n"}, {"0000_vals.txt", "10.0\n20.0\n"}}, {}, "minimal_project",
     "minimal.prj", {"-b2"}, "), which the run reads (card REPLACE_VALS)."},
    // A calibration's own files (calibration/twin.prj under twin_sce.in or
    // mc.in): its outputs against what the run reads, what its control file
    // names and the outputs the cards name; the search's output, placed
    // before the first trial, is opened only once that trial has passed
    // its set-up, so a refused calibration writes nothing.
    {"sce_output_over_a_cards_input", "ELEVATION sce_output.out",
     "Error: the SCE calibration's output would write over sce_output.out (",
     {{"sce_output.out", "north: 100.0\nsouth: 0.0\neast: 1000.0\nwest: 0.0\nrows: 1\ncols: 10\n"
                         "10 9 8 7 6 5 4 3 2 1\n"}},
     {}, "calibration", "twin.prj", {"-c"}, "), which the run reads (card ELEVATION).", "twin_sce.in"},
    {"sce_output_over_its_control_file", "", "Error: the SCE calibration's output would write over sce_output.out (",
     {{"sce_output.out", "twin.prj\ntwin_params.txt\ntwin_obs.txt\n120 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n"
                         "0.03 0.01 0.2\n"}},
     {}, "calibration", "twin.prj", {"-c"}, "), which the run reads (the SCE control file sce_output.out).",
     "sce_output.out"},
    {"sce_output_over_its_observed_data", "", "Error: the SCE calibration's output would write over sce_output.out (",
     {{"obs_out.in", "twin.prj\ntwin_params.txt\nsce_output.out\n120 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n"
                     "0.03 0.01 0.2\n"},
      {"sce_output.out", "1\n0.4275 1 0 0\n"}},
     {}, "calibration", "twin.prj", {"-c"},
     "), which the run reads (the observed data file of the SCE control file obs_out.in).", "obs_out.in"},
    {"summary_and_sce_results_in_one_file", "SUMMARY results_all.out",
     "Error: card SUMMARY and the SCE calibration's results would both write results_all.out (", {}, {},
     "calibration", "twin.prj", {"-c"},
     "The SCE calibration stopped: the set-up of its trial 1 refused the files above; no further trial runs and "
     "no best file is written.",
     "twin_sce.in"},
    // The trials' files go to the output folder, where the check places them.
    {"summary_and_sce_results_in_the_output_folder", "OUTPUT_FOLDER out\nSUMMARY results_all.out",
     "Error: card SUMMARY and the SCE calibration's results would both write results_all.out (", {}, {},
     "calibration", "twin.prj", {"-c"}, "/out/0000_results_all.out).", "twin_sce.in"},
    {"hydrograph_and_monte_carlo_best_in_one_file", "OUTLET_HYDRO best.out",
     "Error: card OUTLET_HYDRO and the Monte Carlo calibration's best point would both write best.out (", {}, {},
     "calibration", "twin.prj", {"-m2"},
     "The Monte Carlo calibration stopped: the set-up of its trial 1 refused the files above; no further trial "
     "runs and no best file is written.",
     "mc.in"},
    {"monte_carlo_log_over_a_cards_input", "ELEVATION 0000_log_file_p0.log",
     "Error: the Monte Carlo calibration's log would write over log_file_p0.log (",
     {{"0000_log_file_p0.log", "north: 100.0\nsouth: 0.0\neast: 1000.0\nwest: 0.0\nrows: 1\ncols: 10\n"
                               "10 9 8 7 6 5 4 3 2 1\n"}},
     {}, "calibration", "twin.prj", {"-m2"}, "), which the run reads (card ELEVATION).", "mc.in"},
    // The sensitivity mode's trials score into the cost log.
    {"hydrograph_and_cost_log_in_one_file", "OUTLET_HYDRO 0_cost.out",
     "Error: card OUTLET_HYDRO and the Monte Carlo calibration's cost log would both write 0_cost.out (", {}, {},
     "calibration", "twin.prj", {"-s"}, "", "mc.in"},
    // The optimisation output of a bare OPTIMIZE card or of a calibration
    // trial has a fixed name: over an elevation map, a mask, or a
    // calibration's observed data (a trial's files carry the prefix 0000_).
    {"optimisation_output_over_the_elevations", "ELEVATION torva_optim.out\nOPTIMIZE",
     "Error: the optimisation output (card OPTIMIZE without a name, or a calibration) would write over "
     "torva_optim.out (",
     {{"torva_optim.out", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n"
                          "10.0 9.0 10.0\n9.0 8.0 9.0\n10.0 7.0 10.0\n"}},
     {}, "minimal_project", "minimal.prj", {}, "), which the run reads (card ELEVATION)."},
    {"optimisation_output_over_the_mask", "WATERSHED_MASK torva_optim.out\nOPTIMIZE",
     "would write over torva_optim.out (",
     {{"torva_optim.out", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n"
                          "0 1 0\n1 1 1\n0 1 0\n"}},
     {}, "minimal_project", "minimal.prj", {}, "), which the run reads (card WATERSHED_MASK)."},
    {"optimisation_output_over_the_observed_data", "",
     "Error: the optimisation output (card OPTIMIZE without a name, or a calibration) would write over "
     "torva_optim.out (",
     {{"obs_optim.in", "twin.prj\ntwin_params.txt\n0000_torva_optim.out\n120 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n"
                       "0.03 0.01 0.2\n"},
      {"0000_torva_optim.out", "1\n0.4275 1 0 0\n"}},
     {}, "calibration", "twin.prj", {"-c"},
     "), which the run reads (the observed data file of the SCE control file obs_optim.in).", "obs_optim.in"},
    // A map card's folder of numbered grids and another card's file of one name.
    {"map_folder_and_a_file_of_its_name", "MAP_FREQ 30\nDEPTH dep\nFLOOD_GRID dep",
     "Error: card FLOOD_GRID would write the file dep (", {}, {}, "minimal_project", "minimal.prj", {},
     "), which card DEPTH makes as the folder of its numbered grid files."},
    // A contaminant's own outputs, named in the mapping table's contaminant block.
    {"contaminant_channel_file_over_an_input", "ALL_CONTAM_OUTPUT\nELEVATION tracer.out.chan.conc",
     "Error: the output of contaminant 1 of the mapping table plane.cmt (card ALL_CONTAM_OUTPUT) would write over "
     "tracer.out.chan.conc (",
     {{"tracer.out.chan.conc", "a map\n"}}, {}, "chan_contam", "plane.prj", {},
     "), which the run reads (card ELEVATION)."},
    // An analyzer's report file, named in the analyzer file.
    {"analyzer_report_over_the_elevations", "ANALYZERS watch.txt",
     "Error: a report of the analyzer file watch.txt (card ANALYZERS) would write over elev.map (",
     {{"watch.txt", "2DS depth tSe > 0.5 cvsf 3600 elev.map\n"}}, {}, "channel_runs", "trap.prj", {},
     "), which the run reads (card ELEVATION)."},
    // An output folder the run made for its files goes again with the refusal.
    {"output_folder_made_goes_again", "OUTPUT_FOLDER made/here\nSUMMARY s.txt\nOUTLET_HYDRO s.txt",
     "Error: card SUMMARY and card OUTLET_HYDRO would both write s.txt ("},
};

INSTANTIATE_TEST_SUITE_P(Torva, OutputCollision, ::testing::ValuesIn(collision_cases),
                         [](const auto& info) { return info.param.name; });

// A rolling forecast: the overland hot start read at set-up is written again
// under its own name at the run's end.
TEST(OutputCollisionRolling, HotStartReadAndWrittenUnderOneName) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "minimal_project", dir.path(), fs::copy_options::recursive);
  const std::string earlier =
      "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n0 0.5 0\n0.5 0.5 0.5\n0 0.5 0\n";
  write_file(dir / "hot.map", earlier);
  set_cards(dir / "minimal.prj", "READ_OV_HOTSTART hot.map\nWRITE_OV_HOTSTART hot.map");
  const e2e_result r = run_torva({.args = {"minimal.prj"}}, dir.path().string());
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  const std::string after = read_file(dir / "hot.map");
  EXPECT_NE(after, earlier);
  EXPECT_EQ(raster_values(after).size(), 9u);
}

// A chunk of a long record run in the folder of the chunk before: its
// WATER_TABLE is the aquifer's hot start that chunk left (hotstart_file),
// which it writes again at its end, as the README's chunk example does.
TEST(OutputCollisionRolling, AquiferHotStartReadAsTheWaterTableAndWrittenAgain) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "hot_start", dir.path(), fs::copy_options::recursive);
  fs::copy_file(dir / "table.map", dir / "hotstart_file");
  const std::string earlier = read_file(dir / "hotstart_file");
  set_cards(dir / "ga.prj", "WATER_TABLE hotstart_file\nTOT_TIME 60");
  const e2e_result r = run_torva({.args = {"ga.prj"}}, dir.path().string());
  SCOPED_TRACE(r.out);
  ASSERT_EQ(r.status, 0);
  const std::string after = read_file(dir / "hotstart_file");
  EXPECT_NE(after, earlier);
  EXPECT_EQ(raster_values(after).size(), 49u);
}

// A run refused at set-up over an earlier run: the earlier files are as they
// were, the earlier summary too, and the refused run's summary, with its
// message, is beside it under the name the console gives.
TEST(RefusedSummary, WrittenBesideTheEarlierOne) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "minimal_project", dir.path(), fs::copy_options::recursive);
  for (const auto& [name, text] : earlier_run) write_file(dir / name, text);
  set_cards(dir / "minimal.prj", "WATERSHED_MASK missing.map");
  const auto before = files_of(dir.path());
  const e2e_result r = run_torva({.args = {"minimal.prj"}}, dir.path().string());
  SCOPED_TRACE(r.out);
  EXPECT_EQ(r.status, 1);
  const std::string message = "\nError: Unable to open watershed mask file.\n  (File: missing.map)\n";
  EXPECT_NE(r.out.find(message), std::string::npos);
  EXPECT_NE(r.out.find("The earlier summary summary.txt is kept as it was; this run's summary, with its message, is "
                       "summary.txt.refused.\n"),
            std::string::npos);
  auto after = files_of(dir.path());
  EXPECT_NE(after["summary.txt.refused"].find(message), std::string::npos);
  after.erase("summary.txt.refused");
  EXPECT_EQ(after, before);
}

// A signal during a long set-up (a grid of 2.25 million cells), once the
// run has opened its outputs: every file the user had is as it was, the run
// makes none but the summary of its own, beside the earlier one.
TEST(SetupInterrupt, LeavesEveryFileAsItWas) {
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / "minimal_project", dir.path(), fs::copy_options::recursive);
  constexpr int side = 1500;
  std::string header = "north: 150000.0\nsouth: 0.0\neast: 150000.0\nwest: 0.0\nrows: 1500\ncols: 1500\n";
  std::string mask = header, elev = header;
  std::string mask_row, elev_row;
  for (int c = 0; c < side; ++c) {
    mask_row += "1 ";
    elev_row += "10.0 ";
  }
  for (int r = 0; r < side; ++r) {
    mask += mask_row + "\n";
    elev += elev_row + "\n";
  }
  write_file(dir / "mask.map", mask);
  write_file(dir / "elev.map", elev);
  set_cards(dir / "minimal.prj", "ROWS 1500\nCOLS 1500\nOUTROW 1500\nOUTCOL 2");
  for (const auto& [name, text] : earlier_run) write_file(dir / name, text);
  const auto before = files_of(dir.path());
  // The console is taken line by line, so that the signal follows the line
  // the grid's reader prints once the outputs are open. stdbuf preloads its
  // library, which the AddressSanitizer build refuses to follow unless told
  // not to check the order.
  std::string cmd = "cd '";
  cmd += dir.path().string();
  cmd += "' && ( ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" "
         "timeout -s KILL 120 stdbuf -oL '";
  cmd += TORVA_BINARY;
  cmd += "' minimal.prj > .stdout 2> .stderr & pid=$!\n"
         "n=0; until grep -qF 'reading watershed mask' .stdout 2>/dev/null || [ $n -ge 600 ]; do sleep 0.02; "
         "n=$((n+1)); done\n"
         "kill -TERM $pid; wait $pid; echo $? > .status )";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string out = read_file(dir / ".stdout");
  SCOPED_TRACE(out);
  EXPECT_EQ(std::atoi(read_file(dir / ".status").c_str()), 143);
  EXPECT_NE(out.find("\nrun interrupted during set-up ("), std::string::npos);
  EXPECT_NE(out.find("The earlier summary "), std::string::npos);
  auto after = files_of(dir.path());
  ASSERT_EQ(after.count("summary.txt.refused"), 1u);
  EXPECT_NE(after["summary.txt.refused"].find("run interrupted during set-up"), std::string::npos);
  after.erase("summary.txt.refused");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace torva_test
