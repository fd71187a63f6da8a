// Growing the per-constituent arrays. Every array grows to the new
// constituent count (never by a fixed step), so each one holds exactly one
// row or element per constituent whatever the block reader left in it.
#include "transport/constituent_arrays.h"

#include <algorithm>
#include <vector>


namespace {

using R = constituents_record;
using list_1d = safe_array<double> R::*;

// The balance arrays every constituent has (the contaminant block reader
// fills precip_conc and water_soil_partition_coef itself).
constexpr list_1d balance_arrays[] = {
    &R::OV_MASS_INIT,          &R::OV_MASS_FINAL,          &R::OV_MASS_OUT,         &R::OV_QLAT_MASS,
    &R::OV_MASS_DECAY,         &R::OV_POINT_MASS,          &R::OV_EXFIL_MASS,       &R::OV_PRECIP_MASS,
    &R::OV_INFIL_MASS,         &R::OV_MASS_ERROR,          &R::OV_LAND_MASS_INIT,   &R::OV_LAND_MASS_FINAL,
    &R::OV_UPTAKE_MASS,        &R::ov_vok_gain_mass,       &R::ov_vok_loss_mass,    &R::event_ov_mass_init,
    &R::event_ov_decay_mass,   &R::event_ov_uptake_mass,   &R::event_ov_infil_mass, &R::event_ov_exfil_mass,
    &R::event_ov_qlat_mass,    &R::event_ov_mass_out,      &R::event_ov_point_mass, &R::event_ov_precip_mass,
    &R::event_ov_land_mass,    &R::event_ov_neg_mass,      &R::event_ov_vok_gain_mass,
    &R::event_ov_vok_loss_mass, &R::ov_out_dmt,            &R::ov_point_dmt,        &R::ov_decay_dmt,
    &R::ov_infil_dmt,          &R::ov_qlat_dmt,            &R::ov_uptake_dmt,       &R::ov_precip_dmt,
    &R::ov_vok_dmt,            &R::ov_vok_dmt_in,          &R::ov_vok_dmt_out,      &R::ov_exfil_dmt,
    &R::ov_exit_mass,          &R::GLOBAL_MASS_CON_ERROR,  &R::GLOBAL_MASS_DECAY,   &R::GLOBAL_MASS_INIT,
    &R::GLOBAL_MASS_FINAL,     &R::GLOBAL_POINT_SOURCE,    &R::GLOBAL_MASS_OUT,     &R::GLOBAL_GW_MASS,
    &R::global_precip_mass,    &R::global_vok_gain_mass,   &R::global_vok_loss_mass,  &R::event_ov_lake_mass,
    &R::OV_LAKE_MASS,
};

// Grown only when soil constituent transport is on; without it these arrays keep the size they
// had, so code that indexes them by constituent must check the same switch.
constexpr list_1d soil_arrays[] = {
    &R::soil_infil_mass,         &R::soil_surface_exchange_mass, &R::soil_gw_down_mass,
    &R::soil_gw_up_mass,         &R::soil_exfil_mass,            &R::soil_decay_mass,
    &R::soil_mass_final,         &R::soil_mass_error,            &R::event_soil_mass_init,
    &R::event_soil_infil_mass,   &R::event_soil_gw_down_mass,    &R::event_soil_gw_up_mass,
    &R::event_soil_decay_mass,   &R::event_soil_to_water_mass,   &R::event_water_to_soil_mass,
    &R::event_soil_exfil_mass,
    &R::soil_step_decay_mass,    &R::soil_step_gw_down_mass,     &R::soil_step_gw_up_mass,
};

// Grown only when the sediment_contam card is set, one element per constituent like the balance
// arrays.
constexpr list_1d sediment_arrays[] = {
    &R::sed_attached_susp,  &R::sed_attached_total,       &R::soil_sed_mass,
    &R::event_soil_sed_mass, &R::ov_sed_source_mass,      &R::event_ov_sed_source_mass,
    &R::ov_sed_source_step, &R::sed_attached_out,         &R::event_sed_attached_out,
};

using list_2d = safe_array_2d<double> R::*;

// Rows of the contaminant block reader (the VOK call grows them).
constexpr list_2d block_cell_arrays[] = {&R::ov_disp, &R::ov_decay, &R::ov_uptake, &R::land_mass,
                                         &R::gw_conc, &R::soil_partition_coef};
// Grown in both the contaminant and the nutrient call, whatever the soil and sediment cards say.
constexpr list_2d step_cell_arrays[] = {&R::cell_vok_mass,   &R::cell_precip_mass,        &R::cell_subsurface_mass,
                                        &R::cell_chan_mass,  &R::cell_infil_mass,         &R::cell_decay_mass,
                                        &R::cell_soil_exchange_mass, &R::cell_soil_infil_mass};
// These rows follow the soil transport switch, together with soil_arrays and the three soil slice
// arrays.
constexpr list_2d soil_cell_arrays[] = {&R::soil_decay, &R::cell_mixing_mass, &R::cell_soil_work};
constexpr list_2d sediment_cell_arrays[] = {&R::ov_sed_contam_mass, &R::soil_sed_source, &R::cell_sed_diss_mass,
                                            &R::ov_diss_frac, &R::cell_sed_contam_out};

// Adds only the shortfall, so an array that already reaches count is left alone and a repeated
// call changes nothing. With size 2 and count 15 it adds 13 elements.
void grow_to(safe_array<double>& a, int count) {
  if (a.size < count) a.grow(count - a.size);
}

// Only the row count is compared; cells sizes the new rows and never widens rows already there.
void grow_rows_to(safe_array_2d<double>& a, int count, int cells) {
  if (a.rows < count) a.grow(count - a.rows, cells);
}

// New slices start at zero. As with the rows, an array that already has count slices is not
// touched, even if its slices have other dimensions.
void grow_slices_to(safe_array_3d<double>& a, int count, int rows, int columns) {
  if (a.slices < count) a.grow_fill(count - a.slices, 0.0, rows, columns);
}

// Rows count - 8 + 1 .. count of the three adopted arrays: the nutrient
// records' rows where given, owned zero rows otherwise.
void adopt_or_grow(safe_array_2d<double>& a, const std::array<double*, 9>* given, int count, int cells) {
  // Appends nine rows one at a time, so adopted and owned rows can alternate and still keep
  // species order. The caller must first bring the array to exactly the rows of the earlier
  // constituents, because each row lands at the next free index.
  for (int k = 0; k < 9; ++k) {
    double* row = given != nullptr ? (*given)[static_cast<std::size_t>(k)] : nullptr;
    if (row != nullptr) {
      // The row pointer sits at index 1 with an unused null at 0, matching the constituent index,
      // which counts from 1.
      double* table[2] = {nullptr, row};
      a.adopt(1, table, cells);
    } else {
      a.grow(1, cells);
    }
  }
  // Adds owned rows for the soil-only pools, which have no aquatic row to adopt. With 2
  // contaminants and count 15, the loop fills rows 3..11 and this fills 12..15; without those
  // pools it adds nothing.
  grow_rows_to(a, count, cells);
}

bool soil_transport(const constituent_arrays_target& v) { return v.project.soil_con_trans != 0; }

// The per-cell work arrays and the one-constituent soil work copies, once.
void make_work_arrays(const constituent_arrays_target& v, int cells, int layers) {
  // This array doubles as the marker that the work arrays exist: alloc_constituent_arrays calls
  // this function only while it is null.
  alloc_1d_double(v.constituents.ov_point_flow, cells, "ov_point_flow");
  alloc_1d_double(v.constituents.cell_rain_depth, cells, "cell_rain_depth");
  alloc_1d_double(v.constituents.cell_chan_work, cells, "cell_chan_work");
  for (array1d<double>& w : v.constituents.ov_transport_cell_work) alloc_1d_double(w, cells, "ov_transport_cell_work");
  if (soil_transport(v)) {
    v.constituents.soil_layer_thickness.grow(layers);
    v.constituents.soil_layer_bottom.grow(layers);
    v.constituents.soil_mass_work.grow(cells, layers);
    v.constituents.soil_conc_work.grow(cells, layers);
    v.constituents.soil_diss_factor_work.grow(cells, layers);
    v.constituents.soil_cell_work.grow(cells);
  }
  if (v.project.contam_map_on) alloc_1d_double(v.constituents.contam_map, cells, "contam_map");
  // Made only if it does not exist yet, and with a size of at least 1 even when no sediment class
  // is defined.
  if (v.project.sediment_contam && !v.constituents.outlet_sed_volume)
    alloc_1d_double(v.constituents.outlet_sed_volume, std::max(v.sediment.sed_options.num_sed_classes, 1),
                    "outlet_sed_volume");
}

}  // namespace

int vok_soil_only_pools(const constituent_arrays_target& v) { return soil_transport(v) && v.project.nutrients ? 4 : 0; }

// New constituents are appended after those already counted, so call order fixes the index. Two
// contaminants followed by a nutrient call with the soil-only pools give contaminants 1..2,
// aquatic species 3..11 and pools 12..15.
void alloc_constituent_arrays(const constituent_arrays_target& v, int n, int cells, int vok_call,
                              const vok_constituent_rows* vok_rows) {
  const int p = vok_soil_only_pools(v);
  if (vok_call) n = 9 + p;
  if (n < 0) n = 0;
  if (cells < 0) cells = 0;
  // Layers 0..num_soil_layers of the soil arrays; the column of a method-3
  // cell never holds more than the count settled at set-up.
  const int layers = std::max(v.constituents.num_soil_layers, 0) + 1;
  if (!v.constituents.ov_point_flow) make_work_arrays(v, cells, layers);

  // The old count must be read before num_constituents is updated below; before + 1 .. count is
  // the range this call adds.
  const int before = v.constituents.num_constituents;
  const int count = before + n;

  for (list_1d a : balance_arrays) grow_to(v.constituents.*a, count);
  grow_to(v.constituents.precip_conc, count);
  grow_to(v.constituents.water_soil_partition_coef, count);

  // Counts and types.
  v.constituents.num_constituents = count;
  // Type 1 marks a contaminant and 2 a nutrient species; the soil-only pools are first given 2 and
  // changed to 3 further down.
  const int type = vok_call ? 2 : 1;
  // Earlier constituents with no type entry get 0 first, so that the next line gives the new type
  // only to the indexes added here.
  if (v.constituents.constituent_type.size < before)
    grow_fill_safe_array(v.constituents.constituent_type, before - v.constituents.constituent_type.size, 0);
  grow_fill_safe_array(v.constituents.constituent_type, count - v.constituents.constituent_type.size, type);
  if (vok_call) {
    v.constituents.num_vok_constituents = n;
    v.constituents.first_vok_constituent = 0;
    // Searches for the first type 2 entry, so the types must already be filled in. The soil-only
    // pools are then found at a fixed offset of nine: with the first species at 3, they are
    // 12..15.
    for (int c = 1; c <= v.constituents.num_constituents && v.constituents.first_vok_constituent == 0; ++c)
      if (v.constituents.constituent_type[c] == 2) v.constituents.first_vok_constituent = c;
    for (int i = 0; i < p; ++i) v.constituents.constituent_type[v.constituents.first_vok_constituent + 9 + i] = 3;
  } else {
    v.constituents.num_contaminants = n;
  }

  // Per-cell arrays: the three species arrays adopt the nutrient rows.
  if (vok_call) {
    // Pads the three arrays to the old count first; otherwise the adopted rows would land on the
    // indexes of earlier constituents.
    for (list_2d a : {&R::ov_conc, &R::ov_max_conc, &R::ov_mass}) grow_rows_to(v.constituents.*a, before, cells);
    adopt_or_grow(v.constituents.ov_conc, vok_rows ? &vok_rows->conc : nullptr, count, cells);
    adopt_or_grow(v.constituents.ov_max_conc, vok_rows ? &vok_rows->maxconc : nullptr, count, cells);
    adopt_or_grow(v.constituents.ov_mass, vok_rows ? &vok_rows->mass : nullptr, count, cells);
  } else {
    for (list_2d a : {&R::ov_conc, &R::ov_max_conc, &R::ov_mass}) grow_rows_to(v.constituents.*a, count, cells);
  }
  for (list_2d a : block_cell_arrays) grow_rows_to(v.constituents.*a, count, cells);
  for (list_2d a : step_cell_arrays) grow_rows_to(v.constituents.*a, count, cells);

  if (soil_transport(v)) {
    for (list_1d a : soil_arrays) grow_to(v.constituents.*a, count);
    for (list_2d a : soil_cell_arrays) grow_rows_to(v.constituents.*a, count, cells);
    grow_slices_to(v.constituents.soil_conc, count, cells, layers);
    grow_slices_to(v.constituents.soil_diss_factor, count, cells, layers);
    if (vok_call) {
      // The same padding as for the species rows: the first pool must land at slice before + 1.
      grow_slices_to(v.constituents.soil_mass, before, cells, layers);
      // The count test ends the loop early when there are no soil-only pools: only nine
      // constituents are added then, so the last four of the 13 pools are not taken.
      for (int k = 0; k < 13 && v.constituents.soil_mass.slices < count; ++k) {
        double** pool = vok_rows != nullptr ? vok_rows->soil_pools[static_cast<std::size_t>(k)] : nullptr;
        if (pool != nullptr) {
          double** const table[2] = {nullptr, pool};
          v.constituents.soil_mass.adopt(1, table, cells, layers);
        } else {
          v.constituents.soil_mass.grow_fill(1, 0.0, cells, layers);
        }
      }
    }
    // Does all the growing of soil_mass in the contaminant call; after the nutrient loop it finds
    // nothing left to add.
    grow_slices_to(v.constituents.soil_mass, count, cells, layers);
  }

  if (v.project.sediment_contam) {
    // A negative class count is taken as 0, so the slices below never get a negative column count.
    const int classes = std::max(v.sediment.sed_options.num_sed_classes, 0);
    for (list_1d a : sediment_arrays) grow_to(v.constituents.*a, count);
    for (list_2d a : sediment_cell_arrays) grow_rows_to(v.constituents.*a, count, cells);
    grow_slices_to(v.constituents.ov_sed_contam_conc, count, cells, classes);
    grow_slices_to(v.constituents.ov_sed_attached_frac, count, cells, classes);
  }
}
