// Starting water of the surface: snow, the overland hot start and the
// initial head; the initial surface volume of the mass balance; and the
// overland point sources of the time loop.
#include <limits>

#include "input/mapping_tables.h"
#include "input/setup_notice.h"
#include "surface/overland_inputs.h"
#include "surface/overland_setup_view.h"
#include "surface/overland_view.h"
#include "surface/surface_steps.h"

namespace {

constexpr double no_limit = std::numeric_limits<double>::max();

// Modes of card INIT_SWE_DEPTH.
constexpr int swe_from_map = 1;
constexpr int swe_uniform = 3;

// Snow water equivalent at the start of a long-term run.
bool read_starting_snow(const overland_setup_view& v) {
  const project_cards& p = v.project;
  if (!v.control.long_term || !v.snow_swe) return true;
  std::string source;
  if (p.init_swe_depth == swe_from_map) {
    setup_notice(notices_of(v), "reading initial snow swe map from file: %s\n", p.init_swe_depth_map.c_str());
    if (!open_file_handle(v.init_snow_file, p.init_swe_depth_map, "r")) {
      stop_overland_input("Can't open initial snow swe map file named: " + p.init_swe_depth_map + "\n",
                          p.init_swe_depth_map);
      return false;
    }
    if (!read_cell_map(v.grid, v.map_header, v.init_snow_file, p.init_swe_depth_map, cell_output(v.snow_swe))) return false;
    source = map_source("INIT_SWE_DEPTH", p.init_swe_depth_map);
  } else if (p.init_swe_depth == swe_uniform) {
    for (int i = 1; i <= v.grid.num_cells; ++i) v.snow_swe[static_cast<std::size_t>(i)] = p.init_swe_depth_value;
    source = "the uniform value of card INIT_SWE_DEPTH";
  } else {
    return true;
  }
  if (!check_cell_values(v.grid, cell_output(v.snow_swe), "initial snow water equivalent (m)", source, 0.0,
                         no_limit))
    return false;
  // Snow lying at the start melts like snow that fell; the run's balance
  // starts from it.
  v.init_snow_volume = 0.0;
  for (int i = 1; i <= v.grid.num_cells; ++i) {
    const double swe = v.snow_swe[static_cast<std::size_t>(i)];
    if (swe > 0.0) v.snow_present = 1;
    v.init_snow_volume += swe * v.clock.gridsize * v.clock.gridsize;
  }
  return true;
}

}  // namespace

void init_surface_water(const overland_setup_view& v) {
  const project_cards& p = v.project;
  overland_record& ov = v.overland;
  const int n = v.grid.num_cells;
  if (!read_starting_snow(v)) return;
  if (!ov.ov_depth || !ov.ov_depth_old) return;

  if (p.read_ov_hotstart_on) {
    setup_notice(notices_of(v), "reading overland hotstart map from file: %s\n", p.read_ov_hotstart.c_str());
    // The file stays open; the end-of-run summary closes it.
    if (!read_cell_map(v.grid, v.map_header, v.ov_init_depth_file, p.read_ov_hotstart, cell_output(ov.ov_depth), true)) return;
    if (!check_cell_values(v.grid, cell_output(ov.ov_depth), "overland hot-start depth (m)",
                           map_source("READ_OV_HOTSTART", p.read_ov_hotstart), 0.0, no_limit))
      return;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ov.ov_depth_old[k] = ov.ov_depth[k];
    }
  }

  if (p.init_elev_head_on)
    raise_to_head(p.init_elev_head, cell_output(ov.elevation), cell_output(ov.ov_depth),
                  cell_output(ov.ov_depth_old), n);

  if (surface_has_water(cell_output(ov.ov_depth), n)) ov.ov_active = 1;
}

void init_ov_volume(const overland_setup_view& v) {
  overland_record& ov = v.overland;
  const int n = v.grid.num_cells;
  const double dx = v.clock.gridsize;
  ov.initial_surface_volume = 0.0;
  if (!ov.ov_depth) return;
  // The water of the overland lakes' initial extent is the lakes' own.
  std::span<const int> lakes;
  if (v.project.overland_lake_map_on && v.oland_lake_mask)
    lakes = {v.oland_lake_mask.data(), v.oland_lake_mask.size()};
  ov.initial_surface_volume = surface_water_volume(dx, cell_output(ov.ov_depth), lakes, n);
  // ... and stands at the lake's level over those cells.
  v.olake_init_volume = 0.0;
  const double area = dx * dx;
  for (int j = 1; j <= n && static_cast<std::size_t>(j) < lakes.size(); ++j) {
    const auto lake = static_cast<std::size_t>(lakes[static_cast<std::size_t>(j)]);
    if (lake > 0 && lake < v.olakes.size() && static_cast<std::size_t>(j) < ov.elevation.size())
      v.olake_init_volume += (v.olakes[lake].wse - ov.elevation[j]) * area;
  }
}

void ov_point_source_step(const overland_view& v) {
  overland_record& ov = v.overland;
  const run_clock& clock = v.clock;
  if (!v.constituents.ov_con_trans || !v.project.ov_point_source_on) return;
  // The overland constituent clock of the point sources; a next run in the
  // past is due too.
  const process_clock& sources = v.constituents.ov_contam_clocks[ov_contam_overland];
  if (!(sources.next - clock.current_time < clock.time_tolerance)) return;

  const double dt = clock_elapsed_s(sources, clock.current_time);
  if (ov.point_source_rate && ov.ov_depth && clock.gridsize > 0.0) {
    const double volume = add_point_sources(dt, clock.gridsize, cell_output(ov.ov_depth),
                                            cell_output(ov.point_source_rate), v.grid.num_cells);
    ov.point_source_volume += volume;
    ov.point_source_total += volume;
  }

  // The overland process runs again within one overland interval, so that it
  // takes up the new water; the driver wakes the infiltration by then too
  // (wake_infiltration_for_point_sources).
  const double t = clock.current_time + ov.overland_clock.interval_days;
  pull_clock_back(ov.overland_clock, t, clock.current_time);
  ov.point_source_wake_time = t;
}
