// Starting water of the surface: snow, the overland hot start and the
// initial head; the initial surface volume of the mass balance; and the
// overland point sources of the time loop.
#include <limits>

#include "input/mapping_tables.h"
#include "input/setup_notice.h"
#include "run/model_state.h"
#include "subsurface/redistribution_restart.h"
#include "surface/overland_inputs.h"
#include "surface/surface_steps.h"

namespace {

constexpr double no_limit = std::numeric_limits<double>::max();

// Modes of card INIT_SWE_DEPTH.
constexpr int swe_from_map = 1;
constexpr int swe_uniform = 3;

// Snow water equivalent at the start of a long-term run.
bool read_starting_snow(model_state& ms) {
  const project_cards& p = ms.project;
  if (!ms.long_term || !ms.snow_swe) return true;
  std::string source;
  if (p.init_swe_depth == swe_from_map) {
    setup_notice(ms, "reading initial snow swe map from file: %s\n", p.init_swe_depth_map.c_str());
    if (!open_file_handle(ms.init_snow_file, p.init_swe_depth_map, "r")) {
      stop_overland_input("Can't open initial snow swe map file named: " + p.init_swe_depth_map + "\n",
                          p.init_swe_depth_map);
      return false;
    }
    if (!read_cell_map(ms, ms.init_snow_file, p.init_swe_depth_map, cell_output(ms.snow_swe))) return false;
    source = map_source("INIT_SWE_DEPTH", p.init_swe_depth_map);
  } else if (p.init_swe_depth == swe_uniform) {
    for (int i = 1; i <= ms.num_cells; ++i) ms.snow_swe[static_cast<std::size_t>(i)] = p.init_swe_depth_value;
    source = "the uniform value of card INIT_SWE_DEPTH";
  } else {
    return true;
  }
  if (!check_cell_values(ms, cell_output(ms.snow_swe), "initial snow water equivalent (m)", source, 0.0, no_limit))
    return false;
  // Snow lying at the start melts like snow that fell; the run's balance
  // starts from it.
  ms.init_snow_volume = 0.0;
  for (int i = 1; i <= ms.num_cells; ++i) {
    const double swe = ms.snow_swe[static_cast<std::size_t>(i)];
    if (swe > 0.0) ms.snow_present = 1;
    ms.init_snow_volume += swe * ms.gridsize * ms.gridsize;
  }
  return true;
}

// Moves a clock's next run back to t when it lies later, and its last run
// back to now when that lies later. True when the next run was moved.
bool pull_clock_back(process_clock& clock, double t, double now) {
  if (!(clock.next > t)) return false;
  clock.next = t;
  if (clock.last > now) clock.last = now;
  return true;
}

}  // namespace

void init_surface_water(model_state& ms) {
  const project_cards& p = ms.project;
  const int n = ms.num_cells;
  if (!read_starting_snow(ms)) return;
  if (!ms.ov_depth || !ms.ov_depth_old) return;

  if (p.read_ov_hotstart_on) {
    setup_notice(ms, "reading overland hotstart map from file: %s\n", p.read_ov_hotstart.c_str());
    // The file stays open; the end-of-run summary closes it.
    if (!read_cell_map(ms, ms.ov_init_depth_file, p.read_ov_hotstart, cell_output(ms.ov_depth), true)) return;
    if (!check_cell_values(ms, cell_output(ms.ov_depth), "overland hot-start depth (m)",
                           map_source("READ_OV_HOTSTART", p.read_ov_hotstart), 0.0, no_limit))
      return;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ms.ov_depth_old[k] = ms.ov_depth[k];
    }
  }

  if (p.init_elev_head_on)
    raise_to_head(p.init_elev_head, cell_output(ms.elevation), cell_output(ms.ov_depth),
                  cell_output(ms.ov_depth_old), n);

  if (surface_has_water(cell_output(ms.ov_depth), n)) ms.ov_active = 1;
}

void init_ov_volume(model_state& ms) {
  ms.initial_surface_volume = 0.0;
  if (!ms.ov_depth) return;
  // The water of the overland lakes' initial extent is the lakes' own.
  std::span<const int> lakes;
  if (ms.project.overland_lake_map_on && ms.oland_lake_mask)
    lakes = {ms.oland_lake_mask.data(), ms.oland_lake_mask.size()};
  ms.initial_surface_volume = surface_water_volume(ms.gridsize, cell_output(ms.ov_depth), lakes, ms.num_cells);
  // ... and stands at the lake's level over those cells.
  ms.olake_init_volume = 0.0;
  const double area = ms.gridsize * ms.gridsize;
  for (int j = 1; j <= ms.num_cells && static_cast<std::size_t>(j) < lakes.size(); ++j) {
    const auto lake = static_cast<std::size_t>(lakes[static_cast<std::size_t>(j)]);
    if (lake > 0 && lake < ms.olakes.size() && static_cast<std::size_t>(j) < ms.elevation.size())
      ms.olake_init_volume += (ms.olakes[lake].wse - ms.elevation[j]) * area;
  }
}

void ov_point_source_step(model_state& ms) {
  if (!ms.ov_con_trans || !ms.project.ov_point_source_on) return;
  // The overland constituent clock of the point sources; a next run in the
  // past is due too.
  const process_clock& sources = ms.ov_contam_clocks[1];
  if (!(sources.next - ms.current_time < ms.time_tolerance)) return;

  const double dt = clock_elapsed_s(sources, ms.current_time);
  if (ms.point_source_rate && ms.ov_depth && ms.gridsize > 0.0) {
    const double volume = add_point_sources(dt, ms.gridsize, cell_output(ms.ov_depth),
                                            cell_output(ms.point_source_rate), ms.num_cells);
    ms.point_source_volume += volume;
    ms.point_source_total += volume;
  }

  // The overland and infiltration processes run again within one overland
  // interval, so that they take up the new water.
  const double t = ms.current_time + ms.overland_clock.interval_days;
  pull_clock_back(ms.overland_clock, t, ms.current_time);
  if (!pull_clock_back(ms.infiltration_clock, t, ms.current_time)) return;

  if (ms.infil_redist && ms.redist_restart == 0) {
    ms.redist_restart = 1;
    restart_redistribution_moisture(ms, ms.num_cells);
  }
}
