// Rain as a user sees it: uniform rain, gauge events spread by inverse
// distance and by nearest gauge, and radar grid files, each on the 5-cell
// cross of 100 m cells, with the event's rain volume worked out by hand.
#include <gtest/gtest.h>

#include "e2e_harness.h"

namespace torva_test {
namespace {

class RainE2E : public ::testing::TestWithParam<e2e_case> {};

TEST_P(RainE2E, Case) { check_case(GetParam()); }

// Cell centres (150,250), (50,150), (150,150), (250,150), (150,50); gauges at
// (150,450) and (150,-150). One-minute intervals of 30 s steps: 4 rain steps.
// Each 1 ha cell turns a rate of r mm/h over one minute into r / 6 m3.
const e2e_case rain_cases[] = {
    // 10 mm/h for 2 minutes on 5 ha: 16.67 m3.
    {.name = "uniform_rain_volume",
     .fixture = "rain",
     .args = {"uniform.prj"},
     .file_has = {{"summary.txt", "number of timesteps with rain:             4\n"},
                  {"summary.txt", "volume of rainfall to overland:           16.7\n"}}},
    // Interval 1: 12 and 24 mm/h weigh 14.4, 18, 18, 18, 21.6 mm/h (90 in all),
    // interval 2: 6 mm/h everywhere (30): (90 + 30) / 6 = 20 m3.
    {.name = "inverse_distance_volume",
     .fixture = "rain",
     .args = {"inverse_distance.prj"},
     .file_has = {{"summary.txt", "With raingage data using inverse-distance squared interpolation.\n"},
                  {"summary.txt", "number of timesteps with rain:             4\n"},
                  {"summary.txt", "volume of rainfall to overland:           20.0\n"}}},
    // The same storms with overland intervals that the records and the storm
    // do not divide: each application rains what fell in the span it covers,
    // so the volumes stay intensity x duration x area.
    {.name = "inverse_distance_volume_at_45_s",
     .fixture = "rain",
     .args = {"inverse_distance_45.prj"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:           20.0\n"}}},
    {.name = "inverse_distance_volume_at_90_s",
     .fixture = "rain",
     .args = {"inverse_distance_90.prj"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:           20.0\n"}}},
    {.name = "uniform_rain_volume_at_70_s",
     .fixture = "rain",
     .args = {"uniform_70.prj"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:           16.7\n"}}},
    // 36 mm/h for 30 minutes on all nine cells (9 ha): 1,620 m3, with the
    // overland steps of 30 s run by the 20 s clock of ST_TIME_STEP.
    {.name = "uniform_rain_volume_at_30_s_by_20_s_clock",
     .fixture = "rain",
     .args = {"uniform_30_by_20.prj"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:         1620.0\n"}}},
    // Nearest gauge: the three middle-row cells are as far from both gauges and
    // take gauge 1: 12, 12, 12, 12, 24 mm/h (72), then 6 mm/h (30): 102 / 6 = 17 m3.
    {.name = "nearest_gauge_volume",
     .fixture = "rain",
     .args = {"nearest_gauge.prj"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:           17.0\n"}}},
    // Radar: 1 inch/h = 25.4 mm/h on four cells and 4 inch/h capped at 100 mm/h
    // (201.6 mm/h), then 0.5 inch/h = 12.7 mm/h on all five (63.5): 265.1 / 6 = 44.18 m3.
    {.name = "radar_files_volume",
     .fixture = "rain",
     .args = {"radar.prj"},
     .stdout_has = {"Reading radar precip file radar_grid2.asc.\n",
                    "Warning: the radar rain rate 101.6 mm/h of the radar grid's row 3, column 2 is above 100 "
                    "mm/h; it is cut to 100 mm/h.\n",
                    "Peak rainfall applied to watershed: 100.000000 mm/hr\n",
                    "Reading radar precip file radar_grid3.asc.\n", "Peak rainfall rate read: 12.700000 mm/hr\n"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:           44.2\n"}}},
    // The same radar files at 45 and 90 s, which do not divide the
    // one-minute records: each pass rains every file's rates by the overlap
    // of its span with the file's interval, and the volume stays 44.2 m3.
    {.name = "radar_files_volume_at_45_s",
     .fixture = "rain",
     .args = {"radar_45.prj"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:           44.2\n"}}},
    {.name = "radar_files_volume_at_90_s",
     .fixture = "rain",
     .args = {"radar_90.prj"},
     .file_has = {{"summary.txt", "volume of rainfall to overland:           44.2\n"}}},
    {.name = "radar_file_of_another_size_stops_the_run",
     .fixture = "rain",
     .args = {"radar_wide.prj"},
     .exit_status = 1,
     .stdout_has = {"Radar precip file has 3 columns and 2 rows; the event's first file has 3 and 3.\n",
                    "Error in reading radar precip file radar_wide.asc\n"},
     .stdout_lacks = {"Peak rainfall rate read: 0.000000"}},
};

INSTANTIATE_TEST_SUITE_P(Torva, RainE2E, ::testing::ValuesIn(rain_cases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace torva_test
