#include "output/virn_exchange.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "input/raster_map.h"
#include "output/grid_writers.h"
#include "run/clock.h"
#include "run/error_record.h"
#include "run/model_state.h"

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
bool write_exchange_map(model_state& ms, const std::string& name, std::span<const double> values,
                        const char* open_failure) {
  file_handle& f = ms.virn_exchange_file;
  if (!open_file_handle(f, name, "w")) return fail(with_name(open_failure, name));
  write_grid_map(f, run_grid_geometry(ms), values);
  close_file_handle(f);
  return true;
}

// Reads a real map under `name` into the scratch buffer and, when the whole
// map was read, hands each cell's value to `take`; a map refused part way
// leaves the run's array as it was.
template <class F>
bool read_exchange_map(model_state& ms, const std::string& name, const char* open_failure, F take) {
  file_handle& f = ms.virn_exchange_file;
  if (!open_file_handle(f, name, "r")) return fail(with_name(open_failure, name));
  array1d<double>& buf = ms.exchange_map_buffer;
  const std::span<double> cells(buf.data(), buf.size());
  const bool read = read_grid_map(ms, f, name, map_kind_real, ms.mask, cells, {}, {});
  close_file_handle(f);
  if (!read) return false;  // the reader named the file and the cell, and reported it
  for (int i = 1; i <= ms.num_cells; ++i) take(i, buf[static_cast<std::size_t>(i)]);
  return true;
}

// The maps from the coupled model, at set-up (messages tagged "1") and
// between events ("2"). Moisture and roughness are kept in their bounds
// both times: a moisture above porosity or a roughness of 0 would break the
// first event as it would any later one.
bool read_maps_from_virn(model_state& ms, const char* tag) {
  const project_cards& p = ms.project;
  const bool long_term = ms.long_term != 0;
  const int n = ms.num_cells;
  const std::string t = tag;
  if (p.moist_from_virn_on &&
      !read_exchange_map(ms, p.moist_from_virn, (t + " Can't open soil moisture exchange file %s for reading\n").c_str(),
                         [&](int i, double v) {
                           const double por = holds(ms.soil_porosity, n) ? ms.soil_porosity[i] : 1.0;
                           const double res = holds(ms.resid_sat, n) ? ms.resid_sat[i] : 0.0;
                           ms.theta_init[i] = bound_virn_moisture(v, por, res, long_term);
                         }))
    return false;
  if (p.rough_from_virn_on &&
      !read_exchange_map(ms, p.rough_from_virn, (t + " Can't open roughness exchange file %s for reading\n").c_str(),
                         [&](int i, double v) { ms.roughness[i] = v > 0.0 ? v : virn_default_roughness; }))
    return false;
  if (p.ksat_from_virn_on &&
      !read_exchange_map(ms, p.ksat_from_virn, (t + " Can't open Ksat exchange file %s for reading\n").c_str(),
                         [&](int i, double v) { ms.ksat[i] = v / virn_ksat_factor; }))
    return false;
  return true;
}

bool write_maps_to_virn(model_state& ms) {
  const project_cards& p = ms.project;
  const std::size_t cells = static_cast<std::size_t>(ms.num_cells) + 1;
  const auto span_of = [cells](const array1d<double>& a) { return std::span<const double>(a.data(), cells); };
  if (p.moist_to_virn_on &&
      !write_exchange_map(ms, p.moist_to_virn, span_of(ms.inf_depth_acc),
                          "Can't open soil moisture exchange file %s for writing\n"))
    return false;
  if (p.rough_to_virn_on &&
      !write_exchange_map(ms, p.rough_to_virn, span_of(ms.roughness), "Can't open roughness exchange file %s for writing\n"))
    return false;
  if (p.ksat_to_virn_on) {
    array1d<double>& scratch = ms.exchange_map_buffer;
    for (std::size_t i = 1; i < cells; ++i) scratch[i] = ms.ksat[i] * virn_ksat_factor;
    if (!write_exchange_map(ms, p.ksat_to_virn, span_of(scratch), "Can't open Ksat exchange file %s for writing\n"))
      return false;
  }
  if (p.poros_to_virn_on &&
      !write_exchange_map(ms, p.poros_to_virn, span_of(ms.soil_porosity),
                          "Can't open porosity exchange file %s for writing\n"))
    return false;
  return true;
}

bool write_day_file(model_state& ms) {
  const bool remains = ms.event_number >= 0 && ms.event_number < ms.num_events && ms.event_number < max_events;
  file_handle& f = ms.virn_exchange_out_file;
  if (!open_file_handle(f, ms.project.virn, "w")) return fail("unable to open virn exchange file for writing\n");
  if (!remains) {
    std::fputs("999 999\n", f.stream);
  } else {
    const double next = ms.event_start_times[static_cast<std::size_t>(ms.event_number)];
    const virn_days d = virn_day_numbers(ms.current_time, ms.current_date.year, true, next);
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

bool exchange_arrays_held(const model_state& ms) {
  const project_cards& p = ms.project;
  const int n = ms.num_cells;
  if (p.moist_to_virn_on && !holds(ms.inf_depth_acc, n))
    return refuse_card("MOIST_TO_VIRN", "the accumulated infiltration depth");
  if (p.moist_from_virn_on && !holds(ms.theta_init, n))
    return refuse_card("MOIST_FROM_VIRN", "the initial soil moisture");
  if (p.ksat_to_virn_on && !holds(ms.ksat, n))
    return refuse_card("KSAT_TO_VIRN", "the saturated hydraulic conductivity");
  if (p.ksat_from_virn_on && !holds(ms.ksat, n))
    return refuse_card("KSAT_FROM_VIRN", "the saturated hydraulic conductivity");
  if (p.poros_to_virn_on && !holds(ms.soil_porosity, n)) return refuse_card("POROS_TO_VIRN", "the soil porosity");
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

void init_coupling_exchange(model_state& ms) {
  // The clocks of a RUX event run are started by the clock set-up.
  const project_cards& p = ms.project;
  if (!p.rux || !p.virn_on) return;
  if (!exchange_arrays_held(ms)) return;
  if (p.virn_first) read_maps_from_virn(ms, "1");
}

bool exchange_virn_maps(model_state& ms) {
  if (!write_maps_to_virn(ms) || !write_day_file(ms)) return false;
  const bool remains = ms.event_number >= 0 && ms.event_number < ms.num_events;
  if (!remains || ms.project.rux_event_num_on) return true;
  std::printf("reading VIRN exchange maps\n");
  std::fflush(stdout);
  return read_maps_from_virn(ms, "2");
}
