// The constituents' point series of the hydrograph step: per hydrograph
// location the channel concentration of every constituent, and the
// dissolved (and sediment-bound) mass rate past the node; then a block of
// each contaminant's channel link/node files.
#include <cstddef>
#include <cstdio>

#include "output/hydrographs.h"
#include "output/linknode_files.h"
#include "output/output_view.h"

namespace {

// The flat element of hydrograph location i, or -1 outside the channel rows.
int location_element(const output_view& v, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  if (v.output.hlink.size() <= k || v.output.hnode.size() <= k) return -1;
  const int e = v.output.hlink[k] * v.channel.node_extent + v.output.hnode[k];
  return e >= 0 && e < v.constituents.chan_flat_size ? e : -1;
}

double flat_value(const array2d<double>& a, int c, int e) {
  const std::size_t k = static_cast<std::size_t>(c);
  return a && a.rows() > k && a.cols() > static_cast<std::size_t>(e) ? a[k][static_cast<std::size_t>(e)] : 0.0;
}

// One line: the time, then, when the run keeps channel constituent tables,
// per location i and constituent c the values `put(i, c, e)` writes for the
// location's channel element e.
template <class F>
void write_constituent_line(std::FILE* f, const output_view& v, bool tables, F put) {
  write_location_time(f, v);
  for (int i = 1; tables && i <= v.output.nhyd; ++i) {
    const int e = location_element(v, i);
    if (e < 0) continue;
    for (int c = 1; c <= v.constituents.num_constituents; ++c) put(i, c, e);
  }
  std::fputs("\n", f);
}

// The discharge (m3/s) at hydrograph location i; 0 outside the tables.
double location_discharge(const output_view& v, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  if (v.output.hlink.size() <= k || v.output.hnode.size() <= k) return 0.0;
  const std::size_t node = static_cast<std::size_t>(v.output.hnode[k]), link = static_cast<std::size_t>(v.output.hlink[k]);
  return v.channel.qp && v.channel.qp.rows() > node && v.channel.qp.cols() > link ? v.channel.qp[node][link] : 0.0;
}

}  // namespace

void write_constituent_series(const output_view& v) {
  // Without channel constituents there is nothing to give at the nodes: the
  // lines keep the time column alone, as the other location files of a run
  // without channel routing do.
  const bool tables = v.constituents.chan_con_trans && v.constituents.chan_contam_ready;
  if (std::FILE* f = v.files.out_con_location_file.stream)
    write_constituent_line(f, v, tables, [&](int, int c, int e) {
      const double val = v.constituents.chan_conc.row_length(c) > e ? v.constituents.chan_conc.row(c)[e] : 0.0;
      std::fprintf(f, "%12.6lf ", val);
    });
  if (std::FILE* f = v.files.out_mass_location_file.stream) {
    // The run's first line comes before any transport step has moved mass:
    // its rate is the discharge times the concentration the line beside it
    // gives, as a step's rate lies between them at its start and end.
    const bool first = v.output.mass_rate_lines == 0;
    write_constituent_line(f, v, tables, [&](int location, int c, int e) {
      double rate = flat_value(v.constituents.dissolved_chan_flux, c, e);
      if (first) {
        const double conc = v.constituents.chan_conc.row_length(c) > e ? v.constituents.chan_conc.row(c)[e] : 0.0;
        rate = location_discharge(v, location) * conc;
      }
      std::fprintf(f, "%12.6lf ", rate);
      if (v.project.sediment_contam) std::fprintf(f, "%12.6lf ", flat_value(v.constituents.attached_chan_flux, c, e));
    });
    ++v.output.mass_rate_lines;
  }
  if (!tables) return;
  for (std::size_t c = 1; c < v.output.contam_chan_writers.size(); ++c) {
    auto& row = v.output.contam_chan_writers[c];
    for (int w = 1; w <= 2; ++w)
      if (row[static_cast<std::size_t>(w)].source_kind > 0) write_linknode_step(row[static_cast<std::size_t>(w)]);
  }
}
