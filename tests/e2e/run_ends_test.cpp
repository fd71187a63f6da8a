// Every run says, as its last lines on the console and in its summary, when
// it ended against the time it was given and why; work it was given and
// cannot do is refused at set-up or said. Through the real binary, on the
// fixtures minimal_project (a 3 x 3 plane under an hour of uniform rain),
// long_term (two days of weather, two events), groundwater and run_ends:
// a 1 x 5 channel over an aquifer with a pumping well (channel_aquifer.prj:
// half an hour of 30 mm/h on Green-Ampt soil of 0.5 cm/h, whose runoff is
// complete after 3592 of its 7200 minutes), rain files whose events start
// after the weather data end, a time series that ends ten minutes into the
// run, and for the long-term fixture a pit in the centre cell, sealed ground
// and saturated air (pit_elev.map, sealed_ksat.map, saturated_weather.txt).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace torva_test {
namespace {

struct end_case {
  e2e_case run;
  std::vector<std::string> run_ends_files{};  // files of tests/data/run_ends copied beside the fixture
};

void PrintTo(const end_case& c, std::ostream* os) { *os << c.run.name; }

class RunEndsE2E : public ::testing::TestWithParam<end_case> {};

TEST_P(RunEndsE2E, Case) {
  const end_case& c = GetParam();
  if (c.run.name.find("full_disk") != std::string::npos && !fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full on this system";
  temp_dir dir;
  fs::copy(fs::path(TORVA_TEST_DATA) / c.run.fixture, dir.path(), fs::copy_options::recursive);
  for (const std::string& f : c.run_ends_files) fs::copy(fs::path(TORVA_TEST_DATA) / "run_ends" / f, dir / f);
  check_case_in(c.run, dir.path().string());
}

const std::string weather_end = "the end of the weather data (2000/06/03 00:00)";
// Nothing of the time loop ran.
const std::vector<std::string> not_run = {"Running....", "finished event"};

// The text in both the console and the summary (which puts "\nThe run " before it).
std::vector<std::pair<std::string, std::string>> in_summary(const std::string& file, const std::string& end) {
  return {{file, "\nThe run " + end}};
}

const end_case end_cases[] = {
    // ---- Each way a run ends, with the time reached and the time given ----
    {{.name = "full_time",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_has = {"The run ended at 60.0 of 60.0 minutes: the full time (TOT_TIME 60 minutes)\nRun time: "},
      .file_has = in_summary("summary.txt", "ended at 60.0 of 60.0 minutes: the full time (TOT_TIME 60 minutes)\n")}},
    {{.name = "end_time",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_has = {"The run ended at 30.5 of 30.0 minutes: the date of card END_TIME (2000/06/01 00:30) was "
                     "passed\n"},
      .file_has = in_summary("summary.txt", "ended at 30.5 of 30.0 minutes: the date of card END_TIME"),
      .edits = {{"minimal.prj", {{"", "END_TIME 2000 6 1 0 30\n"}}}}}},
    // The single-event end with channel routing ends the run long before its
    // TOT_TIME; the aquifer and its well stop with it.
    {{.name = "runoff_complete",
      .fixture = "run_ends",
      .args = {"channel_aquifer.prj"},
      .stdout_has = {"Rainfall for this event has ended.\n",
                     "The run ended at 3592.0 of 7200.0 minutes: runoff complete (the single-event end with channel "
                     "routing: the rain over, the surface dry and the channels holding less than 1e-4 of the event's "
                     "rain); the aquifer and the wells stop with it\n"},
      .file_has = in_summary("summary.txt", "ended at 3592.0 of 7200.0 minutes: runoff complete (the single-event end "
                                            "with channel routing")}},
    // The long-term end: the flow after the last event below EVENT_MIN_Q,
    // 13 hours before the weather data end.
    {{.name = "event_min_q",
      .fixture = "long_term",
      .args = {"long_term.prj"},
      .stdout_has = {"The run ended at 2000/06/02 11:01, 13 hours before " + weather_end +
                     ": the flow after the last event fell below EVENT_MIN_Q 0.1 m3/s (its peak, 0 m3/s, never "
                     "reached it)\n"},
      .file_has = in_summary("summary.txt", "ended at 2000/06/02 11:01, 13 hours before " + weather_end)}},
    // The long-term end with water held on the surface: the last event's
    // rain gathers in a pit of sealed ground under saturated air, where it
    // no longer drains or evaporates; the event ends on it, 4 hours before
    // the weather data end.
    {{.name = "surface_no_longer_drains",
      .fixture = "long_term",
      .args = {"long_term.prj"},
      .stdout_has = {"water left on the surface no longer drains; ending the last event.\n",
                     "The run ended at 2000/06/02 20:00, 4 hours before " + weather_end +
                         ": the flow after the last event fell below EVENT_MIN_Q 0.1 m3/s and the water left on the "
                         "surface no longer drains\n"},
      .file_has = in_summary("summary.txt", "ended at 2000/06/02 20:00, 4 hours before " + weather_end +
                                                ": the flow after the last event fell below EVENT_MIN_Q 0.1 m3/s "
                                                "and the water left on the surface no longer drains\n"),
      .edits = {{"long_term.prj",
                 {{"ELEVATION           elev.map", "ELEVATION pit_elev.map"},
                  {"CONDUCTIVITY        ksat.map", "CONDUCTIVITY sealed_ksat.map"},
                  {"HMET_ZUB            weather.txt", "HMET_ZUB saturated_weather.txt"}}}}},
     {"pit_elev.map", "sealed_ksat.map", "saturated_weather.txt"}},
    // The weather data end with an event of the rain file still to come:
    // said at set-up and at the end.
    {{.name = "weather_data_end_with_an_event_not_run",
      .fixture = "long_term",
      .args = {"long_term.prj"},
      .stdout_has = {"Warning: event 2 of the precipitation file rain_second_late.txt (from 2000/06/05 10:00) starts "
                     "after the end of the weather data of weather.txt (2000/06/03 00:00): the run ends before it and "
                     "does not run it.\n",
                     "End of meteorology data reached.  TORVA terminated\n",
                     "The run ended at 2000/06/03 00:00, at " + weather_end +
                         ": the weather data ended; event 2 of the precipitation file (from 2000/06/05 10:00) was "
                         "not run\n"},
      .file_has = {{"summary.txt", "Warning: event 2 of the precipitation file rain_second_late.txt"},
                   {"summary.txt", "\nThe run ended at 2000/06/03 00:00, at " + weather_end +
                                       ": the weather data ended; event 2 of the precipitation file (from "
                                       "2000/06/05 10:00) was not run\n"}},
      .edits = {{"long_term.prj", {{"PRECIP_FILE         rain.txt", "PRECIP_FILE rain_second_late.txt"}}}}},
     {"rain_second_late.txt"}},
    // With SACRAMENTO the last event that still carries flow ends with the
    // weather data.
    {{.name = "weather_data_end_during_the_last_event",
      .fixture = "sacramento_run",
      .args = {"long_term.prj"},
      .stdout_has = {"The run ended at 2000/06/03 00:00, at " + weather_end +
                     ": the weather data ended during the last event, which ended with them\n"},
      .file_has = in_summary("summary.txt", "ended at 2000/06/03 00:00, at " + weather_end)}},
    // A RUX event run ends with its event; it is given no end time.
    {{.name = "rux_event",
      .fixture = "coupling",
      .args = {"virn_event.prj"},
      .stdout_has = {"End of RUX event 1\n",
                     "The run ended at 87.0 minutes: RUX event 1 ended (a RUX event run ends with its event)\n"}}},
    {{.name = "interrupt",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .exit_status = 143,
      .stdout_has = {"by signal 15\n", " of 1000000.0 minutes: interrupted by signal 15\n"},
      .file_has = {{"summary.txt", " of 1000000.0 minutes: interrupted by signal 15\n"}},
      .edits = {{"minimal.prj",
                 {{"TOT_TIME            60", "TOT_TIME            1000000"},
                  {"RAIN_DURATION       30", "RAIN_DURATION       1000000"},
                  {"", "FLUSH_BUFFER 1\n"}}}},
      .signal = "TERM",
      .signal_when = "elapsed time"}},
    {{.name = "error_on_a_full_disk",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .exit_status = 1,
      .stdout_has = {"Error: could not write the file /dev/full", "The run ended at ",
                     " of 60.0 minutes: stopped by the error above\n"},
      .file_has = {{"summary.txt", " of 60.0 minutes: stopped by the error above\n"}},
      .edits = {{"minimal.prj", {{"OUTLET_HYDRO        outlet.hyd", "OUTLET_HYDRO /dev/full"}}}}}},
    {{.name = "error_at_set_up",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .exit_status = 1,
      .stdout_has = {"The run ended during set-up (check the timing), before its first time step: stopped by the "
                     "error above\n"},
      .stdout_lacks = not_run,
      .edits = {{"minimal.prj", {{"OUTSLOPE            0.01", "OUTSLOPE            0"}}}}}},

    // ---- Work given that the run cannot do: refused or said ----
    {{.name = "every_event_after_the_weather_data_is_refused",
      .fixture = "long_term",
      .args = {"long_term.prj"},
      .exit_status = 1,
      .stdout_has = {"\nError: events 1 to 2 of the precipitation file rain_after_weather.txt (the first from "
                     "2000/06/05 14:00) start after the end of the weather data of weather.txt (2000/06/03 00:00), "
                     "and the run has no event before it: it would simulate none of its rain.\n",
                     "The run ended during set-up (work given beyond the run's end), before its first time step: "
                     "stopped by the error above\n"},
      .stdout_lacks = not_run,
      .file_has = {{"summary.txt", "Error: events 1 to 2 of the precipitation file rain_after_weather.txt"}},
      .edits = {{"long_term.prj", {{"PRECIP_FILE         rain.txt", "PRECIP_FILE rain_after_weather.txt"}}}}},
     {"rain_after_weather.txt"}},
    {{.name = "two_rain_sources_are_refused",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .exit_status = 1,
      .stdout_has = {"\nError: project file minimal.prj gives two rain sources, card PRECIP_FILE (the rain gage file "
                     "rain_after_weather.txt) and card PRECIP_UNIF (uniform rain of RAIN_INTENSITY for "
                     "RAIN_DURATION); remove one of the two cards.\n",
                     "Error: You have specified both a rain gage file, and uniform rainfall\n"},
      .stdout_lacks = not_run,
      .edits = {{"minimal.prj", {{"", "PRECIP_FILE rain_after_weather.txt\n"}}}}},
     {"rain_after_weather.txt"}},
    {{.name = "series_ending_before_the_run",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_has = {"Warning: time series \"inflow\" of file short_series.ts ends at 2000/06/01 00:10 (10.0 "
                     "minutes into the run), before the run's end at 2000/06/01 04:00 (240.0 minutes): its last "
                     "value, 0.25, is held to the end.\n",
                     "The run ended at 240.0 of 240.0 minutes"},
      .file_has = {{"summary.txt", "Warning: time series \"inflow\" of file short_series.ts ends at"}},
      .edits = {{"minimal.prj",
                 {{"TOT_TIME            60", "TOT_TIME            240"}, {"", "TIME_SERIES_FILE short_series.ts\n"}}}}},
     {"short_series.ts"}},
    {{.name = "series_covering_the_run_is_not_warned",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_lacks = {"Warning: time series"},
      .edits = {{"minimal.prj", {{"TOT_TIME            60", "TOT_TIME            10"},
                                 {"", "TIME_SERIES_FILE short_series.ts\n"}}}}},
     {"short_series.ts"}},
    {{.name = "hydrograph_interval_not_a_whole_number_of_steps",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_has = {"Warning: HYD_FREQ 0.25 min is not a whole number of 30 s time steps: hydrographs are written "
                     "every 0.5 min (1 step).\n"},
      .file_has = {{"summary.txt", "Warning: HYD_FREQ 0.25 min is not a whole number"}},
      .edits = {{"minimal.prj", {{"HYD_FREQ            10", "HYD_FREQ            0.25"}}}}}},
    {{.name = "output_intervals_not_a_whole_number_of_steps",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_has = {"Warning: HYD_FREQ 10 min is not a whole number of 45 s time steps: hydrographs are written "
                     "every 9.75 min (13 steps).\n",
                     "Warning: MAP_FREQ 1 min is not a whole number of 45 s time steps: maps are written every "
                     "0.75 min (1 step).\n"},
      .edits = {{"minimal.prj", {{"TIMESTEP            30", "TIMESTEP            45"}, {"", "MAP_FREQ 1\n"}}}}}},
    {{.name = "whole_output_intervals_are_not_warned",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_lacks = {"is not a whole number of"},
      .edits = {{"minimal.prj", {{"", "MAP_FREQ 1\n"}}}}}},
    {{.name = "default_map_interval_names_its_card",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_has = {"Warning: Write solution time step not specified, defaulting to 6 hours.\n"
                     "  (card MAP_FREQ, in minutes, gives the map interval)\n"},
      .edits = {{"minimal.prj", {{"", "DEPTH depth\n"}}}}}},
    // A run that writes no map is not told about the map interval.
    {{.name = "default_map_interval_unsaid_without_maps",
      .fixture = "minimal_project",
      .args = {"minimal.prj"},
      .stdout_has = {"finished event"},
      .stdout_lacks = {"Write solution time step", "MAP_FREQ"}}},
    {{.name = "groundwater_step_beyond_the_run_is_refused",
      .fixture = "groundwater",
      .args = {"base.prj"},
      .exit_status = 1,
      .stdout_has = {"\nError: card GW_TIMESTEP gives 7200 s, longer than the whole run (3600 s, from 2000/06/01 "
                     "00:00 to the end of its TOT_TIME of 60 minutes (2000/06/01 01:00)): a groundwater step longer "
                     "than the run it steps through is not one the run can take.\n  Give at most 3600 s."},
      .stdout_lacks = not_run,
      .edits = {{"base.prj", {{"GW_TIMESTEP 60", "GW_TIMESTEP 7200"}}}}}},
    // In a long-term run the run given is its weather data: twelve days.
    {{.name = "groundwater_step_beyond_the_weather_data_is_refused",
      .fixture = "subsurface_seams/long_term/redist_fixed_head",
      .args = {"run.prj"},
      .exit_status = 1,
      .stdout_has = {"\nError: card GW_TIMESTEP gives 2000000 s, longer than the whole run (1036800 s, from "
                     "2000/06/01 00:00 to the end of the weather data of weather.txt (2000/06/13 00:00)): a "
                     "groundwater step longer than the run it steps through is not one the run can take.\n  Give at "
                     "most 1036800 s.  Correct the card in the project file.\n  (project file run.prj, line 34: "
                     "\"GW_TIMESTEP 2000000\")\n",
                     "The run ended during set-up (work given beyond the run's end), before its first time step: "
                     "stopped by the error above\n"},
      .stdout_lacks = not_run,
      .file_has = {{"summary.txt", "Error: card GW_TIMESTEP gives 2000000 s, longer than the whole run"}},
      .edits = {{"run.prj", {{"GW_TIMESTEP         900", "GW_TIMESTEP 2000000"}}}}}},
    {{.name = "groundwater_step_of_the_whole_run_runs",
      .fixture = "groundwater",
      .args = {"base.prj"},
      .stdout_has = {"The run ended at 60.0 of 60.0 minutes: the full time (TOT_TIME 60 minutes)\n"},
      .edits = {{"base.prj", {{"GW_TIMESTEP 60", "GW_TIMESTEP 3600"}}}}}},

    // ---- Batch runs: each names its place, and a batch without
    // replacement values is said ----
    {{.name = "batch_names_its_runs",
      .fixture = "minimal_project",
      .args = {"-b2", "minimal.prj"},
      .stdout_has = {"TORVA is running in batch mode, and is running 2 runs...\n",
                     "\nrun 1 of 2 of the batch (its files prefixed 0000_)\n",
                     "\nrun 2 of 2 of the batch (its files prefixed 0001_)\n",
                     "Warning: batch mode (-b2) without card REPLACE_PARAMS in project file minimal.prj: a batch's "
                     "runs differ only by the replacement values they load, so every run of this batch is the same "
                     "run, with the same values.\n",
                     "\nrun 1 of 2: Run time: ", "\nrun 2 of 2: Run time: "},
      .stdout_lacks = {"0: Run time"},
      .file_has = {{"0001_summary.txt", "Warning: batch mode (-b2) without card REPLACE_PARAMS"},
                   {"0001_summary.txt", "\nThe run ended at 60.0 of 60.0 minutes: the full time"}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunEndsE2E, ::testing::ValuesIn(end_cases),
                         [](const ::testing::TestParamInfo<end_case>& i) { return i.param.run.name; });

}  // namespace
}  // namespace torva_test
