// The hourly weather step of long-term runs: the next weather hour, its
// basin averages, potential evapotranspiration, channel-lake evaporation,
// the frozen ground index and snowmelt.
#include <cstdio>

#include "channel/chan_lakes.h"
#include "run/cell_data.h"
#include "run/channel_view_of.h"
#include "run/model_state.h"
#include "subsurface/evapo_trans.h"
#include "weather/hmet_files.h"
#include "weather/snowmelt.h"
#include "weather/weather_averages.h"
#include "weather/weather_steps.h"

namespace {

// Julian time of the weather hour just read.
double record_time(const hmet_weather& w) {
  return julian_date(w.hmet_year, w.hmet_month, w.hmet_day, w.hmet_hour, 0, 0.0);
}

// Reads the hour due now: on the first step of a run that starts at a given
// date, the records before it are passed over. Returns the reader's result.
int read_due_hour(model_state& ms) {
  int result = read_hmet(ms, ms.hmet_values.hmet_counter);
  if (ms.hmet_first_step && ms.start_date_given) {
    while (result != -1 && record_time(ms.hmet_values) < ms.current_time - clock_tolerance_days)
      result = read_hmet(ms, ms.hmet_values.hmet_counter);
  }
  ms.hmet_first_step = 0;
  return result;
}

void write_averages(model_state& ms) {
  const basin_hour b = basin_averages(ms);
  const double area = ms.gridsize * ms.gridsize;
  ms.avg_inf_rate = b.inf_rate;
  ms.avg_bottom_drain = b.bottom_drain;
  ms.theta_avg = b.theta;
  ms.aet_hour = b.cells > 0 ? (ms.tot_et_vol - ms.tot_et_vol_prev) / (area * b.cells) * 100.0 : 0.0;
  ms.tot_et_vol_prev = ms.tot_et_vol;
  const calendar_fields& d = ms.current_date;
  if (!ms.super_quiet)
    std::printf("%d/%d/%d %2d:00 PET cm/h %6.4lf AET cm/h %6.4lf Infil cm/h %6.4lf Theta %5.2lf \n", d.year, d.month,
                d.day, d.hour, b.pet, ms.aet_hour, ms.avg_inf_rate, ms.theta_avg);
  if (std::FILE* f = ms.evap_out_file.stream) {
    const std::string line = evap_out_line(d.year, d.month, d.day, d.hour, b, ms.aet_hour, ms.hmet_values.air_temp,
                                           ms.infil_redist || ms.infil_layered);
    std::fputs(line.c_str(), f);
  }
}

// Without a soil that keeps water contents: the plain hourly line.
void write_plain_line(model_state& ms) {
  const calendar_fields& d = ms.current_date;
  std::printf("longterm %d/%d/%d  %2d:00 Avg. Soil Moisture: %7.2lf  \n", d.year, d.month, d.day, d.hour,
              ms.theta_avg);
  if (ms.project.flush_buffer && ms.project.flush_buffer_value > 0 &&
      ++ms.hmet_flush_lines >= ms.project.flush_buffer_value) {
    std::fflush(stdout);
    ms.hmet_flush_lines = 0;
  }
}

void potential_et(model_state& ms) {
  const int n = ms.num_cells;
  const hmet_weather& w = ms.hmet_values;
  const calendar_fields& d = ms.current_date;
  pet_hour_input in;
  in.latitude = ms.latitude;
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
  in.penman_on = ms.project.et_calc_penman != 0;
  in.seasonal_rs = ms.project.seasonal_rs != 0;
  in.snow_on = ms.snow_present != 0;
  in.area_red_on = cell_data(ms.area_red_factor, n) != nullptr;
  pet_cell_arrays c;
  c.slope_x = cell_data(ms.slope_x, n);
  c.slope_y = cell_data(ms.slope_y, n);
  c.et_albedo = cell_data(ms.et_albedo, n);
  c.et_veg_height = cell_data(ms.et_veg_height, n);
  c.et_trans_coef = cell_data(ms.et_trans_coef, n);
  c.et_canopy_res = cell_data(ms.et_canopy_res, n);
  c.ov_depth = cell_data(ms.ov_depth, n);
  c.snow_swe = cell_data(ms.snow_swe, n);
  c.area_red_factor = in.area_red_on ? cell_data(ms.area_red_factor, n) : nullptr;
  c.surf_temp = cell_data(ms.surf_temp, n);
  c.energy_resid = cell_data(ms.energy_resid, n);
  c.pet_rate = cell_data(ms.pet_rate, n);
  c.et_demand_rate = cell_data(ms.et_demand_rate, n);
  if (!c.slope_x || !c.slope_y || !c.surf_temp || !c.energy_resid || !c.pet_rate || !c.et_demand_rate) return;
  evapo_trans(n, in, c);
}

}  // namespace

int read_hmet(model_state& ms, int first_call) {
  hmet_weather& w = ms.hmet_values;
  const hmet_format format = hmet_format_of(ms.project.hmet_surfaways_on, ms.project.hmet_samson_on);
  if (first_call == 1) {
    w = hmet_weather{};
    w.hmet_counter = 1;
    const int result = read_hmet(ms.hmet_file, 1, format, w, ms.hmet_store, ms.super_quiet != 0);
    w.hmet_counter = 2;
    ms.hmet_first_step = 1;
    ms.hmet_flush_lines = 0;
    return result;
  }
  const int result = read_hmet(ms.hmet_file, first_call, format, w, ms.hmet_store, ms.super_quiet != 0);
  return result == -1 ? -1 : 0;
}

void hmet_step(model_state& ms) {
  if (!ms.long_term || !clock_due(ms.hmet_clock, ms.current_time, clock_tolerance_days)) return;
  const double now = ms.current_time;
  const double dt = clock_elapsed_s(ms.hmet_clock, now);
  if (read_due_hour(ms) == -1) {
    if (ms.event_in_progress && ms.event_number == ms.num_events) {
      ms.hmet_clock.next = clock_stopped;
    } else {
      ms.running = 0;
      std::printf("End of meteorology data reached.  TORVA terminated\n");
    }
  } else {
    if (ms.infil_richards || ms.infil_redist || ms.infil_layered)
      write_averages(ms);
    else
      write_plain_line(ms);
    potential_et(ms);
    if (ms.chan_lakes_on && ms.lakes.num_lakes > 0) {
      const hmet_weather& w = ms.hmet_values;
      // A failure is pending in the error record; the cells the lakes took
      // hand their sediment over in the driver's next step.
      chan_lake_evap(view_of_channel(ms), w.air_temp, w.rel_humidity, w.wind_speed);
    }
    clock_mark_run(ms.hmet_clock, now);
    ++ms.hmet_values.hmet_counter;
  }
  update_cfgi(ms);
  if (ms.snow_present && !ms.event_in_progress) ms.snow_present = snowmelt_step(ms, dt, false);
}
