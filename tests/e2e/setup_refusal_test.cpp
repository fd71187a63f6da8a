// A run refused at set-up, whichever reader refuses it: the message is on
// the console and in the summary, which the refused run keeps, and no other
// file the run made is left, its line in out_time.out included; a file the
// user had that the run opened for writing holds again what it held. A file
// read while the project file is read (a card, a series file read at once)
// and the calibration drivers' own inputs stop the run before any summary is
// opened, so there is none and no file at all. One planted fault per reader,
// in the projects of tests/data.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

// Each row of refusal_cases becomes one test of this suite, and the class adds no set-up,
// tear-down or state of its own, so a row has to carry all that its run needs. Rows are built by a
// small chain of helpers: kept is the base, kept_in changes its result for another fixture,
// kept_from_error_stream changes that of kept_in, while before_any_file starts afresh and
// card_out_of_range builds on it. The finished e2e_case goes unchanged to check_case. To cover
// another reader, add a row to the table; no new test body is needed.
class SetupRefusalE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(SetupRefusalE2E, Case) { check_case(GetParam()); }

// This list must stay above refusal_cases. The table's rows are built during static
// initialisation, which within one source file runs in the order of definition, and every row made
// through kept copies this vector; placed below the table, it would be read before it was
// constructed. The same holds for channel_outputs. The summary's name is not listed, because a
// refusal built by kept expects that file to exist, and the helper for earlier refusals names it
// itself.
const std::vector<std::string> made_by_the_run = {"outlet.hyd", "maskmap", "out_time.out"};

// A refusal whose message the summary keeps.
e2e_case kept(std::string name, std::string project, std::string message) {
  // Each row needs a list of its own, since kept_in later appends the project's further outputs to
  // files_absent. The shared list is const and serves many rows, so it is copied here, and the
  // copy is then moved into the case. A name added to made_by_the_run reaches every row that goes
  // through kept, kept_in or kept_from_error_stream by this line.
  std::vector<std::string> absent = made_by_the_run;
  // The message is used twice, for the console and for summary.txt, so it is copied and not moved,
  // unlike name and project, which are used once. Designated initialisers must follow the order in
  // which e2e_case declares its fields, so a new one has to go in at its place. Fields left out,
  // such as edits, keep their defaults: the projects run here from bad_input carry their fault in
  // the fixture's own files. Listing "Running...." under stdout_lacks ties the refusal to set-up,
  // as opposed to a failure once the run is under way.
  return {.name = std::move(name),
          .fixture = "bad_input",
          .args = {std::move(project)},
          .exit_status = 1,
          .stdout_has = {message},
          .stdout_lacks = {"Running...."},
          .files_exist = {"summary.txt"},
          .files_absent = std::move(absent),
          .file_has = {{"summary.txt", message}}};
}

// The same with a planted fault in a project of `fixture`; `outputs` are the
// files the project's run would make besides those every run makes.
e2e_case kept_in(std::string name, std::string fixture, std::string project,
                 std::vector<std::pair<std::string, text_edits>> edits, std::string message,
                 std::vector<std::string> outputs = {}, std::string summary = "summary.txt") {
  // Starting from kept means that the exit status of 1, the message on the console, the missing
  // "Running...." and the three absent files are stated in one place; the lines below replace or
  // extend only what differs. The message goes in as a copy because it is needed again for the
  // summary check further down. Moving it here would leave that check with a string of unspecified
  // content, which would no longer test the message.
  e2e_case c = kept(std::move(name), std::move(project), message);
  // kept has set "bad_input", so this must come after the call. With another fixture the fault is
  // usually planted by an edit in an otherwise working project, but not in every row:
  // cut_short.prj in precip and the spot_bad_header.prj and lake_below_ground.prj projects in
  // lakes pass no edits, as the fault is in the files those projects name.
  c.fixture = std::move(fixture);
  c.edits = std::move(edits);
  // This assignment replaces the "summary.txt" that kept put in. Some projects write their summary
  // under another name: table_small.prj expects summary_t.txt and outer.prj expects
  // outer_summary.txt, and with the default name the check would look for a file those runs are
  // not expected to leave. The name is copied here because the next statement still needs it.
  c.files_exist = {summary};
  // The whole list is replaced, not extended, since kept's entry pairs the message with
  // summary.txt, which is the wrong file when the row names another summary. This is the last use
  // of both strings, so they can be moved; putting this statement before the one that fills
  // files_exist would hand that one a moved-from name.
  c.file_has = {{std::move(summary), std::move(message)}};
  // The names are appended so that those from made_by_the_run stay in force. For a row passing
  // channel_outputs the list becomes outlet.hyd, maskmap, out_time.out, short_links.out and
  // bad_thalweg.out; for a row that passes nothing it stays at the first three. A project that
  // gains an output file needs the name added in its rows, or a leftover of that file would go
  // unnoticed. A file that the run is expected to leave or restore must not be listed.
  c.files_absent.insert(c.files_absent.end(), outputs.begin(), outputs.end());
  return c;
}

// A reader that writes its explanation on the error stream: the console
// copy is there, the summary's is checked.
e2e_case kept_from_error_stream(std::string name, std::string fixture, std::string project,
                                std::vector<std::pair<std::string, text_edits>> edits, std::string message) {
  // Every argument is used just once here, so all are moved on. This helper takes neither extra
  // outputs nor a summary name, so its rows check the three files of made_by_the_run as absent and
  // summary.txt as kept. A project that writes more files, or names its summary differently, would
  // need those two parameters added and passed through.
  e2e_case c = kept_in(std::move(name), std::move(fixture), std::move(project), std::move(edits), std::move(message));
  // kept, reached through kept_in, has put the message in stdout_has, and that check would fail
  // for a reader whose text goes to the error stream. Clearing the list takes out just that
  // expectation: the exit status, the absence of "Running....", the absent files and the message
  // in summary.txt are all still asked for. It has to follow the call, as the list is filled
  // there.
  c.stdout_has.clear();
  return c;
}

// A refusal before any summary is opened: the console alone says it.
e2e_case before_any_file(std::string name, std::string fixture, std::vector<std::string> args,
                         std::vector<std::pair<std::string, text_edits>> edits, std::string message,
                         std::vector<std::string> outputs = {}) {
  // The list is written out here because summary.txt must be absent as well, the reverse of what
  // kept expects. It does not draw on made_by_the_run, so a file that every run comes to make has
  // to be added in both places, and also in the row card_refused_before_any_file, which spells out
  // the same four names.
  std::vector<std::string> absent = {"summary.txt", "outlet.hyd", "maskmap", "out_time.out"};
  // These are the files particular to the run, such as wells.out for pumped.prj or best.out for
  // the Monte Carlo rows started with "-m1". The default is empty and adds nothing, which is what
  // card_out_of_range relies on: its rows check the four common names only, even for channel
  // projects that have further outputs.
  absent.insert(absent.end(), outputs.begin(), outputs.end());
  // No files_exist and no file_has are set, as there is no summary to look into; the message
  // therefore has a single use and can be moved. The arguments come as a list and not as one
  // project name, because the calibration rows pass two, "-m1" and "mc.in". A caller may add
  // further console texts to the returned case, as card_out_of_range does.
  return {.name = std::move(name),
          .fixture = std::move(fixture),
          .args = std::move(args),
          .exit_status = 1,
          .stdout_has = {std::move(message)},
          .stdout_lacks = {"Running...."},
          .files_absent = std::move(absent),
          .edits = std::move(edits)};
}

// What the channel projects write at set-up besides the run's own files.
const std::vector<std::string> channel_outputs = {"short_links.out", "bad_thalweg.out"};

// A transport card's value outside what the card allows, refused as the
// project file is read: `from` in `project` (empty: the card is added at the
// end, on line `line`) becomes `written`.
e2e_case card_out_of_range(std::string name, std::string fixture, const std::string& project, const std::string& from,
                           const std::string& written, int line, const std::string& why) {
  // The card's name is the text before the first space: "INIT_CHAN_CONC -5" has its space at index
  // 14, which gives "INIT_CHAN_CONC". A row must therefore start `written` with the name itself,
  // without leading blanks, since a space at index 0 would give an empty name. Without any space,
  // find returns npos and the whole text would be taken as the name.
  const std::string card = written.substr(0, written.find(' '));
  // The value is the text after the last space, "-5" in "INIT_CHAN_CONC -5", so it must be one
  // word with no blank behind it; a trailing space would make it empty. It stays text and is never
  // turned into a number, because the message quotes the card as it was typed: the row writing
  // "INIT_CHAN_CONC 1e30" expects "1e30", whereas rows for other readers expect a reprinted
  // "1e+30".
  const std::string value = written.substr(written.find_last_of(' ') + 1);
  // A card added at the end needs its own newline to be a whole line, while a replaced card keeps
  // the newline that already follows it in the file. For "INIT_CHAN_CONC -5" the expected text is:
  // Error: the value "-5" of card INIT_CHAN_CONC lies outside what the card allows: 0 to 1e+06
  // g/m3. The full stop and newline are added here, so `why` must come without them. `project` is
  // both the run's argument and the file to edit, and is used again below, so it is not moved.
  e2e_case c = before_any_file(std::move(name), std::move(fixture), {project},
                               {{project, {{from, from.empty() ? written + "\n" : written}}}},
                               "Error: the value \"" + value + "\" of card " + card + " " + why + ".\n");
  c.stdout_has.push_back("Error: project file " + project + ", line " + std::to_string(line) + ": \"" + written +
                         "\"; the cards after it are not read.\n");
  return c;
}

// Expected texts may be just a stretch of the message; one starts mid-sentence at "physically
// realistic." Many hold numbers worked out from fixture and edit together, so a change to either
// must be carried over: a lake level of 9500 m over a lowest cell of 99 m gives 9401 m, and a pipe
// falling from 97 m to 96.8 m over 20 m gives the slope 0.01. The row on the user's own files is
// written out in full because kept_in would demand that outlet.hyd and out_time.out be absent,
// whereas there they must exist with their old text.
const e2e_case refusal_cases[] = {
    // Maps: a value that is no number, and a row that stops short.
    kept("map_value_not_a_number", "elev_nan.prj",
         "Error: map elev_nan.map, row 2, column 2 (line 8): \"nan\" is not a finite number.\n"),
    kept("map_row_short", "elev_last_row_short.prj",
         "Unexpected end of row in file: elev_short_row.map\n  Row 3 (line 9) stops after 2 of its 3 values.\n"),
    // A table: the rainfall file's records.
    kept("rain_table_value_negative", "rain_negative.prj",
         "negative_rain.gag, line 6: the value of gauge 1 in record 2, -0.2, is no rain: a gauge value is a depth "
         "(mm) or a rate (mm/h) from 0 to 100000.\n"),
    // A rain file that ends inside an event's records.
    kept_in("rain_file_cut_short", "precip", "cut_short.prj", {},
            "Unexpected end of file in rain gage data file.\nCheck the format of the data file.\nProgram "
            "terminated.Check rain event 2, event after 2000 6 1 \n  (File: cut_short.txt, line 12: the file ends "
            "inside event 2, whose EVENT card stands on line 7, after 2 of the 3 records its NRPDS card gives.)\n"),
    // A card: refused while the project file is read, before any file opens.
    {.name = "card_refused_before_any_file",
     .fixture = "bad_input",
     .args = {"start_date_outside_calendar.prj"},
     .exit_status = 1,
     .stdout_has = {"\nError: card START_DATE gives 2000 13 45: month 13 is not 1 to 12.\n"},
     .files_absent = {"summary.txt", "outlet.hyd", "maskmap", "out_time.out"}},

    // Files a card reads at once, while the project file is read.
    before_any_file("time_series_file", "minimal_project", {"minimal.prj"},
                    {{"minimal.prj", {{"", "TIME_SERIES_FILE    ts.txt\n"}}},
                     {"ts.txt", {{"", "TORVA_TS\ninflow\nABSOLUTE\n2000 6 1 0 0 0.5\n2000 6 1 1 0 0.5x\nEND_TS\n"}}}},
                    "Error: point line 2 of time series [inflow] in file ts.txt holds \"0.5x\", which is not a number"),
    before_any_file("xy_boundary_input", "groundwater", {"pumped.prj"},
                    {{"pumped.prj", {{"", "XYBDYINPUT_GWHEAD gw_xy.txt\n"}}}, {"gw_xy.txt", {{"", "XY_GW_HEAD\n1\n"}}}},
                    "Error: the third line of the groundwater xy boundary input file does not hold 1 cell numbers",
                    {"wells.out"}),
    // The Monte Carlo driver's observed data, read before its first trial.
    before_any_file("observed_data", "calibration", {"-m1", "mc.in"},
                    {{"twin_obs.txt", {{"0.4275 1 0 0", "abc 1 0 0"}}}},
                    "Error: observation file twin_obs.txt, line 2: \"abc\" is not a number", {"best.out"}),

    // Raster inputs besides the grid's maps.
    kept_in("radar_grid", "bad_input", "radar_header_too_big.prj", {},
            "Radar precip file radar_huge.asc: its header gives 3 columns and 214748364 rows"),
    kept_in("index_map_of_a_mapping_table", "plane", "table_small.prj", {},
            "Incorrect number of columns in map: landuse_small.idx\n  The map header gives 1 rows and 9 columns; the "
            "grid has 1 rows and 10 columns.\n",
            {}, "summary_t.txt"),
    kept_in("groundwater_boundary_map", "groundwater", "pumped.prj", {{"bound.map", {{"rows:", "rows: 3x\nfoo:"}}}},
            "Error: the rows value of the header of map bound.map is not a whole number above 0: \"3x\" (line 5).\n",
            {"wells.out"}),
    kept_in("initial_snow_map", "long_term", "long_term.prj",
            {{"long_term.prj", {{"", "INIT_SWE_DEPTH swe.map\n"}}}, {"swe.map", {{"", "north: 1\n"}}}},
            "Unexpected end of file in file: swe.map\n  The map ends before the south entry of its header.\n"),
    kept_in("soil_moisture_hot_start", "infiltration", "ga.prj", {{"ga.prj", {{"", "READ_SM_HOTSTART hot_bad.map\n"}}}},
            "The hot-start water content of grid cell 4 (row 2, column 3) is 1.2, outside the range 0 to 1."),
    kept_in("exchange_map_of_the_coupled_model", "coupling", "virn_first.prj",
            {{"exchange/rough_in.map", {{"rows:", "rows: x"}}}},
            "Error: the rows value of the header of map exchange/rough_in.map is not a whole number above 0",
            {"exchange/exch.txt", "exchange/rough.map"}),
    kept_in("segment_map_of_the_q5_coupling", "coupling", "strip_q5.prj", {{"segments.map", {{"rows:", "rows: x"}}}},
            "Error: the rows value of the header of map segments.map is not a whole number above 0: \"x\" (line 5).\n",
            {"q5_inflow.out", "q5_fluxes.out"}),
    kept_in("xy_output_mask", "xy", "outer.prj", {{"inset_mask.map", {{"rows:", "rowz:"}}}},
            "Error: the header of map inset_mask.map has the label \"rowz:\" (line 5)", {"outer.hyd", "outer_ov.txt"},
            "outer_summary.txt"),

    // A mask header the XY outputs cannot place (north below south).
    kept_in("xy_output_mask_header", "xy", "outer.prj", {{"inset_mask.map", {{"north: 400.0", "north: 50.0"}}}},
            "Error: the XY output mask file inset_mask.map has no usable header (north above south, rows and cols of "
            "1 or more).\n",
            {"outer.hyd", "outer_ov.txt"}, "outer_summary.txt"),

    // Mapping tables.
    kept_in("well_table", "groundwater", "wells.prj",
            {{"wells.cmt", {{"0 0.01 0", "0 0,01 0"}}}},
            "Error: mapping table file wells.cmt, line 6: value 2 of the row of id 1 in table WELL_TABLE, \"0,01\", is "
            "not a number.\n"),
    kept_in("contaminant_table", "ov_contam", "decay.prj", {{"decay.cmt", {{"NUM_CONTAM 1\n", ""}}}},
            "Error: mapping table file decay.cmt, line 8: the CONTAMINANT_TRANSPORT table needs its NUM_CONTAM line"),
    kept_in("sediment_table", "chan_sediment", "trap.prj", {{"sediment.cmt", {{"NUM_IDS", "NUM_IDS x"}}}},
            "Error: mapping table file sediment.cmt, line 4: NUM_IDS \"x\" is not a whole number.\n",
            {"outlet.sed", "sed_loc.out", "fyssi.out", "new_bed_elevations.txt", "short_links.out",
             "bad_thalweg.out"}),
    kept_in("soil_erosion_table", "erosion", "plane.prj",
            {{"erosion.cmt", {{"0 0 0 60 2e-5 1 0 0.001 0.7 0.3", "0 0 0 60 2e-5 1 0 0.001 0.7"}}}},
            "erosion.cmt, line 16: the row of id 1 in table SOIL_EROSION_PROPS holds 9 of its 10 values",
            {"outlet.sed"}),

    // Channel network inputs.
    kept_in("channel_input_file", "channel_runs", "trap.prj", {{"trap.chan", {{"ELEV 9.9", "ELEV abc"}}}},
            "Error in the channel input file trap.chan, line 27: ELEV \"abc\" is not a number.\n", channel_outputs),
    kept_in("channel_structure", "channel_runs", "weir.prj",
            {{"weir.chan", {{"STRUCTTYPE WEIR\n", "STRUCTTYPE SAG_WEIR\nSTEEP_SLOPE 0.5\nSHALLOW_SLOPE 0.1\n"}}}},
            "Error in the channel input file weir.chan: link 2, structure element 1: the sag weir's SHALLOW_SLOPE 0.1 "
            "does not exceed its STEEP_SLOPE 0.5",
            channel_outputs),
    kept_in("channel_node_spacing", "channel_runs", "trap.prj",
            {{"trap.chan", {{"DX 100\nNODES 4", "DX 0.00001\nNODES 4"}}}},
            "\nYour channel node spacing is 0.000010 in link 2\nYou must specify a realistic value.  Program "
            "terminated.\n  (File: trap.chan)\n",
            channel_outputs),
    kept_in("grid_stream_file", "channel_runs", "trap.prj", {{"stream.gst", {{"LINKNODE 1 1 1.0", "LINKNODE 1 1 abc"}}}},
            "Error in the grid-stream file stream.gst, line 5: LINKNODE share \"abc\" is not a number.\n",
            channel_outputs),
    kept_in("channel_point_sources", "channel_runs", "trap.prj",
            {{"inflow.src", {{"POINT 1 1 1.0", "POINT 1 1 nan"}}}},
            "Error in the channel point-source file inflow.src, line 2: the discharge \"nan\" is not a number.\n",
            channel_outputs),
    kept_in("channel_hot_start", "channel_runs", "trap.prj",
            {{"trap.prj", {{"", "READ_CHAN_HOTSTART warm.dht\n"}}}, {"warm.dht", {{"", "1 1\n"}}}},
            "\nError in the channel hot-start file warm.dht, line 1: \"1 1\": the water-surface elevation (m) lacks a "
            "value; a line holds the node, the link and the water-surface elevation (m), and may add the node's flow "
            "area (m2).  TORVA terminating.\n",
            channel_outputs),
    kept_in("channel_lake_cells", "channel_runs", "lake.prj", {{"lake.chan", {{"1 1 1 2\n", "1 1 1 2 3\n"}}}},
            "Error in the channel input file lake.chan, line 17: cells 1 to 2 of lake 1 take 4 values",
            channel_outputs),

    // Soils and aquifer.
    kept_in("multi_layer_soil_table", "infiltration", "layered.prj", {{"layers.txt", {{"0.1 0.2 1.0", "abc 0.2 1.0"}}}},
            "Error in the multi-layer soil table layers.txt, line 4: the saturated conductivity of layer 1 of soil "
            "type 3, \"abc\", is not a number."),
    kept_in("richards_soil_table", "richards", "sand.prj", {{"sand.txt", {{"20.0 0.40 0.05", "abc 0.40 0.05"}}}},
            "Error in the Richards soil table sand.txt, line 4: the saturated conductivity of layer 1 of soil type 7, "
            "\"abc\", is not a number.\n",
            {"theta.out"}),
    kept_in("static_flux_table", "groundwater", "pumped.prj", {{"pumped.prj", {{"flux.txt", "flux_with_a_unit.txt"}}}},
            "Error in the static flux table file flux_with_a_unit.txt, line 2: expected a row, a column and a flux",
            {"wells.out"}),
    kept_in("well_location_file", "groundwater", "pumped.prj", {{"pumped.prj", {{"wells.txt", "wells_not_whole.txt"}}}},
            "Error in the well location file wells_not_whole.txt, line 3: expected a row and a column (cell 2 of 2)",
            {"wells.out"}),
    kept_from_error_stream("sacramento_parameters", "sacramento_run", "dry.prj",
                           {{"recession.sac", {{"uzk 0.3", "uzk nan"}}}},
                           "Error: card uzk of the Sacramento parameter file needs a number, not \"nan\".\n"
                           "  (File: recession.sac, line 4)\n"),

    // Surface inputs.
    kept_from_error_stream("overland_lake_file", "lakes", "lake_bad_header.prj", {},
                           "The overland lake input data file doesn't start with\n TORVA_OVERLAND_LAKE_FILE card.\n"
                           "The file format is invalid.  Program terminated.\n  (File: lake_bad_header.txt)\n"),
    kept_in("overland_lake_levels", "lakes", "lake_below_ground.prj", {},
            "There is a lake cell in lake 1 that is above the initial lake water surface\n"
            "elevation in that lake, which is specified as 98.500000."),
    kept_from_error_stream("low_spot_file_header", "lakes", "spot_bad_header.prj", {},
                           "The lowspot input file: spots_bad_header.txt does not start with the LOWSPOT card.\n"),
    kept_in("low_spot_side", "lakes", "spot_bad_side.prj", {},
            "\nThe low spot flow direction specified in row 1 col 1 in the file spots_bad_side.txt\nis not valid."),

    // Networks, weather, transport and output location lists.
    kept_in("sewer_network_file", "sewer", "steady.prj", {{"network.sl", {{"SLINK 1 2", "SLINK 1 2000"}}}},
            "Error in the superlink network file network.sl, line 6: superlink 1 has 2000 pipes"),
    kept_in("grid_pipe_file", "sewer", "tile.prj",
            {{"tile.gpi", {{"NUMPIPES 1\nSPIPE 1 1 1.0\n", "NUMPIPES 3\nSPIPE 1 1 0.5\nSPIPE 1 2 0.5\nSPIPE 1 1 0.5\n"}}}},
            "Error in the grid-pipe file tile.gpi, line 4: NUMPIPES 3: the network has only 2 pipes.\n"),
    kept_in("weather_file", "long_term", "long_term.prj",
            {{"weather.txt", {{"2000 6 1 1 29.92 72", "2000 6 1 1 29.92 250"}}}},
            "Error: weather record 2, 2000-06-01 hour 1: the relative humidity 250 % lies outside 0 to 100.\n"),
    kept_in("aquatic_environment_file", "nutrients_chan", "trap.prj", {{"aq.env", {{"NUM_IDS 1\n", ""}}}},
            "Error: in the aquatic environment file aq.env, line 6: the file has no NUM_IDS line", channel_outputs),
    kept_in("sediment_location_list", "chan_sediment", "trap.prj", {{"sed_loc.txt", {{"2 2", "2 x"}}}},
            "Error in the output location list sed_loc.txt: the item \"x\" is not a whole number.\n",
            {"outlet.sed", "sed_loc.out", "fyssi.out", "new_bed_elevations.txt", "short_links.out",
             "bad_thalweg.out"}),
    kept_in("soil_moisture_location_list", "richards", "sand.prj", {{"theta.loc", {{"1 3", "1 100000000"}}}},
            "Error in the output location list theta.loc, location 0: the largest entry count 100000000", {"theta.out"}),
    kept_in("q5_node_to_segment_file", "coupling", "strip_q5_negative.prj", {},
            "Error: In the Q5 link/node to segment file pairs_negative.txt, pair 1 (link 1 node 1) names the negative "
            "segment -2.\n",
            {"q5_inflow.out", "q5_fluxes.out"}),

    // Values no watershed has, refused where they are read, naming the file
    // and the line, what was found and what is allowed.
    kept_in("map_header_off_the_mask", "minimal_project", "minimal.prj", {{"elev.map", {{"north: 300.0", "north: 150.0"}}}},
            "Error: map elev.map, line 1: the header gives north 150 where the watershed mask mask.map gives 300;\n"
            "  a map of the grid must lie on the mask's cells: its north, south, east and west within 10 m of the "
            "mask's (a tenth of a cell).\n"),
    kept_in("outlet_outside_the_grid", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"OUTROW              3", "OUTROW              12"}}}},
            "  OUTROW 12, OUTCOL 2 lie outside the grid of 3 rows and 3 columns: OUTROW must be 1 to 3 and OUTCOL 1 to "
            "3, on a cell of the mask mask.map.\n  (project file minimal.prj, line 12: \"OUTROW              12\")\n"),
    kept_in("manning_n_card_above_1", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"MANNING_N           0.05", "MANNING_N           1e30"}}}},
            "  card MANNING_N is 1e+30; it must be > 1e-06 and <= 1.\n"
            "  (project file minimal.prj, line 21: \"MANNING_N           1e30\")\n"),
    kept_in("manning_n_replacement_value_above_1", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"MANNING_N           0.05", "REPLACE_PARAMS p.txt\nREPLACE_VALS v.txt\nMANNING_N [n]"}}},
             {"p.txt", {{"", "1\n[n] \"%g\"\n"}}},
             {"v.txt", {{"", "1e30\n"}}}},
            "  card MANNING_N is 1e+30; it must be > 1e-06 and <= 1.\n"
            "  (project file minimal.prj, line 23: \"MANNING_N 1e+30\")\n"),
    kept_in("manning_n_map_above_1", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"MANNING_N           0.05", "ROUGHNESS rough.map"}}},
             {"rough.map",
              {{"", "north: 300.0\nsouth: 0.0\neast: 300.0\nwest: 0.0\nrows: 3\ncols: 3\n0 5 0\n0.05 0.05 0.05\n0 0.05 0\n"}}}},
            "Error: the overland Manning n of grid cell 1 (row 1, column 2) is 5; Manning's n lies above 0 and at most "
            "1.\n  It was read from the map rough.map (card ROUGHNESS).\n"),
    kept_in("channel_manning_n_above_1", "channel_runs", "trap.prj",
            {{"trap.chan", {{"NODES 3\nMANNINGS_N 0.03", "NODES 3\nMANNINGS_N 1e30"}}}},
            "Error in the channel input file trap.chan, line 13: MANNINGS_N 1e+30 of link 1 is above 1; Manning's n of "
            "a channel lies above 0 and at most 1.\n",
            channel_outputs),
    kept_in("channel_bottom_width_of_no_river", "channel_runs", "trap.prj",
            {{"trap.chan", {{"XSEC\nBOTTOM_WIDTH 2\nBANKFULL_DEPTH 2\nSIDE_SLOPE 1\nNODE 2\nELEV 9.9",
                             "XSEC\nBOTTOM_WIDTH 1e30\nBANKFULL_DEPTH 2\nSIDE_SLOPE 1\nNODE 2\nELEV 9.9"}}}},
            "Error in the channel input file trap.chan, line 23: BOTTOM_WIDTH 1e+30 m of link 1 node 1 is wider than "
            "any river; a channel's bottom width is at most 100000 m.\n",
            channel_outputs),
    kept_in("rating_curve_discharge_negative", "channel_runs", "lake.prj",
            {{"rating.es", {{"104.0 4.0", "104.0 -4.0"}}}},
            "Error in the channel input file lake.chan, line 27: the RATING_CURVE of structure element 1 names the "
            "elevation series [outflow] (file rating.es), whose point 2 gives the discharge -4 m3/s at the level 104 m; "
            "a rating curve's discharges are 0 or more.\n",
            channel_outputs),
    kept_in("soil_layer_table_conductivity", "infiltration", "layered.prj",
            {{"layers.txt", {{"0.1 0.2 1.0", "1e30 0.2 1.0"}}}},
            "Error in the multi-layer soil table layers.txt, line 4: the saturated conductivity of layer 1 of soil type "
            "3, 1e+30, must lie above 0 and at most 1000 cm/h, the conductivity of coarse gravel.\n"),
    kept_in("richards_table_conductivity", "richards", "sand.prj", {{"sand.txt", {{"20.0 0.40 0.05", "1e30 0.40 0.05"}}}},
            "Error in the Richards soil table sand.txt, line 4: the saturated conductivity of layer 1 of soil type 7, "
            "1e+30, must lie above 0 and at most 1000 cm/h, the conductivity of coarse gravel.\n",
            {"theta.out"}),
    kept_in("aquifer_conductivity_card", "groundwater", "pumped.prj",
            {{"pumped.prj", {{"GW_UNIF_HYCOND 36.0", "GW_UNIF_HYCOND 1e30"}}}},
            "The aquifer conductivity of grid cell 1 (row 1, column 2) is 1e+30, outside the range 0 to 100000.\n"
            "It was read from the card GW_UNIF_HYCOND.  TORVA terminating.\n\n"
            "  (project file pumped.prj, line 30: \"GW_UNIF_HYCOND 1e30\")\n",
            {"wells.out"}),
    kept_in("overland_lake_level_deeper_than_any_lake", "lakes", "lake_rain.prj",
            {{"bowl_lake.txt", {{"LAKE 1 99.95 9500.0", "LAKE 1 9500.0 9500.0"}}}},
            "Error: the initial water surface of lake 1, 9500 m, lies 9401 m over the lake's lowest cell (99 m): deeper "
            "than any lake on earth.\n  (File: bowl_lake.txt, line 3: LAKE 1 gives the water-surface elevation 9500 m; "
            "it must lie from 99 m, the highest cell of lake 1 in the lake map bowl_lake.map, to 100.5 m, the highest "
            "ground of the watershed, grid cell 1 (row 1, column 1).)\n"),
    kept_in("overland_lake_level_below_its_cells", "lakes", "lake_rain.prj",
            {{"bowl_lake.txt", {{"LAKE 1 99.95 9500.0", "LAKE 1 -9500.0 9500.0"}}}},
            "physically realistic.  Check your lake map.  Program terminated.\n  (File: bowl_lake.txt, line 3: LAKE 1 "
            "gives the water-surface elevation -9500 m; it must lie from 99 m"),
    // The format reference's pond (lake.prj: 8.20 m over ground of 8 m, the
    // watershed's highest ground 10 m) with its level in centimetres: an
    // 812 m deep lake.
    kept_in("overland_lake_level_above_the_highest_ground", "format_reference", "lake.prj",
            {{"pond.txt", {{"LAKE 1 8.20", "LAKE 1 820"}}}},
            "Error: the initial water surface of lake 1, 820 m, stands 810 m above the highest ground of the watershed "
            "(10 m, grid cell 1 (row 1, column 1)): no ground holds such a lake.\n  (File: pond.txt, line 3: LAKE 1 "
            "gives the water-surface elevation 820 m; it must lie from 8 m, the highest cell of lake 1 in the lake map "
            "pond.map, to 10 m, the highest ground of the watershed, grid cell 1 (row 1, column 1).)\n"),
    // The volume is only printed, but one no lake holds is refused.
    kept_in("overland_lake_volume_negative", "format_reference", "lake.prj",
            {{"pond.txt", {{"LAKE 1 8.20 2000.0", "LAKE 1 8.20 -2000"}}}},
            "Error in the overland lake input data file pond.txt, line 3: LAKE 1 gives the volume -2000 m3; a lake's "
            "volume lies from 0 to 1e+14 m3 (the Caspian Sea holds about 7.8e13 m3). The volume is only printed: the "
            "run takes the lake's water from its level and the ground of its cells.\n"),
    kept_in("overland_lake_volume_beyond_any_lake", "format_reference", "lake.prj",
            {{"pond.txt", {{"LAKE 1 8.20 2000.0", "LAKE 1 8.20 1e300"}}}},
            "Error in the overland lake input data file pond.txt, line 3: LAKE 1 gives the volume 1e+300 m3; a lake's "
            "volume lies from 0 to 1e+14 m3"),
    // A sewer plan area beyond any structure, at a node and at a junction,
    // and a pipe slope ten times its inverts' fall.
    kept_in("sewer_node_plan_area_beyond_any_structure", "sewer", "steady.prj",
            {{"network.sl", {{"NODE 2 100.3 96.8 0.5", "NODE 2 100.3 96.8 100001"}}}},
            "Error in the superlink network file network.sl, line 8: node 2 of superlink 1: the plan area 100001 m2 is "
            "above 100000 m2 (10 ha), larger than any manhole, chamber or basin of a sewer network.\n"),
    kept_in("sewer_junction_plan_area_beyond_any_structure", "sewer", "steady.prj",
            {{"network.sl", {{"SJUNC 1 100.0 97.0 1.0", "SJUNC 1 100.0 97.0 2147483648"}}}},
            "Error in the superlink network file network.sl, line 4: superjunction 1: the plan area 2.14748e+09 m2 is "
            "above 100000 m2 (10 ha)"),
    kept_in("sewer_pipe_slope_against_its_inverts", "sewer", "steady.prj",
            {{"network.sl", {{"PIPE 1 1 0.3 0.0 0.01", "PIPE 1 1 0.3 0.0 0.1"}}}},
            "Error in the superlink network file network.sl, line 10: pipe 1 of superlink 1: its slope 0.1 disagrees "
            "with the fall of its inverts, (97 m - 96.8 m) / 20 m = 0.01, by more than their rounding (0.001); the "
            "slope drives the flow and the inverts place the pipe, so give the slope the inverts have.\n"),
    // Soils: a layer 1e300 cm thick, capillary heads of 2,147,483,648 cm.
    kept_in("soil_layer_thicker_than_any_soil", "infiltration", "layered.prj",
            {{"layers.txt", {{"0.05 0.2 10.0", "0.05 0.2 1e300"}}}},
            "Error in the multi-layer soil table layers.txt, line 4: the layer thickness of layer 1 of soil type 3, "
            "1e+300, lies above 10000 cm (100 m), deeper than any soil layer.\n"),
    kept_in("soil_layer_capillary_head_of_no_soil", "infiltration", "layered.prj",
            {{"layers.txt", {{"0.1 0.2 1.0", "0.1 0.2 2147483648"}}}},
            "Error in the multi-layer soil table layers.txt, line 4: the capillary head of layer 1 of soil type 3, "
            "2.14748e+09, must lie from 0 to 1000 cm (about 150 cm in the tightest clays).\n"),
    kept_in("green_ampt_table_capillary_head_of_no_soil", "infiltration", "ga_table.prj",
            {{"soils.cmt", {{"0.36 10.0 0.", "0.36 2147483648 0."}}}},
            "Error: mapping table file soils.cmt, line 6: value 2 (the capillary head) of the row of id 7 in table "
            "GREEN_AMPT_INFILTRATION is 2.14748e+09; the capillary head is from 0 to 1000 cm.\n"),
    // A uniform rain rate no rain has.
    kept_in("rain_intensity_of_no_storm", "minimal_project", "minimal.prj",
            {{"minimal.prj", {{"RAIN_INTENSITY      10.0", "RAIN_INTENSITY      1e6"}}}},
            "\nError: the uniform rain's rate lies beyond any rain (the heaviest ever measured fell at some 2,000 mm/h "
            "over a minute).\n  card RAIN_INTENSITY is 1e+06; it must be 0 to 20000.\n  (project file minimal.prj, "
            "line 16: \"RAIN_INTENSITY      1e6\")\n"),
    kept_in("end_time_before_the_start_of_a_groundwater_run", "groundwater", "pumped.prj",
            {{"pumped.prj", {{"", "END_TIME 2000 5 1 0 0\n"}}}},
            "Error: card END_TIME gives 2000/05/01 00:00, before the run's start at 2000/06/01 00:00 (cards START_DATE "
            "and START_TIME): the groundwater model (GW_SIMULATION) steps through a run that ends after it starts.  "
            "Correct the card in the project file.\n  (project file pumped.prj, line 38: \"END_TIME 2000 5 1 0 0\")\n",
            {"wells.out"}),
    before_any_file("project_folder_that_does_not_exist", "minimal_project", {"minimal.prj"},
                    {{"minimal.prj", {{"", "PROJECT_PATH nowhere/\n"}}}},
                    "Error: card PROJECT_PATH names the project folder \"nowhere/\""),
    before_any_file("observed_peak_of_no_river", "calibration", {"-m1", "mc.in"},
                    {{"twin_obs.txt", {{"0.4275 1 0 0", "1e30 1 0 0"}}}},
                    "Error: observation file twin_obs.txt, line 2: the observed peak 1e+30 lies outside 0 to 1e+10, the "
                    "peaks a river can carry (in the units of the simulated peaks).\n",
                    {"best.out"}),
    before_any_file("observed_peak_below_0", "calibration", {"-m1", "mc.in"},
                    {{"twin_obs.txt", {{"0.4275 1 0 0", "-1 1 0 0"}}}},
                    "Error: observation file twin_obs.txt, line 2: the observed peak -1 lies outside 0 to 1e+10",
                    {"best.out"}),
    before_any_file("monte_carlo_bound_of_no_quantity", "calibration", {"-m1", "mc.in"},
                    {{"mc.in", {{"0.03 0.08", "0.03 1e30"}}}},
                    "Error: the bound 1e+30 of parameter 1 of the Monte Carlo input file lies beyond 1e+12 of any "
                    "quantity a watershed's cards and files hold.\n  (File: mc.in, line 5)\n",
                    {"best.out"}),
    before_any_file("monte_carlo_parameter_count_unlike_its_list", "calibration", {"-m1", "mc.in"},
                    {{"mc.in", {{"mc_params.txt", "twin_params.txt"}}}},
                    "Error: the Monte Carlo input file gives 2 parameters, but its parameter list file twin_params.txt "
                    "lists 1; give one line of bounds for each parameter of the list.\n  (File: mc.in, line 4)\n",
                    {"best.out"}),

    // A file the user had, which the refused run opened for writing, holds
    // what it held: the outlet hydrograph, a hot start written over, the
    // run times.
    {.name = "files_the_user_had_hold_what_they_held",
     .fixture = "channel_runs",
     .args = {"trap.prj"},
     .exit_status = 1,
     .stdout_has = {"ELEV \"abc\" is not a number"},
     .files_absent = channel_outputs,
     .file_has = {{"summary.txt", "ELEV \"abc\" is not a number"},
                  {"outlet.hyd", "the user's hydrograph\n"},
                  {"warm.dht", "the user's hot start\n"},
                  {"out_time.out", "total time (s):     1.00\n"}},
     .edits = {{"trap.chan", {{"ELEV 9.9", "ELEV abc"}}},
               {"trap.prj", {{"", "WRITE_CHAN_HOTSTART warm.dht\n"}}},
               {"outlet.hyd", {{"", "the user's hydrograph\n"}}},
               {"warm.dht", {{"", "the user's hot start\n"}}},
               {"out_time.out", {{"", "total time (s):     1.00\n"}}}}},
    // Transport values no watershed has: each refused as it is read, naming
    // the card, the line, the text found and what the card allows.
    card_out_of_range("initial_channel_concentration_negative", "nutrients_chan", "trap.prj", "INIT_CHAN_CONC      200.0",
                      "INIT_CHAN_CONC -5", 30, "lies outside what the card allows: 0 to 1e+06 g/m3"),
    card_out_of_range("initial_channel_concentration_of_no_water", "nutrients_chan", "trap.prj",
                      "INIT_CHAN_CONC      200.0", "INIT_CHAN_CONC 1e30", 30,
                      "lies outside what the card allows: 0 to 1e+06 g/m3"),
    card_out_of_range("overland_ammonium_negative", "nutrients", "nutr.prj", "OV_INIT_NH4         0.5",
                      "OV_INIT_NH4 -1", 25, "lies outside what the card allows: 0 to 1e+06 g/m3"),
    card_out_of_range("stream_nitrate_negative", "nutrients_chan", "trap.prj", "", "ST_INIT_NO3 -2", 34,
                      "lies outside what the card allows: 0 to 1e+06 g/m3"),
    // "nan" is a value that is no number, not the name of a map.
    card_out_of_range("stream_nitrate_not_a_number", "nutrients_chan", "trap.prj", "", "ST_INIT_NO3 nan", 34,
                      "is not a number"),
    card_out_of_range("mixing_layer_of_no_depth", "nutrients_chan", "lake.prj", "MIXING_LAYER_DEPTH  0.1",
                      "MIXING_LAYER_DEPTH 0", 37, "lies outside what the card allows: > 0 and <= 1 m"),
    card_out_of_range("mixing_layer_depth_negative", "nutrients_chan", "lake.prj", "MIXING_LAYER_DEPTH  0.1",
                      "MIXING_LAYER_DEPTH -0.01", 37, "lies outside what the card allows: > 0 and <= 1 m"),
    card_out_of_range("soil_erosion_method_0", "erosion", "plane.prj", "SOIL_EROSION        2", "SOIL_EROSION 0", 23,
                      "lies outside what the card allows: 1 to 6"),
    card_out_of_range("soil_erosion_method_negative", "erosion", "plane.prj", "SOIL_EROSION        2",
                      "SOIL_EROSION -1", 23, "lies outside what the card allows: 1 to 6"),
    card_out_of_range("soil_erosion_method_7", "erosion", "plane.prj", "SOIL_EROSION        2", "SOIL_EROSION 7", 23,
                      "lies outside what the card allows: 1 to 6"),
    card_out_of_range("channel_decay_negative", "nutrients_chan", "trap.prj", "", "CHAN_DECAY_COEF -1", 34,
                      "lies outside what the card allows: 0 to 10000 1/d"),
    card_out_of_range("channel_dispersion_negative", "nutrients_chan", "trap.prj", "", "CHAN_DISP_COEF -1", 34,
                      "lies outside what the card allows: 0 to 10000 m2/s"),
    card_out_of_range("channel_dispersion_of_no_river", "nutrients_chan", "trap.prj", "", "CHAN_DISP_COEF 1e9", 34,
                      "lies outside what the card allows: 0 to 10000 m2/s"),
    card_out_of_range("sand_size_negative", "erosion", "plane.prj", "SAND_SIZE           0.1", "SAND_SIZE -1", 24,
                      "lies outside what the card allows: 0 to 2 mm"),
    card_out_of_range("water_temperature_of_steam", "erosion", "plane.prj", "WATER_TEMP          20", "WATER_TEMP 500",
                      25, "lies outside what the card allows: -10 to 50 degree C"),
    card_out_of_range("bed_porosity_above_1", "chan_sediment", "trap.prj", "SED_POROSITY        0.4",
                      "SED_POROSITY 1.5", 29, "lies outside what the card allows: >= 0 and < 1"),
    card_out_of_range("kinetics_step_factor_0", "nutrients_chan", "trap.prj", "", "KINETICS_TIMESTEP_FACTOR 0", 34,
                      "lies outside what the card allows: >= 1"),
    card_out_of_range("kinetics_step_factor_negative", "nutrients_chan", "trap.prj", "", "KINETICS_TIMESTEP_FACTOR -3",
                      34, "lies outside what the card allows: >= 1"),
};

// ValuesIn takes the length from the array, so no count has to be kept in step with the table. The
// lambda names each test after its row, as in Torva/SetupRefusalE2E.Case/map_row_short, which lets
// one refusal be picked by a filter; without it GoogleTest would use the row's index, which shifts
// when a row is inserted. The names must be unique and made of letters, digits and underscores
// only, as GoogleTest stops on a duplicate or any other character.
INSTANTIATE_TEST_SUITE_P(Torva, SetupRefusalE2E, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
