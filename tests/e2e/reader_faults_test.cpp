// Faults in the readers of the channel, point-source, grid-stream,
// Sacramento, sewer, calibration, location-list, soil-layer, weather and
// aquatic-environment files, met as a user would meet them: one edit of a
// small fixture each. A memory fault or an overflow is gone (the run ends
// cleanly, also under the sanitizers), a count is checked against what its
// file can hold before anything is reserved for it, and a value that is not
// a number or lies outside its physical range is refused at set-up naming
// the file, the line and the card or field, with a non-zero exit.
#include <gtest/gtest.h>

#include <string>

#include "e2e_harness.h"

namespace torva_test {
namespace {

// A parameterized fixture with no state of its own: GoogleTest hands a test one e2e_case through
// GetParam, so what the test does is wholly described by its case. The arrays below share this one
// class. Covering another input file takes an array of cases and an INSTANTIATE_TEST_SUITE_P line,
// with no new test body.
class ReaderFaultsE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(ReaderFaultsE2E, Case) { check_case(GetParam()); }

// A refusal at set-up: exit 1, the messages on the console, no time step.
constexpr auto refused = setup_refusal;

// A refusal whose lines go to the error stream and the summary file.
e2e_case refused_in_summary(std::string name, std::string fixture, std::string project,
                            std::vector<std::pair<std::string, text_edits>> edits, std::string message) {
  // The list of console messages is left empty because the text is looked for in the summary file
  // instead; giving it here as well would demand it on standard output too. The project name
  // becomes the sole program argument.
  e2e_case c = refused(std::move(name), std::move(fixture), {std::move(project)}, std::move(edits), {});
  c.file_has = {{"summary.txt", std::move(message)}};
  return c;
}

// Gives GoogleTest the last part of the test name, so a case name may hold just letters, digits
// and underscores and must be unique within its array. The same name in two arrays is allowed
// because the prefix differs: node_not_whole stands under PointSources and again under
// WholeGridStreamValues.
std::string name_of(const ::testing::TestParamInfo<e2e_case>& info) { return info.param.name; }

// ---- Channel input file (channel_runs: trap.prj, bp.prj) ----

const e2e_case channel_cases[] = {
    // A section whose NUM_INTERP stands before the last parameter card is
    // counted like any other: its tables hold all its levels.
    {.name = "section_before_the_last_parameter_card",
     .fixture = "channel_runs",
     .args = {"bp.prj"},
     .stdout_has = {"finished event"},
     .files_exist = {"outlet.hyd"},
     .edits = {{"bp.chan", {{"MAXNODES 4\n", ""}, {"NUM_INTERP 200", "NUM_INTERP 400"}, {"", "MAXNODES 4\n"}}}}},
    refused("pointsource_before_the_parameter_cards", "channel_runs", {"trap.prj"},
            {{"trap.prj", {{"", "TIME_SERIES_FILE inflow.ts\n"}}},
             {"inflow.ts", {{"", "TORVA_TS\ninflow\n2\n2000 6 1 0 0 0.5\n2000 6 2 0 0 0.5\n"}}},
             {"trap.chan", {{"ALPHA 1.0\n", "LINK 1\nNODE 1\nPOINTSOURCE inflow\nALPHA 1.0\n"}}}},
            {"Error in the channel input file trap.chan, line 4: POINTSOURCE stands before the last CONNECT card "
             "(line 11); the node, structure, point-source and pump cards follow it.\n"}),
    refused("elevation_not_a_number", "channel_runs", {"trap.prj"}, {{"trap.chan", {{"ELEV 9.9", "ELEV abc"}}}},
            {"Error in the channel input file trap.chan, line 27: ELEV \"abc\" is not a number.\n"}),
    refused("link_count_not_whole", "channel_runs", {"trap.prj"}, {{"trap.chan", {{"LINKS 2", "LINKS 2.5"}}}},
            {"Error in the channel input file trap.chan, line 5: LINKS \"2.5\" is not a whole number.\n"}),
    // MAXNODES far above any link: the node arrays take the largest NODES.
    {.name = "maxnodes_far_above_every_link",
     .fixture = "channel_runs",
     .args = {"trap.prj"},
     .stdout_has = {"finished event"},
     .edits = {{"trap.chan", {{"MAXNODES 4", "MAXNODES 12000000"}}}}},
};
// The prefix ChannelInput keeps these tests apart from those of the other arrays, so no two
// instantiations of this class may share one. An array without such a line still compiles but none
// of its cases run, which is easy to miss when one is added.
INSTANTIATE_TEST_SUITE_P(ChannelInput, ReaderFaultsE2E, ::testing::ValuesIn(channel_cases), name_of);

// ---- The format reference's stream.chan and stream.gst (channel.prj):
// link 2's points on lines 32 to 41, its NODES on line 17 (MAXNODES 3). A
// card misspelt, a point without its bed, a bed or a point source no river
// has and a link longer than MAXNODES are refused naming the file and line. ----

e2e_case stream_file(std::string name, std::string file, text_edits edits, std::string message) {
  return refused(std::move(name), "format_reference", {"channel.prj"}, {{file, std::move(edits)}},
                 {std::move(message)});
}

const e2e_case stream_cases[] = {
    stream_file("bed_card_misspelt", "stream.chan", {{"ELEV 8.60", "ELEVATION 8.60"}},
                "Error in the channel input file stream.chan, line 24: \"ELEVATION\" is no card of the channel input "
                "file"),
    stream_file("last_bed_left_out", "stream.chan", {{"ELEV 7.90\n", ""}},
                "Error in the channel input file stream.chan, line 40: NODE 3 of link 2 has no ELEV card"),
    stream_file("link_longer_than_maxnodes", "stream.chan", {{"DX 50.0\nNODES 3", "DX 50.0\nNODES 4"}},
                "Error in the channel input file stream.chan, line 17: NODES 4 of link 2 lies outside 1 to MAXNODES "
                "3.\n"),
    stream_file("bed_beyond_the_earth", "stream.chan", {{"ELEV 8.60", "ELEV 1e300"}},
                "Error in the channel input file stream.chan, line 24: ELEV 1e+300 m of link 1 node 2 lies on no river "
                "bed"),
    stream_file("negative_point_source", "spring.ts", {{"0.2", "-0.2"}},
                "Error in the channel input file stream.chan, line 22: POINTSOURCE of link 1 node 1 names the time "
                "series \"spring\""),
    // A computational node that no cell holds would never take the land's
    // water: left out of the grid-stream file, or given no share of a cell.
    stream_file("node_in_no_cell", "stream.gst", {{"NUMNODES 2", "NUMNODES 1"}, {"LINKNODE 2 2 1.0\n", ""}},
                "Error in the channel input file stream.chan: node 2 of link 2 lies in no cell: no LINKNODE line of "
                "the grid-stream file stream.gst places it in a cell with a share above 0, so the water of the land "
                "would never reach it.\n  Add a LINKNODE 2 2 line to the block of the cell it lies in.\n"),
    stream_file("node_with_no_share_of_its_cell", "stream.gst", {{"LINKNODE 1 2 1.0", "LINKNODE 1 2 0.0"}},
                "Error in the channel input file stream.chan: node 2 of link 1 lies in no cell"),
};
INSTANTIATE_TEST_SUITE_P(StreamFile, ReaderFaultsE2E, ::testing::ValuesIn(stream_cases), name_of);

// ---- Channel point-source file (channel_runs/inflow.src: NUMPT 1,
// POINT 1 1 1.0, NRPDS 0) ----

e2e_case point_source(std::string name, text_edits edits, std::string message) {
  return refused(std::move(name), "channel_runs", {"trap.prj"}, {{"inflow.src", std::move(edits)}},
                 {"Error in the channel point-source file inflow.src, " + message});
}

const e2e_case point_source_cases[] = {
    point_source("count_beyond_an_int", {{"NUMPT 1", "NUMPT 1e10"}},
                 "line 1: the NUMPT count \"1e10\" is not a whole number.\n"),
    point_source("count_not_whole", {{"NUMPT 1", "NUMPT 1.9"}}, "line 1: the NUMPT count \"1.9\" is not a whole number.\n"),
    point_source("node_not_whole", {{"POINT 1 1", "POINT 1.7 1.2"}},
                 "line 2: the POINT node \"1.7\" is not a whole number.\n"),
    point_source("discharge_not_a_number", {{"POINT 1 1 1.0", "POINT 1 1 nan"}},
                 "line 2: the discharge \"nan\" is not a number.\n"),
    point_source("no_block_count", {{"NRPDS 0\n", ""}},
                 "line 2: the file ends without its NRPDS card (the number of timed blocks, 0 for none).\n"),
    point_source("negative_block_count", {{"NRPDS 0", "NRPDS -4"}},
                 "line 3: NRPDS -4: the number of timed blocks is 0 or more.\n"),
    point_source("date_word_not_input", {{"NRPDS 0\n", "NRPDS 1\nDATE 2000 6 1 0 30\n2.0\n"}},
                 "line 4: the date of the next block begins with \"date\"; it begins with INPUT.\n"),
    point_source("month_outside_the_calendar", {{"NRPDS 0\n", "NRPDS 1\nINPUT 2000 13 1 0 30\n2.0\n"}},
                 "line 4: INPUT 2000 13 1 0 30: month 13 is not 1 to 12.\n"),
};
INSTANTIATE_TEST_SUITE_P(PointSources, ReaderFaultsE2E, ::testing::ValuesIn(point_source_cases), name_of);

// ---- Grid-stream file (channel_runs/stream.gst: five cells of one node) ----

e2e_case grid_stream(std::string name, text_edits edits, std::string message) {
  // Takes a list of edits rather than one pair, so a case can change the file in two places at
  // once, as fault_after_a_blank_and_a_note_line does further down. The message again begins at
  // its line number.
  return refused(std::move(name), "channel_runs", {"trap.prj"}, {{"stream.gst", std::move(edits)}},
                 {"Error in the grid-stream file stream.gst, " + message});
}

// Returns five LINKNODE lines for node 2 of link 1, each with a share of 0.1. Together with the
// cell's own line they make six, the number the case writes on its NUMNODES card. Count and lines
// agree, so what is left to refuse is that 6 is more than the network's 5 nodes.
std::string five_pieces() {
  std::string text;
  for (int k = 0; k < 5; ++k) text += "LINKNODE 1 2 0.1\n";
  return text;
}

const e2e_case grid_stream_cases[] = {
    grid_stream("share_not_a_number", {{"LINKNODE 1 1 1.0", "LINKNODE 1 1 abc"}},
                "line 5: LINKNODE share \"abc\" is not a number.\n"),
    grid_stream("share_negative", {{"LINKNODE 1 1 1.0", "LINKNODE 1 1 -5"}},
                "line 5: LINKNODE 1 1: the share -5 of the node's length is not within 0 to 1.\n"),
    // Six pieces in one cell of a network of five nodes: refused before the
    // tables of cells by pieces are made.
    grid_stream("cell_with_more_pieces_than_the_network_has_nodes",
                {{"NUMNODES 1\nLINKNODE 1 1 1.0\n", "NUMNODES 6\nLINKNODE 1 1 1.0\n" + five_pieces()}},
                "line 4: NUMNODES 6: the channel network has only 5 nodes.\n"),
};
INSTANTIATE_TEST_SUITE_P(GridStream, ReaderFaultsE2E, ::testing::ValuesIn(grid_stream_cases), name_of);

// ---- Sacramento parameter file (sacramento_run/recession.sac) ----

e2e_case sacramento(std::string name, text_edits edits, std::string message) {
  // Goes through refused_in_summary, so the expected text is sought in summary.txt and not on the
  // console. No prefix is added: a case may give the whole refusal with its File line or just the
  // part that matters to it.
  return refused_in_summary(std::move(name), "sacramento_run", "dry.prj", {{"recession.sac", std::move(edits)}},
                            std::move(message));
}

const e2e_case sacramento_cases[] = {
    sacramento("basin_count_beyond_an_int", {{"uztwm 50", "num_basins 1e10\nuztwm 50"}},
               "Error: card num_basins of the Sacramento parameter file gives 1e10; the number of basins is a whole "
               "number from 1.\n  (File: recession.sac, line 2)\n"),
    sacramento("basin_count_negative", {{"uztwm 50", "num_basins -7\nuztwm 50"}},
               "card num_basins of the Sacramento parameter file gives -7"),
    sacramento("depletion_not_a_number", {{"uzk 0.3", "uzk nan"}},
               "Error: card uzk of the Sacramento parameter file needs a number, not \"nan\".\n"
               "  (File: recession.sac, line 4)\n"),
    sacramento("exponent_infinite", {{"rexp 2", "rexp inf"}},
               "card rexp of the Sacramento parameter file needs a number, not \"inf\""),
    sacramento("percolation_multiplier_negative", {{"zperc 40", "zperc -40"}},
               "Error: zperc -40 of the Sacramento parameter file is below 0.\n  (File: recession.sac, line 5)\n"),
    sacramento("free_fraction_above_one", {{"pfree 0.1", "pfree 7"}},
               "Error: pfree 7 of the Sacramento parameter file is not within 0 to 1.\n"
               "  (File: recession.sac, line 12)\n"),
};
// Two suites use this parameter file. This one covers values that are wrong in kind or in range;
// WholeSacramentoValues further down covers a single card, uzk, whose number is split, missing or
// carries extra text.
INSTANTIATE_TEST_SUITE_P(Sacramento, ReaderFaultsE2E, ::testing::ValuesIn(sacramento_cases), name_of);

// ---- Superlink network and grid-pipe files (sewer: steady.prj with
// network.sl, tile.prj with tile.sl and tile.gpi) ----

// network.sl cut to one superlink of a single pipe of the given length.
text_edits one_pipe_of(const std::string& length) {
  return {{"SLINK 1 2", "SLINK 1 1"},
          {"NODE 3 99.0 96.6 0.5 0 1 6 0.0 0.0\n", ""},
          {"PIPE 1 1 0.3 0.0 0.01 0.013 20.0", "PIPE 1 1 0.3 0.0 0.01 0.013 " + length},
          {"PIPE 2 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0\n", ""}};
}

// Makes 2001 SJUNC lines, numbered 3 to 2003. The numbers start at 3 because the network already
// has superjunctions 1 and 2, and a superjunction given again is a refusal of its own. With those
// two the network has 2003, well past the 1000 of the expected message.
std::string many_junctions() {
  std::string text;
  for (int j = 3; j <= 2003; ++j) text += "SJUNC " + std::to_string(j) + " 99.0 96.0 1.0 0 1 6 0.0 0.0\n";
  return text;
}

const e2e_case sewer_cases[] = {
    refused("pipe_too_long_to_cut", "sewer", {"steady.prj"},
            {{"steady.prj", {{"", "SUPERLINK_C_OPT\n"}}}, {"network.sl", one_pipe_of("1e25")}},
            {"Error in the superlink network file network.sl, line 9: pipe 1 of superlink 1: its length 1e+25 m is "
             "beyond the longest pipe a network may hold, 100000 m.\n"}),
    refused("pipe_cut_into_a_million_pieces", "sewer", {"steady.prj"},
            {{"steady.prj", {{"", "SUPERLINK_C_OPT\n"}}}, {"network.sl", one_pipe_of("1e8")}},
            {"pipe 1 of superlink 1: its length 1e+08 m is beyond the longest pipe a network may hold"}),
    refused("pipe_count_beyond_the_file", "sewer", {"steady.prj"}, {{"network.sl", {{"SLINK 1 2", "SLINK 1 2000"}}}},
            {"Error in the superlink network file network.sl, line 6: superlink 1 has 2000 pipes, more than the 5 "
             "lines after it can hold (a NODE and a PIPE line for each).\n"}),
    refused("network_past_its_largest_size", "sewer", {"steady.prj"}, {{"network.sl", {{"", many_junctions()}}}},
            {"MAX dimension of superlink arrays too big.",
             "Too many super-junctions (>1000!) in superlink.  Your network is too large.\n"}),
    refused("grid_pipe_cell_with_more_pipes_than_the_network", "sewer", {"tile.prj"},
            {{"tile.gpi", {{"NUMPIPES 1\nSPIPE 1 1 1.0\n", "NUMPIPES 3\nSPIPE 1 1 0.5\nSPIPE 1 2 0.5\nSPIPE 1 1 0.5\n"}}}},
            {"Error in the grid-pipe file tile.gpi, line 4: NUMPIPES 3: the network has only 2 pipes.\n"}),
};
INSTANTIATE_TEST_SUITE_P(Sewer, ReaderFaultsE2E, ::testing::ValuesIn(sewer_cases), name_of);

// ---- Monte Carlo input and observed data (calibration/mc.in: the project,
// the parameter list, the observations, 2 parameters and their bounds) ----

e2e_case monte_carlo(std::string name, std::vector<std::pair<std::string, text_edits>> edits, std::string message) {
  // The program is started with -m1 and the input file, not with a project: the project is named
  // on the first line of mc.in. The message is passed whole because a case may expect a refusal
  // about mc.in or about twin_obs.txt.
  e2e_case c = refused(std::move(name), "calibration", {"-m1", "mc.in"}, std::move(edits), {std::move(message)});
  // This assignment replaces whatever list refused put here, unlike the push_back in rain_file,
  // which adds to it. Together with the next line it checks best.out in two ways: the console must
  // not mention it and the run must not leave it behind, so a refusal that came after results were
  // written would fail the test.
  c.stdout_lacks = {"best.out"};
  c.files_absent = {"best.out"};
  return c;
}

const e2e_case monte_carlo_cases[] = {
    monte_carlo("parameter_count_beyond_the_file", {{"mc.in", {{"2\n0.03", "2000000000\n0.03"}}}},
                "Error: the Monte Carlo input file gives 2000000000 parameters, more than its remaining 21 characters "
                "can hold.\n  (File: mc.in, line 4)\n"),
    monte_carlo("bounds_not_numbers", {{"mc.in", {{"0.03 0.08", "abc xyz"}}}},
                "Error: the Monte Carlo input file gives 2 parameters but no bounds for parameter 1 (\"abc\" is not a "
                "number).\n  (File: mc.in, line 5)\n"),
    monte_carlo("upper_bound_not_a_number", {{"mc.in", {{"0.03 0.08", "0.03 xyz"}}}},
                "Error: the upper bound \"xyz\" of parameter 1 of the Monte Carlo input file is not a number.\n"),
    monte_carlo("observation_not_a_number", {{"twin_obs.txt", {{"0.4275 1 0 0", "abc 1 0 0"}}}},
                "Error: observation file twin_obs.txt, line 2: \"abc\" is not a number (peak, peak weight, volume, "
                "volume weight).\n"),
    monte_carlo("observation_count_not_whole", {{"twin_obs.txt", {{"1\n", "2.9\n"}}}},
                "Error: observation file twin_obs.txt, line 1: the count of observations \"2.9\" is not a whole "
                "number above 0.\n"),
};
INSTANTIATE_TEST_SUITE_P(MonteCarlo, ReaderFaultsE2E, ::testing::ValuesIn(monte_carlo_cases), name_of);

// ---- Richards soil-moisture locations (richards/theta.loc: 1 location,
// at most 3 node indexes) ----

const e2e_case location_cases[] = {
    refused("entry_count_beyond_the_file", "richards", {"sand.prj"}, {{"theta.loc", {{"1 3", "1 100000000"}}}},
            {"Error in the output location list theta.loc, location 0: the largest entry count 100000000 is more than "
             "the 6 numbers after it.\n"}),
};
// The one case here raises the largest entry count from 3 to 100000000. That fits an int, so the
// number itself is in order; it is refused because just 6 numbers follow it in the file. The
// message counts the location from 0.
INSTANTIATE_TEST_SUITE_P(LocationList, ReaderFaultsE2E, ::testing::ValuesIn(location_cases), name_of);

// ---- Multi-layer soil table (infiltration/layers.txt; soil type 3 first) ----

e2e_case soil_layer(std::string name, std::string from, std::string to, std::string message) {
  return refused(std::move(name), "infiltration", {"layered.prj"},
                 {{"layers.txt", {{std::move(from), std::move(to)}}}},
                 {"Error in the multi-layer soil table layers.txt, line 4: " + message + "\nProgram stopped.\n"});
}

const e2e_case soil_layer_cases[] = {
    soil_layer("value_not_a_number", "0.1 0.2 1.0", "abc 0.2 1.0",
               "the saturated conductivity of layer 1 of soil type 3, \"abc\", is not a number."),
    soil_layer("pore_index_negative", "0.1 0.2 1.0", "0.1 -0.3 1.0",
               "the pore distribution index of layer 1 of soil type 3, -0.3, must be above 0."),
    soil_layer("layer_without_thickness", "0.05 0.2 10.0", "0.05 0.2 0",
               "the layer thickness of layer 1 of soil type 3, 0, must be above 0."),
    soil_layer("initial_content_above_porosity", "0.3 0.2 0.1 0.05 0.2", "0.3 0.2 0.1 0.05 0.35",
               "the initial water content of layer 1 of soil type 3, 0.35, lies above its porosity, 0.3."),
    soil_layer("wilting_point_above_field_capacity", "0.3 0.2 0.1", "0.3 0.2 0.25",
               "the wilting point of layer 1 of soil type 3, 0.25, lies above its field capacity, 0.2."),
};
INSTANTIATE_TEST_SUITE_P(SoilLayers, ReaderFaultsE2E, ::testing::ValuesIn(soil_layer_cases), name_of);

// ---- Weather file (long_term/weather.txt, ZUB, from 2000-06-01 hour 0) ----

e2e_case weather(std::string name, std::string from, std::string to, std::string message) {
  // Two texts are expected: the message and the File line. They are looked for separately, so
  // whatever the program prints between them does not matter to the test.
  return refused(std::move(name), "long_term", {"long_term.prj"}, {{"weather.txt", {{std::move(from), std::move(to)}}}},
                 {std::move(message), "(File: weather.txt)"});
}

// In first_record_all_missing the seven quantities after the date are set to missing-value codes;
// with no earlier record to take a value from, the pressure stays 0 and fails the range 300 to
// 1100. In dates_running_backwards, record 3 goes from hour 2 to hour 0, which puts it before
// record 2 at hour 1. The 31st of February would pass a plain test for days 1 to 31, so the day
// must be checked against its month.
const e2e_case weather_cases[] = {
    weather("first_record_all_missing", "2000 6 1 0 29.92 69 20 6 60 0.0 0.0",
            "2000 6 1 0 999.0 999 999 999 999 99999.0 99999.0",
            "Error: weather record 1, 2000-06-01 hour 0: the air pressure 0 hPa lies outside 300 to 1100 (a missing "
            "value takes the last value read, and a quantity missing from the first records has none).\n"),
    weather("humidity_above_saturation", "2000 6 1 1 29.92 72", "2000 6 1 1 29.92 250",
            "Error: weather record 2, 2000-06-01 hour 1: the relative humidity 250 % lies outside 0 to 100.\n"),
    weather("day_the_calendar_lacks", "2000 6 1 0 29.92", "2000 2 31 0 29.92",
            "Error: weather record 1, 2000-02-31 hour 0: day 31 of month 2 is no date of the calendar.\n"),
    weather("dates_running_backwards", "2000 6 1 2 29.92", "2000 6 1 0 29.92",
            "Error: weather record 3, 2000-06-01 hour 0: its date is not after the date of the record before it.\n"),
};
INSTANTIATE_TEST_SUITE_P(Weather, ReaderFaultsE2E, ::testing::ValuesIn(weather_cases), name_of);

// ---- Aquatic environment file (nutrients_chan/aq.env: NUM_IDS 1, id 1
// DEFAULT) ----

// Ten value lines of 7, 7, 4, 4, 4, 4, 7, 7, 4 and 4 values.
std::string value_lines(const std::string& first_line) {
  std::string text = first_line + "\n1 1 1 1 1 1 1\n";
  for (int k = 0; k < 4; ++k) text += "1 1 1 1\n";
  text += "1 1 1 1 1 1 1\n1 1 1 1 1 1 1\n1 1 1 1\n1 1 1 1\n";
  return text;
}

e2e_case aquatic(std::string name, text_edits edits, std::string message) {
  // The word "line" is part of the prefix, so a caller's message begins with the bare number, as
  // in "6: the file ...". The newline is added here as well, which means a message must be given
  // to its very end; a shortened one would not match.
  return refused(std::move(name), "nutrients_chan", {"trap.prj"}, {{"aq.env", std::move(edits)}},
                 {"Error: in the aquatic environment file aq.env, line " + message + "\n"});
}

const e2e_case aquatic_cases[] = {
    aquatic("without_an_id_count", {{"NUM_IDS 1\n", ""}},
            "6: the file has no NUM_IDS line (the number of environment ids, before the records)"),
    aquatic("ending_after_an_id_line", {{"1\nDEFAULT", "1"}},
            "6: the file ends after the id line of id 1; a DEFAULT line or the ten value lines follow it"),
    aquatic("value_line_short", {{"DEFAULT\n", value_lines("1 1 1 1 1 1")}},
            "7: value 7 of value line 1 of id 1 is missing"),
    aquatic("value_not_a_number", {{"DEFAULT\n", value_lines("1 1 abc 1 1 1 1")}},
            "7: value 3 of value line 1 of id 1, \"abc\", is not a number"),
};
INSTANTIATE_TEST_SUITE_P(AquaticEnv, ReaderFaultsE2E, ::testing::ValuesIn(aquatic_cases), name_of);

// ---- Stream mapping table (channel_runs/streams.cmt: a ROUGHNESS table) ----

const e2e_case stream_table_cases[] = {
    // No step reads the stream roughness; the run says so and goes on.
    {.name = "roughness_table_is_not_used",
     .fixture = "channel_runs",
     .args = {"trap.prj"},
     .stdout_has = {"Note: the stream ROUGHNESS table of streams.cmt is not used; the channel links take their "
                    "roughness from the MANNINGS_N cards of the channel input file.\n",
                    "finished event"},
     .edits = {{"trap.prj", {{"", "ST_MAPPING_TABLE streams.cmt\n"}}},
               {"streams.cmt", {{"0.03\n", "nan\n"}}}}},
};
// The one case here must finish, not stop. It plants "nan" in the ROUGHNESS table, a value that
// other readers refuse, and expects a note and a completed event: the table is announced as unused
// and its bad value does not end the run.
INSTANTIATE_TEST_SUITE_P(StreamTable, ReaderFaultsE2E, ::testing::ValuesIn(stream_table_cases), name_of);

// ==== Values read whole: a value split by a comma or a blank, one with its
// unit, an empty field, a number of 400 digits, or a field more than the
// line's format takes, planted in a fixture, is refused at set-up naming the
// file and the line. ====

// A number of 400 digits: beyond any double once read whole, 1.2e254 when
// cut at 255 characters.
const std::string digits_400 = "12" + std::string(398, '0');

// ---- Channel input file (channel_runs/trap.chan: DX 100 on line 11,
// ELEV 10.0 on line 21; lake.chan: the two cells of NUMPTS 2 on line 17) ----

e2e_case channel_value(std::string name, const std::string& from, const std::string& to, std::string message) {
  // One replacement per case. The searched text takes in the newline, as in "DX 100\n", so that it
  // matches a line to its end, and the replacement has to bring a newline of its own or the next
  // card would join the line.
  return refused(std::move(name), "channel_runs", {"trap.prj"}, {{"trap.chan", {{from, to}}}},
                 {"Error in the channel input file trap.chan, " + std::move(message)});
}

// A comma separates values in this file just as a blank does, so "1,5" and "2 5" both count as two
// values and fail the count that DX takes. "100m" is one value and gets as far as the number
// check. The 400 digits stand for 1.2e399, above the largest double of about 1.8e308. In the lake
// file two cells take 2 x 2 = 4 values, so the fifth is refused.
const e2e_case whole_channel_cases[] = {
    channel_value("width_with_a_decimal_comma", "DX 100\n", "DX 1,5\n", "line 11: DX takes 1 value; the line holds 2 values: \"1,5\".\n"),
    channel_value("width_split_by_a_blank", "DX 100\n", "DX 2 5\n", "line 11: DX takes 1 value; the line holds 2 values: \"2 5\".\n"),
    channel_value("width_of_400_digits", "DX 100\n", "DX " + digits_400 + "\n",
            "line 11: DX \"" + digits_400 + "\" is outside the range of a number.\n"),
    channel_value("width_with_its_unit", "DX 100\n", "DX 100m\n", "line 11: DX \"100m\" is not a number.\n"),
    channel_value("elevation_left_out", "ELEV 10.0\n", "ELEV\n", "line 21: ELEV takes 1 value; the line holds 0 values.\n"),
    channel_value("card_without_values_given_one", "XSEC\n", "XSEC 1\n", "line 22: XSEC takes 0 values; the line holds 1 value: \"1\".\n"),
    channel_value("connect_with_an_upstream_link_too_many", "CONNECT 2 0 1 1\n", "CONNECT 2 0 1 1 3\n",
            "line 8: CONNECT takes 4 values; the line holds 5 values: \"2 0 1 1 3\".\n"),
    refused("lake_cells_with_a_value_too_many", "channel_runs", {"lake.prj"}, {{"lake.chan", {{"1 1 1 2\n", "1 1 1 2 3\n"}}}},
            {"Error in the channel input file lake.chan, line 17: cells 1 to 2 of lake 1 take 4 values (a row and a "
             "column each); the line holds 5: \"1 1 1 2 3\".\n"}),
};
INSTANTIATE_TEST_SUITE_P(WholeChannelValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_channel_cases), name_of);

// ---- Channel point-source file (channel_runs/inflow.src: POINT 1 1 1.0 on
// line 2) ----

e2e_case point_value(std::string name, const std::string& to, std::string message) {
  return refused(std::move(name), "channel_runs", {"trap.prj"}, {{"inflow.src", {{"POINT 1 1 1.0", to}}}},
                 {"Error in the channel point-source file inflow.src, line 2: " + std::move(message)});
}

const e2e_case whole_point_source_cases[] = {
    point_value("discharge_with_a_decimal_comma", "POINT 1 1 1,5", "the discharge \"1,5\" is not a number.\n"),
    point_value("discharge_split_by_a_blank", "POINT 1 1 0 .01",
                 "the POINT card holds more than its values: \".01\" follows them.\n"),
    point_value("discharge_with_its_unit", "POINT 1 1 10mm", "the discharge \"10mm\" is not a number.\n"),
    point_value("discharge_of_400_digits", "POINT 1 1 " + digits_400,
                 "the discharge \"" + digits_400 + "\" is outside the range of a number.\n"),
    refused("discharge_left_out", "channel_runs", {"trap.prj"}, {{"inflow.src", {{"POINT 1 1 1.0", "POINT 1 1"}}}},
            {"Error in the channel point-source file inflow.src, line 3: the discharge \"NRPDS\" is not a number.\n"}),
};
INSTANTIATE_TEST_SUITE_P(WholePointSourceValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_point_source_cases), name_of);

// ---- Grid-stream file (channel_runs/stream.gst: STREAMCELLS 5 on line 2,
// CELLIJ 1 1 on line 3, LINKNODE 1 1 1.0 on line 5) ----

e2e_case gst_value(std::string name, const std::string& from, const std::string& to, std::string message) {
  return grid_stream(std::move(name), {{from, to}}, std::move(message));
}

const e2e_case whole_grid_stream_cases[] = {
    gst_value("share_with_a_decimal_comma", "LINKNODE 1 1 1.0", "LINKNODE 1 1 1,5",
              "line 5: LINKNODE takes 3 values; the line holds 4 values: \"1 1 1,5\".\n"),
    gst_value("share_split_by_a_blank", "LINKNODE 1 1 1.0", "LINKNODE 1 1 0 .01",
              "line 5: LINKNODE takes 3 values; the line holds 4 values: \"1 1 0 .01\".\n"),
    gst_value("share_with_its_unit", "LINKNODE 1 1 1.0", "LINKNODE 1 1 10mm",
              "line 5: LINKNODE share \"10mm\" is not a number.\n"),
    gst_value("share_left_out", "LINKNODE 1 1 1.0", "LINKNODE 1 1",
              "line 5: LINKNODE takes 3 values; the line holds 2 values: \"1 1\".\n"),
    gst_value("share_of_400_digits", "LINKNODE 1 1 1.0", "LINKNODE 1 1 " + digits_400,
              "line 5: LINKNODE share \"" + digits_400 + "\" is outside the range of a number.\n"),
    gst_value("node_not_whole", "LINKNODE 1 1 1.0", "LINKNODE 1 1.5 1.0",
              "line 5: LINKNODE node \"1.5\" is not a whole number.\n"),
    gst_value("column_with_a_decimal_comma", "CELLIJ 1 1\n", "CELLIJ 1 1,5\n",
              "line 3: CELLIJ takes 2 values; the line holds 3 values: \"1 1,5\".\n"),
    gst_value("column_left_out", "CELLIJ 1 1\n", "CELLIJ 1\n", "line 3: CELLIJ takes 2 values; the line holds 1 value: \"1\".\n"),
    gst_value("row_of_400_digits", "CELLIJ 1 1\n", "CELLIJ " + digits_400 + " 1\n",
              "line 3: CELLIJ row \"" + digits_400 + "\" is outside the range of a whole number"),
    gst_value("cell_count_left_out", "STREAMCELLS 5", "STREAMCELLS", "line 2: STREAMCELLS takes 1 value; the line holds 0 values.\n"),
    gst_value("cell_count_with_its_unit", "STREAMCELLS 5", "STREAMCELLS 5cells",
              "line 2: STREAMCELLS \"5cells\" is not a whole number.\n"),
    gst_value("piece_count_split_by_a_blank", "NUMNODES 1\nLINKNODE 1 1", "NUMNODES 1 0\nLINKNODE 1 1",
              "line 4: NUMNODES takes 1 value; the line holds 2 values: \"1 0\".\n"),
    // Lines are named as the file counts them, blank and note lines among them.
    grid_stream("fault_after_a_blank_and_a_note_line",
                {{"STREAMCELLS 5\n", "STREAMCELLS 5\n\ncells of the two links\n"}, {"LINKNODE 1 1 1.0", "LINKNODE 1 1 abc"}},
                "line 7: LINKNODE share \"abc\" is not a number.\n"),
    // Commas separate values as blanks do.
    {.name = "values_separated_by_commas",
     .fixture = "channel_runs",
     .args = {"trap.prj"},
     .stdout_has = {"finished event"},
     .files_exist = {"outlet.hyd"},
     .edits = {{"stream.gst", {{"CELLIJ 1 1\n", "CELLIJ 1,1\n"}, {"LINKNODE 1 1 1.0", "LINKNODE 1,1,1.0"}}}}},
};
INSTANTIATE_TEST_SUITE_P(WholeGridStreamValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_grid_stream_cases), name_of);

// ---- Sacramento parameter file (sacramento_run/recession.sac: uzk 0.3 on
// line 4) ----

e2e_case sacramento_value(std::string name, const std::string& to, std::string message) {
  return sacramento(std::move(name), {{"uzk 0.3", to}},
                    "Error: card uzk of the Sacramento parameter file " + std::move(message) +
                        "\n  (File: recession.sac, line 4)\n");
}

// "0,3" is split at the comma and "0 .3" at the blank; in both the number is taken as 0 and the
// rest is reported as left over. "0.3/day" stays one word and is no number. The 400 digits get the
// same wording as a word would, "needs a number", while the channel and grid-stream readers speak
// of the range of a number.
const e2e_case whole_sacramento_cases[] = {
    sacramento_value("depletion_with_a_decimal_comma", "uzk 0,3", "holds more than its number: \"3\" follows it."),
    sacramento_value("depletion_split_by_a_blank", "uzk 0 .3", "holds more than its number: \".3\" follows it."),
    sacramento_value("depletion_with_its_unit", "uzk 0.3/day", "needs a number, not \"0.3/day\"."),
    sacramento_value("depletion_left_out", "uzk", "lacks its number."),
    sacramento_value("depletion_of_400_digits", "uzk " + digits_400, "needs a number, not \"" + digits_400 + "\"."),
};
INSTANTIATE_TEST_SUITE_P(WholeSacramentoValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_sacramento_cases), name_of);

// ---- Aquatic environment file (nutrients_chan/aq.env: NUM_IDS 1 on line
// 4, id 1 on line 6; value lines from line 7 when DEFAULT is replaced) ----

const e2e_case whole_aquatic_cases[] = {
    aquatic("id_count_with_a_decimal_comma", {{"NUM_IDS 1\n", "NUM_IDS 1,5\n"}},
            "4: NUM_IDS takes one whole number, not \"1,5\""),
    aquatic("id_count_with_text_after_it", {{"NUM_IDS 1\n", "NUM_IDS 1ids\n"}},
            "4: NUM_IDS takes one whole number, not \"1ids\""),
    // The id line may name its id after the number.
    {.name = "id_with_its_name_after_it",
     .fixture = "nutrients_chan",
     .args = {"trap.prj"},
     .stdout_has = {"finished event"},
     .edits = {{"aq.env", {{"\n1\nDEFAULT", "\n1 the only id\nDEFAULT"}}}}},
    aquatic("value_with_a_decimal_comma", {{"DEFAULT\n", value_lines("1 1 1 1 1 1 1,5")}},
            "7: value line 1 of id 1 holds more than its 7 values: \"5\" follows them"),
    aquatic("value_split_by_a_blank", {{"DEFAULT\n", value_lines("1 1 1 1 1 1 0 .01")}},
            "7: value line 1 of id 1 holds more than its 7 values: \".01\" follows them"),
    aquatic("value_with_its_unit", {{"DEFAULT\n", value_lines("1 1 1 1 1 1 10mm")}},
            "7: value 7 of value line 1 of id 1, \"10mm\", is not a number"),
    aquatic("value_of_400_digits", {{"DEFAULT\n", value_lines("1 1 1 1 1 1 " + digits_400)}},
            "7: value 7 of value line 1 of id 1, \"" + digits_400 + "\", is outside the range of a number"),
};
// In this suite two kinds of line treat extra text differently. "NUM_IDS 1ids" is refused, because
// that card takes one whole number and nothing else, but "1 the only id" is accepted on the id
// line, where words may follow the number. A value line such as "1 1 1 1 1 1 1,5" holds eight
// values, so its last, 5, is left over.
INSTANTIATE_TEST_SUITE_P(WholeAquaticValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_aquatic_cases), name_of);

// ---- ZUB weather file (long_term/weather.txt: the first record on line 1) ----

const std::string zub_first = "2000 6 1 0 29.92 69 20 6 60 0.0 0.0";

e2e_case zub_value(std::string name, const std::string& to, std::string message) {
  // Going through weather adds a second expectation, the "(File: weather.txt)" line, to the
  // message built here.
  return weather(std::move(name), zub_first, to, "Error: Problem encountered in hmet_ZUB file, line 1" + std::move(message));
}

// Parameters are counted from the year, so the pressure is the 5th, the humidity the 6th and the
// last value of the record the 11th. A comma does not split a value in this file: "29,92" stays
// one bad parameter 5 and does not shift the rest. "0 .5" makes twelve values of eleven and is
// refused for the surplus, while a record with its last value left out is refused at parameter 11.
const e2e_case whole_zub_cases[] = {
    zub_value("pressure_with_a_decimal_comma", "2000 6 1 0 29,92 69 20 6 60 0.0 0.0", ", near parameter 5\n"),
    zub_value("radiation_split_by_a_blank", "2000 6 1 0 29.92 69 20 6 60 0.0 0 .5",
              ": the line holds more than its 11 values\n"),
    zub_value("humidity_with_its_unit", "2000 6 1 0 29.92 69% 20 6 60 0.0 0.0", ", near parameter 6\n"),
    zub_value("radiation_left_out", "2000 6 1 0 29.92 69 20 6 60 0.0", ", near parameter 11\n"),
    zub_value("pressure_of_400_digits", "2000 6 1 0 " + digits_400 + " 69 20 6 60 0.0 0.0", ", near parameter 5\n"),
};
INSTANTIATE_TEST_SUITE_P(WholeZubValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_zub_cases), name_of);

// ---- Monte Carlo input and observed data (calibration/mc.in: bounds
// 0.03 0.08 on line 5; twin_obs.txt: one observation on line 2) ----

const e2e_case whole_calibration_cases[] = {
    monte_carlo("upper_bound_with_a_decimal_comma", {{"mc.in", {{"0.03 0.08", "0.03 1,5"}}}},
                "Error: the bounds of parameter 1 of the Monte Carlo input file are followed by \"5\"; the line holds a "
                "lower bound and an upper bound, or one value that fixes the parameter.\n  (File: mc.in, line 5)\n"),
    monte_carlo("bounds_left_out", {{"mc.in", {{"0.03 0.08", ""}}}},
                "Error: the Monte Carlo input file gives 2 parameters but no bounds for parameter 1.\n"
                "  (File: mc.in, line 5)\n"),
    monte_carlo("upper_bound_of_400_digits", {{"mc.in", {{"0.03 0.08", "0.03 " + digits_400}}}},
                "Error: the upper bound \"" + digits_400 +
                    "\" of parameter 1 of the Monte Carlo input file is outside the range of a number.\n"
                    "  (File: mc.in, line 5)\n"),
    monte_carlo("observation_split_by_a_blank", {{"twin_obs.txt", {{"0.4275 1 0 0", "0.4275 1 0 0 .01"}}}},
                "Error: observation file twin_obs.txt, line 2: more than four numbers (peak, peak weight, volume, "
                "volume weight): \".01\" follows them.\n"),
    monte_carlo("observation_with_a_decimal_comma", {{"twin_obs.txt", {{"0.4275 1 0 0", "0,4275 1 0 0"}}}},
                "Error: observation file twin_obs.txt, line 2: more than four numbers (peak, peak weight, volume, "
                "volume weight): \"0\" follows them.\n"),
    monte_carlo("observation_with_its_unit", {{"twin_obs.txt", {{"0.4275 1 0 0", "0.4275m3 1 0 0"}}}},
                "Error: observation file twin_obs.txt, line 2: \"0.4275m3\" is not a number (peak, peak weight, "
                "volume, volume weight).\n"),
    // The calibration control file: a bound split in two leaves a value
    // after the last parameter, and a line after it is refused too.
    {.name = "control_bound_split_by_a_blank",
     .fixture = "calibration",
     .args = {"-c", "ctl.in"},
     .exit_status = 1,
     .stdout_has = {"Error: the control file holds \"0.2\" after the three numbers of its last parameter (1); each "
                    "parameter takes an initial value, a lower and an upper bound, and nothing follows them.\n"
                    "  (File: ctl.in, line 6)\n"},
     .stdout_lacks = {"ENTER THE SCEUA SUBROUTINE"},
     .files_absent = {"sce_best.out"},
     .edits = {{"ctl.in", {{"", "twin.prj\ntwin_params.txt\ntwin_obs.txt\n60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n"
                                "0.03 0 01 0.2\n"}}}}},
    {.name = "control_line_after_the_last_parameter",
     .fixture = "calibration",
     .args = {"-c", "ctl.in"},
     .exit_status = 1,
     .stdout_has = {"Error: the control file holds \"0.5 0 1\" after the three numbers of its last parameter (1)",
                    "  (File: ctl.in, line 7)\n"},
     .stdout_lacks = {"ENTER THE SCEUA SUBROUTINE"},
     .files_absent = {"sce_best.out"},
     .edits = {{"ctl.in", {{"", "twin.prj\ntwin_params.txt\ntwin_obs.txt\n60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n"
                                "0.03 0.01 0.2\n0.5 0 1\n"}}}}},
};
INSTANTIATE_TEST_SUITE_P(WholeCalibrationValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_calibration_cases), name_of);

// ---- Mapping tables (groundwater/wells.cmt: the well row on line 6;
// ov_contam/decay.cmt: ROUGHNESS row on line 6, the contaminant block from
// line 7; infiltration/soils.cmt: AREA_REDUCTION on line 11) ----

const std::string well_row = "1     Pump                                                                            ";
// Id and description are padded to 86 characters so that what is added behind lands in column 87,
// where the messages say the values begin. The spaces must match the fixture exactly or the edit
// finds nothing. The string also has to stay above the array that uses it: objects at namespace
// scope in one file are initialized from top to bottom.
const std::string grass_row = "1     Grass                                                                           ";

const e2e_case whole_mapping_cases[] = {
    refused("well_rate_split_by_a_blank", "groundwater", {"wells.prj"},
            {{"wells.cmt", {{well_row + "0 0.01 0", well_row + "0 0 .01 0"}}}},
            {"Error: mapping table file wells.cmt, line 6: the row of id 1 in table WELL_TABLE holds more than its 3 "
             "values (from column 87 on): \"0\" follows them.\n"}),
    refused("well_rate_left_out", "groundwater", {"wells.prj"}, {{"wells.cmt", {{well_row + "0 0.01 0", well_row + "0  0"}}}},
            {"Error: mapping table file wells.cmt, line 6: the row of id 1 in table WELL_TABLE holds 2 of its 3 values "
             "(from column 87 on); each of them is needed.\n"}),
    refused("well_rate_with_a_decimal_comma", "groundwater", {"wells.prj"},
            {{"wells.cmt", {{well_row + "0 0.01 0", well_row + "0 0,01 0"}}}},
            {"Error: mapping table file wells.cmt, line 6: value 2 of the row of id 1 in table WELL_TABLE, \"0,01\", is "
             "not a number.\n"}),
    refused("roughness_with_text_after_it", "ov_contam", {"decay.prj"},
            {{"decay.cmt", {{grass_row + "0.05", grass_row + "0.05 junk"}}}},
            {"Error: mapping table file decay.cmt, line 6: the row of id 1 in table ROUGHNESS holds more than its 1 "
             "values (from column 87 on): \"junk\" follows them.\n"}),
    refused("roughness_of_400_digits", "ov_contam", {"decay.prj"},
            {{"decay.cmt", {{grass_row + "0.05", grass_row + digits_400}}}},
            {"Error: mapping table file decay.cmt, line 6: value 1 of the row of id 1 in table ROUGHNESS, \"" +
             digits_400 + "\", is outside the range of a number.\n"}),
    refused("contaminant_count_line_missing", "ov_contam", {"decay.prj"}, {{"decay.cmt", {{"NUM_CONTAM 1\n", ""}}}},
            {"Error: mapping table file decay.cmt, line 8: the CONTAMINANT_TRANSPORT table needs its NUM_CONTAM line "
             "(the number of constituents) here, but \"\"Decayer\" \"Land use\" \"decayer\"\" stands there.\n"}),
    refused("contaminant_table_cut_short", "ov_contam", {"decay.prj"},
            {{"decay.cmt", {{"NUM_IDS 1\nID    DESCRIPTION                          VALUES\n" + grass_row + "0 1.0 0 0 0 0 0 0\n",
                             ""}}}},
            {"Error: mapping table file decay.cmt, line 12: the table of a constituent of CONTAMINANT_TRANSPORT needs "
             "its NUM_IDS line here, but the end of the file stands there.\n"}),
    // A table keyword misspelt is named on its line, not met as the table missing.
    refused("area_reduction_table_keyword_misspelt", "infiltration", {"ga_table.prj"},
            {{"soils.cmt", {{"AREA_REDUCTION \"Soils\"", "UNUSED_TABLE \"Soils\""}}}},
            {"Error: mapping table file soils.cmt, line 11: \"UNUSED_TABLE\" is no table of the mapping table's format "
             "(a keyword misspelt?).\n"}),
    refused("area_reduction_table_missing", "infiltration", {"ga_table.prj"},
            {{"soils.cmt", {{"AREA_REDUCTION \"Soils\"", "\n\"Soils\""}}}},
            {"Error: the card AREA_REDUCTION names no map file, and the mapping table file soils.cmt has no "
             "AREA_REDUCTION table; give the map file on the card or the table in the mapping table file.\n"}),
};
INSTANTIATE_TEST_SUITE_P(WholeMappingTableValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_mapping_cases), name_of);

// ---- Multi-layer soil table (infiltration/layers.txt: soil type 3, which
// the soil map does not use, on lines 3 to 6; type 7 on lines 7 to 10) ----

const std::string layer_1 = "0.1 0.2 1.0 0.3 0.2 0.1 0.05 0.2 10.0";

// The values are taken by position, which decides what is reported. The line of layer 3 has eight
// values; without its porosity the later ones move up, so the last of them, the initial water
// content, is the one found missing. In "0 .36 ..." the conductivity is read as 0 and fails its
// range before the surplus value is noticed. "10,5" is split at the comma and leaves 5 behind the
// nine values.
const e2e_case whole_soil_layer_cases[] = {
    refused("depth_with_its_unit_on_an_unused_type", "infiltration", {"layered.prj"},
            {{"layers.txt", {{layer_1, "0.1 0.2 1.0 0.3 0.2 0.1 0.05 0.2 10mm"}}}},
            {"Error in the multi-layer soil table layers.txt, line 4: the layer thickness of layer 1 of soil type 3, "
             "\"10mm\", is not a number."}),
    refused("depth_with_a_decimal_comma", "infiltration", {"layered.prj"},
            {{"layers.txt", {{layer_1, "0.1 0.2 1.0 0.3 0.2 0.1 0.05 0.2 10,5"}}}},
            {"Error in the multi-layer soil table layers.txt, line 4: the line of layer 1 of soil type 3 holds more "
             "than its 9 values: \"5\" follows them."}),
    refused("conductivity_split_by_a_blank", "infiltration", {"layered.prj"},
            {{"layers.txt", {{"0.36 0.3 10.0 0.45 0.3 0.1 0.05 0.15 5.0", "0 .36 0.3 10.0 0.45 0.3 0.1 0.05 0.15 5.0"}}}},
            {"Error in the multi-layer soil table layers.txt, line 8: the saturated conductivity of layer 1 of soil "
             "type 7, 0, must lie above 0 and at most 1000 cm/h, the conductivity of coarse gravel."}),
    refused("porosity_left_out", "infiltration", {"layered.prj"},
            {{"layers.txt", {{"0.1 0.2 1.0 0.3 0.2 0.1 0.05 0.2\n", "0.1 0.2 1.0 0.2 0.1 0.05 0.2\n"}}}},
            {"Error in the multi-layer soil table layers.txt, line 6: the initial water content of layer 3 of soil "
             "type 3 is missing."}),
    refused("soil_type_id_of_400_digits", "infiltration", {"layered.prj"}, {{"layers.txt", {{"\n7\n", "\n" + digits_400 + "\n"}}}},
            {"Error in the multi-layer soil table layers.txt, line 7: the id line of soil type 2 of 2 holds \"" +
             digits_400 + "\", which is not one soil type id."}),
};
// Soil type 3 is not on the soil map, yet its faults stop the run too: the table is checked as a
// whole and not just for the types in use.
INSTANTIATE_TEST_SUITE_P(WholeSoilLayerValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_soil_layer_cases), name_of);

// ---- SAMSON weather file (long_term/samson_leap.txt: the first hour on
// line 3) ----

const std::string samson_first = " 96  2 28 24                        0       0     3     32.0        60  980       2.5";

// This format is read by column, so each replacement keeps the record's width. The text "1e101" is
// longer than "2.5" and takes two of the blanks before it, ending in column 85 like the original;
// "9e99" and "32,0" fill columns 57 to 60 as "32.0" does. A replacement that shifted the line
// would put the fault in another field. The first two values are readable numbers and fail the
// physical range, the third is no number at all.
const e2e_case whole_samson_cases[] = {
    refused("wind_beyond_any_long", "long_term", {"samson_leap.prj"},
            {{"samson_leap.txt", {{samson_first, " 96  2 28 24                        0       0     3     32.0        60  980     1e101"}}}},
            {"Error: the hmet_SAMSON file, line 3 (record 1): the wind speed \"1e101\" in columns 80-85 lies outside 0 "
             "to 120 m/s (a whole part of 99 or 9999 marks a missing value):\n"}),
    refused("temperature_beyond_its_range", "long_term", {"samson_leap.prj"},
            {{"samson_leap.txt", {{samson_first, " 96  2 28 24                        0       0     3     9e99        60  980       2.5"}}}},
            {"Error: the hmet_SAMSON file, line 3 (record 1): the air temperature \"9e99\" in columns 56-60 lies outside "
             "-90 to 60 degrees C (999.9 marks a missing value):\n"}),
    refused("temperature_with_a_decimal_comma", "long_term", {"samson_leap.prj"},
            {{"samson_leap.txt", {{samson_first, " 96  2 28 24                        0       0     3     32,0        60  980       2.5"}}}},
            {"Error: the hmet_SAMSON file, line 3 (record 1): the air temperature \"32,0\" in columns 56-60 is not a "
             "number:\n"}),
};
INSTANTIATE_TEST_SUITE_P(WholeSamsonValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_samson_cases), name_of);

// ---- Gauge rain file (precip/two_events.txt: event 1 on lines 1 to 7, its
// first record on line 5; event 2 on lines 8 to 13) ----

const std::string first_record = "GAGES 2000 6 1 0 0 0\n";

// A refused rain file prints its refusal, not a count of the events it read
// before the fault.
const std::string event_count_line = "Precip. file contains";

// The message begins at its line number, after the prefix with the file name. Cases whose refusal
// has another opening, such as the records out of order, call refused or refused_in_summary
// themselves and so go without the extra check added below.
e2e_case rain_file(std::string name, text_edits edits, std::string message) {
  e2e_case c = refused(std::move(name), "precip", {"two_events.prj"}, {{"two_events.txt", std::move(edits)}},
                       {"Error in the precipitation input file two_events.txt, " + std::move(message)});
  // Added to the list that refused made, not put in its place. Without this entry, a run that
  // first printed its count of events and then refused the file would still pass. The string
  // event_count_line has to be initialized before the array below, whose initialization calls this
  // function.
  c.stdout_lacks.push_back(event_count_line);
  return c;
}

const e2e_case whole_rain_file_cases[] = {
    rain_file("gauge_value_with_a_decimal_comma", {{first_record, "GAGES 2000 6 1 0 0 1,5\n"}},
              "line 5: the value of gauge 1 in record 1, \"1,5\", is not a number.\n"),
    rain_file("gauge_value_with_its_unit", {{first_record, "GAGES 2000 6 1 0 0 10mm\n"}},
              "line 5: the value of gauge 1 in record 1, \"10mm\", is not a number.\n"),
    // The value left out: the record's own line is named, not the next record's.
    rain_file("gauge_value_left_out", {{first_record, "GAGES 2000 6 1 0 0\n"}},
              "line 5: the value of gauge 1 in record 1 is missing: the next word, \"GAGES\" on line 6, begins a "
              "record.\n"),
    rain_file("gauge_value_split_by_a_blank", {{first_record, "GAGES 2000 6 1 0 0 0 5\n"}},
              "line 5: record 1 holds more values than the event's 1 gauge: \"5\" follows its last value where the "
              "next record begins.\n"),
    rain_file("gauge_value_of_400_digits", {{first_record, "GAGES 2000 6 1 0 0 " + digits_400 + "\n"}},
              "line 5: the value of gauge 1 in record 1, beginning \"" + digits_400.substr(0, 40) +
                  "\", is longer than 255 characters.\n"),
    rain_file("minute_with_a_decimal_comma", {{first_record, "GAGES 2000 6 1 0 0,5 0\n"}},
              "line 5: the minute of record 1, \"0,5\", is not a whole number.\n"),
    rain_file("minute_left_out", {{first_record, "GAGES 2000 6 1 0\n"}},
              "line 5: the minute of record 1 is missing: the next word, \"GAGES\" on line 6, begins a record.\n"),
    // The lines are counted on through the events: the second event's first
    // record stands on line 12.
    rain_file("rate_of_the_second_event_with_its_unit", {{"RATES 2000 6 3 12 0 3", "RATES 2000 6 3 12 0 3mm/h"}},
              "line 12: the value of gauge 1 in record 1, \"3mm/h\", is not a number.\n"),
    // Records out of order are named by the line the file gives them.
    refused("rain_records_out_of_order", "precip", {"two_events.prj"},
            {{"two_events.txt", {{"GAGES 2000 6 1 0 30 5", "GAGES 1999 6 1 0 30 5"}}}},
            {"There is a data error in the precipitation file two_events.txt.",
             "On line no. 6 (record 2), the given time of the recorded data is:    1999/6/1 0:30\n"}),
    refused_in_summary("rain_refusal_kept_in_the_summary", "precip", "two_events.prj",
                       {{"two_events.txt", {{first_record, "GAGES 2000 6 1 0 0 1,5\n"}}}},
                       "Error in the precipitation input file two_events.txt, line 5: the value of gauge 1 in record 1, "
                       "\"1,5\", is not a number.\n"),
};
INSTANTIATE_TEST_SUITE_P(WholeRainFileValues, ReaderFaultsE2E, ::testing::ValuesIn(whole_rain_file_cases), name_of);

// ---- The events of the format reference's storm.gag (overland.prj): a
// thunderstorm of 3,465 m3 (EVENT on line 1, NRPDS 4 on line 3, records on
// lines 6 to 9), then a drizzle. A storm is taken whole or the file is
// refused naming the line: no event is skipped, none cut. ----

e2e_case storm_file(std::string name, text_edits edits, std::string message) {
  // The same expectations as rain_file, but on storm.gag under overland.prj of the format
  // reference. These cases are about the cards and records of an event and their order, where
  // rain_file's are about single values.
  e2e_case c = refused(std::move(name), "format_reference", {"overland.prj"}, {{"storm.gag", std::move(edits)}},
                       {"Error in the precipitation input file storm.gag, " + std::move(message)});
  // Keeps the entries refused put in the list and adds the count of events, which must not be
  // printed for a file that is refused.
  c.stdout_lacks.push_back(event_count_line);
  return c;
}

// The EVENT card of the first storm, including its quoted title, so that an edit finds the first
// event and not the drizzle after it. The string begins with E, which matters where a byte-order
// mark is put before it in the cases below.
const std::string thunderstorm = "EVENT \"thunderstorm of 1 June 2024\"";

const e2e_case storm_event_cases[] = {
    storm_file("first_word_no_event_card", {{thunderstorm, "EVNT \"thunderstorm of 1 June 2024\""}},
               "line 1: \"EVNT\" stands where the file's first event must begin with its EVENT card.\n"),
    storm_file("event_without_its_record_count", {{"NRPDS 4\n", ""}},
               "line 3: \"COORD\" stands where the event's NRPDS card must follow its EVENT card"),
    storm_file("record_count_short_of_the_records", {{"NRPDS 4", "NRPDS 3"}},
               "line 9: \"GAGES\" begins a record after the 3 records that the NRPDS card of event 1 gives.\n"),
    storm_file("record_time_given_twice", {{"GAGES 2024 6 1 12 15", "GAGES 2024 6 1 12 00"}},
               "line 7: record 2 gives the time 2024/6/1 12:00 of the record before it; each record's time comes "
               "after the previous record's.\n"),
    storm_file("lone_carriage_returns", {{"\n", "\r"}, {"\n", "\r"}, {"\n", "\r"}},
               "line 1: the lines of the file end in a carriage return alone"),
    // A byte-order mark before the first EVENT card is nothing: the whole
    // thunderstorm falls.
    {.name = "byte_order_mark_before_the_first_event",
     .fixture = "format_reference",
     .args = {"overland.prj"},
     .stdout_has = {"finished event"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:         3465.0\n"}},
     .edits = {{"storm.gag", {{thunderstorm, "\xEF\xBB\xBF" + thunderstorm}}}}},
};
INSTANTIATE_TEST_SUITE_P(StormEvents, ReaderFaultsE2E, ::testing::ValuesIn(storm_event_cases), name_of);

// ---- Faults named where they are, not where they are met later: the
// format reference's mapping table (tables.cmt under overland.prj), a map
// card naming a folder, and layered soils without their soil types. ----

e2e_case reference_table(std::string name, text_edits edits, std::string message) {
  // The prefix ends in "line ", so a caller's message begins with the bare number. The edit is
  // made in tables.cmt, while the run is started with overland.prj, which uses that table.
  return refused(std::move(name), "format_reference", {"overland.prj"}, {{"tables.cmt", std::move(edits)}},
                 {"Error: mapping table file tables.cmt, line " + std::move(message)});
}

// The reference's mapping table cut after its first `lines` lines (line 14
// is the GREEN_AMPT_INITIAL_SOIL_MOISTURE card, 15 its NUM_IDS, 16 its column
// header, 17 and 18 its rows); `lines` 0 leaves the file empty.
e2e_case cut_table(std::string name, int lines, std::string message) {
  // No text edits are passed: the file is shortened by the shell command below. The expected
  // message is given whole, because a cut file is refused in two different forms, by a line of the
  // table or by the missing moisture table.
  e2e_case c = refused(std::move(name), "format_reference", {"overland.prj"}, {}, {std::move(message)});
  // The run must not go on to complain of a card without a file name: that would be a later effect
  // of the cut table and would point the user to the wrong place.
  c.stdout_lacks.push_back("no file given for card");
  // The cut goes through cut.cmt because the shell empties a redirect's target before head starts,
  // so writing straight back to tables.cmt would leave nothing to read. The && keeps mv from
  // replacing the table if head fails.
  c.limits = "head -n " + std::to_string(lines) + " tables.cmt > cut.cmt && mv cut.cmt tables.cmt";
  return c;
}

// The opening shared by the cases in which the moisture table is absent. It stops after "the
// mapping table file " with its blank, so that a case goes on with "has no
// GREEN_AMPT_INITIAL_SOIL_MOISTURE table" and the number of lines the file has left.
const std::string moisture_from_the_table =
    "Error: the soil moisture map comes from table GREEN_AMPT_INITIAL_SOIL_MOISTURE of the mapping table file "
    "tables.cmt or from the map file of card MOISTURE; no card MOISTURE names a file, and the mapping table file ";

// Expects two texts, looked for separately: that dir is a folder, and role, the words that say
// which input was wanted, such as "watershed mask". The second part is what tells the user which
// card of the project to correct.
e2e_case card_naming_a_folder(std::string name, text_edits project_edits, std::string role) {
  e2e_case c = refused(std::move(name), "format_reference", {"overland.prj"},
                       {{"overland.prj", std::move(project_edits)}},
                       {"Error: dir is a folder; a file is needed here.\n", std::move(role)});
  // Makes the folder that the edited card names. The name dir has to agree in three places: this
  // command, the caller's edit and the expected message.
  c.limits = "mkdir dir";
  return c;
}

const e2e_case named_where_they_are_cases[] = {
    reference_table("mapping_table_empty", {{"TORVA_INDEX_MAP_TABLES", ""}},
                    "1: the file begins with \"tables of the format reference\"; a mapping table begins with "
                    "TORVA_INDEX_MAP_TABLES on line 1.\n"),
    reference_table("mapping_table_after_blank_lines", {{"TORVA_INDEX_MAP_TABLES", "\n\nTORVA_INDEX_MAP_TABLES"}},
                    "1: the file begins with a blank line; a mapping table begins with TORVA_INDEX_MAP_TABLES on line "
                    "1.\n"),
    reference_table("mapping_table_keyword_misspelt", {{"GREEN_AMPT_INFILTRATION", "GREEN_AMP_INFILTRATION"}},
                    "9: \"GREEN_AMP_INFILTRATION\" is no table of the mapping table's format (a keyword misspelt?).\n"),
    reference_table("mapping_table_name_unquoted", {{"GREEN_AMPT_INFILTRATION \"Soils\"", "GREEN_AMPT_INFILTRATION Soils"}},
                    "9: the GREEN_AMPT_INFILTRATION table names the index map \"Soils\", which no INDEX_MAP line "
                    "declares; its INDEX_MAP line declares it in double quotes"),
    // A byte-order mark before the header is nothing: the tables are read.
    {.name = "mapping_table_after_a_byte_order_mark",
     .fixture = "format_reference",
     .args = {"overland.prj"},
     .stdout_has = {"  G&A Infiltration...................Y\n", "finished event"},
     .edits = {{"tables.cmt", {{"TORVA_INDEX_MAP_TABLES", "\xEF\xBB\xBFTORVA_INDEX_MAP_TABLES"}}}}},
    // Empty, or cut short anywhere: the file, the line and what is missing.
    cut_table("mapping_table_of_no_bytes", 0,
              "Error: mapping table file tables.cmt, line 1: the file is empty; a mapping table begins with "
              "TORVA_INDEX_MAP_TABLES on line 1.\n"),
    cut_table("mapping_table_of_its_header_alone", 1,
              moisture_from_the_table + "has no GREEN_AMPT_INITIAL_SOIL_MOISTURE table: its 1 line ends before one (a "
                                        "file cut short, or the table left out?).\n"),
    cut_table("mapping_table_cut_inside_the_index_maps", 2,
              moisture_from_the_table + "has no GREEN_AMPT_INITIAL_SOIL_MOISTURE table: its 2 lines end before one"),
    cut_table("mapping_table_cut_before_its_last_table", 13,
              moisture_from_the_table + "has no GREEN_AMPT_INITIAL_SOIL_MOISTURE table: its 13 lines end before one"),
    cut_table("mapping_table_cut_after_a_card_line", 14,
              "Error: mapping table file tables.cmt, line 14: the table is cut short: the file ends after this line, "
              "where its NUM_IDS line and its rows belong (a file cut short?).\n"),
    cut_table("mapping_table_cut_before_its_rows", 16,
              "Error: mapping table file tables.cmt, line 16: the table is cut short: the file ends after 0 of the 2 "
              "rows of table GREEN_AMPT_INITIAL_SOIL_MOISTURE.\n"),
    cut_table("mapping_table_cut_among_its_rows", 17,
              "Error: mapping table file tables.cmt, line 17: the table is cut short: the file ends after 1 of the 2 "
              "rows of table GREEN_AMPT_INITIAL_SOIL_MOISTURE.\n"),
    card_naming_a_folder("elevation_card_naming_a_folder", {{"elev.map", "dir"}}, "elevation"),
    card_naming_a_folder("mask_card_naming_a_folder", {{"WATERSHED_MASK      mask.map", "WATERSHED_MASK      dir"}},
                         "watershed mask"),
    card_naming_a_folder("hot_start_card_naming_a_folder", {{"", "READ_OV_HOTSTART dir\n"}}, "overland hotstart"),
    refused("layered_soils_without_soil_types", "format_reference", {"long_term.prj"},
            {{"long_term.prj", {{"SOIL_TYPE_MAP       soils.idx\n", ""}}}},
            {"Error: card INF_LAYERED_SOIL takes each cell's soil layers from the multi-layer soil table layers.txt by "
             "the cell's soil type, and no SOIL_TYPE_MAP card gives the soil types"}),
};
INSTANTIATE_TEST_SUITE_P(NamedWhereTheyAre, ReaderFaultsE2E, ::testing::ValuesIn(named_where_they_are_cases), name_of);

// ==== Lines held whole: a line of the lake file, the storm-sewer network,
// the mapping table and the calibration control files holds exactly its
// fields. A value split in two, text after the line's last field or a line
// one value short is refused at set-up naming the file and the line (exit
// 1), as is a card given again where it may stand once. ====

// ---- Overland lake file (lakes/bowl_lake.txt: LAKE 1 99.95 9500.0 on line 3) ----

const std::string bowl_lake = "LAKE 1 99.95 9500.0";

e2e_case lake_line(std::string name, const std::string& written, std::string message) {
  return refused_in_summary(std::move(name), "lakes", "lake_rain.prj", {{"bowl_lake.txt", {{bowl_lake, written}}}},
                            "Error in the overland lake input data file bowl_lake.txt, line 3: LAKE takes a lake "
                            "number (a whole number), a water-surface elevation and a volume; it " +
                                std::move(message));
}

// The values are taken in order, so "99 .95 9500.0" gives 99 as the level and .95 as the volume
// and leaves 9500.0 over. "99,95" ends the same way, which shows that a comma separates values
// here. "99.95m" keeps the count at three and is refused as no number. The repeated card has a
// message without a line number, so that case calls refused_in_summary itself.
const e2e_case whole_lake_cases[] = {
    // The volume would be taken for the water level: 9,500 m.
    lake_line("one_value_short", "LAKE 1 9500.0", "holds 2 of these 3 values.\n"),
    lake_line("level_split_by_a_blank", "LAKE 1 99 .95 9500.0", "holds more: \"9500.0\" follows its volume.\n"),
    lake_line("level_with_a_decimal_comma", "LAKE 1 99,95 9500.0", "holds more: \"9500.0\" follows its volume.\n"),
    lake_line("text_after_the_volume", "LAKE 1 99.95 9500.0 m3", "holds more: \"m3\" follows its volume.\n"),
    lake_line("level_with_its_unit", "LAKE 1 99.95m 9500.0", "holds \"99.95m\", which is not a number.\n"),
    refused_in_summary("card_given_twice", "lakes", "lake_rain.prj",
                       {{"bowl_lake.txt", {{bowl_lake, bowl_lake + "\nLAKE 1 99.0 9000.0"}}}},
                       "LAKE card for lake 1 given twice in the overland lake input data file\n"
                       "(lakes 1 to 1 need one card each).\n"),
};
INSTANTIATE_TEST_SUITE_P(WholeLakeLines, ReaderFaultsE2E, ::testing::ValuesIn(whole_lake_cases), name_of);

// ---- Superlink network file (sewer/network.sl: CONNECT on line 3, SJUNC 2
// on line 5, SLINK on line 6, NODE 3 on line 9, PIPE 2 on line 11) ----

const std::string node3 = "NODE 3 99.0 96.6 0.5 0 1 6 0.0 0.0";
const std::string pipe2 = "PIPE 2 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0";
const std::string sjunc2 = "SJUNC 2 99.0 96.0 1.0 888 1 6 0.0 0.0";
// Lists the nine fields in file order and stops after "the line holds ", so that a case adds the
// count it expects and the values in quotes: "10: ..." for one too many, "8: ..." for one too few.
const std::string node_takes = "NODE takes 9 values (node number, ground elevation, invert elevation, plan area, "
                               "inlet type, row, column, grate side length, grate diameter); the line holds ";
// The counterpart of node_takes for SJUNC. Both cards take nine values, but their third field
// differs, the bottom elevation here and the invert elevation there, so the two texts are kept
// apart.
const std::string sjunc_takes = "SJUNC takes 9 values (superjunction number, ground elevation, bottom elevation, "
                                "plan area, inlet type, row, column, grate side length, grate diameter); the line "
                                "holds ";

// Adds the full stop and the newline itself, so a caller's message must reach to the end of the
// sentence but leave out its full stop.
e2e_case network_line(std::string name, const std::string& from, const std::string& to, std::string message) {
  return refused(std::move(name), "sewer", {"steady.prj"}, {{"network.sl", {{from, to}}}},
                 {"Error in the superlink network file network.sl, " + std::move(message) + ".\n"});
}

// The number of values is checked before any of them is read: "xyz" or "inf" after a full line is
// reported as one value too many and not as a bad number. A value short is caught in the same way,
// so 96.6 is never taken for the ground elevation. The carriage return inside a line does not
// separate values but stays with its 0.0, and the message shows it as the four characters \x0D,
// hence the doubled backslash in the expected text.
const e2e_case whole_network_cases[] = {
    network_line("node_with_a_value_after_its_row", node3, node3 + " 5",
                 "line 9: " + node_takes + "10: \"3 99.0 96.6 0.5 0 1 6 0.0 0.0 5\""),
    network_line("node_with_a_word_after_its_row", node3, node3 + " xyz",
                 "line 9: " + node_takes + "10: \"3 99.0 96.6 0.5 0 1 6 0.0 0.0 xyz\""),
    network_line("node_invert_split_by_a_blank", node3, "NODE 3 99.0 96 .6 0.5 0 1 6 0.0 0.0",
                 "line 9: " + node_takes + "10: \"3 99.0 96 .6 0.5 0 1 6 0.0 0.0\""),
    network_line("node_without_its_ground_elevation", node3, "NODE 3 96.6 0.5 0 1 6 0.0 0.0",
                 "line 9: " + node_takes + "8: \"3 96.6 0.5 0 1 6 0.0 0.0\""),
    network_line("pipe_with_a_value_after_its_row", pipe2, pipe2 + " 7",
                 "line 11: PIPE takes 9 values (pipe number, section type, diameter, width, slope, Manning roughness, "
                 "length, conductivity, drain spacing); the line holds 10: \"2 1 0.3 0.0 0.01 0.013 20.0 0.0 0.0 7\""),
    network_line("connect_with_a_value_after_its_row", "CONNECT 1 1 2", "CONNECT 1 1 2 inf",
                 "line 3: CONNECT takes 3 values (superlink number, upstream superjunction, downstream superjunction); "
                 "the line holds 4: \"1 1 2 inf\""),
    network_line("slink_with_a_value_after_its_row", "SLINK 1 2", "SLINK 1 2 0",
                 "line 6: SLINK takes 2 values (superlink number, pipe count); the line holds 3: \"1 2 0\""),
    network_line("junction_without_its_ground_elevation", sjunc2, "SJUNC 2 96.0 1.0 888 1 6 0.0 0.0",
                 "line 5: " + sjunc_takes + "8: \"2 96.0 1.0 888 1 6 0.0 0.0\""),
    network_line("junction_with_a_carriage_return_inside", sjunc2, "SJUNC 2 99.0 96.0 1.0 888 1 6 0.0\r 0.0",
                 "line 5: the grate side length \"0.0\\x0D\" is not a number"),
    network_line("junction_given_twice", sjunc2, sjunc2 + "\n" + sjunc2,
                 "line 6: superjunction 2 is given again (first on line 5)"),
};
INSTANTIATE_TEST_SUITE_P(WholeNetworkLines, ReaderFaultsE2E, ::testing::ValuesIn(whole_network_cases), name_of);

// ---- Mapping table lines (ov_contam/decay.cmt: the constituent's line 9,
// PRECIP_CONC 5.0 on line 10, PARTITION 0.0 on line 11, its NUM_IDS on line
// 12; erosion/erosion.cmt: SEDIMENTS on line 7, NUM_SED 2 on line 8, the
// silt class on line 10, SOIL_EROSION_PROPS's NUM_SED on line 14) ----

e2e_case decay_line(std::string name, const std::string& from, const std::string& to, std::string message) {
  // For ov_contam/decay.cmt. The full stop and newline are added here, so this helper fits
  // refusals that end with their sentence; a case that expects other text around it, like
  // precip_concentration_line_missing, calls refused.
  return refused(std::move(name), "ov_contam", {"decay.prj"}, {{"decay.cmt", {{from, to}}}},
                 {"Error: mapping table file decay.cmt, " + std::move(message) + ".\n"});
}

// The same pattern for erosion/erosion.cmt under plane.prj. Several searched texts occur in a form
// that differs just by the line after them, so a case has to give enough context to reach the
// table it means.
e2e_case sediment_line(std::string name, const std::string& from, const std::string& to, std::string message) {
  return refused(std::move(name), "erosion", {"plane.prj"}, {{"erosion.cmt", {{from, to}}}},
                 {"Error: mapping table file erosion.cmt, " + std::move(message) + ".\n"});
}

// The class name is padded to 40 characters so that its fields begin in column 41, the column
// named in class_row_fields. Replacements must keep this padding. The fields are the specific
// gravity 2.65, the diameter 0.05 mm, the f_bind 0.0 and the file name silt.out.
const std::string silt_row = "Silt                                    2.65 0.05 0.0 silt.out";
// Used when a class row has a field too many. It ends in a colon and a blank, after which the case
// puts the quoted word that was left over.
const std::string class_fields = "sediment class 1 of the SEDIMENTS table holds more than its four fields (specific "
                                 "gravity, particle diameter, f_bind, output file name): ";
// The closing part shared by the faults in a single field of a class row. It begins with a blank
// because it is joined directly to the sentence before it.
const std::string class_row_fields =
    " (from column 41 on: specific gravity, particle diameter in mm, f_bind, output file name)";
const std::string erosion_row = "0 0 0 60 2e-5 1 0 0.001 0.7 0.3";
const std::string decay_row = "0 1.0 0 0 0 0 0 0";
// Follows the quoted keyword of a count line given twice. The repeated line is met where the
// column header is expected, so the message is the same for NUM_IDS and NUM_SED and the case adds
// just the keyword and its line.
const std::string stands_twice = " stands where the table's column header belongs; its count lines and its "
                                 "PRECIP_CONC line stand once each, before the column header";

const e2e_case whole_mapping_line_cases[] = {
    decay_line("partition_with_text_after_it", "PARTITION 0.0", "PARTITION 1000000 junk",
               "line 11: contaminant 1 (\"Decayer\") gives PARTITION \"1000000 junk\"; it takes one number, and "
               "\"junk\" follows it"),
    decay_line("partition_left_out", "PARTITION 0.0", "PARTITION",
               "line 11: contaminant 1 (\"Decayer\") gives no PARTITION value; it must be a number"),
    decay_line("precip_concentration_split_by_a_blank", "PRECIP_CONC 5.0", "PRECIP_CONC 5 .0",
               "line 10: contaminant 1 (\"Decayer\") gives PRECIP_CONC \"5 .0\"; it takes one number, and \".0\" "
               "follows it"),
    // A failure said and run on before: the run now stops.
    refused("precip_concentration_line_missing", "ov_contam", {"decay.prj"}, {{"decay.cmt", {{"PRECIP_CONC 5.0\n", ""}}}},
            {"Error in reading the precip concentration of constituent #1\nError: mapping table file decay.cmt, line "
             "10: contaminant 1 (\"Decayer\") needs its PRECIP_CONC line (its concentration in rain) here, but "
             "\"PARTITION 0.0\" stands there.\n"}),
    decay_line("constituent_line_one_field_short", "\"Decayer\" \"Land use\" \"decayer\"", "\"Decayer\" \"Land use\"",
               "line 9: constituent 1 of 1 takes its description, index map name and output file name, each in "
               "double quotes, and nothing else; the line holds 2 closed double-quoted fields: \"\"Decayer\" \"Land "
               "use\"\""),
    decay_line("contaminant_count_given_twice", "NUM_CONTAM 1\n", "NUM_CONTAM 1\nNUM_CONTAM 1\n",
               "line 9: constituent 1 of 1 takes its description, index map name and output file name, each in "
               "double quotes, and nothing else; the line holds text outside the double quotes: \"NUM_CONTAM 1\""),
    decay_line("constituent_row_count_given_twice", "NUM_IDS 1\nID    DESCRIPTION                          VALUES",
               "NUM_IDS 1\nNUM_IDS 1\nID    DESCRIPTION                          VALUES", "line 13: \"NUM_IDS\"" + stands_twice),
    decay_line("roughness_table_given_twice", "CONTAMINANT_TRANSPORT\n",
               "ROUGHNESS \"Land use\"\nNUM_IDS 1\nID    DESCRIPTION\n1     Grass" + std::string(75, ' ') +
                   "0.5\nCONTAMINANT_TRANSPORT\n",
               "line 7: a second ROUGHNESS table (the first begins on line 3); each table stands once in the file"),
    sediment_line("sediments_card_with_a_value", "SEDIMENTS\n", "SEDIMENTS 1e400\n",
                  "line 7: the SEDIMENTS card line holds its keyword alone; \"1e400\" follows it"),
    sediment_line("sediment_class_with_a_value_after_its_row", silt_row, silt_row + " 7",
                  "line 10: " + class_fields + "\"7\" follows them"),
    sediment_line("sediment_gravity_split_by_a_blank", silt_row, "Silt                                    2 .65 0.05 0.0 silt.out",
                  "line 10: " + class_fields + "\"silt.out\" follows them"),
    refused("sediment_class_one_value_short", "erosion", {"plane.prj"},
            {{"erosion.cmt", {{silt_row, "Silt                                    2.65 0.05 silt.out"}}}},
            {"Error: mapping table file erosion.cmt, line 10: sediment class 1 of the SEDIMENTS table gives its "
             "f_bind as \"silt.out\", which is not a number"}),
    // Each fault of a class row said as what it is.
    sediment_line("sediment_diameter_beyond_any_grain", silt_row, "Silt                                    2.65 1e30 0.0 silt.out",
                  "line 10: sediment class 1 of the SEDIMENTS table gives its particle diameter as 1e+30; particle "
                  "diameter is above 0 and at most 4096 mm" + class_row_fields),
    sediment_line("sediment_diameter_negative", silt_row, "Silt                                    2.65 -0.05 0.0 silt.out",
                  "line 10: sediment class 1 of the SEDIMENTS table gives its particle diameter as -0.05; particle "
                  "diameter is above 0 and at most 4096 mm" + class_row_fields),
    sediment_line("sediment_diameter_with_text_after_it", silt_row,
                  "Silt                                    2.65 0.05x 0.0 silt.out",
                  "line 10: sediment class 1 of the SEDIMENTS table gives its particle diameter as \"0.05x\", which is "
                  "not a number" + class_row_fields),
    sediment_line("sediment_file_name_left_out", silt_row, "Silt                                    2.65 0.05 0.0",
                  "line 10: sediment class 1 of the SEDIMENTS table lacks its output file name" + class_row_fields),
    sediment_line("sediment_f_bind_above_1", silt_row, "Silt                                    2.65 0.05 1.5 silt.out",
                  "line 10: sediment class 1 of the SEDIMENTS table gives its f_bind as 1.5; f_bind is from 0 to 1" +
                      class_row_fields),
    // The erosion properties and class fractions in the ranges of a soil.
    sediment_line("erosion_detachment_coefficient_1e30", erosion_row, "0 0 0 60 1e30 1 0 0.001 0.7 0.3",
                  "line 16: value 5 (the flow detachment coefficient) of the row of id 1 in table SOIL_EROSION_PROPS "
                  "is 1e+30; the flow detachment coefficient is from 0 to 1"),
    sediment_line("erosion_splash_erodibility_negative", erosion_row, "0 0 0 -60 2e-5 1 0 0.001 0.7 0.3",
                  "line 16: value 4 (the rain splash erodibility) of the row of id 1 in table SOIL_EROSION_PROPS is "
                  "-60; the rain splash erodibility is from 0 to 10000"),
    sediment_line("erosion_class_fraction_1_3", erosion_row, "0 0 0 60 2e-5 1 0 0.001 1.3 0.3",
                  "line 16: value 9 (a class's fraction of the soil) of the row of id 1 in table SOIL_EROSION_PROPS "
                  "is 1.3; a class's fraction of the soil is from 0 to 1"),
    sediment_line("erosion_class_fractions_above_the_whole", erosion_row, "0 0 0 60 2e-5 1 0 0.001 0.8 0.3",
                  "line 16: the class fractions of the row of id 1 in table SOIL_EROSION_PROPS add up to 1.1; the "
                  "classes share the soil, so their fractions add up to 1 at most"),
    // The contaminant values in the ranges of a substance.
    decay_line("precip_concentration_1e30", "PRECIP_CONC 5.0", "PRECIP_CONC 1e30",
               "line 10: contaminant 1 (\"Decayer\") gives PRECIP_CONC 1e+30; PRECIP_CONC (the concentration in rain) "
               "is from 0 to 1e+06 g/m3"),
    decay_line("partition_negative", "PARTITION 0.0", "PARTITION -2",
               "line 11: contaminant 1 (\"Decayer\") gives PARTITION -2; PARTITION (the water-soil partition "
               "coefficient) is from 0 to 1e+09 L/kg"),
    decay_line("land_mass_1e30", decay_row, "0 1.0 0 1e30 0 0 0 0",
               "line 14: value 4 (the land mass) of the row of id 1 in table CONTAMINANT_TRANSPORT is 1e+30; the land "
               "mass is from 0 to 1e+09 kg (mg/kg with soil transport)"),
    decay_line("dispersion_negative", decay_row, "-1 1.0 0 0 0 0 0 0",
               "line 14: value 1 (the dispersion coefficient) of the row of id 1 in table CONTAMINANT_TRANSPORT is -1; "
               "the dispersion coefficient is from 0 to 10000 m2/s"),
    decay_line("row_partition_negative", decay_row, "0 1.0 0 0 0 0 -5 0",
               "line 14: value 7 (the partition coefficient) of the row of id 1 in table CONTAMINANT_TRANSPORT is -5; "
               "the partition coefficient is from 0 to 1e+09 L/kg"),
    // A Green-Ampt run without its initial moisture names the card it lacks
    // and the table that could stand in for it.
    refused("green_ampt_without_its_moisture_card", "soil_contam", {"ga_soil.prj"},
            {{"ga_soil.prj", {{"MOISTURE moist.map\n", ""}}}},
            {"Error: the soil moisture map comes from table GREEN_AMPT_INITIAL_SOIL_MOISTURE of the mapping table "
             "file tables.cmt or from the map file of card MOISTURE; no card MOISTURE names a file, and the mapping "
             "table file has no GREEN_AMPT_INITIAL_SOIL_MOISTURE table: its 10 lines end before one (a file cut "
             "short, or the table left out?).\n  Give the table in the mapping table file, or the map file on card "
             "MOISTURE.\n"}),
    sediment_line("sediment_count_given_twice", "NUM_SED 2\nDESCRIPTION", "NUM_SED 2\nNUM_SED 3\nDESCRIPTION",
                  "line 9: \"NUM_SED\"" + stands_twice),
    sediment_line("erosion_class_count_given_twice", "NUM_SED 2\nID", "NUM_SED 2\nNUM_SED 2\nID",
                  "line 15: \"NUM_SED\"" + stands_twice),
};
INSTANTIATE_TEST_SUITE_P(WholeMappingTableLines, ReaderFaultsE2E, ::testing::ValuesIn(whole_mapping_line_cases), name_of);

// ---- SCE control and Monte Carlo input files (calibration: the control
// file written whole as ctl.in; mc.in) ----

e2e_case control_file(std::string name, const std::string& text, std::string message) {
  // Two texts are expected: the fault itself and the closing refusal that names ctl.in as a whole.
  // The control file's full text comes from the case, so its line numbers can be counted in the
  // string. The search must not have begun: neither its heading on the console nor the file
  // sce_best.out may appear.
  return {.name = std::move(name),
          .fixture = "calibration",
          .args = {"-c", "ctl.in"},
          .exit_status = 1,
          .stdout_has = {std::move(message), "Error: unable to successfully setup SCE-UA. Unable to run.\n  (File: ctl.in)\n"},
          .stdout_lacks = {"ENTER THE SCEUA SUBROUTINE"},
          .files_absent = {"sce_best.out"},
          .edits = {{"ctl.in", {{"", text}}}}};
}

const std::string control_settings = "60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 0.2\n";

const e2e_case whole_control_cases[] = {
    control_file("project_name_with_a_number_after_it", "twin.prj 2147483648\ntwin_params.txt\ntwin_obs.txt\n" + control_settings,
                 "Error: line 1 of the control file holds the name of the project file and nothing more (a name with "
                 "blanks stands in double quotes); \"2147483648\" follows \"twin.prj\".\n  (File: ctl.in, line 1)\n"),
    control_file("observation_name_with_a_mark_after_it", "twin.prj\ntwin_params.txt\ntwin_obs.txt #\n" + control_settings,
                 "Error: line 3 of the control file holds the name of the observed data file and nothing more (a name "
                 "with blanks stands in double quotes); \"#\" follows \"twin_obs.txt\".\n  (File: ctl.in, line 3)\n"),
    control_file("parameter_list_name_left_out", "twin.prj\n\ntwin_obs.txt\n" + control_settings,
                 "Error: the control file names the replacement parameter list file on line 2; that line holds no "
                 "name.\n  (File: ctl.in, line 2)\n"),
    control_file("settings_line_one_value_short", "twin.prj\ntwin_params.txt\ntwin_obs.txt\n60 3 0.001 2 3737 0\n0 0 0 0 0 0\n0.03 0.01 0.2\n",
                 "Error in your input file. The first line must have 7 parameters.\n  (File: ctl.in, line 4)\n"),
    control_file("change_criterion_split_by_a_blank",
                 "twin.prj\ntwin_params.txt\ntwin_obs.txt\n60 3 0.0 01 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 0.2\n",
                 "Error: the settings line holds more than its seven values (max_trials, kstop, pchange, ngs, seed, "
                 "user_sizes, npar): \"1\" follows them.\n  (File: ctl.in, line 4)\n"),
    control_file("parameter_line_one_value_short", "twin.prj\ntwin_params.txt\ntwin_obs.txt\n60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.2\n",
                 "Error: the line of parameter 1 holds 2 of its three numbers (initial value, lower and upper bound); "
                 "each of them is needed.\n  (File: ctl.in, line 6)\n"),
    control_file("parameter_line_with_text_after_it",
                 "twin.prj\ntwin_params.txt\ntwin_obs.txt\n60 3 0.001 2 3737 0 1\n0 0 0 0 0 0\n0.03 0.01 0.2 # first\n",
                 "Error: the control file holds \"# first\" after the three numbers of its last parameter (1)"),
    {.name = "no_complexes_named_on_its_line",
     .fixture = "calibration",
     .args = {"-c", "ngs0.in"},
     .exit_status = 1,
     .stdout_has = {" **ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION 0 IS NOT A VALID CHOICE\n"
                    "  (File: ngs0.in, line 4)\n"},
     .files_absent = {"sce_best.out"}},
    monte_carlo("monte_carlo_project_name_with_a_number_after_it",
                {{"mc.in", {{"twin.prj\n", "twin.prj 2147483648\n"}}}},
                "Error: line 1 of the Monte Carlo input file holds the name of the project file and nothing more (a "
                "name with blanks stands in double quotes); \"2147483648\" follows \"twin.prj\".\n"
                "  (File: mc.in, line 1)\nError: unable to read the input monte carlo file.\n  (File: mc.in)\n"),
};
// The final case of this array goes through monte_carlo: it puts the same fault, a number after
// the project name, into mc.in. The wording matches that of the control file, but the file named
// and the closing refusal are those of the Monte Carlo input.
INSTANTIATE_TEST_SUITE_P(WholeControlLines, ReaderFaultsE2E, ::testing::ValuesIn(whole_control_cases), name_of);

// ---- Channel input file (channel_runs/trap.chan: LINKS 2 on line 5, two
// CONNECT cards) ----

const e2e_case whole_channel_count_cases[] = {
    refused("links_more_than_the_connect_cards", "channel_runs", {"trap.prj"}, {{"trap.chan", {{"LINKS 2", "LINKS 3"}}}},
            {"Your channel input file contains 3 links, and 2 CONNECT cards\n",
             "program terminated.\n  (File: trap.chan, LINKS 3 on line 5)\n"}),
};
INSTANTIATE_TEST_SUITE_P(WholeChannelCounts, ReaderFaultsE2E, ::testing::ValuesIn(whole_channel_count_cases), name_of);

}  // namespace
}  // namespace torva_test
