/*
 * Resets and releases the card records. For project cards and sediment options release comes
 * before reset, so that files and containers held from an earlier use are let go while the record
 * still refers to them.
 */
#include "run/cards.h"

#include "output/xy_records.h"
#include "transport/vok_container.h"

void init_general_cards(general_cards& g) { g = general_cards{}; }

void init_project_cards(project_cards& p) {
  // Releases whatever a previous use left (container, sorption table, XY
  // records, spare file), then starts from a record with every member zero.
  free_project_cards(p);
  p = project_cards{};
  init_file_handle(p.spare_file);
  init_xy_output(p.xy_output);
  init_xy_input(p.xy_input);
}

void free_project_cards(project_cards& p) {
  p.vok_sorption_coefs.reset();
  // The container's contents are freed through the live object, so this must precede the reset; a
  // repeated call then skips the block.
  if (p.nutrient_container) {
    free_vok_container(*p.nutrient_container);
    p.nutrient_container.reset();
  }
  free_xy_input(p.xy_input);
  close_xy_output(p.xy_output);
  close_file_handle(p.spare_file);
}

void init_sediment_options(sediment_options& s) {
  close_sediment_files(s);
  s.erosion_on = s.erosion_method = s.adjust_channel_bed = 0;
  s.water_temp = s.viscosity_term = 0.0;
  s.num_sed_classes = s.net_sed_volume_on = s.vol_sed_susp_on = s.max_sed_flux_on = 0;
  for (std::string& n : s.output_names) n.clear();
}

// Files are released last to first.
void close_sediment_files(sediment_options& s) {
  for (auto it = s.output_files.rbegin(); it != s.output_files.rend(); ++it) free_file_handle(*it);
}
