#include "output/virn_exchange.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "input/raster_map.h"
#include "output/grid_writers.h"
#include "output/map_writer.h"
#include "output/output_view.h"
#include "base/clock.h"
#include "base/error_record.h"

namespace {

// Stores the failure whose line was printed and reports it (the run stops).
bool fail(const std::string& line) {
  print_message(summary_log, line);
  error_record.set(own_message_code);
  report_error(error_record);
  return false;
}

std::string with_name(const char* format, const std::string& name) {
  char buf[1200];
  std::snprintf(buf, sizeof buf, format, name.c_str());
  return buf;
}

// The per-cell array [0..N] an exchange card moves; empty when the run holds none.
bool holds(const array1d<double>& a, int n) { return a && static_cast<int>(a.size()) > n; }

// Writes values[1..N] as a raster map under `name`; false (stored and
// reported) when the file does not open.
bool write_exchange_map(const output_view& v, const std::string& name, std::span<const double> values,
                        const char* open_failure) {
  file_handle& f = v.files.virn_exchange_file;
  if (!open_file_handle(f, name, "w")) return fail(with_name(open_failure, name));
  write_grid_map(f, run_grid_geometry(v.grid), values);
  close_file_handle(f);
  return true;
}

// Reads a real map under `name` into the scratch buffer and, when the whole
// map was read, hands each cell's value to `take`; a map refused part way
// leaves the run's array as it was.
template <class F>
bool read_exchange_map(const output_view& v, const std::string& name, const char* open_failure, F take) {
  file_handle& f = v.files.virn_exchange_file;
  if (!open_file_handle(f, name, "r")) return fail(with_name(open_failure, name));
  array1d<double>& buf = v.output.exchange_map_buffer;
  const std::span<double> cells(buf.data(), buf.size());
  const bool read = read_grid_map(v.grid, v.map_header, f, name, map_kind_real, cells, {}, {});
  close_file_handle(f);
  if (!read) return false;  // the reader named the file and the cell, and reported it
  for (int i = 1; i <= v.grid.num_cells; ++i) take(i, buf[static_cast<std::size_t>(i)]);
  return true;
}

// The maps from the coupled model, at set-up (messages tagged "1") and
// between events ("2"). Moisture and roughness are kept in their bounds
// both times: a moisture above porosity or a roughness of 0 would break the
// first event as it would any later one.
bool read_maps_from_virn(const output_view& v, const char* tag) {
  const project_cards& p = v.project;
  const bool long_term = v.control.long_term != 0;
  const int n = v.grid.num_cells;
  const std::string t = tag;
  if (p.moist_from_virn_on &&
      !read_exchange_map(v, p.moist_from_virn, (t + " Can't open soil moisture exchange file %s for reading\n").c_str(),
                         [&](int i, double val) {
                           const double por = holds(v.soil.soil_porosity, n) ? v.soil.soil_porosity[i] : 1.0;
                           const double res = holds(v.soil.resid_sat, n) ? v.soil.resid_sat[i] : 0.0;
                           v.theta_init[i] = bound_virn_moisture(val, por, res, long_term);
                         }))
    return false;
  if (p.rough_from_virn_on &&
      !read_exchange_map(
          v, p.rough_from_virn, (t + " Can't open roughness exchange file %s for reading\n").c_str(),
          [&](int i, double val) { v.roughness[i] = val > 0.0 ? val : virn_default_roughness; }))
    return false;
  if (p.ksat_from_virn_on &&
      !read_exchange_map(v, p.ksat_from_virn, (t + " Can't open Ksat exchange file %s for reading\n").c_str(),
                         [&](int i, double val) { v.ksat[i] = val / virn_ksat_factor; }))
    return false;
  return true;
}

bool write_maps_to_virn(const output_view& v) {
  const project_cards& p = v.project;
  const std::size_t cells = static_cast<std::size_t>(v.grid.num_cells) + 1;
  const auto span_of = [cells](const array1d<double>& a) { return std::span<const double>(a.data(), cells); };
  if (p.moist_to_virn_on && !write_exchange_map(v, p.moist_to_virn, span_of(v.soil.inf_depth_acc),
                                                "Can't open soil moisture exchange file %s for writing\n"))
    return false;
  if (p.rough_to_virn_on && !write_exchange_map(v, p.rough_to_virn, span_of(v.overland.roughness),
                                                "Can't open roughness exchange file %s for writing\n"))
    return false;
  if (p.ksat_to_virn_on) {
    array1d<double>& scratch = v.output.exchange_map_buffer;
    for (std::size_t i = 1; i < cells; ++i) scratch[i] = v.soil.ksat[i] * virn_ksat_factor;
    if (!write_exchange_map(v, p.ksat_to_virn, span_of(scratch), "Can't open Ksat exchange file %s for writing\n"))
      return false;
  }
  if (p.poros_to_virn_on && !write_exchange_map(v, p.poros_to_virn, span_of(v.soil.soil_porosity),
                                                "Can't open porosity exchange file %s for writing\n"))
    return false;
  return true;
}

bool write_day_file(const output_view& v) {
  const bool remains =
      v.event.event_number >= 0 && v.event.event_number < v.event.num_events && v.event.event_number < max_events;
  file_handle& f = v.files.virn_exchange_out_file;
  if (!open_file_handle(f, v.project.virn, "w"))
    return fail(with_name("Error: unable to open the VIRN exchange file %s for writing.\n", v.project.virn));
  if (!remains) {
    std::fputs("999 999\n", f.stream);
  } else {
    const double next = v.event.event_start_times[static_cast<std::size_t>(v.event.event_number)];
    const virn_days d = virn_day_numbers(v.clock.current_time, v.clock.current_date.year, true, next);
    std::fprintf(f.stream, "%3d %3d\n", d.today, d.next_event);
  }
  close_file_handle(f);
  return true;
}

// A used exchange card whose array the run does not hold.
bool refuse_card(const char* card, const char* what) {
  return fail(std::string("Error: the card ") + card + " exchanges " + what +
              ", which this run does not compute (it needs an infiltration method that does).\n");
}

bool exchange_arrays_held(const output_view& v) {
  const project_cards& p = v.project;
  const int n = v.grid.num_cells;
  if (p.moist_to_virn_on && !holds(v.soil.inf_depth_acc, n))
    return refuse_card("MOIST_TO_VIRN", "the accumulated infiltration depth");
  if (p.moist_from_virn_on && !holds(v.soil.theta_init, n))
    return refuse_card("MOIST_FROM_VIRN", "the initial soil moisture");
  if (p.ksat_to_virn_on && !holds(v.soil.ksat, n))
    return refuse_card("KSAT_TO_VIRN", "the saturated hydraulic conductivity");
  if (p.ksat_from_virn_on && !holds(v.soil.ksat, n))
    return refuse_card("KSAT_FROM_VIRN", "the saturated hydraulic conductivity");
  if (p.poros_to_virn_on && !holds(v.soil.soil_porosity, n)) return refuse_card("POROS_TO_VIRN", "the soil porosity");
  return true;
}

// The folders of the files written for the coupled model are made at
// set-up, as the map folders are; one that cannot be made stops the run
// there, named with its card.
bool exchange_folders_made(const output_view& v) {
  const project_cards& p = v.project;
  const struct {
    bool written;
    const char* card;
    const std::string& name;
  } files[] = {{true, "VIRN", p.virn},
               {p.moist_to_virn_on != 0, "MOIST_TO_VIRN", p.moist_to_virn},
               {p.rough_to_virn_on != 0, "ROUGH_TO_VIRN", p.rough_to_virn},
               {p.ksat_to_virn_on != 0, "KSAT_TO_VIRN", p.ksat_to_virn},
               {p.poros_to_virn_on != 0, "POROS_TO_VIRN", p.poros_to_virn}};
  for (const auto& f : files) {
    if (!f.written) continue;
    const std::string folder = std::filesystem::path(native_path(f.name)).parent_path().string();
    if (!folder.empty() && !check_written_folder("exchange", folder, std::string("card ") + f.card + " " + f.name))
      return false;
  }
  return true;
}

}  // namespace

virn_days virn_day_numbers(double now, int year, bool event_remains, double next_start) {
  // The start of 31 December of the year before: day 1 is 1 January. The
  // tolerance keeps a time on a day's first instant in that day.
  const double origin = julian_date(year - 1, 12, 31, 0, 0, 0.0);
  const auto day = [origin](double t) { return static_cast<int>(std::floor(t - origin + clock_tolerance_days)); };
  return {day(now), event_remains ? day(next_start) : -1};
}

double bound_virn_moisture(double theta, double porosity, double residual, bool long_term) {
  if (long_term) {
    if (theta > porosity) theta = residual + 0.99 * (porosity - residual);
    if (residual >= theta) theta = residual + 0.01 * (porosity - residual);
    return theta;
  }
  if (theta > porosity) theta = 0.99 * porosity;
  if (theta < 0.1) theta = 0.1;
  return theta;
}

void init_coupling_exchange(const output_view& v) {
  // The clocks of a RUX event run are started by the clock set-up.
  const project_cards& p = v.project;
  if (!p.rux || !p.virn_on) return;
  if (!exchange_arrays_held(v) || !exchange_folders_made(v)) return;
  if (p.virn_first) read_maps_from_virn(v, "1");
}

bool exchange_virn_maps(const output_view& v) {
  if (!write_maps_to_virn(v) || !write_day_file(v)) return false;
  const bool remains = v.event.event_number >= 0 && v.event.event_number < v.event.num_events;
  if (!remains || v.project.rux_event_num_on) return true;
  std::printf("reading VIRN exchange maps\n");
  std::fflush(stdout);
  return read_maps_from_virn(v, "2");
}
