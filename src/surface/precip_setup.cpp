// The precipitation set-up scan.
#include "surface/precip_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "input/card_catalogue.h"
#include "input/value_limits.h"
#include "surface/precip_distribution.h"
#include "surface/precip_event.h"
#include "surface/precip_steps.h"
#include "surface/radar.h"
#include "surface/rainfall_view.h"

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

// Opens the optimisation output of a calibration run; false after a reported failure.
bool open_optimisation_output(const rainfall_view& v) {
  const std::string name = v.project.optimize.empty() ? default_optim_name : v.project.optimize;
  if (!open_file_handle(v.optimize_file, name, "w")) {
    return refuse_with_message("Problem opening optimization output file named:" + name + " for writing\n", {},
                               console_stream::error);
  }
  v.optim_location_peak.assign(optim_location_slots, 0.0);
  v.optim_location_volume.assign(optim_location_slots, 0.0);
  if (!v.control.super_quiet) std::fprintf(stderr, "writing output for optimization to file %s\n", name.c_str());
  if (v.files.summary_file.stream)
    std::fprintf(v.files.summary_file.stream, "writing output for optimization to file %s\n", name.c_str());
  return true;
}

void quiet_notices(const rainfall_view& v) {
  // Only a run that reads a precipitation file names it.
  if (v.rainfall.precip_from_file && !v.precip.precip_file.empty()) {
    const std::string line = "using precipitation data from file: " + v.precip.precip_file + "\n";
    if (!v.control.super_quiet && run_record.msg_process == 0) std::fputs(line.c_str(), stdout);
    if (v.files.summary_file.stream) std::fputs(line.c_str(), v.files.summary_file.stream);
  }
  if (rux_list_requested(v.project))
    std::printf("\n\nReading precip file to write RUX summary in file: RUX_PRECIP.SUM\n");
}

// Reads every event of the file, recording its start. Returns the result
// that ended the scan and the number of events read.
int scan_events(const rainfall_view& v, int& count, bool& radar_seen) {
  precip_input& pin = v.rainfall.precip_in;
  count = 0;
  for (;;) {
    const int result = parse_precip_event(v.precip_file_file, pin, v.rainfall.precip_dates, v.record_count);
    if (result != precip_event_read) return result;
    if (count == max_events) {
      print_message(summary_log, format_text("\nError: precipitation input file %s: it holds more than %d events.\n",
                                               v.files.precip_file_file.name.c_str(), max_events));
      stop_with_own_message();
      return precip_no_event;
    }
    const precip_stamp& d = v.rainfall.precip_dates[1];
    pin.first_record_date = {d.year, d.month, d.day, d.hour, d.minute};
    v.event_start_times[static_cast<std::size_t>(count)] =
        julian_date(d.year, d.month, d.day, d.hour, d.minute, 0.0);
    ++count;
    if (pin.radar_kind == radar_files) {
      // The event's first radar file is checked against the grid now, so
      // that a header the run cannot use stops it before it starts.
      radar_seen = true;
      if (pin.radar_filenames.empty() ||
          !map_radar_to_grid(pin.radar_grid, rain_grid(v.grid, v.clock.gridsize), pin.radar_filenames.front()))
        return precip_no_event;
    }
  }
}

// A precipitation file without a readable event is a format error: the run
// would have no rain to simulate and no event to end.
void no_event_in_file(const rainfall_view& v) {
  print_message(summary_log, "\n**********************************\n"
                             "Data was not correctly read from the rainfall input file.\n"
                             "Verify the file format.\n"
                             "***********************************\n");
  print_message(summary_log, "Error: precipitation input file " + v.files.precip_file_file.name +
                                 " holds no event: an event begins with an EVENT card, followed by its NRGAG and "
                                 "NRPDS cards and its records.\n");
  stop_with_own_message();
}

void report_event_count(const rainfall_view& v, int count) {
  // Said under neither QUIET nor SUPER_QUIET (output_printf prints nothing then).
  if (v.control.quiet) return;
  output_printf("End of precipitation input file reached.\n");
  const char* events = count == 1 ? "event" : "events";
  if (v.project.rux)
    output_printf("Precip. file contains %d %s.\n", count, events);
  else if (v.control.long_term || count == 1)
    output_printf("Precip. file contains %d %s\n", count, events);
  else
    output_printf("Precip. file contains %d events, simulating first event only (without the LONG_TERM card).\n",
                  count);
}

// The model grid as the radar mapping needs it.
void set_radar_model_grid(const rainfall_view& v) {
  radar_grid_record& rg = v.rainfall.precip_in.radar_grid;
  rg.model_cols = v.grid.cols;
  rg.model_rows = v.grid.rows;
  rg.west = v.grid.map_header.west;
  rg.north = v.grid.map_header.north;
  rg.gridsize = v.clock.gridsize;
}

// Writes the RUX event list and ends the run after set-up without a failure.
void write_rux_list(const rainfall_view& v) {
  const std::string text = rux_summary_text(v.event.event_start_times.data(), v.event.num_events);
  std::fputs(text.c_str(), v.files.rux_summary_file.stream);
  close_file_handle(v.rux_summary_file);
  std::printf("TORVA wrote precipitation data event summary to file: %s\n", rux_summary_name);
  std::printf("No simulations performed.  TORVA terminated.\n\n");
  error_record.stop = 1;
}

}  // namespace

// A uniform rain rate that is no rain is refused; one heavier than the
// world's records for its duration is said (a rate in another unit, or a
// depth given as a rate), and the run goes on.
bool check_uniform_rain(const rainfall_view& v) {
  const double rate = v.rainfall.rain_intensity, minutes = v.rainfall.rain_duration;
  if (!(rate >= 0.0 && rate <= most_rain_rate_mm_h)) {
    refuse_with_message("\nError: the uniform rain's rate lies beyond any rain (the heaviest ever measured fell at "
                        "some 2,000 mm/h over a minute).\n" +
                        card_range_refusal(v.project, "rain_intensity", format_text("%g", rate)));
    return false;
  }
  if (!(rate > 0.0) || !(minutes > 0.0)) return true;
  const double hours = minutes / 60.0;
  const double record = record_rain_mm_in_an_hour * std::pow(hours, record_rain_duration_power);
  if (rate * hours <= record) return true;
  print_message(summary_log,
                format_text("Warning: card RAIN_INTENSITY gives %g mm/h for %g min (%g mm): more than the heaviest "
                            "rain ever measured over %g min, about %.0f mm (%.0f mm/h). The run goes on; check the "
                            "unit (mm/h) and RAIN_DURATION (min).\n",
                            rate, minutes, rate * hours, minutes, record, record / hours) +
                    card_given_at(v.project, "rain_intensity"));
  return true;
}

void init_precip_events(const rainfall_view& v) {
  const project_cards& p = v.project;
  precip_input& pin = v.rainfall.precip_in;
  v.event_number = 0;
  v.events_ended = 0;
  pin.events_read = 0;
  pin.event_cards = 0;
  pin.line_ends_read = 0;
  if (v.calibration.optimize && !open_optimisation_output(v)) return;
  if (v.control.quiet) quiet_notices(v);
  if (v.rainfall.uniform_rain || !v.rainfall.precip_from_file) {
    if (v.rainfall.uniform_rain && !check_uniform_rain(v)) return;
    if (p.rux) v.long_term = 0;
    return;
  }
  const bool rux_list = rux_list_requested(p);
  if (rux_list && !open_file_handle(v.rux_summary_file, rux_summary_name, "w")) {
    refuse_with_message("Unable to open file RUX_PRECIP.SUM for writing. Program terminated\n");
    return;
  }

  int count = 0;
  bool radar_seen = false;
  const int result = scan_events(v, count, radar_seen);
  if (error_record.code != 0) return;  // a radar header refused; the driver reports it
  if (result == precip_file_cut_short) {
    const std::array<int, 5>& d = pin.first_record_date;
    refuse_with_message(format_text("Unexpected end of file in rain gage data file.\nCheck the format of the data "
                                    "file.\nProgram terminated.Check rain event %d, event after %d %d %d \n",
                                    count + 1, d[0], d[1], d[2]) +
                            pin.cut_short_at,
                        v.precip.precip_file);
    return;
  }
  // A refused file has said so: a count of the events read before the fault
  // would tell of events the run does not take.
  if (error_record.stop != 0) return;
  if (count == 0) {
    no_event_in_file(v);
    return;
  }
  report_event_count(v, count);
  v.num_events = count;
  if (!v.control.long_term && !p.rux) v.num_events = 1;  // an event run simulates the first event only
  if (radar_seen) set_radar_model_grid(v);

  rewind_input(v.precip_file_file);
  pin.event_cards = 0;
  pin.line_ends_read = 0;

  if (rux_list) {
    write_rux_list(v);
    return;
  }
  if (p.rux && p.rux_event_num_on && p.rux_event_num > v.event.num_events) {
    refuse_with_message(format_text("\n\nRUX has requested that TORVA run event %d.\nThe precip file specified in the "
                                    "project file: %s\ncontains only %d events.  PROGRAM TERMINATED.\n\n",
                                    p.rux_event_num, v.precip.precip_file.c_str(), v.event.num_events));
    return;
  }
  if (p.rux) v.long_term = 0;
}
