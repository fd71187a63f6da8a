// Channel-network lakes: each lake's edge moves along its list of cells as
// its volume changes. The flooded cells are always the first lake_cells
// entries of the list; a rising lake floods the next entries and takes their
// overland water, a falling lake releases the last ones.
#include "channel/chan_lakes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "input/mapping_table_file.h"
#include "base/error_record.h"

namespace {

// Rise that stands for "no further cell" once every listed cell is flooded.
constexpr double no_next_cell = 999.9;

// Cell number of the k-th listed cell of lake `lake`.
int listed_cell(const channel_view& v, int lake, int k) {
  const auto& search = v.channel.lakes.lake_search;
  return v.grid.mask[search[lake][1][k]][search[lake][2][k]];
}

bool lake_arrays_present(const channel_view& v) {
  const channel_record& ms = v.channel;
  const std::size_t lakes = static_cast<std::size_t>(ms.lakes.num_lakes) + 1;
  const std::size_t cells = static_cast<std::size_t>(v.grid.num_cells) + 1;
  return ms.lake_volume.size() >= lakes && ms.prevlake_volume.size() >= lakes && ms.lake_elev.size() >= lakes &&
         ms.lake_area.size() >= lakes && ms.lake_cells.size() >= lakes && ms.lakes.numpts.size() >= lakes &&
         ms.lake_mask.size() >= cells && ms.new_flooded_grid.size() >= cells && v.overland.ov_depth.size() >= cells &&
         v.overland.elevation.size() >= cells && (ms.lakes.max_numpts < 1 || ms.lakes.lake_search);
}

bool refuse_merge() {
  print_message(summary_log,
                "Your lake has potentially merged with another lake.....\n"
                "Current TORVA formulation is not up for this. Will be soon.\n"
                "TORVA Terminating.\n");
  error_record.set(own_message_code);
  report_error(error_record);
  return false;
}

void warn_full_extent(channel_record& ms, int lake) {
  if (ms.lake_extent_warned) return;
  ms.lake_extent_warned = 1;
  const int n = ms.lakes.numpts[lake];
  const auto& search = ms.lakes.lake_search;
  print_message(summary_log,
                format_text("Warning: Lake #%d has reached your specified maximum areal extent\n"
                               "This likely means you should increase the maximum water surface elevation\n"
                               "The last grid cell coordinates defined in your input file are: [%d][%d] \n",
                               lake, search[lake][1][n], search[lake][2][n]));
}

// State of one lake while its edge moves.
struct lake_edge {
  double volume;  // V
  double level;   // z
  double area;    // a
  double change;  // w: volume still to place (+) or to take away (-)
  int flooded;    // j
};

// Releases the last flooded cells while the level falls below them; with
// `moved` false only the edge (level, area, cells) follows, nothing else.
void fall(const channel_view& v, int lake, lake_edge& e, double cell_area, bool moved = true) {
  channel_record& ms = v.channel;
  const overland_record& ov = v.overland;
  while (e.flooded > 0) {
    const int c = listed_cell(v, lake, e.flooded);
    const double drop = std::fabs(e.change / e.area);
    const double depth = e.level - ov.elevation[c];
    if (drop < depth) {
      e.level -= drop;
      return;
    }
    if (moved) {
      ms.lake_mask[c] = 0;
      ms.new_flooded_grid[c] = -1;
      std::printf("Removing cell %d from lake\n", c);
      v.ov_depth[c] = 0.0;
    }
    // With groundwater, the cell takes back its own boundary type here once
    // the groundwater set-up keeps the types it replaces.
    e.change += depth * e.area;
    e.level -= depth;
    --e.flooded;
    e.area = e.flooded * cell_area;
    if (e.change >= 0.0) return;
  }
}

// Floods the next listed cells while the volume reaches them. False after
// the merge refusal. Without `inflow_acc` only the edge follows: no cell is
// flooded and no water taken.
bool rise(const channel_view& v, int lake, lake_edge& e, double cell_area, array1d<double>* inflow_acc) {
  channel_record& ms = v.channel;
  const overland_record& ov = v.overland;
  const int n = ms.lakes.numpts[lake];
  if (n < 1) {
    // A lake without cells has no surface to spread the water over: the
    // volume is kept and the level stays.
    return true;
  }
  while (e.change > 0.0) {
    if (e.flooded >= n) {
      // Every listed cell is flooded: the level rises over the fixed area.
      if (inflow_acc != nullptr) warn_full_extent(ms, lake);
      e.level += e.change / e.area;
      return true;
    }
    const int c = listed_cell(v, lake, e.flooded + 1);
    const double rise_to_cell = ov.elevation[c] - e.level;
    if (rise_to_cell + 1e-7 > e.change / e.area) {
      e.level += e.change / e.area;
      return true;
    }
    if (inflow_acc != nullptr && ms.lake_mask[c] != 0) return refuse_merge();
    e.change -= rise_to_cell * e.area;
    if (inflow_acc != nullptr) {
      ms.lake_mask[c] = lake;
      ms.new_flooded_grid[c] = 1;
      // With groundwater, the cell becomes a lake boundary (type 7) here once
      // the groundwater set-up keeps the types it replaces.
      const double depth = ov.ov_depth[c];
      if (depth > 0.0) {
        const double water = depth * cell_area;
        if (static_cast<std::size_t>(lake) < inflow_acc->size()) (*inflow_acc)[lake] += water;
        e.change += water;
        e.volume += water;
        // The cell's constituent masses join the lake here once the per-cell
        // constituent stores exist.
      }
      // The cell's sediment joins the lake when the driver passes it on.
      ms.lake_cells_taken.emplace_back(lake, c);
      std::printf("Lake %d is taking cell %d with depth %lf\n", lake, c, depth);
      v.ov_depth[c] = 0.0;
    }
    ++e.flooded;
    e.area = e.flooded * cell_area;
    e.level += rise_to_cell;
  }
  return true;
}

}  // namespace

bool chan_lake_extent(const channel_view& v, array1d<double>& inflow_acc) {
  channel_record& ms = v.channel;
  const int lakes = ms.lakes.num_lakes;
  const int num_cells = v.grid.num_cells;
  const double cell_area = v.clock.gridsize * v.clock.gridsize;
  if (lakes < 1 || num_cells < 1 || !(cell_area > 0.0) || !lake_arrays_present(v)) return true;
  for (int c = 1; c <= num_cells; ++c) ms.new_flooded_grid[c] = 0;
  for (int k = 1; k <= lakes; ++k) {
    // The area is that of the flooded cells (lake_area keeps the same value).
    const int flooded = std::clamp(ms.lake_cells[k], 0, ms.lakes.numpts[k]);
    lake_edge e{ms.lake_volume[k], ms.lake_elev[k], flooded * cell_area, ms.lake_volume[k] - ms.prevlake_volume[k],
                flooded};
    if (e.change < 0.0)
      fall(v, k, e, cell_area);
    else if (!rise(v, k, e, cell_area, &inflow_acc))
      return false;
    ms.lake_volume[k] = ms.prevlake_volume[k] = e.volume;
    ms.lake_area[k] = e.flooded * cell_area;
    ms.lake_elev[k] = e.level;
    ms.lake_cells[k] = e.flooded;
    // With constituents, each lake's concentrations follow from its masses
    // and the new volume here once the lake constituent stores exist.
  }
  std::fflush(stdout);
  return true;
}

double lake_level_of_volume(const channel_view& v, int lake) {
  const channel_record& ms = v.channel;
  const double cell_area = v.clock.gridsize * v.clock.gridsize;
  if (lake < 1 || lake > ms.lakes.num_lakes) return 0.0;
  // Without the lake's cells there is no edge to walk: its level as it stands.
  if (!(cell_area > 0.0) || !lake_arrays_present(v))
    return ms.lake_elev.size() > static_cast<std::size_t>(lake) ? ms.lake_elev[lake] : 0.0;
  const int flooded = std::clamp(ms.lake_cells[lake], 0, ms.lakes.numpts[lake]);
  lake_edge e{ms.lake_volume[lake], ms.lake_elev[lake], flooded * cell_area,
              ms.lake_volume[lake] - ms.prevlake_volume[lake], flooded};
  if (e.change < 0.0)
    fall(v, lake, e, cell_area, false);
  else
    rise(v, lake, e, cell_area, nullptr);
  return e.level;
}

double chan_lake_evaporation(double area, double air_temp, double rel_humidity, double wind_speed) {
  if (!(area > 0.0) || !(air_temp + 273.3 > 0.0)) return 0.0;
  const double vapour_pressure = 6.11 * std::exp(17.3 * air_temp / (air_temp + 273.3));
  const double e = std::pow(std::max(area / 1e6, 1e-6), -0.05) * 1.69e-4 * (wind_speed * 0.001 * 86400.0) *
                   (1.0 - rel_humidity / 100.0) * vapour_pressure / 24.0 * area / 100.0;
  // Humidity above 100 % or a negative wind would turn the formula into
  // condensation; the lake then loses nothing.
  return e > 0.0 ? e : 0.0;
}

bool chan_lake_evap(const channel_view& v, double air_temp, double rel_humidity, double wind_speed) {
  channel_record& ms = v.channel;
  const int lakes = ms.lakes.num_lakes;
  if (lakes < 1 || !lake_arrays_present(v) || ms.cumulative_lake_evap.size() < static_cast<std::size_t>(lakes) + 1)
    return true;
  for (int k = 1; k <= lakes; ++k) {
    const double e = chan_lake_evaporation(ms.lake_area[k], air_temp, rel_humidity, wind_speed);
    double taken = e;
    if (ms.lake_volume[k] > e) {
      ms.lake_volume[k] -= e;
    } else {
      // The lake dries up: it gives the water it holds, never more.
      taken = std::max(ms.lake_volume[k], 0.0);
      ms.lake_volume[k] = 0.0;
    }
    ms.cumulative_lake_evap[k] += taken;
    ms.lake_evap_total += taken;
  }
  return chan_lake_extent(v, ms.lake_in_dv);
}

void lake_depth_for_output(const channel_view& v, bool lakes_on, array1d<double>& out) {
  const channel_record& ms = v.channel;
  const overland_record& ov = v.overland;
  const int n = v.grid.num_cells;
  if (n < 1) return;
  if (out.size() < static_cast<std::size_t>(n) + 1) alloc_1d_double(out, n, "lake depth");
  if (!out || ov.ov_depth.size() < static_cast<std::size_t>(n) + 1) return;
  for (int c = 1; c <= n; ++c) out[c] = ov.ov_depth[c];
  if (!lakes_on || ms.lakes.num_lakes < 1 || !lake_arrays_present(v)) return;
  for (int k = 1; k <= ms.lakes.num_lakes; ++k) {
    const int flooded = std::clamp(ms.lake_cells[k], 0, ms.lakes.numpts[k]);
    for (int j = 1; j <= flooded; ++j) {
      const int c = listed_cell(v, k, j);
      out[c] = ms.lake_elev[k] - ov.elevation[c];
    }
  }
}

void book_chan_lake_exchange(channel_record& ms) {
  if (!ms.chan_lakes_on || !ms.lake_in_dv || !ms.lake_out_dv) return;
  const int count = std::min<int>(ms.lakes.num_lakes,
                                  static_cast<int>(std::min(ms.lake_in_dv.size(), ms.lake_out_dv.size())) - 1);
  for (int l = 1; l <= count; ++l) {
    ms.ov_to_lakes_total += ms.lake_in_dv[l];
    ms.vol_ov_to_lakes += ms.lake_in_dv[l];
    ms.lakes_to_ov_total += ms.lake_out_dv[l];
    ms.vol_lakes_to_ov += ms.lake_out_dv[l];
    ms.lake_in_dv[l] = 0.0;
    ms.lake_out_dv[l] = 0.0;
  }
}
