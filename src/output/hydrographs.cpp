#include "output/hydrographs.h"
#include "output/nutrient_outputs.h"
#include "output/sediment_series.h"

#include <cstdio>

#include "output/linknode_files.h"
#include "output/q5_segments.h"
#include "output/sewer_outputs.h"
#include "output/xy_outputs.h"
#include "run/clock.h"
#include "run/model_state.h"
#include "run/run_record.h"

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

double cfs(const model_state& ms, double v) { return ms.qout_cfs ? v * ms.cfs_factor : v; }

void end_line(std::FILE* f) { std::fputs("\n", f); }

// One location line: the time field, then per location "%12.6lf " of the
// value that `value(i)` gives (a location whose value the run does not hold
// is left out, as the reader refused it), then "\n".
template <class F>
void write_location_line(std::FILE* f, const model_state& ms, int count, F value) {
  if (f == nullptr) return;
  write_location_time(f, ms);
  for (int i = 1; i <= count; ++i) {
    double v = 0.0;
    if (value(i, v)) std::fprintf(f, "%12.6lf ", v);
  }
  end_line(f);
}

// A value [node][link] of a channel array at location i of a link/node list.
bool channel_value(const array2d<double>& a, const array1d<int>& links, const array1d<int>& nodes, int i,
                   double& v) {
  const int* link = entry(links, i);
  const int* node = entry(nodes, i);
  if (link == nullptr || node == nullptr) return false;
  const double* e = element(a, *node, *link);
  if (e == nullptr) return false;
  v = *e;
  return true;
}

// Steps 6, 7 and 10: the channel location outputs.
void write_channel_locations(model_state& ms) {
  if (ms.out_hyd_location_file.is_open())
    write_location_line(ms.out_hyd_location_file.stream, ms, ms.nhyd, [&](int i, double& v) {
      if (!channel_value(ms.qp, ms.hlink, ms.hnode, i, v)) return false;
      v = cfs(ms, v);
      return true;
    });
  if (ms.out_gwflux_location_file.is_open())
    write_location_line(ms.out_gwflux_location_file.stream, ms, ms.ngwflux, [&](int i, double& v) {
      if (!channel_value(ms.qriv, ms.glink, ms.gnode, i, v)) return false;
      const double* dx = entry(ms.chan_dx, ms.glink[static_cast<std::size_t>(i)]);
      v = cfs(ms, v * (dx != nullptr ? *dx : 0.0));
      return true;
    });
  write_superlink_locations(ms);
  if (ms.out_dep_location_file.is_open())
    write_location_line(ms.out_dep_location_file.stream, ms, ms.nhyd,
                        [&](int i, double& v) { return channel_value(ms.chan_depth, ms.hlink, ms.hnode, i, v); });
  // Concentration and mass locations: write_constituent_series.
}

// Step 13: the soil-moisture locations.
void write_theta_locations(model_state& ms, bool rank0) {
  std::FILE* f = ms.out_theta_location_file.stream;
  if (f == nullptr) return;
  const int method = ms.general.infil_method;
  if (rank0) write_location_time(f, ms);
  if (method == 4) {
    // The water content at the listed nodes of each location's column; a
    // node outside the column arrays is left out.
    for (int i = 1; ms.THETA && i <= ms.ntheta; ++i) {
      const int* cell = entry(ms.cell_loc, i);
      const int* count = entry(ms.cell_num, i);
      if (cell == nullptr || count == nullptr || static_cast<std::size_t>(*cell) >= ms.THETA.rows()) continue;
      for (int k = 1; k <= *count; ++k) {
        const std::size_t node = static_cast<std::size_t>(ms.theta_nodes[static_cast<std::size_t>(i)][k]);
        if (node < ms.THETA.cols()) std::fprintf(f, "%12.6lf ", ms.THETA[static_cast<std::size_t>(*cell)][node]);
      }
    }
    end_line(f);
    return;
  }
  if (!rank0) return;
  const bool accounting = ms.long_term && (method == 2 || method == 3);
  for (int i = 1; i <= ms.ntheta; ++i) {
    const int* cell = entry(ms.cell_loc, i);
    if (cell == nullptr) continue;
    if (!accounting) {
      const double* theta = entry(ms.surf_theta, *cell);
      if (theta != nullptr) std::fprintf(f, "%12.6lf ", *theta);
      continue;
    }
    double w = ms.top_layer_depth;
    const int* type = entry(ms.soiltype, *cell);
    if (method == 3 && type != nullptr && *type >= 0 &&
        static_cast<std::size_t>(*type) < ms.soil_param_table.size())
      w = ms.soil_param_table[static_cast<std::size_t>(*type)].values[22];
    const double* x = entry(ms.sm_depth, *cell);
    const double* top = entry(ms.sm_top_store, *cell);
    const double* low = entry(ms.sm_low_store, *cell);
    if (x == nullptr || top == nullptr || low == nullptr) continue;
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
void write_lake_levels(model_state& ms) {
  std::FILE* f = ms.lake_output_file.stream;
  const int lakes = ms.lakes.num_lakes;
  if (f == nullptr || lakes <= 0) return;
  if (ms.long_term) {
    const calendar_fields d = calendar_date(ms.current_time);
    std::fprintf(f, "%4d %2d %2d %2d %2d ", d.year, d.month, d.day, d.hour, d.minute);
  } else {
    std::fprintf(f, "%14.8lf ", ms.step_counter * ms.time_step / 60.0);
  }
  for (int k = 1; k <= lakes; ++k) {
    const double* elev = entry(ms.lake_elev, k);
    const double* vol = entry(ms.lake_volume, k);
    if (elev != nullptr && vol != nullptr) std::fprintf(f, "%9.3lf  %9.3lf ", *elev, *vol);
  }
  end_line(f);
}

// Step 3: the Q5 inflow line (its file is open only with card q5_input).
void write_q5_inflow(const model_state& ms) {
  if (!q5_inflow_file.is_open()) return;
  const calendar_fields& d = ms.current_date;
  const double day = d.hour / 24.0 + ms.day_of_year + d.minute / 1440.0;
  std::fprintf(q5_inflow_file.stream, "%-8.1lf %-7.1f\n", day, static_cast<double>(static_cast<float>(ms.outlet_discharge)));
}

// Step 5 without channel sediment transport: the overland sediment
// discharge at the outlet.
void write_outlet_sediment(model_state& ms, double t) {
  if (!ms.sed_options.erosion_on || !ms.ov_sediment) return;
  file_handle& flux = ms.sed_options.output_files[3];  // card outlet_sed_flux
  if (!flux.is_open()) return;
  if (!ms.chan_sediment) {
    const double dt = ms.general.timestep;
    const double q = dt > 0.0 ? ms.ov_sediment->step_totals[0] / dt : 0.0;
    std::fprintf(flux.stream, "%16.8lf %16.10lf\n", t, cfs(ms, q));
  }
  else
    write_channel_sediment_series(ms, t);
}

}  // namespace

bool is_hydrograph_time(const model_state& ms) {
  const int every = ms.hyd_steps >= 1 ? ms.hyd_steps : 1;
  return ms.step_counter % every == 0;
}

double decimal_year(int year, int day_of_year, int hour, int minute) {
  const double minutes = is_leap_year(year) ? 527040.0 : 525600.0;
  return year + (day_of_year * 1440.0 + hour * 60.0 + minute) / minutes;
}

double outlet_time_value(const model_state& ms) {
  if (ms.project.strict_julian_date) return ms.current_time;
  if (ms.long_term)
    return decimal_year(ms.current_date.year, ms.day_of_year, ms.current_date.hour, ms.current_date.minute);
  return ms.step_counter * ms.time_step / 60.0;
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

void write_location_time(std::FILE* file, const model_state& ms) {
  if (file == nullptr) return;
  if (ms.long_term)
    std::fprintf(file, "%16.8lf ", outlet_time_value(ms));
  else
    std::fprintf(file, "%14.8lf ", ms.step_counter * ms.time_step / 60.0);
}

void write_channel_linknode_blocks(model_state& ms, array2d<double>* sed_flux) {
  if (!ms.chan_explicit) return;
  const linknode_links net = channel_linknode_links(ms);
  const auto block = [&](file_handle& f, int& counter, const array2d<double>* a, const array2d<double>* b,
                         int mode) {
    if (!f.is_open()) return;
    write_linknode_ts(f.stream, net, counter, {a, b}, mode);
    ++counter;
  };
  block(ms.chan_depth_file, ms.linknode_depth_block, &ms.yp, &ms.bel, linknode_difference);
  if (sed_flux != nullptr && ms.chan_sed_flux_file.is_open()) {
    block(ms.chan_sed_flux_file, ms.linknode_depth_block, sed_flux, nullptr, linknode_first);
    for (std::size_t r = 0; r < sed_flux->rows(); ++r)
      for (std::size_t c = 0; c < sed_flux->cols(); ++c) (*sed_flux)[r][c] = 0.0;
  }
  block(ms.chan_discharge_file, ms.linknode_discharge_block, &ms.qp, nullptr, linknode_first);
  block(ms.chan_velocity_file, ms.linknode_velocity_block, &ms.qp, &ms.area, linknode_ratio);
  block(ms.chan_stage_file, ms.linknode_stage_block, &ms.yp, &ms.bel, linknode_first);
}

void write_hydrographs(model_state& ms) {
  q5_accumulate_step(ms);
  if (!is_hydrograph_time(ms)) return;
  const bool rank0 = run_record.partition_rank == 0;
  const double t = outlet_time_value(ms);
  if (rank0) {
    write_q5_inflow(ms);
    q5_report_step(ms);
    const double v = cfs(ms, ms.outlet_discharge);
    if (ms.outlet_hydro_file.is_open()) {
      write_outlet_line(ms.outlet_hydro_file.stream, t, v, ms.long_term != 0, ms.project.strict_julian_date != 0,
                        ms.qout_cfs != 0);
      ++ms.hyd_line_count;
    }
    if (ms.sig_outlet_hydro_file.is_open())
      write_sig_outlet_line(ms.sig_outlet_hydro_file.stream, t, v, ms.long_term || ms.project.strict_julian_date);
    write_outlet_sediment(ms, t);
    write_channel_locations(ms);
  }
  write_theta_locations(ms, rank0);
  if (!rank0) return;
  // Well levels: the water table of every well-level cell.
  if (ms.gw_well_level_file.is_open())
    write_location_line(ms.gw_well_level_file.stream, ms, ms.num_well_cells, [&](int i, double& v) {
      const int cell = ms.mask[ms.well_row[static_cast<std::size_t>(i)]][ms.well_column[static_cast<std::size_t>(i)]];
      v = cell > 0 ? ms.elevgw[static_cast<std::size_t>(cell)] : 0.0;
      return true;
    });
  write_lake_levels(ms);
  // Followed while the run goes on.
  if (ms.outlet_hydro_file.is_open()) std::fflush(ms.outlet_hydro_file.stream);
  if (ms.sig_outlet_hydro_file.is_open()) std::fflush(ms.sig_outlet_hydro_file.stream);
  write_channel_linknode_blocks(ms, ms.chan_sed_flux_file.is_open() ? channel_sediment_flux_table(ms) : nullptr);
  write_superlink_blocks(ms);
  write_constituent_series(ms);
  if (ms.project.xy_output.output_on) write_xy_outputs(ms, ms.current_time);
  write_kinetics_series(ms);
}
