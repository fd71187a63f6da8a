// The soil step of the constituents, on the evapotranspiration clock: the
// layers' water contents, the first-order loss of contaminants, the
// transport of every constituent through the columns, and the bookings.
#include "transport/soil_contam_step.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "subsurface/soil_layers.h"
#include "transport/constituents_view.h"
#include "transport/soil_column.h"
#include "transport/soil_layer_geometry.h"
#include "transport/transport_steps.h"

namespace {

// Sediment masses and differences between depths within this of zero count as zero; a mass may
// also lie this far below zero before it is cut to 0.
constexpr double tiny = 1e-16;

// A missing or short array gives 0 instead of a bad read. A negative j turns into a huge unsigned
// index, so the same size test stops it.
double cell_porosity(const constituents_view& v, int j) {
  const auto k = static_cast<std::size_t>(j);
  return v.soil.soil_porosity && k < v.soil.soil_porosity.size() ? v.soil.soil_porosity[k] : 0.0;
}

// Null when the map is absent or too short, or when the cell's type is negative or past the end of
// the table. The type indexes the table directly, with no offset, and callers must test the
// result.
const soil_params* soil_type_of(const constituents_view& v, int j) {
  const auto k = static_cast<std::size_t>(j);
  if (!v.soil.soiltype || k >= v.soil.soiltype.size() || v.soil.soiltype[k] < 0) return nullptr;
  const auto type = static_cast<std::size_t>(v.soil.soiltype[k]);
  return type < v.soil.soil_param_table.size() ? &v.soil.soil_param_table[type] : nullptr;
}

double cell_value(const array1d<double>& a, int j) {
  const auto k = static_cast<std::size_t>(j);
  return a && k < a.size() ? a[k] : 0.0;
}

// Gathers one cell's inputs for the moisture functions. The water table counts only when its
// switch is on and the elevation array exists, so a missing array is not mistaken for a water
// table at elevation 0.
layer_stores stores_of(const constituents_view& v, int j) {
  layer_stores s;
  s.top_store = cell_value(v.soil.sm_top_store, j);
  s.low_store = cell_value(v.soil.sm_low_store, j);
  s.D1 = v.soil.top_layer_depth;
  s.Ds = v.soil.soil_moist_depth;
  s.Dm = v.constituents.mixing_layer_depth;
  s.porosity = cell_porosity(v, j);
  s.water_table = v.groundwater.water_table != 0 && v.groundwater.elevgw;
  s.elevgw = cell_value(v.groundwater.elevgw, j);
  s.surface = cell_value(v.overland.elevation, j);
  return s;
}

// A cell the column leaves alone: under an overland lake, or a channel-lake
// cell the lake did not newly flood, or one it has just released.
bool skipped(const constituents_view& v, int i) {
  const auto k = static_cast<std::size_t>(i);
  // The overland lake is tested first and decides alone; the channel-lake flags matter only for
  // cells it does not cover.
  if (v.project.overland_lake_map_on && v.olake.oland_lake_new && k < v.olake.oland_lake_new.size() &&
      v.olake.oland_lake_new[k] >= 1)
    return true;
  // Without channel lakes or their arrays no cell is held back on their account.
  if (!v.channel.chan_lakes_on || !v.channel.lake_mask || !v.channel.new_flooded_grid ||
      k >= v.channel.lake_mask.size())
    return false;
  // With a mask of 2, flag 0 skips the cell and flag 1 lets it move; flag -1 skips it whatever the
  // mask says.
  const int flag = v.channel.new_flooded_grid[k];
  return (v.channel.lake_mask[k] >= 1 && flag == 0) || flag == -1;
}

// The water leaving the bottom of each layer in the step (m), from the
// drainage the evapotranspiration step has accumulated (cm).
std::array<double, 4> drainage_of(const constituents_view& v, int i, int layers) {
  const double top = cell_value(v.soil.sm_top_drain_acc, i) / 100.0;
  const double deep = cell_value(v.soil.sm_drain_acc, i) / 100.0;
  // Entry k is the water crossing the bottom of layer k; entry 0 stays unused, and layers beyond
  // the column keep 0.
  std::array<double, 4> d{};
  // The single redistribution layer ends at the bottom of the column, so it drains the deep
  // amount. Under other methods a single layer drains the top amount.
  if (v.soil.infil->type == infil_type::redist && layers == 1) {
    d[1] = deep;
    return d;
  }
  // When the mixing layer reaches the full moisture depth, nothing is passed through its bottom.
  if (v.soil.infil->type == infil_type::redist)
    d[1] = v.soil.soil_moist_depth - v.constituents.mixing_layer_depth <= tiny ? 0.0 : top;
  else
    d[1] = top;
  // Of three layers, the first two share the top drainage, because the water leaving layer 2 has
  // also crossed layer 1. With 2 cm top and 1 cm deep drainage the entries 1 to 3 are 0.02, 0.02
  // and 0.01 m.
  if (layers == 3) {
    d[2] = top;
    d[3] = deep;
  } else if (layers == 2) {
    d[2] = deep;
  }
  return d;
}

// Settings that hold for every constituent in a step. The end-of-run settling leaves dt at 0 and
// mobile off, since it neither decays nor transports anything.
struct step_context {
  double dt = 0.0, dx = 0.0;
  bool static_conc = false, sediment = false, mobile = false;
};

// The top layer's mass of constituent c in cell j with what the sediment took
// from it (-) or laid on it (+) since the last soil step; the booking comes
// with the cell's other surface terms.
double with_sediment_exchange(const constituents_view& v, int c, int j, const step_context& s, double mass) {
  // Written as a negated comparison, so a source that is not a number also leaves the mass
  // unchanged.
  if (!s.sediment || !(std::fabs(v.constituents.soil_sed_source.at(c, j)) > tiny)) return mass;
  mass += v.constituents.soil_sed_source.at(c, j);
  // Sediment cannot leave a negative layer: a mass of 5 with a source of -8 gives -3, which
  // becomes 0.
  return mass < -tiny ? 0.0 : mass;
}

// One constituent through every cell; returns nothing, books into the
// constituent's step accumulators and per-cell work arrays.
void transport_constituent(const constituents_view& v, int c, const step_context& s, std::span<const char> moved) {
  const int n = v.grid.num_cells;
  const int type = v.constituents.constituent_type[c];
  // Types 2 and 3 count as wholly dissolved, have no first-order loss here and do not use the
  // mobile zone.
  const bool nutrient = type == 2 || type == 3;
  for (int j = 1; j <= n; ++j) {
    soil_cell_layers cell;
    soil_cell_geometry(v, j, cell);
    const double kd = v.constituents.soil_partition_coef.at(c, j);
    // A cell that does not move still has its loss taken and its concentrations rewritten; it only
    // misses the sediment exchange and the column transport.
    const bool moves = moved[static_cast<std::size_t>(j)] != 0;
    for (int k = 1; k <= cell.layers; ++k) {
      const auto u = static_cast<std::size_t>(k);
      double mass = v.constituents.soil_mass.at(c, j, k);
      // What the sediment took from the top layer or laid on it comes first:
      // the sediment took it from the layer as it stood.
      if (k == 1 && moves) mass = with_sediment_exchange(v, c, j, s, mass);
      cell.theta[u] = v.soil.THETA[static_cast<std::size_t>(j)][u];
      // The factor is needed before the loss just below, which depends on it, and later by the
      // column transport through the cell.
      cell.factor[u] = nutrient ? 1.0 : dissolved_fraction(cell.theta[u], kd);
      v.constituents.soil_diss_factor.at(c, j, k) = cell.factor[u];
      v.constituents.soil_diss_factor_work.at(j, k) = cell.factor[u];
      if (!nutrient) {
        const double loss = soil_layer_loss(cell.factor[u], mass, v.constituents.soil_decay.at(c, j), s.dt);
        // With static concentrations the loss is still booked, but the layer keeps its mass.
        if (!s.static_conc) mass -= loss;
        v.constituents.soil_step_decay_mass[c] += loss;
      }
      cell.mass[u] = mass;
    }

    if (moves) {
      soil_cell_water water;
      water.mobile = s.mobile && !nutrient;
      water.exfiltrating =
          v.groundwater.water_table && v.soil.yes_exfil && v.soil.yes_exfil[static_cast<std::size_t>(j)] == 1;
      // This volume and the drainage serve each constituent in turn, so they may be cleared only
      // after the last one has run.
      water.up_volume = v.constituents.soil_cell_work[j];
      water.drain = drainage_of(v, j, cell.layers);
      water.gw_conc = v.constituents.gw_conc.at(c, j);
      // The surface terms are only read here; book_cells needs them intact afterwards and clears
      // them itself.
      const soil_cell_surface surface{v.constituents.cell_mixing_mass.at(c, j),
                                      v.constituents.cell_soil_infil_mass.at(c, j)};
      const soil_cell_flux flux = soil_column_transport(cell, water, surface, s.dx, s.static_conc);
      v.constituents.cell_soil_work.at(c, j) += flux.surface_up;
      // A positive bottom flux goes down to the groundwater and a negative one comes up. A flux of
      // -4 adds 4 to the upward total, so both totals grow as positive amounts.
      if (flux.bottom < 0.0)
        v.constituents.soil_step_gw_up_mass[c] -= flux.bottom;
      else
        v.constituents.soil_step_gw_down_mass[c] += flux.bottom;
    }

    // The layers back into the constituent's arrays; the land holds their sum.
    double land = 0.0;
    for (int k = 1; k <= cell.layers; ++k) {
      const auto u = static_cast<std::size_t>(k);
      double mass = cell.mass[u];
      double conc = soil_layer_concentration(mass, cell.porosity[u], cell.thickness[u], s.dx);
      // A negative mass is set to zero together with its concentration, before the land sum, so
      // that the stored layers and their sum agree.
      if (mass < 0.0) mass = conc = 0.0;
      // The work arrays have no constituent index: each constituent overwrites them, and after the
      // step they hold the last one's values.
      v.constituents.soil_mass_work.at(j, k) = mass;
      v.constituents.soil_conc_work.at(j, k) = conc;
      v.constituents.soil_mass.at(c, j, k) = mass;
      v.constituents.soil_conc.at(c, j, k) = conc;
      land += mass;
    }
    v.constituents.land_mass.at(c, j) = land;
  }
}

// The cells' surface terms of constituent c into its totals; a cell the
// column left alone keeps them for a later step.
void book_cells(const constituents_view& v, int c, const step_context& s, std::span<const char> moved) {
  for (int j = 1; j <= v.grid.num_cells; ++j) {
    if (!moved[static_cast<std::size_t>(j)]) continue;
    // A reference into the array, so the zero below clears the cell's term once it is booked;
    // otherwise the next booking would count it twice.
    double& up = v.constituents.cell_soil_work.at(c, j);
    v.constituents.cell_subsurface_mass.at(c, j) += up;
    // Run and event totals are kept in units a thousand times larger than the cell masses: 2500 in
    // a cell adds 2.5.
    v.constituents.soil_exfil_mass[c] += up / 1000.0;
    v.constituents.event_soil_exfil_mass[c] += up / 1000.0;
    up = 0.0;
    double& infil = v.constituents.cell_soil_infil_mass.at(c, j);
    v.constituents.event_soil_infil_mass[c] += infil / 1000.0;
    v.constituents.soil_infil_mass[c] += infil / 1000.0;
    infil = 0.0;
    double& m = v.constituents.cell_mixing_mass.at(c, j);
    // Positive m goes from soil to water, negative from water to soil. With m = -500 the event's
    // water-to-soil total gains 0.5, while the signed exchange total changes by -0.5.
    if (m <= 0.0)
      v.constituents.event_water_to_soil_mass[c] -= m / 1000.0;
    else
      v.constituents.event_soil_to_water_mass[c] += m / 1000.0;
    v.constituents.soil_surface_exchange_mass[c] += m / 1000.0;
    m = 0.0;
    if (s.sediment) {
      double& sed = v.constituents.soil_sed_source.at(c, j);
      v.constituents.soil_sed_mass[c] += sed / 1000.0;
      v.constituents.event_soil_sed_mass[c] += sed / 1000.0;
      sed = 0.0;
    }
  }
  // The step accumulators already hold sums over the cells, so they are booked once, after the
  // loop.
  const double down = v.constituents.soil_step_gw_down_mass[c] / 1000.0;
  v.constituents.soil_gw_down_mass[c] += down;
  v.constituents.event_soil_gw_down_mass[c] += down;
  v.constituents.GLOBAL_MASS_OUT[c] += down;
  const double up = v.constituents.soil_step_gw_up_mass[c] / 1000.0;
  v.constituents.soil_gw_up_mass[c] += up;
  v.constituents.event_soil_gw_up_mass[c] += up;
  const double decay = v.constituents.soil_step_decay_mass[c] / 1000.0;
  v.constituents.soil_decay_mass[c] += decay;
  v.constituents.event_soil_decay_mass[c] += decay;
  v.constituents.GLOBAL_MASS_DECAY[c] += decay;
  // Cleared for the next step; a booking made without a transport before it then adds nothing
  // here.
  v.constituents.soil_step_decay_mass[c] = v.constituents.soil_step_gw_down_mass[c] =
      v.constituents.soil_step_gw_up_mass[c] = 0.0;
}

// Sized once, at the first step, for the largest layer count.
void size_column(const constituents_view& v) {
  soil_contam_column& col = v.constituents.soil_column;
  // A count of -1 marks a column not yet sized; later calls keep the first sizes.
  if (col.cell_count == -1) {
    col.cell_count = v.grid.num_cells;
    col.layer_count = std::max(v.constituents.num_soil_layers, 0);
    col.redist = v.soil.infil->type == infil_type::redist ? 1 : 0;
    col.theta.grow(col.cell_count, col.layer_count);
    col.water_depth.grow(col.layer_count);
    col.interface_flux.grow(col.layer_count);
  }
  // The water contents are copied again at each call, not only at sizing, and the loops stay
  // within the sizes fixed then.
  for (int i = 1; i <= col.cell_count && i <= v.grid.num_cells; ++i)
    for (int k = 1; k <= col.layer_count; ++k)
      col.theta.at(i, k) = v.soil.THETA[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
}

}  // namespace

int map_vok_species(int first, int c, bool to_soil) {
  static constexpr std::array<int, 13> pool_to_species = {-1, -1, 2, 1, 3, -1, -1, -1, 5, -1, 4, -1, -1};
  static constexpr std::array<int, 13> species_to_pool = {-1, 3, 2, 4, 10, 8, -1, -1, -1, -1, -1, -1, -1};
  const int k = c - first;
  // Testing c < first as well keeps a negative k from reaching the table lookup.
  if (c < first || k >= 13) return c;
  // The two tables are inverses where an entry exists. With first = 5, species c = 9 is entry 4
  // and maps to pool entry 10, so 15; mapping 15 back gives 9.
  const int entry = (to_soil ? species_to_pool : pool_to_species)[static_cast<std::size_t>(k)];
  return entry < 0 ? -1 : first + entry;
}

void soil_cell_geometry(const constituents_view& v, int j, soil_cell_layers& cell) {
  if (v.soil.infil->type == infil_type::layered) {
    const soil_params* soil = soil_type_of(v, j);
    if (soil == nullptr) {
      // Without a valid soil type the cell has no layers, so loops over its layers do nothing.
      cell.layers = 0;
      return;
    }
    const soil_layer_set set = layered_soil_layers(v.constituents.mixing_layer_depth, *soil);
    // Capped at the run's layer count, because the callers use this count to index the per-layer
    // arrays.
    cell.layers = std::min(set.count, std::max(v.constituents.num_soil_layers, 0));
    cell.thickness = set.thickness;
    // Porosity is chosen with the uncapped count: if three layers are cut to two, layer 2 still
    // belongs to the upper soil layer.
    for (int k = 1; k <= cell.layers; ++k)
      cell.porosity[static_cast<std::size_t>(k)] = layered_soil_porosity(*soil, set.count, k);
    return;
  }
  // Three is the most that the four-entry arrays hold, as entry 0 is unused.
  cell.layers = std::clamp(v.constituents.num_soil_layers, 0, 3);
  const double n = cell_porosity(v, j);
  for (int k = 1; k <= cell.layers; ++k) {
    cell.thickness[static_cast<std::size_t>(k)] = v.constituents.soil_layer_thickness[k];
    cell.porosity[static_cast<std::size_t>(k)] = n;
  }
}

void soil_layer_theta(const constituents_view& v) {
  if (!v.soil.THETA || v.constituents.num_soil_layers < 1) return;
  const int n = v.grid.num_cells;
  for (int i = 1; i <= n; ++i) {
    double* theta = v.THETA[static_cast<std::size_t>(i)];
    soil_cell_layers cell;
    soil_cell_geometry(v, i, cell);
    if (v.soil.infil->type == infil_type::redist) {
      const layer_stores s = stores_of(v, i);
      for (int k = 1; k <= cell.layers; ++k) theta[k] = layer_moisture(k, cell.layers, s, cell.thickness);
    } else if (v.soil.infil->type == infil_type::layered) {
      const soil_params* soil = soil_type_of(v, i);
      // Such a cell keeps the water contents it had.
      if (soil == nullptr || cell.layers < 2) continue;
      std::array<double, 4> out{};
      distribute_soil_layers(stores_of(v, i), *soil, cell.layers, cell.thickness, out);
      for (int k = 1; k <= cell.layers; ++k) theta[k] = out[static_cast<std::size_t>(k)];
    } else {
      theta[1] = cell_value(v.soil.surf_theta, i);
    }
  }
}

void settle_soil_surface(const constituents_view& v) {
  const int n = v.grid.num_cells, count = v.constituents.num_constituents;
  if (!v.project.soil_con_trans || !v.soil.THETA || v.constituents.num_soil_layers < 1 || n < 1) return;
  // Arrays not sized for all the constituents end the settling before anything is changed.
  if (v.constituents.soil_mass.slices < count || v.constituents.cell_soil_infil_mass.rows < count) return;
  step_context s;
  s.dx = v.clock.gridsize;
  s.static_conc = v.project.soil_static_conc != 0;
  s.sediment = v.project.sediment_contam != 0;
  v.constituents.con_cell_work.size_for(n);
  std::vector<char>& moved = v.constituents.con_cell_work.soil_moved;
  // The geometry does not depend on the constituent, so it is worked out once per cell and reused.
  // The extra entry allows for cells numbered from 1.
  std::vector<soil_cell_layers> cells(static_cast<std::size_t>(n) + 1);
  for (int j = 1; j <= n; ++j) {
    soil_cell_geometry(v, j, cells[static_cast<std::size_t>(j)]);
    // A cell also needs a layer here, since the terms go into layer 1 and its porosity and
    // thickness are read.
    moved[static_cast<std::size_t>(j)] = !skipped(v, j) && cells[static_cast<std::size_t>(j)].layers >= 1 ? 1 : 0;
  }
  for (int c = 1; c <= count; ++c) {
    for (int j = 1; j <= n; ++j) {
      if (!moved[static_cast<std::size_t>(j)]) continue;
      const soil_cell_layers& cell = cells[static_cast<std::size_t>(j)];
      double mass = v.constituents.soil_mass.at(c, j, 1);
      // As the column's step takes the surface's terms into its top layer.
      mass = with_sediment_exchange(v, c, j, s, mass);
      // Infiltration adds and the mixing exchange takes away: 100 with 10 infiltrated and 4 given
      // to the water becomes 106. With static concentrations neither changes the layer, though
      // both are still booked.
      if (!s.static_conc)
        mass += v.constituents.cell_soil_infil_mass.at(c, j) - v.constituents.cell_mixing_mass.at(c, j);
      double conc = soil_layer_concentration(mass, cell.porosity[1], cell.thickness[1], s.dx);
      if (mass < 0.0) mass = conc = 0.0;
      v.constituents.soil_mass.at(c, j, 1) = mass;
      v.constituents.soil_conc.at(c, j, 1) = conc;
      double land = 0.0;
      // The deeper layers are unchanged, but the land mass is summed afresh over the whole column.
      for (int k = 1; k <= cell.layers; ++k) land += v.constituents.soil_mass.at(c, j, k);
      v.constituents.land_mass.at(c, j) = land;
    }
    book_cells(v, c, s, moved);
  }
}

void soil_contam_step(const constituents_view& v) {
  if (!v.project.soil_con_trans) return;
  process_clock& clock = v.constituents.soil_contam_clock;
  const double now = v.clock.current_time;
  if (!clock_due(clock, now, clock_tolerance_days)) return;
  step_context s;
  // Must be taken before clock.last is moved to now at the end of the step.
  s.dt = clock_elapsed_s(clock, now);
  s.dx = v.clock.gridsize;
  s.static_conc = v.project.soil_static_conc != 0;
  s.sediment = v.project.sediment_contam != 0;
  s.mobile = v.soil.infil->soil_zone;

  // Without water contents or layers nothing is transported, yet the clock still advances.
  if (v.soil.THETA && v.constituents.num_soil_layers >= 1) {
    // Comes before size_column, which copies the water contents into the solver.
    soil_layer_theta(v);
    size_column(v);
    const int n = v.grid.num_cells;
    v.constituents.con_cell_work.size_for(n);  // sized at set-up: a no-op
    std::vector<char>& moved = v.constituents.con_cell_work.soil_moved;
    for (int j = 1; j <= n; ++j) moved[static_cast<std::size_t>(j)] = skipped(v, j) ? 0 : 1;
    for (int c = 1; c <= v.constituents.num_constituents; ++c) {
      transport_constituent(v, c, s, moved);
      book_cells(v, c, s, moved);
    }
    // The drainage and the risen water of the step are spent.
    for (int j = 1; j <= n; ++j) {
      // A skipped cell keeps its drainage and risen water, which add up until a step in which it
      // moves.
      if (!moved[static_cast<std::size_t>(j)]) continue;
      const auto k = static_cast<std::size_t>(j);
      if (v.sm_top_drain_acc && k < v.sm_top_drain_acc.size()) v.sm_top_drain_acc[k] = 0.0;
      if (v.sm_drain_acc && k < v.sm_drain_acc.size()) v.sm_drain_acc[k] = 0.0;
      v.constituents.soil_cell_work[j] = 0.0;
    }
  }
  // The next soil step comes with the next evapotranspiration step (already
  // moved on in this pass), or with the next infiltration step when
  // evapotranspiration does not run.
  clock.last = now;
  // At time 10 an evapotranspiration clock set to 10.25 gives 10.25; one still at 10 or earlier
  // hands over to the infiltration clock.
  clock.next = v.soil.et_clock.next > now ? v.soil.et_clock.next : v.soil.infiltration_clock.next;
}
