// The constituents' point series of the hydrograph step: per hydrograph
// location the channel concentration of every constituent, and the
// dissolved (and sediment-bound) mass rate past the node; then a block of
// each contaminant's channel link/node files.
#include <cstddef>
#include <cstdio>

#include "output/hydrographs.h"
#include "output/linknode_files.h"
#include "run/model_state.h"

namespace {

// The flat element of hydrograph location i, or -1 outside the channel rows.
int location_element(const model_state& ms, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  if (ms.hlink.size() <= k || ms.hnode.size() <= k) return -1;
  const int e = ms.hlink[k] * ms.node_extent + ms.hnode[k];
  return e >= 0 && e < ms.chan_flat_size ? e : -1;
}

double flat_value(const array2d<double>& a, int c, int e) {
  const std::size_t k = static_cast<std::size_t>(c);
  return a && a.rows() > k && a.cols() > static_cast<std::size_t>(e) ? a[k][static_cast<std::size_t>(e)] : 0.0;
}

// One line: the time, then, when the run keeps channel constituent tables,
// per location and constituent the values `put` writes.
template <class F>
void write_constituent_line(std::FILE* f, const model_state& ms, bool tables, F put) {
  write_location_time(f, ms);
  for (int i = 1; tables && i <= ms.nhyd; ++i) {
    const int e = location_element(ms, i);
    if (e < 0) continue;
    for (int c = 1; c <= ms.num_constituents; ++c) put(c, e);
  }
  std::fputs("\n", f);
}

}  // namespace

void write_constituent_series(model_state& ms) {
  // Without channel constituents there is nothing to give at the nodes: the
  // lines keep the time column alone, as the other location files of a run
  // without channel routing do.
  const bool tables = ms.chan_con_trans && ms.chan_contam_ready;
  if (std::FILE* f = ms.out_con_location_file.stream)
    write_constituent_line(f, ms, tables, [&](int c, int e) {
      const double v = ms.chan_conc.row_length(c) > e ? ms.chan_conc.row(c)[e] : 0.0;
      std::fprintf(f, "%12.6lf ", v);
    });
  if (std::FILE* f = ms.out_mass_location_file.stream)
    write_constituent_line(f, ms, tables, [&](int c, int e) {
      std::fprintf(f, "%12.6lf ", flat_value(ms.dissolved_chan_flux, c, e));
      if (ms.project.sediment_contam) std::fprintf(f, "%12.6lf ", flat_value(ms.attached_chan_flux, c, e));
    });
  if (!tables) return;
  for (std::size_t c = 1; c < ms.contam_chan_writers.size(); ++c) {
    auto& row = ms.contam_chan_writers[c];
    for (int w = 1; w <= 2; ++w)
      if (row[static_cast<std::size_t>(w)].source_kind > 0) write_linknode_step(row[static_cast<std::size_t>(w)]);
  }
}
