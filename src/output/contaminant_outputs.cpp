// The contaminants' own outputs (card all_contam_output): per contaminant an
// overland concentration map and mass map, and a channel concentration file
// and mass file, each named after the contaminant's output name.
#include <cstddef>
#include <cstdio>
#include <string>

#include "output/output_steps.h"
#include "run/error_record.h"
#include "run/model_state.h"

namespace {

std::string output_name(const model_state& ms, int c) {
  const std::size_t k = static_cast<std::size_t>(c);
  return k < ms.contam_output_names.size() ? ms.contam_output_names[k] : std::string();
}

std::span<const double> cell_values(const safe_array_2d<double>& a, int c, int cells) {
  if (a.row_length(c) <= cells) return {};
  return {a.row(c), static_cast<std::size_t>(cells) + 1};
}

}  // namespace

void setup_contaminant_maps(model_state& ms) {
  int count = 0;
  for (int c = 1; c <= ms.constituent_type.size; ++c)
    if (ms.constituent_type[c] == 1) ++count;
  ms.contaminant_count = count;
  if (count == 0) return;
  ms.contam_map_writers = std::vector<std::array<map_writer, 3>>(static_cast<std::size_t>(count) + 1);
  const int n = ms.num_constituents;
  const int format = map_format_of_type(ms.general.map_type);
  for (int c = 1; c <= count; ++c) {
    auto& row = ms.contam_map_writers[static_cast<std::size_t>(c)];
    const std::string folder = output_name(ms, c);
    const struct {
      const safe_array_2d<double>& values;
      const char* part;
      const char* stem;
    } maps[] = {{ms.ov_conc, ".conc", "conc"}, {ms.ov_mass, ".mass", "mass"}};
    for (int k = 1; k <= 2; ++k) {
      map_writer& w = row[static_cast<std::size_t>(k)];
      init_map_writer(w);
      w.row_values = cell_values(maps[k - 1].values, c, ms.num_cells);
      w.scale = 1000.0;
      char name[32];
      std::snprintf(name, sizeof name, "%s_%02d", maps[k - 1].stem, c);
      // Object ids 5000 + (c - 1) x n for the concentration, one more for the mass.
      if (!open_map_writer(w, format, folder, maps[k - 1].part, 4999 + k + (c - 1) * n, name, ms)) return;
    }
  }
}
