// The precipitation set-up scan.
#include "surface/precip_setup.h"

#include <algorithm>
#include <cstdio>

#include "run/clock.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "run/weather_view_of.h"
#include "subsurface/subsurface_steps.h"
#include "surface/precip_event.h"
#include "surface/radar.h"
#include "surface/surface_steps.h"
#include "weather/hmet_files.h"
#include "weather/weather_steps.h"

std::string rux_summary_text(const double* starts, int count) {
  const int n = std::clamp(count, 0, max_events);
  std::string text = format_text("%d\n", n);
  for (int k = 0; k < n; ++k) {
    const calendar_fields d = calendar_date(starts[k]);
    text += format_text("%4d %2d %2d %2d %2d\n", d.year, d.month, d.day, d.hour, d.minute);
  }
  return text;
}

namespace {

void stop_with_own_message() {
  error_record.set(own_message_code);
  report_error(error_record);
}

bool rux_list_requested(const project_cards& p) { return p.rux && p.rux_event_num_on && p.rux_event_num == 0; }

// The first and last hour of the weather data of a long-term run; false
// after the count pass refused the file (its code is pending).
bool weather_period(model_state& ms) {
  if (read_hmet(view_of_weather(ms), 1) != 0) return false;
  const hmet_weather& w = ms.hmet_values;
  hmet_date& first = ms.hmet_first_date;
  first = {w.hmet_year, w.hmet_month, w.hmet_day, w.hmet_hour};
  roll_hour_24(first.year, first.month, first.day, first.hour);
  hmet_date& last = ms.hmet_last_date;
  last = {w.hmet_end_year, w.hmet_end_month, w.hmet_end_day, w.hmet_end_hour};
  roll_hour_24(last.year, last.month, last.day, last.hour);
  return true;
}

// Opens the optimisation output of a calibration run; false after a reported failure.
bool open_optimisation_output(model_state& ms) {
  const std::string name = ms.project.optimize.empty() ? default_optim_name : ms.project.optimize;
  if (!open_file_handle(ms.optimize_file, name, "w")) {
    std::fprintf(stderr, "Problem opening optimization output file named:%s for writing\n", name.c_str());
    stop_with_own_message();
    return false;
  }
  ms.optim_location_peak.assign(optim_location_slots, 0.0);
  ms.optim_location_volume.assign(optim_location_slots, 0.0);
  if (!ms.super_quiet) std::fprintf(stderr, "writing output for optimization to file %s\n", name.c_str());
  if (ms.summary_file.stream)
    std::fprintf(ms.summary_file.stream, "writing output for optimization to file %s\n", name.c_str());
  return true;
}

void quiet_notices(const model_state& ms) {
  // Only a run that reads a precipitation file names it.
  if (ms.precip_from_file && !ms.precip.precip_file.empty()) {
    const std::string line = "using precipitation data from file: " + ms.precip.precip_file + "\n";
    if (!ms.super_quiet && run_record.msg_process == 0) std::fputs(line.c_str(), stdout);
    if (ms.summary_file.stream) std::fputs(line.c_str(), ms.summary_file.stream);
  }
  if (rux_list_requested(ms.project))
    std::printf("\n\nReading precip file to write RUX summary in file: RUX_PRECIP.SUM\n");
}

// Reads every event of the file, recording its start. Returns the result
// that ended the scan and the number of events read.
int scan_events(model_state& ms, int& count, bool& radar_seen) {
  precip_input& pin = ms.precip_in;
  count = 0;
  for (;;) {
    const int result = parse_precip_event(ms.precip_file_file, pin, ms.precip_dates, ms.record_count);
    if (result != precip_event_read) return result;
    if (count == max_events) {
      print_message(summary_log, format_text("\nError: precipitation input file %s: it holds more than %d events.\n",
                                               ms.precip_file_file.name.c_str(), max_events));
      stop_with_own_message();
      return precip_no_event;
    }
    const precip_stamp& d = ms.precip_dates[1];
    pin.first_record_date = {d.year, d.month, d.day, d.hour, d.minute};
    ms.event_start_times[static_cast<std::size_t>(count)] = julian_date(d.year, d.month, d.day, d.hour, d.minute, 0.0);
    ++count;
    if (pin.radar_kind == radar_files) {
      // The event's first radar file is checked against the grid now, so
      // that a header the run cannot use stops it before it starts.
      radar_seen = true;
      if (pin.radar_filenames.empty() || !map_radar_to_grid(ms, pin.radar_filenames.front())) return precip_no_event;
    }
  }
}

// A precipitation file without a readable event is a format error: the run
// would have no rain to simulate and no event to end.
void no_event_in_file(const model_state& ms) {
  print_message(summary_log, "\n**********************************\n"
                             "Data was not correctly read from the rainfall input file.\n"
                             "Verify the file format.\n"
                             "***********************************\n");
  print_message(summary_log, "Error: precipitation input file " + ms.precip_file_file.name +
                                 " holds no event: an event begins with an EVENT card, followed by its NRGAG and "
                                 "NRPDS cards and its records.\n");
  stop_with_own_message();
}

void report_event_count(const model_state& ms, int count) {
  if (ms.quiet) return;
  std::printf("End of precipitation input file reached.\n");
  if (ms.project.rux)
    std::printf("Precip. file contains %d events.\n", count);
  else if (ms.long_term)
    std::printf("Precip. file contains %d events\n", count);
  else
    std::printf("Precip. file contains %d events, simulating first event only\n"
                "because LONG_TERM project file card not set in project file.\n",
                count);
}

// The model grid as the radar mapping needs it.
void set_radar_model_grid(model_state& ms) {
  radar_grid_record& rg = ms.precip_in.radar_grid;
  rg.model_cols = ms.cols;
  rg.model_rows = ms.rows;
  rg.west = ms.west;
  rg.north = ms.north;
  rg.gridsize = ms.gridsize;
}

// Writes the RUX event list and ends the run after set-up without a failure.
void write_rux_list(model_state& ms) {
  const std::string text = rux_summary_text(ms.event_start_times.data(), ms.num_events);
  std::fputs(text.c_str(), ms.rux_summary_file.stream);
  close_file_handle(ms.rux_summary_file);
  std::printf("TORVA wrote precipitation data event summary to file: %s\n", rux_summary_name);
  std::printf("No simulations performed.  TORVA terminated.\n\n");
  error_record.stop = 1;
}

}  // namespace

void init_precip_events(model_state& ms) {
  const project_cards& p = ms.project;
  precip_input& pin = ms.precip_in;
  if (ms.long_term && !weather_period(ms)) return;
  ms.event_number = 0;
  ms.events_ended = 0;
  pin.events_read = 0;
  pin.event_cards = 0;
  if (ms.optimize && !open_optimisation_output(ms)) return;
  if (ms.quiet) quiet_notices(ms);
  if (ms.uniform_rain || !ms.precip_from_file) {
    if (p.rux) ms.long_term = 0;
    return;
  }
  const bool rux_list = rux_list_requested(p);
  if (rux_list && !open_file_handle(ms.rux_summary_file, rux_summary_name, "w")) {
    std::printf("Unable to open file RUX_PRECIP.SUM for writing. Program terminated\n");
    stop_with_own_message();
    return;
  }

  int count = 0;
  bool radar_seen = false;
  const int result = scan_events(ms, count, radar_seen);
  if (error_record.code != 0) return;  // a radar header refused; the driver reports it
  if (result == precip_file_cut_short) {
    const std::array<int, 5>& d = pin.first_record_date;
    std::printf("Unexpected end of file in rain gage data file.\nCheck the format of the data file.\nProgram terminated.");
    std::printf("Check rain event %d, event after %d %d %d \n", count + 1, d[0], d[1], d[2]);
    stop_with_own_message();
    return;
  }
  if (count == 0 && error_record.stop == 0) {
    no_event_in_file(ms);
    return;
  }
  report_event_count(ms, count);
  ms.num_events = count;
  if (!ms.long_term && !p.rux) ms.num_events = 1;  // an event run simulates the first event only
  if (radar_seen) set_radar_model_grid(ms);

  if (ms.precip_file_file.is_open()) std::rewind(ms.precip_file_file.stream);
  pin.event_cards = 0;

  if (rux_list) {
    write_rux_list(ms);
    return;
  }
  if (p.rux && p.rux_event_num_on && p.rux_event_num > ms.num_events) {
    std::printf("\n\nRUX has requested that TORVA run event %d.\n", p.rux_event_num);
    std::printf("The precip file specified in the project file: %s\n", ms.precip.precip_file.c_str());
    std::printf("contains only %d events.  PROGRAM TERMINATED.\n\n", ms.num_events);
    stop_with_own_message();
    return;
  }
  if (p.rux) ms.long_term = 0;
}
