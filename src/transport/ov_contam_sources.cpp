// The overland constituent sources and sinks, each on its own clock pair:
// rain load, infiltration carry, exchange with the land surface or the soil
// mixing layer, decay bookkeeping, the nutrient time stamps, the outlet exit
// without channels and the exchange with the stream nodes. Each records the
// length of its own step; the transport step hands the accumulated masses over.
#include <cstddef>

#include "run/model_state.h"
#include "transport/ov_contam_cells.h"
#include "transport/ov_contam_kernels.h"
#include "transport/ov_contam_links.h"
#include "transport/soil_layer_geometry.h"
#include "transport/transport_steps.h"
#include "transport/vok_overland_step.h"

namespace {

constexpr double tiny = 1e-16;

// Due pairs run, record their step (s) and take their next time.
bool due(const model_state& ms, const process_clock& k) { return clock_due(k, ms.current_time, ms.time_tolerance); }

double take_step(model_state& ms, process_clock& k, double next) {
  const double dt = clock_elapsed_s(k, ms.current_time);
  k.last = ms.current_time;
  k.next = next;
  return dt;
}

double contam_interval_days(const model_state& ms) {
  return ms.ov_contam_clocks[ov_contam_overland].interval_days;
}

bool contaminant(const model_state& ms, int c) {
  return c >= 1 && c <= ms.constituent_type.size && ms.constituent_type[c] == 1;
}

// The soil row of a nutrient species' soil pool, or null.
double* pool_row(model_state& ms, safe_array_2d<double>& a, int c, int n) {
  if (!ms.nutrients) return nullptr;
  const int p = soil_pool_of(ms, c);
  return p >= 1 ? cell_row(a, p, n) : nullptr;
}

void precipitation_load(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const bool net = ms.project.interception_coeff_on && ms.net_rain.size() > static_cast<std::size_t>(n);
  const double* rain = net ? ms.net_rain.data() : ms.rain_rate.data();
  if (rain == nullptr || ms.rain_rate.size() <= static_cast<std::size_t>(n)) return;
  // Rain on a channel-lake cell goes to the lake, newly flooded or not, and
  // the lake books its mass: the cell takes none.
  const unsigned char* skip = lake_cells_covered(ms);
  for (int c = 1; c <= ms.num_constituents; ++c) {
    double* mass = cell_row(ms.ov_mass, c, n);
    double* conc = cell_row(ms.ov_conc, c, n);
    double* load = cell_row(ms.cell_precip_mass, c, n);
    if (mass == nullptr || conc == nullptr || load == nullptr || c > ms.precip_conc.size) continue;
    add_precip_load(n, ms.gridsize, dt, ms.precip_conc[c], rain, ms.contam_depth.data(), skip, mass,
                    conc, load);
  }
}

void infiltration_carry(model_state& ms) {
  const int n = ms.num_cells;
  if (ms.ov_infil_volume.size() <= static_cast<std::size_t>(n)) return;
  const unsigned char* skip = lake_cells_settled(ms);
  for (int c = 1; c <= ms.num_constituents; ++c) {
    double* mass = cell_row(ms.ov_mass, c, n);
    double* conc = cell_row(ms.ov_conc, c, n);
    double* infil = cell_row(ms.cell_infil_mass, c, n);
    // A nutrient species carries into its soil pool only (none without one).
    double* soil = ms.nutrients && soil_pool_of(ms, c) != c ? pool_row(ms, ms.cell_soil_infil_mass, c, n)
                                                            : cell_row(ms.cell_soil_infil_mass, c, n);
    if (mass == nullptr || conc == nullptr || infil == nullptr || c > ms.ov_infil_dmt.size) continue;
    // Without a soil row of its own the carried mass still leaves the water
    // (booked as infiltrated).
    infil_constituent_mass(n, skip, ms.ov_depth.data(), ms.ov_infil_volume.data(), mass, conc, infil, soil, nullptr,
                           ms.ov_infil_dmt[c]);
  }
  for (int i = 1; i <= n; ++i) ms.ov_infil_volume[static_cast<std::size_t>(i)] = 0.0;
}

// Water of the soil mixing layer of cell i (m).
double mixing_water(model_state& ms, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  const int method = ms.general.infil_method;
  const bool theta = ms.THETA.rows() > k && ms.THETA.cols() > 1;
  if (method == 2) return theta && ms.soil_layer_thickness.size >= 1 ? ms.THETA[k][1] * ms.soil_layer_thickness[1] : 0.0;
  if (method == 3) {
    double t = 0.0;
    if (ms.soiltype.size() > k) {
      const int type = ms.soiltype[k];
      if (type >= 0 && static_cast<std::size_t>(type) < ms.soil_param_table.size())
        t = layered_soil_layers(ms.mixing_layer_depth, ms.soil_param_table[static_cast<std::size_t>(type)]).thickness[1];
    }
    if (ms.soil_layer_thickness.size >= 1) ms.soil_layer_thickness[1] = t;
    return theta ? ms.THETA[k][1] * t : 0.0;
  }
  return ms.surf_theta.size() > k ? ms.mixing_layer_depth / 100.0 * ms.surf_theta[k] : 0.0;
}

void surface_exchange(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const double dx = ms.gridsize;
  const unsigned char* lake = lake_cells_covered(ms);
  const bool soil = ms.project.soil_con_trans != 0;
  for (int c = 1; c <= ms.num_constituents; ++c) {
    if (!contaminant(ms, c)) continue;
    double* conc = cell_row(ms.ov_conc, c, n);
    double* mass = cell_row(ms.ov_mass, c, n);
    double* maxc = cell_row(ms.ov_max_conc, c, n);
    double* k = cell_row(ms.ov_uptake, c, n);
    double* land = cell_row(ms.land_mass, c, n);
    double* exch = cell_row(ms.cell_soil_exchange_mass, c, n);
    if (!conc || !mass || !maxc || !k || !land || !exch) continue;
    double* const* layers = soil ? ms.soil_mass.slice(c) : nullptr;
    double* const* factors = soil ? ms.soil_diss_factor.slice(c) : nullptr;
    if (soil && (layers == nullptr || factors == nullptr)) continue;
    for (int i = 1; i <= n; ++i) {
      if (lake != nullptr && lake[i]) continue;
      if (ms.ov_depth[static_cast<std::size_t>(i)] < tiny || land[i] < tiny) continue;
      double e;
      if (!soil) {
        e = land_exchange_no_soil(maxc[i], conc[i], k[i], dx, dt, land[i]);
      } else {
        const double M1 = layers[i][1];
        const double offer = mixing_layer_conc(M1, factors[i][1], mixing_water(ms, i), dx);
        e = land_exchange_soil(offer, conc[i], k[i], dx, dt, M1, mass[i]);
      }
      exch[i] += e;
      land[i] -= e;
    }
  }
}

void decay_limit(model_state& ms, double dt) {
  const int n = ms.num_cells;
  const unsigned char* lake = lake_cells_covered(ms);
  for (int c = 1; c <= ms.num_constituents; ++c) {
    if (!contaminant(ms, c)) continue;
    double* conc = cell_row(ms.ov_conc, c, n);
    double* k = cell_row(ms.ov_decay, c, n);
    double* decay = cell_row(ms.cell_decay_mass, c, n);
    if (!conc || !k || !decay) continue;
    for (int i = 1; i <= n; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      if (lake != nullptr && lake[j]) continue;
      if (ms.ov_depth[j] < tiny || conc[i] < tiny) continue;
      decay[i] = limited_decay(decay[i], conc[i], k[i], ms.ov_depth[j], ms.contam_depth[j], ms.gridsize, dt);
    }
  }
}

void outlet_exit(model_state& ms) {
  const int o = ms.outlet_cell;
  for (int c = 1; c <= ms.num_constituents && o >= 1 && o <= ms.num_cells; ++c) {
    const double* conc = cell_row(ms.ov_conc, c, ms.num_cells);
    if (conc != nullptr && c <= ms.ov_exit_mass.size) ms.ov_exit_mass[c] += conc[o] * ms.contam_out_vol;
  }
  ms.contam_out_vol = 0.0;
}

}  // namespace

void ov_contam_sources_step(model_state& ms) {
  if (!ms.ov_con_trans || ms.num_cells < 1) return;
  if (ms.contam_depth.size() <= static_cast<std::size_t>(ms.num_cells)) return;
  const double now = ms.current_time;
  const double kinetic = ms.project.kinetics_timestep_factor * contam_interval_days(ms);

  if (ms.rain_falling && due(ms, precip_load_clock(ms)))
    precipitation_load(ms, ms.precip_load_dt = take_step(ms, precip_load_clock(ms), ms.overland_clock.next));
  if (due(ms, infil_carry_clock(ms))) {
    ms.infil_carry_dt = take_step(ms, infil_carry_clock(ms), ms.infiltration_clock.next);
    infiltration_carry(ms);
  }
  if (ms.contam_table_read && due(ms, partition_clock(ms))) {
    const double next = now + (ms.project.soil_con_trans ? contam_interval_days(ms) : kinetic);
    surface_exchange(ms, ms.partition_dt = take_step(ms, partition_clock(ms), next));
  }
  if (ms.contam_table_read && due(ms, decay_limit_clock(ms)))
    decay_limit(ms, ms.decay_limit_dt = take_step(ms, decay_limit_clock(ms), now + kinetic));
  if (ms.nutrients && due(ms, vok_clock(ms)))
    ms.vok_dt = take_step(ms, vok_clock(ms), now + kinetic) / seconds_per_day;
  if (ms.nutrients && ms.project.soil_con_trans && due(ms, vok_ov_clock(ms))) {
    ms.vok_ov_dt = take_step(ms, vok_ov_clock(ms), now + kinetic) / seconds_per_day;
    // The nutrient module's own step: the soil pools' layer-1 amounts to the exchange tables.
    const array1d<double>& rain = ms.interception ? ms.net_rain : ms.rain_rate;
    if (ms.vok_state.overland_sized) vok_overland_step(ms.vok_state.overland, ms.vok_ov_dt, rain.data());
  }
  if (!ms.chan_explicit && due(ms, outlet_exit_clock(ms))) {
    ms.outlet_exit_dt = take_step(ms, outlet_exit_clock(ms), now + contam_interval_days(ms));
    outlet_exit(ms);
  }
  if (ms.chan_explicit && due(ms, chan_exchange_clock(ms))) {
    ms.chan_exchange_dt = take_step(ms, chan_exchange_clock(ms), now + contam_interval_days(ms));
    ov_chan_mass_exchange(ms);
  }
}
