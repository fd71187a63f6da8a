// The contaminants' own outputs (card all_contam_output): per contaminant an
// overland concentration map and mass map, and a channel concentration file
// and mass file, each named after the contaminant's output name.
#include <cstddef>
#include <cstdio>
#include <string>

#include "output/linknode_files.h"
#include "output/map_writer.h"
#include "output/output_steps.h"
#include "output/output_view.h"
#include "base/error_record.h"

namespace {

// An index past the end of the name table gives an empty string instead of an out-of-range read.
std::string output_name(const output_view& v, int c) {
  const std::size_t k = static_cast<std::size_t>(c);
  return k < v.constituents.contam_output_names.size() ? v.constituents.contam_output_names[k] : std::string();
}

// Views row c in place, so the span holds only while the array keeps its storage. Element 0 is
// included, which lets cell numbers from 1 index the span directly: with 100 cells the row needs
// 101 values, and a row of 100 gives an empty span.
std::span<const double> cell_values(const safe_array_2d<double>& a, int c, int cells) {
  if (a.row_length(c) <= cells) return {};
  return {a.row(c), static_cast<std::size_t>(cells) + 1};
}

}  // namespace

// Counts the constituents of type 1, then takes constituents 1 to that count as the contaminants,
// so those of type 1 must come first in the numbering. The first map that fails to open ends the
// set-up with the later ones unopened.
void setup_contaminant_maps(const output_view& v) {
  int count = 0;
  for (int c = 1; c <= v.constituents.constituent_type.size; ++c)
    if (v.constituents.constituent_type[c] == 1) ++count;
  // Stored before the early return because setup_contaminant_channel_outputs reads it, so this
  // function has to run first.
  v.output.contaminant_count = count;
  if (count == 0) return;
  // One row more than the count and three slots per row, since contaminants and their two maps are
  // both numbered from 1.
  v.output.contam_map_writers = std::vector<std::array<map_writer, 3>>(static_cast<std::size_t>(count) + 1);
  // Spaces the object ids between contaminants: with n = 3, contaminant 2 gets 5003 and 5004.
  const int n = v.constituents.num_constituents;
  const int format = map_format_of_type(v.general.map_type);
  for (int c = 1; c <= count; ++c) {
    auto& row = v.output.contam_map_writers[static_cast<std::size_t>(c)];
    const std::string folder = output_name(v, c);
    const struct {
      const safe_array_2d<double>& values;
      const char* part;
      const char* stem;
    } maps[] = {{v.constituents.ov_conc, ".conc", "conc"}, {v.constituents.ov_mass, ".mass", "mass"}};
    for (int k = 1; k <= 2; ++k) {
      map_writer& w = row[static_cast<std::size_t>(k)];
      init_map_writer(w);
      w.row_values = cell_values(maps[k - 1].values, c, v.grid.num_cells);
      w.scale = 1000.0;
      char name[32];
      // Contaminant 3 gives conc_03 and mass_03.
      std::snprintf(name, sizeof name, "%s_%02d", maps[k - 1].stem, c);
      // Object ids 5000 + (c - 1) x n for the concentration, one more for the mass.
      if (!open_map_writer(w, format, folder, maps[k - 1].part, 4999 + k + (c - 1) * n, name, v)) return;
    }
  }
}

void setup_contaminant_channel_outputs(const output_view& v) {
  const int count = v.output.contaminant_count;
  if (count == 0 || !v.constituents.chan_contam_ready) return;
  v.output.contam_chan_writers = std::vector<std::array<linknode_writer, 3>>(static_cast<std::size_t>(count) + 1);
  // With channel lakes off the count is 0, which also makes lake_row return null for both
  // quantities.
  const int lakes = v.channel.chan_lakes_on ? v.constituents.chan_lake_count : 0;
  const int* lake2link = v.channel.lakes.lake2link ? v.channel.lakes.lake2link.data() : nullptr;
  for (int c = 1; c <= count; ++c) {
    const std::size_t k = static_cast<std::size_t>(c);
    auto& row = v.output.contam_chan_writers[k];
    const std::string name = output_name(v, c);
    // Null without lakes, or when the array has no row c; rows count from 1, so row c needs more
    // than c rows.
    const auto lake_row = [&](const array2d<double>& a) -> const double* {
      return lakes > 0 && a && a.rows() > k ? a[k] : nullptr;
    };
    const struct {
      linknode_kind kind;
      const safe_array_2d<double>& nodes;
      const double* lake;
      const char* extension;
    } outputs[] = {{linknode_concentration, v.constituents.chan_conc, lake_row(v.constituents.lake_conc), ".conc"},
                   {linknode_mass, v.constituents.chan_node_mass, lake_row(v.constituents.lake_mass), ".mass"}};
    // Slot 1 takes the concentration and slot 2 the mass, the same two slots
    // write_constituent_series steps through.
    for (int w = 1; w <= 2; ++w) {
      const auto& o = outputs[w - 1];
      linknode_writer& writer = row[static_cast<std::size_t>(w)];
      init_linknode_writer(writer);
      // A row too short for the flat channel elements leaves its writer as initialised, with
      // nothing bound and no file opened.
      if (o.nodes.row_length(c) < v.constituents.chan_flat_size) continue;
      bind_linknode_flat(writer, o.kind, o.nodes.row(c), v.channel.nx1.data(), v.channel.og_nx1.data(),
                         v.channel.ltype.data(), lake2link, o.lake, o.lake != nullptr ? lakes : 0, v.channel.num_links,
                         v.channel.node_extent);
      open_linknode_writer(writer, name, ".chan", o.extension, 1.0);
    }
  }
}
