// Nutrient outputs at the hydrograph locations: the channel totals and, per
// aquatic species, a concentration and a mass file.
#include <array>
#include <string>

#include "output/open_run_files.h"
#include "output/output_view.h"
#include "base/error_record.h"
#include "transport/vok_names.h"

namespace {

// Opens one species file; on failure explains which species and file, and
// stores code 4 with the role.
bool open_species_file(file_handle& handle, int species, const std::string& name, const char* kind) {
  if (open_file_handle(handle, name, "w")) return true;
  std::string text = std::string("Error opening nutrient ") + kind +
                     " output file (hydrograph style )\nfor the " + vok_aquatic_names[static_cast<std::size_t>(species)] +
                     " hydrograph file. \nGiven filename: " + name + "\n";
  print_message(summary_log, text);
  error_record.set(err_file_open, std::string("nutrient ") + kind, name);
  return false;
}

}  // namespace

void open_nutrient_hydrograph_files(const output_view& v) {
  if (!open_file_rows(v, nutrient_total_rows())) return;
  const vok_container* vok = v.constituents.vok;
  if (vok == nullptr) return;
  for (int s = 0; s < vok_output_species; ++s) {
    const vok_output_slot& out = vok->hyd_outputs[s];
    if (!out.on) continue;
    if (!open_species_file(v.out_hyd_conc_files[s], s, out.file_name + ".conc", "concentration")) return;
    if (!open_species_file(v.out_hyd_mass_files[s], s, out.file_name + ".mass", "mass")) return;
  }
}
