// The overland constituent sources and sinks, each on its own clock pair:
// rain load, infiltration carry, exchange with the land surface or the soil
// mixing layer, decay bookkeeping, the nutrient time stamps, the outlet exit
// without channels and the exchange with the stream nodes. Each records the
// length of its own step; the transport step hands the accumulated masses over.
#include <cstddef>
#include <vector>

#include "transport/constituents_view.h"
#include "transport/ov_contam_cells.h"
#include "transport/ov_contam_kernels.h"
#include "transport/ov_contam_links.h"
#include "transport/soil_contam_step.h"
#include "transport/soil_layer_geometry.h"
#include "transport/transport_steps.h"
#include "transport/vok_overland_step.h"

namespace {

constexpr double tiny = 1e-16;

// Due pairs run, record their step (s) and take their next time.
bool due(const constituents_view& v, const process_clock& k) {
  return clock_due(k, v.clock.current_time, v.clock.time_tolerance);
}

double take_step(const constituents_view& v, process_clock& k, double next) {
  const double dt = clock_elapsed_s(k, v.clock.current_time);
  k.last = v.clock.current_time;
  k.next = next;
  return dt;
}

double contam_interval_days(const constituents_view& v) {
  return v.constituents.ov_contam_clocks[ov_contam_overland].interval_days;
}

bool contaminant(const constituents_view& v, int c) {
  return c >= 1 && c <= v.constituents.constituent_type.size && v.constituents.constituent_type[c] == 1;
}

// The soil row of a nutrient species' soil pool, or null.
double* pool_row(const constituents_view& v, safe_array_2d<double>& a, int c, int n) {
  if (!v.constituents.nutrients) return nullptr;
  const int p = soil_pool_of(v, c);
  return p >= 1 ? cell_row(a, p, n) : nullptr;
}

void precipitation_load(const constituents_view& v, double dt) {
  const int n = v.grid.num_cells;
  const bool net = v.project.interception_coeff_on && v.rainfall.net_rain.size() > static_cast<std::size_t>(n);
  const double* rain = net ? v.rainfall.net_rain.data() : v.rainfall.rain_rate.data();
  if (rain == nullptr || v.rainfall.rain_rate.size() <= static_cast<std::size_t>(n)) return;
  // Rain on a channel-lake cell goes to the lake, newly flooded or not, and
  // the lake books its mass: the cell takes none.
  const unsigned char* skip = lake_cells_covered(v);
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    double* mass = cell_row(v.constituents.ov_mass, c, n);
    double* conc = cell_row(v.constituents.ov_conc, c, n);
    double* load = cell_row(v.constituents.cell_precip_mass, c, n);
    if (mass == nullptr || conc == nullptr || load == nullptr || c > v.constituents.precip_conc.size) continue;
    add_precip_load(n, v.clock.gridsize, dt, v.constituents.precip_conc[c], rain, v.constituents.contam_depth.data(),
                    skip, mass, conc, load);
  }
}

void infiltration_carry(const constituents_view& v) {
  const int n = v.grid.num_cells;
  if (v.groundwater.ov_infil_volume.size() <= static_cast<std::size_t>(n)) return;
  const unsigned char* skip = lake_cells_settled(v);
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    double* mass = cell_row(v.constituents.ov_mass, c, n);
    double* conc = cell_row(v.constituents.ov_conc, c, n);
    // A nutrient species carries into its soil pool only (none without one).
    double* soil = v.constituents.nutrients && soil_pool_of(v, c) != c
                       ? pool_row(v, v.constituents.cell_soil_infil_mass, c, n)
                       : cell_row(v.constituents.cell_soil_infil_mass, c, n);
    if (mass == nullptr || conc == nullptr || c > v.constituents.ov_infil_dmt.size) continue;
    // A cell whose water has all gone into the soil hands it all it carried
    // (booked as infiltrated, also without a soil row of its own); the
    // transport takes the mass the water of every other cell carries into
    // the soil in its own sub-steps, as that water leaves.
    infil_constituent_mass(n, skip, v.overland.ov_depth.data(), v.ov_infil_volume.data(), mass, conc, nullptr,
                           soil, nullptr, v.constituents.ov_infil_dmt[c]);
  }
  std::vector<double>& water = v.constituents.cell_infil_water;
  if (water.size() != static_cast<std::size_t>(n) + 1) water.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    const std::size_t j = static_cast<std::size_t>(i);
    if ((skip == nullptr || !skip[j]) && !(v.overland.ov_depth[j] < tiny)) water[j] += v.ov_infil_volume[j];
    v.ov_infil_volume[j] = 0.0;
  }
}

// Water of the soil mixing layer of cell i (m).
double mixing_water(const constituents_view& v, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  const infil_type method = v.soil.infil->type;
  const bool theta = v.soil.THETA.rows() > k && v.soil.THETA.cols() > 1;
  if (method == infil_type::redist)
    return theta && v.constituents.soil_layer_thickness.size >= 1
               ? v.soil.THETA[k][1] * v.constituents.soil_layer_thickness[1]
               : 0.0;
  if (method == infil_type::layered) {
    double t = 0.0;
    if (v.soil.soiltype.size() > k) {
      const int type = v.soil.soiltype[k];
      if (type >= 0 && static_cast<std::size_t>(type) < v.soil.soil_param_table.size())
        t = layered_soil_layers(v.constituents.mixing_layer_depth,
                                v.soil.soil_param_table[static_cast<std::size_t>(type)])
                .thickness[1];
    }
    if (v.constituents.soil_layer_thickness.size >= 1) v.constituents.soil_layer_thickness[1] = t;
    return theta ? v.soil.THETA[k][1] * t : 0.0;
  }
  return v.soil.surf_theta.size() > k ? v.constituents.mixing_layer_depth / 100.0 * v.soil.surf_theta[k] : 0.0;
}

void surface_exchange(const constituents_view& v, double dt) {
  const int n = v.grid.num_cells;
  const double dx = v.clock.gridsize;
  const unsigned char* lake = lake_cells_covered(v);
  const bool soil = v.project.soil_con_trans != 0;
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    if (!contaminant(v, c)) continue;
    double* conc = cell_row(v.constituents.ov_conc, c, n);
    double* mass = cell_row(v.constituents.ov_mass, c, n);
    double* maxc = cell_row(v.constituents.ov_max_conc, c, n);
    double* k = cell_row(v.constituents.ov_uptake, c, n);
    double* land = cell_row(v.constituents.land_mass, c, n);
    double* exch = cell_row(v.constituents.cell_soil_exchange_mass, c, n);
    if (!conc || !mass || !maxc || !k || !land || !exch) continue;
    double* const* layers = soil ? v.constituents.soil_mass.slice(c) : nullptr;
    double* const* factors = soil ? v.constituents.soil_diss_factor.slice(c) : nullptr;
    if (soil && (layers == nullptr || factors == nullptr)) continue;
    for (int i = 1; i <= n; ++i) {
      if (lake != nullptr && lake[i]) continue;
      if (v.overland.ov_depth[static_cast<std::size_t>(i)] < tiny || land[i] < tiny) continue;
      double e;
      if (!soil) {
        e = land_exchange_no_soil(maxc[i], conc[i], k[i], dx, dt, land[i]);
      } else {
        const double M1 = layers[i][1];
        const double offer = mixing_layer_conc(M1, factors[i][1], mixing_water(v, i), dx);
        e = land_exchange_soil(offer, conc[i], k[i], dx, dt, M1, mass[i]);
      }
      exch[i] += e;
      land[i] -= e;
    }
  }
}

void decay_limit(const constituents_view& v, double dt) {
  const int n = v.grid.num_cells;
  const unsigned char* lake = lake_cells_covered(v);
  for (int c = 1; c <= v.constituents.num_constituents; ++c) {
    if (!contaminant(v, c)) continue;
    double* conc = cell_row(v.constituents.ov_conc, c, n);
    double* k = cell_row(v.constituents.ov_decay, c, n);
    double* decay = cell_row(v.constituents.cell_decay_mass, c, n);
    if (!conc || !k || !decay) continue;
    for (int i = 1; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      if (lake != nullptr && lake[j]) continue;
      if (v.overland.ov_depth[j] < tiny || conc[i] < tiny) continue;
      decay[i] = limited_decay(decay[i], conc[i], k[i], v.overland.ov_depth[j], v.constituents.contam_depth[j],
                               v.clock.gridsize, dt);
    }
  }
}

void outlet_exit(const constituents_view& v) {
  const int o = v.grid.outlet_cell;
  for (int c = 1; c <= v.constituents.num_constituents && o >= 1 && o <= v.grid.num_cells; ++c) {
    const double* conc = cell_row(v.constituents.ov_conc, c, v.grid.num_cells);
    if (conc != nullptr && c <= v.constituents.ov_exit_mass.size)
      v.constituents.ov_exit_mass[c] += conc[o] * v.overland.contam_out_vol;
  }
  v.contam_out_vol = 0.0;
}

}  // namespace

void ov_contam_sources_step(const constituents_view& v) {
  if (!v.constituents.ov_con_trans || v.grid.num_cells < 1) return;
  if (v.constituents.contam_depth.size() <= static_cast<std::size_t>(v.grid.num_cells)) return;
  const double now = v.clock.current_time;
  const double kinetic = v.project.kinetics_timestep_factor * contam_interval_days(v);

  if (v.event.rain_falling && due(v, precip_load_clock(v)))
    precipitation_load(
        v, v.constituents.precip_load_dt = take_step(v, precip_load_clock(v), v.overland.overland_clock.next));
  if (due(v, infil_carry_clock(v))) {
    v.constituents.infil_carry_dt = take_step(v, infil_carry_clock(v), v.soil.infiltration_clock.next);
    infiltration_carry(v);
  }
  if (v.constituents.contam_table_read && due(v, partition_clock(v))) {
    const double next = now + (v.project.soil_con_trans ? contam_interval_days(v) : kinetic);
    surface_exchange(v, v.constituents.partition_dt = take_step(v, partition_clock(v), next));
  }
  if (v.constituents.contam_table_read && due(v, decay_limit_clock(v)))
    decay_limit(v, v.constituents.decay_limit_dt = take_step(v, decay_limit_clock(v), now + kinetic));
  if (v.constituents.nutrients && due(v, vok_clock(v)))
    v.constituents.vok_dt = take_step(v, vok_clock(v), now + kinetic) / seconds_per_day;
  if (v.constituents.nutrients && v.project.soil_con_trans && due(v, vok_ov_clock(v))) {
    v.constituents.vok_ov_dt = take_step(v, vok_ov_clock(v), now + kinetic) / seconds_per_day;
    // The nutrient module's own step: the soil pools' layer-1 amounts to the exchange tables.
    const array1d<double>& rain = v.rainfall.interception ? v.rainfall.net_rain : v.rainfall.rain_rate;
    if (v.constituents.vok_state.overland_sized) {
      vok_overland& o = v.constituents.vok_state.overland;
      // With the soil pools linked, the soil water content of every cell and
      // layer first.
      if (o.soil_part != nullptr) soil_layer_theta(v);
      vok_overland_step(o, v.constituents.vok_ov_dt, rain.data());
    }
  }
  if (!v.channel.chan_explicit && due(v, outlet_exit_clock(v))) {
    v.constituents.outlet_exit_dt = take_step(v, outlet_exit_clock(v), now + contam_interval_days(v));
    outlet_exit(v);
  }
  if (v.channel.chan_explicit && due(v, chan_exchange_clock(v))) {
    v.constituents.chan_exchange_dt = take_step(v, chan_exchange_clock(v), now + contam_interval_days(v));
    ov_chan_mass_exchange(v);
  }
}
