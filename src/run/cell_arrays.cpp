/*
 * Allocates the per-cell arrays a run needs, driven by one table. Each row pairs a condition on
 * the model state with a member pointer and a name; alloc_cell_arrays walks the rows in order, and
 * allocate requests the arrays whose condition holds. The conditions read the cards, the process
 * flags, the map flags and the infiltration record, so all of these and the cell count must be set
 * beforehand. A failure is remembered while the walk goes on, and is reported once at the end.
 */
#include "run/cell_arrays.h"

#include "base/alloc.h"
#include "base/error_record.h"
#include "run/model_state.h"

namespace {

using M = model_state;
using test = bool (*)(const M&);

// One array of the table: its condition, its member (one of the three) and
// its allocation name. Fixed-size arrays give their size; others have N + 1
// entries, and the 2-D one N + 1 rows of columns + 1 entries.
struct cell_array_row {
  // Tested at allocation time, not when the table is built, so it sees the state of the current
  // run.
  test when;
  // Exactly one of the three member pointers is set in a row. allocate tests the first two and
  // takes the third without a test, so a row with none set would go through a null member pointer.
  array1d<double> M::*real = nullptr;
  array1d<int> M::*whole = nullptr;
  array2d<double> M::*table = nullptr;
  const char* name = "";
  // Zero means the array follows the cell count. A positive value replaces that count, and
  // allocate looks at it only for integer arrays.
  int fixed_size = 0;
  // Used only by the 2-D rows: with 100 cells and 4 columns the array has 101 rows of 5 entries,
  // so both indexes can start at 1.
  int columns = 0;
};

// The three builders fill the aggregate by position, so their order of values must follow the
// member order of cell_array_row.
constexpr cell_array_row real(test when, array1d<double> M::*member, const char* name) {
  return {when, member, nullptr, nullptr, name};
}
// Leaving out fixed_size gives 0, which makes the array one entry per cell plus the unused entry
// 0.
constexpr cell_array_row whole(test when, array1d<int> M::*member, const char* name, int fixed_size = 0) {
  return {when, nullptr, member, nullptr, name, fixed_size};
}
constexpr cell_array_row table(test when, array2d<double> M::*member, const char* name, int columns) {
  return {when, nullptr, nullptr, member, name, 0, columns};
}

// ---- Conditions ----
bool always(const M&) { return true; }
bool flood_grid(const M& m) { return m.project.flood_grid_on != 0; }
// One array serves both discharge maps, so either card is enough to bring it in.
bool discharge_maps(const M& m) { return m.project.discharge_on || m.project.chan_discharge_on; }
bool conductivity(const M& m) { return m.conductivity_map != 0; }
bool capillary(const M& m) { return m.capillary_map != 0; }
bool porosity(const M& m) { return m.porosity_map != 0; }
bool pore_index(const M& m) { return m.pore_index_map != 0; }
bool residual_sat(const M& m) { return m.residual_sat_map != 0; }
bool area_reduction(const M& m) { return m.project.area_reduction_on != 0; }
// Holds for every method except none. Like the other soil conditions it dereferences infil, which
// must therefore point to a record even in a run without infiltration.
bool infiltration(const M& m) { return m.infil->type != infil_type::none; }
// What the soil hands the aquifer: the solver reads it with or without a soil method.
bool soil_or_aquifer(const M& m) { return infiltration(m) || m.gw_simulation; }
bool green_ampt(const M& m) { return m.infil->type == infil_type::green_ampt; }
bool redistribution(const M& m) { return m.infil->type == infil_type::redist; }
// Depends on the soil_zone flag and not on the method type, so these arrays come in addition to
// those of the chosen method.
bool accounting_zone(const M& m) { return m.infil->soil_zone; }
bool accounting_groundwater(const M& m) { return accounting_zone(m) && m.gw_simulation; }
// All three must hold: an infiltration method, the Sacramento option and the topographic index
// card.
bool topographic_index(const M& m) { return infiltration(m) && m.sacramento && m.project.topo_index; }
bool soil_types(const M& m) { return m.infil->soil_types; }
bool layered(const M& m) { return m.infil->type == infil_type::layered; }
bool richards(const M& m) { return m.infil->type == infil_type::richards; }
// Wider than a groundwater run: stream loss, channel constituents or channel sediment each bring
// in these arrays on their own, even with gw_simulation off.
bool water_table(const M& m) { return m.water_table || m.stream_loss || m.chan_con_trans || m.chan_sediment; }
bool water_table_channel(const M& m) { return water_table(m) && m.chan_explicit; }
// Complements the Richards rows that allocate elevgw and gw_flux. The two conditions can't both
// hold, so each of these arrays is requested at most once although the table lists it twice.
// Loosening either condition would allocate the same member a second time.
bool water_table_not_richards(const M& m) { return water_table(m) && m.infil->type != infil_type::richards; }
// The exchange volumes are also needed without an aquifer: overland constituents, nutrients or
// Richards infiltration each suffice.
bool exchange(const M& m) {
  return m.gw_simulation || m.ov_con_trans || m.nutrients || m.infil->type == infil_type::richards;
}
bool groundwater(const M& m) { return m.gw_simulation != 0; }
// Keeps bottom_elev from being requested twice, as the Richards rows already list it. A, B, C and
// D share the condition, so a Richards run does without them.
bool groundwater_not_richards(const M& m) { return m.gw_simulation && m.infil->type != infil_type::richards; }
bool long_term(const M& m) { return m.long_term != 0; }
bool penman(const M& m) { return m.long_term && m.project.et_calc_penman; }
bool interception(const M& m) { return m.interception != 0; }
bool overland_lakes(const M& m) { return m.project.overland_lake_map_on != 0; }
// The top layer's drainage: long-term runs, and the constituent soil column
// of the accounting-zone methods, which drains its layers with it.
bool top_drainage(const M& m) { return long_term(m) || (accounting_zone(m) && m.project.soil_con_trans); }

// Entries of the Richards step counters, independent of the grid.
constexpr int richards_counter_size = 151;

// The arrays in allocation order.
const cell_array_row cell_array_table[] = {
    real(always, &M::ov_depth, "ov_depth"),
    real(flood_grid, &M::max_depth, "max_depth"),
    real(always, &M::ov_depth_old, "ov_depth_old"),
    real(always, &M::map_depth, "map_depth"),
    real(always, &M::rain_rate, "rain_rate"),
    real(always, &M::ov_dh, "ov_dh"),
    real(always, &M::slope_x, "slope_x"),
    real(always, &M::slope_y, "slope_y"),
    real(always, &M::ov_qx, "ov_qx"),
    real(always, &M::ov_qy, "ov_qy"),
    real(always, &M::ov_xvol, "ov_xvol"),
    real(always, &M::ov_yvol, "ov_yvol"),
    real(discharge_maps, &M::map_discharge, "map_discharge"),
    real(always, &M::ov_pred_depth, "ov_pred_depth"),
    real(always, &M::ov_pred_flux, "ov_pred_flux"),
    whole(always, &M::belowcon, "belowcon"),
    whole(always, &M::rightcon, "rightcon"),
    whole(always, &M::abovecon, "abovecon"),
    whole(always, &M::leftcon, "leftcon"),
    whole(always, &M::yes_exfil, "yes_exfil"),
    real(conductivity, &M::ksat, "ksat"),
    real(capillary, &M::cap_head, "cap_head"),
    real(porosity, &M::soil_porosity, "soil_porosity"),
    real(pore_index, &M::pore_dist_index, "pore_dist_index"),
    real(residual_sat, &M::resid_sat, "resid_sat"),
    real(area_reduction, &M::area_red_factor, "area_red_factor"),
    real(infiltration, &M::theta_init, "theta_init"),
    real(infiltration, &M::theta_top, "theta_top"),
    real(infiltration, &M::cum_inf, "cum_inf"),
    real(infiltration, &M::inf_depth_acc, "inf_depth_acc"),
    real(infiltration, &M::cum_inf_old, "cum_inf_old"),
    real(infiltration, &M::inf_rate, "inf_rate"),
    real(infiltration, &M::surf_theta, "surf_theta"),
    real(infiltration, &M::ga_deficit_head, "ga_deficit_head"),
    real(soil_or_aquifer, &M::gw_recharge, "gw_recharge"),
    real(soil_or_aquifer, &M::cum_gw_recharge, "cum_gw_recharge"),
    real(soil_or_aquifer, &M::gw_surface_out, "gw_surface_out"),
    real(green_ampt, &M::ga_passed, "ga_passed"),
    whole(redistribution, &M::iter_pond_1, "iter_pond_1"),
    whole(redistribution, &M::iter_n, "iter_n"),
    whole(redistribution, &M::no_wat_prof, "no_wat_prof"),
    whole(redistribution, &M::iter_i_less_k, "iter_i_less_k"),
    real(redistribution, &M::theta_wet, "theta_wet"),
    real(redistribution, &M::pulse_inf, "pulse_inf"),
    real(redistribution, &M::ga_col6_theta, "ga_col6_theta"),
    real(redistribution, &M::wilt_point, "wilt_point"),
    real(accounting_zone, &M::sm_depth, "sm_depth"),
    real(accounting_zone, &M::sm_top_store, "sm_top_store"),
    real(accounting_zone, &M::sm_low_store, "sm_low_store"),
    real(accounting_zone, &M::sm_store, "sm_store"),
    real(accounting_zone, &M::inf_since_et, "inf_since_et"),
    real(accounting_zone, &M::sm_drain_acc, "sm_drain_acc"),
    real(accounting_groundwater, &M::gw_inf_redist_theta, "gw_inf_redist_theta"),
    real(accounting_groundwater, &M::sm_bottom_loss, "sm_bottom_loss"),
    real(topographic_index, &M::topo_dex, "topo_dex"),
    whole(soil_types, &M::soiltype, "soiltype"),
    real(layered, &M::wetdep, "wetdep"),
    table(layered, &M::THETA_ML, "THETA_ML", 4),
    real(richards, &M::VOLCHANGE, "VOLCHANGE"),
    real(richards, &M::MASSERROR, "MASSERROR"),
    real(richards, &M::dtr, "dtr"),
    real(richards, &M::avgks, "avgks"),
    real(richards, &M::totaldz, "totaldz"),
    whole(richards, &M::num1, "num1", richards_counter_size),
    whole(richards, &M::num2, "num2", richards_counter_size),
    whole(richards, &M::num3, "num3", richards_counter_size),
    whole(richards, &M::numcells, "numcells"),
    whole(richards, &M::numtot, "numtot"),
    whole(richards, &M::bound_type, "bound_type"),
    real(richards, &M::elevgw, "elevgw"),
    real(richards, &M::gw_flux, "gw_flux"),
    real(richards, &M::bottom_elev, "bottom_elev"),
    real(richards, &M::inf_rich, "inf_rich"),
    whole(water_table, &M::gwbound, "gwbound"),
    real(water_table_channel, &M::gw_river_vol, "gw_river_vol"),
    real(water_table_not_richards, &M::elevgw, "elevgw"),
    real(water_table_not_richards, &M::gw_flux, "gw_flux"),
    real(exchange, &M::ov_infil_volume, "ov_infil_volume"),
    real(exchange, &M::ov_exfil_volume, "ov_exfil_volume"),
    real(exchange, &M::gw_recharge_volume, "gw_recharge_volume"),
    real(exchange, &M::gw_lateral_volume, "gw_lateral_volume"),
    real(exchange, &M::soil_et_volume, "soil_et_volume"),
    real(exchange, &M::soil_drain_volume, "soil_drain_volume"),
    real(exchange, &M::gw_sink_volume, "gw_sink_volume"),
    real(groundwater, &M::gw_kx, "gw_kx"),
    real(groundwater, &M::gw_ky, "gw_ky"),
    real(groundwater, &M::gw_porosity, "gw_porosity"),
    real(groundwater, &M::gw_storage, "gw_storage"),
    real(groundwater, &M::gw_dx, "gw_dx"),
    real(groundwater, &M::gw_dy, "gw_dy"),
    real(groundwater, &M::gw_static_flux, "gw_static_flux"),
    real(groundwater, &M::gw_well_rate, "gw_well_rate"),
    real(groundwater, &M::gw_leakage, "gw_leakage"),
    real(groundwater, &M::gw_head_old, "gw_head_old"),
    real(groundwater, &M::gw_trickery, "gw_trickery"),
    real(groundwater, &M::gw_trickery_step, "gw_trickery_step"),
    real(groundwater, &M::cum_gw_recharge_prev, "cum_gw_recharge_prev"),
    real(groundwater, &M::gw_sink, "gw_sink"),
    real(groundwater, &M::gw_lateral_flux, "gw_lateral_flux"),
    whole(groundwater, &M::num_unsat_cells, "num_unsat_cells"),
    real(groundwater_not_richards, &M::bottom_elev, "bottom_elev"),
    real(groundwater_not_richards, &M::A, "A"),
    real(groundwater_not_richards, &M::B, "B"),
    real(groundwater_not_richards, &M::C, "C"),
    real(groundwater_not_richards, &M::D, "D"),
    real(long_term, &M::pet_rate, "pet_rate"),
    real(long_term, &M::et_demand_rate, "et_demand_rate"),
    real(long_term, &M::et_albedo, "et_albedo"),
    real(long_term, &M::snow_swe, "snow_swe"),
    real(long_term, &M::cfgi_cell, "cfgi_cell"),
    real(long_term, &M::root_depth, "root_depth"),
    real(long_term, &M::surf_et_acc, "surf_et_acc"),
    real(top_drainage, &M::sm_top_drain_acc, "sm_top_drain_acc"),
    real(long_term, &M::melt_vol_acc, "melt_vol_acc"),
    real(long_term, &M::surf_temp, "surf_temp"),
    real(long_term, &M::energy_resid, "energy_resid"),
    real(penman, &M::et_veg_height, "et_veg_height"),
    real(penman, &M::et_trans_coef, "et_trans_coef"),
    real(penman, &M::et_canopy_res, "et_canopy_res"),
    real(interception, &M::intercept_capacity, "intercept_capacity"),
    real(interception, &M::intercept_coeff, "intercept_coeff"),
    real(interception, &M::intercept_storage, "intercept_storage"),
    real(interception, &M::net_rain, "net_rain"),
    real(always, &M::retention_depth, "retention_depth"),
    real(always, &M::roughness, "roughness"),
    whole(overland_lakes, &M::oland_lake_mask, "oland_lake_mask"),
    whole(overland_lakes, &M::oland_lake_new, "oland_lake_new"),
};

// Allocates one row's array; false when an array of a real size could not be had.
bool allocate(M& ms, const cell_array_row& row) {
  // Each branch reports success by looking at the member after the call, since the helpers'
  // results are not returned here.
  const int n = ms.num_cells;
  if (row.real != nullptr) {
    alloc_1d_double(ms.*row.real, n, row.name);
    // An absent array counts as a failure only when there are cells; a grid of 0 cells passes with
    // nothing allocated.
    return n == 0 || static_cast<bool>(ms.*row.real);
  }
  if (row.whole != nullptr) {
    // The Richards counters ask for size 151 whatever the grid, so the zero-size exception below
    // does not cover them: with 0 cells they are still requested, and their absence is a failure.
    const int size = row.fixed_size > 0 ? row.fixed_size : n;
    alloc_1d_int(ms.*row.whole, size, row.name);
    return size == 0 || static_cast<bool>(ms.*row.whole);
  }
  (ms.*row.table).reset();
  // The reset comes first, so an empty grid also drops a table left by an earlier run.
  if (n == 0) return true;
  alloc_2d_double(n, row.columns, ms.*row.table, row.name);
  return static_cast<bool>(ms.*row.table);
}

}  // namespace

// Returns nothing; a caller learns of a failure from error_record. On failure the arrays that were
// obtained stay allocated, and the bound_type defaults are not set.
void alloc_cell_arrays(model_state& ms) {
  bool complete = true;
  // The condition is tested before allocate, so a row that does not apply is left untouched and
  // can't count as a failure. There is no early exit, so later arrays are still attempted after
  // one is missing.
  for (const cell_array_row& row : cell_array_table)
    if (row.when(ms) && !allocate(ms, row)) complete = false;
  if (!complete) {
    error_record.set(own_message_code);
    report_error(error_record);
    return;
  }
  // The test of bound_type covers a grid without cells, where the array is absent. The loop starts
  // at 1 because cells are numbered from 1; entry 0 is not set here.
  if (ms.infil->type == infil_type::richards && ms.bound_type)
    for (int i = 1; i <= ms.num_cells; ++i) ms.bound_type[static_cast<std::size_t>(i)] = 1;
}
