// Set-up of soil erosion (card soil_erosion): the overland sediment record,
// the size classes of the SEDIMENTS table with their densities and settling
// velocities, the per-cell SOIL_EROSION_PROPS values, and the output files.
#include <cstdio>
#include <string>

#include "input/card_catalogue.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "input/mapping_tables.h"
#include "base/error_codes.h"
#include "base/error_record.h"
#include "transport/overland_sediment.h"
#include "transport/sediment_classes.h"
#include "transport/sediment_view.h"

namespace {

// Returns false every time, so a bool function can report, set the stop flag and fail in one
// return statement. Callers that return a count call it for its effect and then return 0.
bool stop_with(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  error_record.stop = 1;
  return false;
}

// The presence entry counts only while the mapping table card is on and names a file. The entry is
// used as an index without a range check, so callers must pass a valid checklist number.
bool table_present(const sediment_view& v, int entry) {
  return v.project.mapping_table_on != 0 && !v.project.mapping_table.empty() &&
         v.input.mapping_table_presence[static_cast<std::size_t>(entry)] != 0;
}

// Opens one output; on failure stores code 4 with the role and the name.
bool open_output(file_handle& f, const std::string& name, const char* mode, const char* role) {
  if (open_file_handle(f, name, mode)) return true;
  error_record.set(err_file_open, role, name);
  error_record.stop = 1;
  return false;
}

// A class needs a specific gravity above 1 (a grain that sinks) and a
// diameter above 0; the densities, velocities and capacities divide by both.
bool check_classes(const sediment_view& v, const ov_sed& sed, int n) {
  // Classes are numbered from 1, and the first bad one ends the check, so the message names a
  // single class even if several are wrong.
  for (int c = 1; c <= n; ++c) {
    const double g = sed.spec_grav[static_cast<std::size_t>(c)];
    const double d = sed.part_diam[static_cast<std::size_t>(c)];
    // Written as the passing case so that a NaN, which fails both comparisons, falls through to
    // the error. A specific gravity of exactly 1.0 is refused too.
    if (g > 1.0 && d > 0.0) continue;
    char text[512];
    std::snprintf(text, sizeof text,
                  "Error: mapping table file %s: sediment class %d of the SEDIMENTS table has specific gravity %g "
                  "and particle diameter %g mm; a class needs a specific gravity above 1 and a diameter above 0.\n",
                  v.project.mapping_table.c_str(), c, g, d);
    return stop_with(text);
  }
  return true;
}

// The sizes given are the highest index used, not a count: derive_classes later writes slots 0 to
// n of the class rows. The arrays under a card condition must keep the same condition in
// arrays_made.
void alloc_class_arrays(const sediment_view& v, int cells, int n) {
  ov_sed& sed = *v.sediment.ov_sediment;
  const project_cards& p = v.project;
  if (p.max_sed_flux_on) {
    alloc_2d_double(cells, n, sed.ov_qsmax, "ov_sed->ov_qsmax");
    alloc_1d_double(sed.ov_qsmax_total, cells, "ov_sed->ov_qsmax_total");
  }
  if (p.net_sed_volume_on) alloc_1d_double(sed.ov_net_sed, cells, "ov_sed->ov_net_sed");
  if (p.vol_sed_susp_on) {
    alloc_2d_double(cells, n, sed.ov_qsconc, "ov_sed->ov_qsconc");
    alloc_1d_double(sed.ov_conc, cells, "ov_sed->ov_conc");
  }
  alloc_1d_double(sed.qsx, cells, "ov_sed->qsx");
  alloc_1d_double(sed.qsy, cells, "ov_sed->qsy");
  for (auto* a : {&sed.tc_coeff, &sed.tc_exp, &sed.tc_crit, &sed.splash_K, &sed.detach_coef, &sed.detach_exp,
                  &sed.detach_crit, &sed.sed_K})
    alloc_1d_double(*a, cells, "ov_sed erosion properties");
  alloc_3d_double(cells, n, 4, sed.vol_sed, "ov_sed->vol_sed");
  alloc_3d_double(cells, n, 4, sed.sed_fract, "ov_sed->sed_fract");
  alloc_2d_double(n, 4, sed.tot_sed, "ov_sed->tot_sed");
  alloc_1d_int(sed.sed_class, n, "sed_class");
  alloc_2d_double(n, 4, v.sediment.GLOBAL_MASS_SED, "GLOBAL_MASS_SED");
  alloc_2d_double(n, 4, v.sediment.GLOBAL_VOL_SED, "GLOBAL_VOL_SED");
  alloc_1d_int(v.sediment.sand, n, "sand");
  alloc_2d_double(cells, n, v.sediment.ov_sed_conc, "ov_sed_conc");
  alloc_2d_double(cells, n, v.sediment.ov_sed_vol_deposited, "ov_sed_vol_deposited");
  alloc_2d_double(cells, n, v.sediment.ov_sed_vol_eroded, "ov_sed_vol_eroded");
  alloc_2d_double(cells, n, sed.ov_qsvol, "ov_sed->ov_qsvol");
}

// An array that tests false after allocation means memory ran out. Arrays tied to a card are
// tested only when that card is on, otherwise an output nobody asked for would be taken for a
// failed allocation.
bool arrays_made(const sediment_view& v) {
  const ov_sed& s = *v.sediment.ov_sediment;
  const project_cards& p = v.project;
  return s.qsx && s.qsy && s.tc_coeff && s.tc_exp && s.tc_crit && s.splash_K && s.detach_coef && s.detach_exp &&
         s.detach_crit && s.sed_K && s.vol_sed && s.sed_fract && s.tot_sed && s.sed_class && s.ov_qsvol &&
         v.sediment.sand && v.sediment.ov_sed_vol_eroded && v.sediment.ov_sed_vol_deposited &&
         (!p.max_sed_flux_on || (s.ov_qsmax && s.ov_qsmax_total)) && (!p.net_sed_volume_on || s.ov_net_sed) &&
         (!p.vol_sed_susp_on || (s.ov_qsconc && s.ov_conc));
}

// One slot more than n lets class c sit at index c. The assign also wipes earlier values, lake
// flags included, so flags must be filled after this call.
void size_event_record(sediment_events& e, int n) {
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  for (auto* v : {&e.eroded, &e.deposited, &e.suspended, &e.outlet, &e.into_channels, &e.to_lakes,
                  &e.event_into_channels})
    v->assign(size, 0.0);
  e.lake_flag.assign(size, 0);
}

// Densities, settling velocities and the fine/sand split of the classes.
bool derive_classes(const sediment_view& v, int n) {
  ov_sed& sed = *v.sediment.ov_sediment;
  alloc_1d_double(v.sediment.settling_velocity, n, "settling_velocity");
  alloc_1d_double(v.sediment.particle_density, n, "particle_density");
  if (!v.sediment.settling_velocity || !v.sediment.particle_density)
    return stop_with("Error: the sediment classes do not fit in memory.\n");
  // This term is worked out from the water temperature in open_overland_sediment, which therefore
  // has to run before the velocities are derived.
  const double nu = v.sediment.sed_options.viscosity_term;
  for (int c = 1; c <= n; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    v.sediment.particle_density[k] = particle_density(sed.spec_grav[k]);
    // The table gives diameters in mm and the velocity is worked in metres: 0.25 mm is passed as
    // 0.00025.
    v.sediment.settling_velocity[k] = settling_velocity(sed.spec_grav[k], sed.part_diam[k] / 1000.0, nu);
  }
  // Here the diameters go in as read, in mm, without the division used for the velocity.
  const class_split split = split_sediment_classes(sed.part_diam.data(), n, v.project.sand_size);
  v.sediment.num_fine_classes = split.num_fine;
  v.sediment.num_sand_classes = split.num_sand;
  for (int c = 0; c <= n; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    v.sediment.sand[k] = split.sand[k];
    sed.sed_class[k] = split.sed_class[k];
  }
  return true;
}

}  // namespace

// Stops at the first file that fails, leaving the later ones unopened. The handle numbers follow
// the order of output_names, so both must change together; number 2, net sediment volume, is not
// opened here.
void open_sediment_outputs(const sediment_view& v) {
  const project_cards& p = v.project;
  sediment_options& o = v.sediment.sed_options;
  if (p.vol_sed_susp_on && !open_output(o.output_files[0], p.vol_sed_susp, "w", "output suspended sediment")) return;
  if (p.max_sed_flux_on && v.general.map_type != 0 &&
      !open_output(o.output_files[1], p.max_sed_flux, "w", "output sediment flux"))
    return;
  if (!open_output(o.output_files[3], p.outlet_sed_flux, "w", "outlet sediment hydrograph")) return;
  if (p.outlet_sed_tss_on && !open_output(o.output_files[4], p.outlet_sed_tss, "w", "outlet sediment tss file")) return;
  if (!(p.in_sed_loc_on && v.sediment.chan_sediment)) return;
  // The list of locations is opened for reading before its output is created, so a missing list
  // leaves no empty result file behind.
  if (!open_output(v.in_sed_loc_file, p.in_sed_loc, "r", "input sed. hydrograph locations")) return;
  if (!open_output(v.sed_location_out_file, p.out_sed_loc, "w", "output sed. hydrograph locations")) return;
  // The result can be dropped because a failure is already in error_record, which
  // open_overland_sediment checks afterwards.
  if (p.out_tss_loc_on)
    open_output(o.output_files[5], p.out_tss_loc, "w", "output sediment tss hydrograph locations");
}

// False means either that erosion is off or that an error was recorded; only error_record tells
// the two apart.
bool open_overland_sediment(const sediment_view& v) {
  const project_cards& p = v.project;
  if (!p.soil_erosion) return false;
  // Replaces and frees any earlier record, so pointers into the old arrays do not survive this
  // call.
  v.sediment.ov_sediment = std::make_unique<ov_sed>();  // every array empty, the step totals 0
  sediment_options& o = v.sediment.sed_options;

  // The reader holds the value to the transport capacity methods 1 to 6:
  // sediment classes carried as overland constituents (10 and above) move no
  // sediment and have no constituent arrays to travel in.
  o.erosion_on = 1;
  o.erosion_method = p.soil_erosion_value;
  v.sediment.sed_mode = 1;

  o.net_sed_volume_on = p.net_sed_volume_on;
  o.vol_sed_susp_on = p.vol_sed_susp_on;
  o.max_sed_flux_on = p.max_sed_flux_on;
  o.output_names = {p.vol_sed_susp, p.max_sed_flux, p.net_sed_volume, p.outlet_sed_flux, p.outlet_sed_tss,
                    p.out_tss_loc};
  // Negative temperatures are raised to 0 before the viscosity is computed: -5 becomes 0, while 12
  // stays 12.
  o.water_temp = p.water_temp < 0.0 ? 0.0 : p.water_temp;
  o.viscosity_term = water_kinematic_viscosity(o.water_temp);

  open_sediment_outputs(v);
  // Looks at the shared record, not at the opening alone, so an error already standing before this
  // call also gives false.
  return !(error_record.stop || error_record.code != 0);
}

// Returns the number of classes, or 0 on any failure. It needs the record made by
// open_overland_sediment, and its result is the n that finish_overland_sediment expects.
int read_sediment_classes(const sediment_view& v) {
  const project_cards& p = v.project;
  ov_sed& sed = *v.sediment.ov_sediment;
  int n = 0;
  if (p.mapping_table_on && !p.mapping_table.empty()) read_sediment_table(p.mapping_table, n, sed);
  // An error that stopped the table reader is kept as it is; going on with n at 0 would report a
  // missing table on top of it.
  if (error_record.stop) return 0;
  if (n <= 0) {
    report_code(err_sediments_missing);
    return 0;
  }
  v.sediment.sed_options.num_sed_classes = n;
  // Bad classes are refused before the per-cell arrays are allocated, as their size grows with
  // cells times classes.
  if (!check_classes(v, sed, n)) return 0;
  alloc_class_arrays(v, v.grid.num_cells, n);
  if (!arrays_made(v)) {
    stop_with("Error: the overland sediment arrays do not fit in memory.\n");
    return 0;
  }
  return n;
}

bool erosion_props_listed(const sediment_view& v) {
  if (table_present(v, checklist_soil_erosion)) return true;
  report_code(err_erosion_props_missing);
  return false;
}

// Runs after read_sediment_classes, whose allocations it fills: tot_sed, sand and sed_class must
// already exist for classes up to n.
void finish_overland_sediment(const sediment_view& v, int n) {
  ov_sed& sed = *v.sediment.ov_sediment;
  alloc_1d_int(v.sediment.channel_cells, v.grid.num_cells, "channel_cells");
  for (int c = 1; c <= n; ++c) sed.tot_sed[static_cast<std::size_t>(c)][0] = 0.0;
  if (!derive_classes(v, n)) return;
  // Has to stand between derive_classes, which fills the sand flags, and the loop below, which
  // copies them: sizing the record later would reset every lake flag to 0.
  size_event_record(v.sediment.sed_events, n);
  for (int c = 1; c <= n; ++c)
    v.sediment.sed_events.lake_flag[static_cast<std::size_t>(c)] = v.sediment.sand[static_cast<std::size_t>(c)];
}
