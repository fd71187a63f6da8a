// The exchange files of coupled models through the real binary, on the
// fixture tests/data/coupling:
//  - the maps and the day file of a coupled soil and surface model between
//    the two storms of two_events.txt (1 June 2000, day 153, and 3 June,
//    day 155) on a 5-cell cross, roughness 0.05;
//  - the segment fluxes of a tilted strip of 10 cells of 100 m under 36 mm/h
//    (each cell yields 0.1 m3/s at equilibrium; segment 1 = cells 4 to 6 takes
//    the flow of cells 4 to 10 across its face with cell 3, 0.70 m3/s;
//    segment 2 = cells 7 to 10 borders no cell outside every segment), and of
//    the stream of channel_runs, whose outlet node carries 1.000 m3/s;
//  - the hydrograph file of the pre- and post-processor, from the strip's
//    outlet hydrograph and from the stream's outlet and location hydrographs.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class CouplingE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(CouplingE2E, Case) { check_case(GetParam()); }

const char* const rough_as_run = "0.000000 0.050000 0.000000 \n0.050000 0.050000 0.050000 \n";
// rough_in.map holds 0 and -1 in two cells: both come back as 0.04.
const char* const rough_as_read = "0.000000 0.060000 0.000000 \n0.040000 0.070000 0.040000 \n0.000000 0.080000 0.000000 \n";

const e2e_case coupling_cases[] = {
    {.name = "rux_event_run_leaves_its_maps_and_the_day_file",
     .fixture = "coupling",
     .args = {"virn_event.prj"},
     .stdout_has = {"End of RUX event 1\n"},
     .stdout_lacks = {"reading VIRN exchange maps"},
     .file_has = {{"exchange/exch.txt", "153 155\n"}, {"exchange/rough.map", "rows:     3\ncols:     3\n"},
                  {"exchange/rough.map", rough_as_run}}},
    {.name = "between_events_the_maps_come_back_bounded",
     .fixture = "coupling",
     .args = {"virn_events.prj"},
     .stdout_has = {"reading VIRN exchange maps\n", "peak flow after last event fell below cutoff value"},
     .stdout_lacks = {"End of RUX event"},
     // After the last event: no event left, and the roughness read after the first.
     .file_has = {{"exchange/exch.txt", "999 999\n"}, {"exchange/rough.map", rough_as_read}}},
    {.name = "virn_first_reads_the_maps_before_the_first_event",
     .fixture = "coupling",
     .args = {"virn_first.prj"},
     .stdout_has = {"End of RUX event 1\n"},
     .file_has = {{"exchange/rough.map", rough_as_read}}},
    // The exchange folder is made at set-up when missing, as the map folders
    // are; one that cannot be made stops the run there, named with its card.
    {.name = "a_missing_exchange_folder_is_made",
     .fixture = "coupling",
     .args = {"virn_event.prj"},
     .stdout_has = {"End of RUX event 1\n"},
     .file_has = {{"exchange/exch.txt", "153 155\n"}, {"exchange/rough.map", rough_as_run}},
     .limits = "rm -r exchange"},
    {.name = "an_exchange_folder_that_cannot_be_made_stops_the_run_at_set_up",
     .fixture = "coupling",
     .args = {"virn_event.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: the exchange folder exchange (card VIRN exchange/exch.txt) cannot be written: the folder "
                    "exchange cannot be made (Not a directory).\n"},
     .stdout_lacks = {"Running...."},
     .file_has = {{"summary.txt", "Error: the exchange folder exchange (card VIRN exchange/exch.txt)"}},
     .limits = "rm -r exchange; touch exchange"},
    {.name = "a_missing_map_stops_the_run_and_keeps_what_was_written",
     .fixture = "coupling",
     .args = {"virn_missing.prj"},
     .exit_status = 1,
     .stdout_has = {"2 Can't open roughness exchange file exchange/nosuch.map for reading\n"},
     .file_has = {{"exchange/exch.txt", "153 155\n"}, {"exchange/rough.map", rough_as_run}}},
    {.name = "a_conductivity_map_without_conductivities_is_refused_at_set_up",
     .fixture = "coupling",
     .args = {"virn_ksat.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: the card KSAT_TO_VIRN exchanges the saturated hydraulic conductivity"},
     .stdout_lacks = {"Running...."},
     .files_absent = {"exchange/ksat.map", "exchange/exch.txt"}},
    {.name = "segment_fluxes_of_the_strip",
     .fixture = "coupling",
     .args = {"strip_q5.prj"},
     .file_has = {{"q5_fluxes.out", "   jday   1         2         \n1.000     0.00      0.00      \n"},
                  // 160 minutes: day 1 + 160 / 1440, at equilibrium.
                  {"q5_fluxes.out", "\n1.111     0.70      0.00      \n"},
                  {"q5_inflow.out", "    JDAY     QIN\n1.000000   0.0    \n"}}},
    {.name = "the_channel_pair_at_the_outlet_carries_the_outlet_discharge",
     .fixture = "coupling",
     .args = {"trap_q5_channel.prj"},
     // Cells 1 and 2 (segment 1) border cell 3 across a face without
     // overland flow; node 3 of link 2 is the outlet: 1.000 m3/s from 1 h 30.
     .file_has = {{"q5_fluxes.out", "   jday   1         \n1.000     0.00      \n"},
                  {"q5_fluxes.out", "\n1.062     1.00      \n"},
                  {"q5_fluxes.out", "\n1.250     1.00      \n"},
                  {"outlet.hyd", "  360.00     1.000\n"}}},
    {.name = "segment_fluxes_without_the_inflow_file_are_named_at_set_up",
     .fixture = "coupling",
     .args = {"strip_q5_no_input.prj"},
     .stdout_has = {"Warning: Q5_FLUXES writes the Q5 segment fluxes only together with Q5_INPUT, which is not given:\n"
                    "no segment fluxes are written.\n",
                    "finished event"},
     .files_exist = {"outlet.hyd"},
     .files_absent = {"q5_fluxes.out", "q5_inflow.out"}},
    {.name = "a_map_without_segments_and_no_pair_file_warn_and_run_on",
     .fixture = "coupling",
     .args = {"strip_q5_none.prj"},
     .stdout_has = {"Warning: There are no segments in the Q5 segment map.\n",
                    "Warning: The TORVA to Q5 internal segment flux option is turned on\n"
                    "But there are no segments in the Q5 segment map or in the link-node to segment file.\n",
                    "finished event"},
     .files_exist = {"outlet.hyd", "q5_inflow.out"},
     .files_absent = {"q5_fluxes.out"}},
    {.name = "a_pair_naming_a_segment_not_in_the_map_stops_the_run",
     .fixture = "coupling",
     .args = {"strip_q5_bad.prj"},
     .exit_status = 1,
     .stdout_has = {"In the Q5 link/node to segment file pairs_bad_segment.txt, pair 2 (link 1 node 2) names segment 5.\n",
                    "Error: In the Q5 internal stream flux to segment file, some link/node pairs \n"},
     .stdout_lacks = {"Running...."},
     .files_absent = {"q5_fluxes.out"}},
    {.name = "a_negative_segment_is_refused",
     .fixture = "coupling",
     .args = {"strip_q5_negative.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: In the Q5 link/node to segment file pairs_negative.txt, pair 1 (link 1 node 1) names the "
                    "negative segment -2.\n"},
     .stdout_lacks = {"Running...."},
     .files_absent = {"q5_fluxes.out"}},
    {.name = "a_pair_outside_the_network_is_refused",
     .fixture = "coupling",
     .args = {"trap_q5.prj"},
     .exit_status = 1,
     .stdout_has = {"Error: In the Q5 link/node to segment file pairs_outside.txt, pair 2 (link 2 node 4) lies outside "
                    "the channel network.\n"},
     .stdout_lacks = {"Running...."},
     .files_absent = {"q5_fluxes.out"}},
    // The strip's outlet hydrograph alone: 25 lines every 60 passes of 10 s.
    {.name = "kep_file_of_the_outlet_alone",
     .fixture = "coupling",
     .args = {"strip_kep.prj"},
     .file_has = {{"outlet.kep",
                   "TORVANA_KEP_HYDROGRAPH_FILE\n0\n20200101\n0\n60\n25\n"
                   "     0.0000      0.0400      0.1260      0.2470      0.3990      0.5700      0.7330      0.8560"
                   "      0.9310      0.9690\n"},
                  // The 25th value ends the file with its blank.
                  {"outlet.kep", "\n     0.6080      0.4720      0.3670      0.2880      0.2280 "},
                  {"outlet.hyd", "  240.00     0.228\n"}}},
    // Two hydrograph locations of the stream, the second at the outlet node.
    {.name = "kep_file_with_locations",
     .fixture = "coupling",
     .args = {"trap_kep.prj"},
     .file_has = {{"trap.kep", "TORVANA_KEP_HYDROGRAPH_FILE\n2\n20000601\n0\n60\n13\nlink 1 node 1\nlink 2 node 3\n"
                               "     0.0000      0.9650      1.0000"},
                  {"trap.kep", "\n     0.0000      0.9962      0.9999      1.0000"},
                  {"trap.kep", "\n     0.0000      0.9654      0.9995      1.0000"},
                  {"trap.kep", "      1.0000\n     1.0000      1.0000      1.0000 "},
                  {"locations.out", "   30.00000000     0.996181     0.965401 \n"}}},
};

INSTANTIATE_TEST_SUITE_P(Torva, CouplingE2E, ::testing::ValuesIn(coupling_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
