// The hourly weather step of long-term runs: the next weather hour, its
// basin averages and potential evapotranspiration; then the frozen ground
// index of the hour.
#include <cstddef>
#include <cstdio>
#include <vector>

#include "base/cell_data.h"
#include "subsurface/evapo_trans.h"
#include "weather/hmet_files.h"
#include "weather/snowmelt.h"
#include "weather/weather_averages.h"
#include "weather/weather_steps.h"
#include "weather/weather_view.h"

namespace {

// Julian time of the weather hour just read.
double record_time(const hmet_weather& w) {
  return julian_date(w.hmet_year, w.hmet_month, w.hmet_day, w.hmet_hour, 0, 0.0);
}

// Reads the hour due now: on the first step of a run that starts at a given
// date, the records of the hours before it are passed over; a start within
// an hour (where a run before it ended) takes that hour's record, and the
// next hour is due where it would have been had the run not stopped.
// Returns the reader's result; `ran_at` is the time the step counts as run.
int read_due_hour(const weather_view& v, double& ran_at) {
  weather_record& wr = v.weather;
  int result = read_hmet(v, wr.hmet_values.hmet_counter);
  const double now = v.clock.current_time;
  ran_at = now;
  const bool given_start = wr.hmet_first_step && v.clock.start_date_given;
  wr.hmet_first_step = 0;
  if (!given_start) return result;
  const double hour = wr.hmet_clock.interval_days;
  while (result != -1 && record_time(wr.hmet_values) + hour < now + clock_tolerance_days)
    result = read_hmet(v, wr.hmet_values.hmet_counter);
  if (result != -1 && record_time(wr.hmet_values) < now - clock_tolerance_days) ran_at = record_time(wr.hmet_values);
  return result;
}

void write_averages(const weather_view& v) {
  const soil_record& s = v.soil;
  const basin_hour b = basin_averages(v);
  const double area = v.clock.gridsize * v.clock.gridsize;
  v.avg_inf_rate = b.inf_rate;
  v.avg_bottom_drain = b.bottom_drain;
  v.theta_avg = b.theta;
  v.aet_hour = b.cells > 0 ? (s.tot_et_vol - s.tot_et_vol_prev) / (area * b.cells) * 100.0 : 0.0;
  v.tot_et_vol_prev = s.tot_et_vol;
  const calendar_fields& d = v.clock.current_date;
  if (!v.control.super_quiet)
    std::printf("%d/%d/%d %2d:00 PET cm/h %6.4lf AET cm/h %6.4lf Infil cm/h %6.4lf Theta %5.2lf \n", d.year, d.month,
                d.day, d.hour, b.pet, s.aet_hour, s.avg_inf_rate, s.theta_avg);
  if (std::FILE* f = v.files.evap_out_file.stream) {
    const std::string line = evap_out_line(d.year, d.month, d.day, d.hour, b, s.aet_hour,
                                           v.weather.hmet_values.air_temp, s.infil->soil_zone);
    std::fputs(line.c_str(), f);
  }
}

// Without a soil that keeps water contents: the plain hourly line.
void write_plain_line(const weather_view& v) {
  const calendar_fields& d = v.clock.current_date;
  std::printf("longterm %d/%d/%d  %2d:00 Avg. Soil Moisture: %7.2lf  \n", d.year, d.month, d.day, d.hour,
              v.soil.theta_avg);
  if (v.project.flush_buffer && v.project.flush_buffer_value > 0 &&
      ++v.weather.hmet_flush_lines >= v.project.flush_buffer_value) {
    std::fflush(stdout);
    v.weather.hmet_flush_lines = 0;
  }
}

void potential_et(const weather_view& v) {
  const soil_record& s = v.soil;
  const int n = v.grid.num_cells;
  const hmet_weather& w = v.weather.hmet_values;
  const calendar_fields& d = v.clock.current_date;
  pet_hour_input in;
  in.latitude = v.clock.latitude;
  in.air_pressure = w.air_pressure;
  in.air_temp = w.air_temp;
  in.wind_speed = w.wind_speed;
  in.rel_humidity = w.rel_humidity;
  in.cloud_cover = w.cloud_cover;
  in.global_rad = w.global_rad;
  in.year = d.year;
  in.month = d.month;
  in.day = d.day;
  in.hour = d.hour;
  in.penman_on = v.project.et_calc_penman != 0;
  in.seasonal_rs = v.project.seasonal_rs != 0;
  in.snow_on = v.rainfall.snow_present != 0;
  in.area_red_on = cell_data(s.area_red_factor, n) != nullptr;
  pet_cell_arrays c;
  c.slope_x = cell_data(v.overland.slope_x, n);
  c.slope_y = cell_data(v.overland.slope_y, n);
  c.et_albedo = cell_data(s.et_albedo, n);
  c.et_veg_height = cell_data(v.et_veg_height, n);
  c.et_trans_coef = cell_data(s.et_trans_coef, n);
  c.et_canopy_res = cell_data(s.et_canopy_res, n);
  c.ov_depth = cell_data(v.overland.ov_depth, n);
  c.snow_swe = cell_data(s.snow_swe, n);
  c.area_red_factor = in.area_red_on ? cell_data(s.area_red_factor, n) : nullptr;
  c.surf_temp = cell_data(v.surf_temp, n);
  c.energy_resid = cell_data(v.energy_resid, n);
  c.pet_rate = cell_data(v.pet_rate, n);
  c.et_demand_rate = cell_data(v.et_demand_rate, n);
  if (!c.slope_x || !c.slope_y || !c.surf_temp || !c.energy_resid || !c.pet_rate || !c.et_demand_rate) return;
  evapo_trans(n, in, c);
}

// The hour the run before this one took: the rates its step computed at the
// hour's start, where the soil hot start's state carried them (a file
// without them: computed again from this run's surface). False when none.
bool take_carried_rates(const weather_view& v) {
  const std::vector<double>& pet = v.soil.hot_state.hour_pet_rate;
  const std::vector<double>& demand = v.soil.hot_state.hour_et_demand_rate;
  const auto n = static_cast<std::size_t>(v.grid.num_cells);
  if (pet.size() <= n || demand.size() <= n || v.pet_rate.size() <= n || v.et_demand_rate.size() <= n) return false;
  for (std::size_t k = 1; k <= n; ++k) {
    v.pet_rate[k] = pet[k];
    v.et_demand_rate[k] = demand[k];
  }
  return true;
}

}  // namespace

int read_hmet(const weather_view& v, int first_call) {
  weather_record& wr = v.weather;
  hmet_weather& w = wr.hmet_values;
  const hmet_format format = hmet_format_of(v.project.hmet_surfaways_on, v.project.hmet_samson_on);
  const bool quiet = v.control.super_quiet != 0;
  if (first_call == 1) {
    w = hmet_weather{};
    w.hmet_counter = 1;
    const int result = read_hmet(v.hmet_file, 1, format, w, wr.hmet_store, quiet);
    w.hmet_counter = 2;
    wr.hmet_first_step = 1;
    wr.hmet_flush_lines = 0;
    return result;
  }
  const int result = read_hmet(v.hmet_file, first_call, format, w, wr.hmet_store, quiet);
  return result == -1 ? -1 : 0;
}

void hmet_step(const weather_view& v) {
  weather_record& wr = v.weather;
  wr.hmet_step_taken_s = -1.0;
  wr.hmet_hour_read = 0;
  const double now = v.clock.current_time;
  if (!v.control.long_term || !clock_due(wr.hmet_clock, now, clock_tolerance_days)) return;
  wr.hmet_step_taken_s = clock_elapsed_s(wr.hmet_clock, now);
  double ran_at = now;
  if (read_due_hour(v, ran_at) == -1) {
    wr.hmet_data_ended = 1;
    if (v.event.event_in_progress && v.event.event_number == v.event.num_events) {
      wr.hmet_clock.next = clock_stopped;
    } else {
      v.running = 0;
      std::printf("End of meteorology data reached.  TORVA terminated\n");
    }
    return;
  }
  // The hour the run before this one took already: its rates again, not
  // its volumes.
  const bool taken_before = ran_at <= wr.hour_taken_before + clock_tolerance_days;
  wr.hour_taken_before = -1.0;
  if (taken_before) {
    wr.hmet_step_taken_s = -1.0;
  } else if (v.soil.infil->keeps_soil_water) {
    write_averages(v);
  } else {
    write_plain_line(v);
  }
  if (!taken_before || !take_carried_rates(v)) potential_et(v);
  wr.hmet_hour_read = taken_before ? 0 : 1;
  clock_mark_run(wr.hmet_clock, ran_at);
  ++wr.hmet_values.hmet_counter;
}

void frozen_ground_step(const weather_view& v) {
  if (v.weather.hmet_step_taken_s >= 0.0) update_cfgi(v);
}
