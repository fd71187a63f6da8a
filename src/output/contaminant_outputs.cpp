// The contaminants' own outputs (card all_contam_output): per contaminant an
// overland concentration map and mass map, and a channel concentration file
// and mass file, each named after the contaminant's output name.
#include <cstddef>
#include <cstdio>
#include <string>

#include "output/linknode_files.h"
#include "output/map_writer.h"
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

void setup_contaminant_channel_outputs(model_state& ms) {
  const int count = ms.contaminant_count;
  if (count == 0 || !ms.chan_contam_ready) return;
  ms.contam_chan_writers = std::vector<std::array<linknode_writer, 3>>(static_cast<std::size_t>(count) + 1);
  const int lakes = ms.chan_lakes_on ? ms.chan_lake_count : 0;
  const int* lake2link = ms.lakes.lake2link ? ms.lakes.lake2link.data() : nullptr;
  for (int c = 1; c <= count; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    auto& row = ms.contam_chan_writers[k];
    const std::string name = output_name(ms, c);
    const auto lake_row = [&](const array2d<double>& a) -> const double* {
      return lakes > 0 && a && a.rows() > k ? a[k] : nullptr;
    };
    const struct {
      linknode_kind kind;
      const safe_array_2d<double>& nodes;
      const double* lake;
      const char* extension;
    } outputs[] = {{linknode_concentration, ms.chan_conc, lake_row(ms.lake_conc), ".conc"},
                   {linknode_mass, ms.chan_node_mass, lake_row(ms.lake_mass), ".mass"}};
    for (int w = 1; w <= 2; ++w) {
      const auto& o = outputs[w - 1];
      linknode_writer& writer = row[static_cast<std::size_t>(w)];
      init_linknode_writer(writer);
      if (o.nodes.row_length(c) < ms.chan_flat_size) continue;
      bind_linknode_flat(writer, o.kind, o.nodes.row(c), ms.nx1.data(), ms.og_nx1.data(), ms.ltype.data(), lake2link,
                         o.lake, o.lake != nullptr ? lakes : 0, ms.num_links, ms.node_extent);
      open_linknode_writer(writer, name, ".chan", o.extension, 1.0);
    }
  }
}
