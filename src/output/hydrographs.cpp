#include "output/hydrographs.h"
#include "output/nutrient_outputs.h"
#include "output/sediment_series.h"

#include <cstdio>

#include "output/linknode_files.h"
#include "output/output_view.h"
#include "output/q5_segments.h"
#include "output/sewer_outputs.h"
#include "output/xy_outputs.h"
#include "base/clock.h"
#include "base/run_record.h"
#include "subsurface/soil_zone_layout.h"

namespace {

// An element of a [node][link] array, or nullptr when the array lacks it.
const double* element(const array2d<double>& a, int node, int link) {
  if (!a || node < 0 || link < 0 || static_cast<std::size_t>(node) >= a.rows() ||
      static_cast<std::size_t>(link) >= a.cols())
    return nullptr;
  return &a[static_cast<std::size_t>(node)][link];
}

template <class T>
const T* entry(const array1d<T>& a, int i) {
  return a && i >= 0 && static_cast<std::size_t>(i) < a.size() ? &a[static_cast<std::size_t>(i)] : nullptr;
}

double cfs(const output_view& v, double val) { return v.control.qout_cfs ? val * v.control.cfs_factor : val; }

void end_line(std::FILE* f) { std::fputs("\n", f); }

// One location line: the time field, then per location "%12.6lf " of the
// value that `value(i)` gives (a location whose value the run does not hold
// is left out, as the reader refused it), then "\n".
template <class F>
void write_location_line(std::FILE* f, const output_view& v, int count, F value) {
  if (f == nullptr) return;
  write_location_time(f, v);
  for (int i = 1; i <= count; ++i) {
    double val = 0.0;
    if (value(i, val)) std::fprintf(f, "%12.6lf ", val);
  }
  end_line(f);
}

// A value [node][link] of a channel array at location i of a link/node list.
bool channel_value(const array2d<double>& a, const array1d<int>& links, const array1d<int>& nodes, int i, double& val) {
  const int* link = entry(links, i);
  const int* node = entry(nodes, i);
  if (link == nullptr || node == nullptr) return false;
  const double* e = element(a, *node, *link);
  if (e == nullptr) return false;
  val = *e;
  return true;
}

// Steps 6, 7 and 10: the channel location outputs.
void write_channel_locations(const output_view& v) {
  if (v.files.out_hyd_location_file.is_open())
    write_location_line(v.files.out_hyd_location_file.stream, v, v.output.nhyd, [&](int i, double& val) {
      if (!channel_value(v.channel.qp, v.output.hlink, v.output.hnode, i, val)) return false;
      val = cfs(v, val);
      return true;
    });
  if (v.files.out_gwflux_location_file.is_open())
    write_location_line(v.files.out_gwflux_location_file.stream, v, v.output.ngwflux, [&](int i, double& val) {
      if (!channel_value(v.channel.qriv, v.output.glink, v.output.gnode, i, val)) return false;
      const double* dx = entry(v.channel.chan_dx, v.output.glink[static_cast<std::size_t>(i)]);
      val = cfs(v, val * (dx != nullptr ? *dx : 0.0));
      return true;
    });
  write_superlink_locations(v);
  if (v.files.out_dep_location_file.is_open())
    write_location_line(v.files.out_dep_location_file.stream, v, v.output.nhyd, [&](int i, double& val) {
      return channel_value(v.channel.chan_depth, v.output.hlink, v.output.hnode, i, val);
    });
  // Concentration and mass locations: write_constituent_series.
}

// Step 13: the soil-moisture locations.
void write_theta_locations(const output_view& v, bool rank0) {
  std::FILE* f = v.files.out_theta_location_file.stream;
  if (f == nullptr) return;
  const infil_method& method = *v.soil.infil;
  if (rank0) write_location_time(f, v);
  if (method.profile) {
    // The water content at the listed nodes of each location's column; a
    // node outside the column arrays is left out.
    for (int i = 1; v.soil.THETA && i <= v.output.ntheta; ++i) {
      const int* cell = entry(v.output.cell_loc, i);
      const int* count = entry(v.output.cell_num, i);
      if (cell == nullptr || count == nullptr || static_cast<std::size_t>(*cell) >= v.soil.THETA.rows()) continue;
      for (int k = 1; k <= *count; ++k) {
        const std::size_t node = static_cast<std::size_t>(v.output.theta_nodes[static_cast<std::size_t>(i)][k]);
        if (node < v.soil.THETA.cols())
          std::fprintf(f, "%12.6lf ", v.soil.THETA[static_cast<std::size_t>(*cell)][node]);
      }
    }
    end_line(f);
    return;
  }
  if (!rank0) return;
  const bool accounting = v.control.long_term && method.soil_zone;
  for (int i = 1; i <= v.output.ntheta; ++i) {
    const int* cell = entry(v.output.cell_loc, i);
    if (cell == nullptr) continue;
    if (!accounting) {
      const double* theta = entry(v.soil.surf_theta, *cell);
      if (theta != nullptr) std::fprintf(f, "%12.6lf ", *theta);
      continue;
    }
    const double* x = entry(v.soil.sm_depth, *cell);
    const double* top = entry(v.soil.sm_top_store, *cell);
    const double* low = entry(v.soil.sm_low_store, *cell);
    if (x == nullptr || top == nullptr || low == nullptr) continue;
    // The zone's upper part holds its water over its depth w, the lower part below.
    const double w = soil_zone_layers_of(v.soil, static_cast<std::size_t>(*cell)).C;
    // A zone of no depth holds no water content (0, never a division by zero).
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    if (w <= *x)
      std::fprintf(f, "%12.6lf %12.6lf ", ratio(*top, w), ratio(*low, *x - w));
    else
      std::fprintf(f, "%12.6lf %12.6lf ", ratio(*top, *x), 999.99);
  }
  end_line(f);
}

// Step 15: the channel lakes.
void write_lake_levels(const output_view& v) {
  std::FILE* f = v.files.lake_output_file.stream;
  const int lakes = v.channel.lakes.num_lakes;
  if (f == nullptr || lakes <= 0) return;
  if (v.control.long_term) {
    const calendar_fields d = calendar_date(v.clock.current_time);
    std::fprintf(f, "%4d %2d %2d %2d %2d ", d.year, d.month, d.day, d.hour, d.minute);
  } else {
    std::fprintf(f, "%14.8lf ", v.clock.step_counter * v.clock.time_step / 60.0);
  }
  for (int k = 1; k <= lakes; ++k) {
    const double* elev = entry(v.channel.lake_elev, k);
    const double* vol = entry(v.channel.lake_volume, k);
    // The level and the volume of one moment: the level the volume gives now.
    if (elev != nullptr && vol != nullptr)
      std::fprintf(f, "%9.3lf  %9.3lf ", v.output.lake_level_now ? v.output.lake_level_now(k) : *elev, *vol);
  }
  end_line(f);
}

// Step 3: the Q5 inflow line (its file is open only with card q5_input).
// The day keeps six decimals (0.09 s), so that every row's time down to its
// second can be read back, whatever the hydrograph interval.
void write_q5_inflow(const output_view& v) {
  if (!q5_inflow_file.is_open()) return;
  const calendar_fields& d = v.clock.current_date;
  const double day = v.clock.day_of_year + d.hour / 24.0 + d.minute / 1440.0 + d.second / 86400.0;
  std::fprintf(q5_inflow_file.stream, "%-10.6lf %-7.1f\n", day,
               static_cast<double>(static_cast<float>(v.overland.outlet_discharge)));
}

// Step 5 without channel sediment transport: the overland sediment
// discharge at the outlet.
void write_outlet_sediment(const output_view& v, double t) {
  if (!v.sediment.sed_options.erosion_on || !v.sediment.ov_sediment) return;
  const file_handle& flux = v.sediment.sed_options.output_files[3];  // card outlet_sed_flux
  if (!flux.is_open()) return;
  if (!v.sediment.chan_sediment) {
    const double dt = v.general.timestep;
    const double q = dt > 0.0 ? v.sediment.ov_sediment->step_totals[0] / dt : 0.0;
    std::fprintf(flux.stream, "%16.8lf %16.10lf\n", t, cfs(v, q));
  } else
    write_channel_sediment_series(v, t);
}

}  // namespace

bool is_hydrograph_time(const output_view& v) {
  const int every = v.clock.hyd_steps >= 1 ? v.clock.hyd_steps : 1;
  return v.clock.step_counter % every == 0;
}

double decimal_year(int year, int day_of_year, int hour, int minute) {
  const double minutes = is_leap_year(year) ? 527040.0 : 525600.0;
  return year + (day_of_year * 1440.0 + hour * 60.0 + minute) / minutes;
}

double outlet_time_value(const output_view& v) {
  if (v.project.strict_julian_date) return v.clock.current_time;
  if (v.control.long_term)
    return decimal_year(v.clock.current_date.year, v.clock.day_of_year, v.clock.current_date.hour,
                        v.clock.current_date.minute);
  return v.clock.step_counter * v.clock.time_step / 60.0;
}

void write_outlet_line(std::FILE* file, double time, double value, bool long_term, bool strict_julian, bool cfs) {
  if (file == nullptr) return;
  if (long_term)
    std::fprintf(file, "%16.8lf %11.4lf\n", time, value);
  else if (strict_julian)
    std::fprintf(file, cfs ? "%16.8lf %10.3lf\n" : "%16.8lf %9.3lf\n", time, value);
  else
    std::fprintf(file, cfs ? "%8.2lf %10.3lf\n" : "%8.2lf %9.3lf\n", time, value);
}

void write_sig_outlet_line(std::FILE* file, double time, double value, bool dated) {
  if (file != nullptr) std::fprintf(file, dated ? "%16.8lf %12.6lf\n" : "%8.2lf %12.6lf\n", time, value);
}

void write_location_time(std::FILE* file, const output_view& v) {
  if (file == nullptr) return;
  if (v.control.long_term)
    std::fprintf(file, "%16.8lf ", outlet_time_value(v));
  else
    std::fprintf(file, "%14.8lf ", v.clock.step_counter * v.clock.time_step / 60.0);
}

void write_channel_linknode_blocks(const output_view& v, array2d<double>* sed_flux) {
  if (!v.channel.chan_explicit) return;
  const linknode_links net = channel_linknode_links(v.channel);
  const auto block = [&](file_handle& f, int& counter, const array2d<double>* a, const array2d<double>* b,
                         int mode) {
    if (!f.is_open()) return;
    write_linknode_ts(f.stream, net, counter, {a, b}, mode);
    ++counter;
  };
  block(v.files.chan_depth_file, v.output.linknode_depth_block, &v.channel.yp, &v.channel.bel, linknode_difference);
  if (sed_flux != nullptr && v.files.chan_sed_flux_file.is_open()) {
    // The flux blocks take their numbers from the depth file's sequence.
    block(v.files.chan_sed_flux_file, v.output.linknode_depth_block, sed_flux, nullptr, linknode_first);
    ++v.output.linknode_sed_flux_blocks;
    for (std::size_t r = 0; r < sed_flux->rows(); ++r)
      for (std::size_t c = 0; c < sed_flux->cols(); ++c) (*sed_flux)[r][c] = 0.0;
  }
  block(v.files.chan_discharge_file, v.output.linknode_discharge_block, &v.channel.qp, nullptr, linknode_first);
  block(v.files.chan_velocity_file, v.output.linknode_velocity_block, &v.channel.qp, &v.channel.area, linknode_ratio);
  block(v.files.chan_stage_file, v.output.linknode_stage_block, &v.channel.yp, &v.channel.bel, linknode_first);
}

void write_hydrographs(const output_view& v) {
  q5_accumulate_step(v);
  if (!is_hydrograph_time(v)) return;
  const bool rank0 = run_record.partition_rank == 0;
  const double t = outlet_time_value(v);
  if (rank0) {
    write_q5_inflow(v);
    q5_report_step(v);
    const double val = cfs(v, v.overland.outlet_discharge);
    if (v.files.outlet_hydro_file.is_open()) {
      write_outlet_line(v.files.outlet_hydro_file.stream, t, val, v.control.long_term != 0,
                        v.project.strict_julian_date != 0, v.control.qout_cfs != 0);
      ++v.output.hyd_line_count;
    }
    if (v.files.sig_outlet_hydro_file.is_open())
      write_sig_outlet_line(v.files.sig_outlet_hydro_file.stream, t, val,
                            v.control.long_term || v.project.strict_julian_date);
    write_outlet_sediment(v, t);
    write_channel_locations(v);
  }
  write_theta_locations(v, rank0);
  if (!rank0) return;
  // Well levels: the water table of every well-level cell.
  if (v.files.gw_well_level_file.is_open())
    write_location_line(v.files.gw_well_level_file.stream, v, v.groundwater.num_well_cells, [&](int i, double& val) {
      const int cell = v.grid.mask[v.groundwater.well_row[static_cast<std::size_t>(i)]]
                                  [v.groundwater.well_column[static_cast<std::size_t>(i)]];
      val = cell > 0 ? v.groundwater.elevgw[static_cast<std::size_t>(cell)] : 0.0;
      return true;
    });
  write_lake_levels(v);
  // Followed while the run goes on.
  if (v.files.outlet_hydro_file.is_open()) std::fflush(v.files.outlet_hydro_file.stream);
  if (v.files.sig_outlet_hydro_file.is_open()) std::fflush(v.files.sig_outlet_hydro_file.stream);
  write_channel_linknode_blocks(v, v.files.chan_sed_flux_file.is_open() ? channel_sediment_flux_table(v) : nullptr);
  write_superlink_blocks(v);
  write_constituent_series(v);
  if (v.project.xy_output.output_on) write_xy_outputs(v, v.clock.current_time);
  write_kinetics_series(v);
}
