#include "output/sewer_outputs.h"

#include "output/hydrographs.h"
#include "output/location_lists.h"
#include "output/output_view.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_work.h"

namespace {

constexpr const char* missing_field = "0  -999.999   ";

// Pipes of superlink l as the solver holds them: the computational pipes with
// SUPERLINK_C_OPT, the input pipes otherwise; 0 for a superlink outside the
// network.
int pipes_of(const output_view& v, int l) {
  const superlink_network& net = v.sewer;
  const array1d<int>& counts = v.project.superlink_c_opt ? net.superlink_cnodes : net.nnodes;
  if (l < 1 || l > net.n_slink || !counts || static_cast<std::size_t>(l) >= counts.size()) return 0;
  return counts[static_cast<std::size_t>(l)];
}

// [k][l] of a network table, 0 outside it.
template <class T>
T at(const array2d<T>& a, int k, int l) {
  if (!a || k < 0 || l < 0 || static_cast<std::size_t>(k) >= a.rows() || static_cast<std::size_t>(l) >= a.cols())
    return T{};
  return a[static_cast<std::size_t>(k)][l];
}

// The solver's state of superlink l; null before the run's first update.
const superlink_state* solver_link(const output_view& v, int l) {
  if (!v.sewer.sl_work || l < 1 || static_cast<std::size_t>(l) >= v.sewer.sl_work->link.size()) return nullptr;
  return &v.sewer.sl_work->link[static_cast<std::size_t>(l)];
}

double node_flow(const output_view& v, int l, int k) {
  const superlink_state* s = solver_link(v, l);
  if (s == nullptr) return 0.0;
  if (k == s->n + 1) return s->Q_ds;
  return k >= 1 && static_cast<std::size_t>(k) < s->Q.size() ? s->Q[static_cast<std::size_t>(k)] : 0.0;
}

// Tile inflow of pipe k. The tile exchange books it by input pipe; with
// computational pipes, input pipe p lies on pipes otc_node[p] up to
// otc_node[p + 1] - 1 and each piece takes its share of the length.
double tile_flow(const output_view& v, int l, int k) {
  const superlink_network& net = v.sewer;
  if (!v.project.superlink_c_opt) return at(v.sewer.superlink_tile_flow, k, l);
  const int inputs = l >= 1 && static_cast<std::size_t>(l) < net.nnodes.size() ? net.nnodes[static_cast<std::size_t>(l)] : 0;
  for (int p = 1; p <= inputs; ++p) {
    const int first = at(net.otc_node, p, l), end = at(net.otc_node, p + 1, l);
    if (k < first || k >= end) continue;
    const double length = at(net.dx, p, l);
    return length > 0.0 ? at(v.sewer.superlink_tile_flow, p, l) * at(net.dxc, k, l) / length : 0.0;
  }
  return 0.0;
}

double cfs(const output_view& v, double val) { return v.control.qout_cfs ? val * v.control.cfs_factor : val; }

// The computational node at which input node p lies (p itself in a network
// whose tables were never cut).
int solver_node(const output_view& v, int l, int p) {
  const int k = at(static_cast<const superlink_network&>(v.sewer).otc_node, p, l);
  return k > 0 ? k : p;
}

// The solver's node behind node k of an output line: with SUPERLINK_C_OPT the
// lines list the computational nodes, otherwise the nodes as read, wherever
// the solver's pieces put them.
int listed_node(const output_view& v, int l, int k) { return v.project.superlink_c_opt ? k : solver_node(v, l, k); }

void warn_without_network(const output_view& v) {
  const project_cards& p = v.project;
  if (p.superlink_junc_flow_on)
    print_message(summary_log, "Warning: SUPERLINK_JUNC_FLOW without STORM_SEWER: its file holds the time alone.\n");
  if (p.superlink_node_flow_on)
    print_message(summary_log, "Warning: SUPERLINK_NODE_FLOW without STORM_SEWER: its file holds the time alone.\n");
}

}  // namespace

void read_superlink_locations(const output_view& v) {
  const project_cards& p = v.project;
  if (!p.storm_sewer_on) {
    warn_without_network(v);
    return;
  }
  const superlink_network& net = v.sewer;
  if (p.superlink_junc_location_on &&
      !read_superlink_junc_locations(opened_name(v.files.superlink_junc_location_file, p.superlink_junc_location),
                                     net.n_sjunc, v.output.nsjunc, v.output.sjunc))
    return;
  if (p.superlink_node_location_on)
    read_superlink_node_locations(opened_name(v.files.superlink_node_location_file, p.superlink_node_location),
                                  net.n_slink, net.nnodes, v.output.nslnode, v.output.sl_link, v.output.sl_node);
}

double superlink_value(const output_view& v, superlink_quantity q, int link, int node) {
  const superlink_network& net = v.sewer;
  switch (q) {
    case superlink_quantity::flow:
      return node_flow(v, link, node);
    case superlink_quantity::head:
      return at(net.slink_node_Zinv, node, link) + at(net.slink_node_depth, node, link);
    case superlink_quantity::tile:
      return tile_flow(v, link, node);
  }
  return 0.0;
}

void write_superlink_locations(const output_view& v) {
  const superlink_network& net = v.sewer;
  if (std::FILE* f = v.files.superlink_junc_flow_file.stream) {
    write_location_time(f, v);
    for (int i = 1; i <= v.output.nsjunc; ++i) {
      const int j = v.output.sjunc[static_cast<std::size_t>(i)];
      const bool held = net.Q_junc && j >= 1 && static_cast<std::size_t>(j) < net.Q_junc.size();
      std::fprintf(f, "%12.6lf ", cfs(v, held ? net.Q_junc[static_cast<std::size_t>(j)] : 0.0));
    }
    std::fputs("\n", f);
  }
  if (std::FILE* f = v.files.superlink_node_flow_file.stream) {
    write_location_time(f, v);
    for (int i = 1; i <= v.output.nslnode; ++i) {
      const int l = v.output.sl_link[static_cast<std::size_t>(i)];
      const int k = solver_node(v, l, v.output.sl_node[static_cast<std::size_t>(i)]);
      std::fprintf(f, "%12.6lf ", cfs(v, node_flow(v, l, k)));
    }
    std::fputs("\n", f);
  }
}

void write_superlink_ts(std::FILE* file, const output_view& v, superlink_quantity q, int block) {
  if (file == nullptr) return;
  const superlink_network& net = v.sewer;
  std::fprintf(file, "TS    %d\n", block);
  for (int l = 1; l <= net.n_slink; ++l) {
    const int n = pipes_of(v, l);
    std::fprintf(file, "%d   ", n + 1);
    for (int k = 1; k <= n + 1; ++k) {
      if (k == n + 1 && q != superlink_quantity::head)
        std::fputs(missing_field, file);
      else
        std::fprintf(file, "1  %6.5lf   ",
                     superlink_value(v, q, l, q == superlink_quantity::tile ? k : listed_node(v, l, k)));
    }
    std::fputs("\n", file);
  }
  std::fputs("\n", file);
}

void write_superlink_blocks(const output_view& v) {
  if (!v.project.storm_sewer_on) return;
  const auto block = [&](file_handle& f, superlink_quantity q, int& counter) {
    if (!f.is_open()) return;
    write_superlink_ts(f.stream, v, q, counter);
    ++counter;
  };
  block(v.files.pipe_flow_file, superlink_quantity::flow, v.output.pipe_flow_block);
  block(v.files.pipe_head_file, superlink_quantity::head, v.output.pipe_head_block);
  if (static_cast<const superlink_network&>(v.sewer).leaky_pipes)
    block(v.files.pipe_tile_file, superlink_quantity::tile, v.output.pipe_tile_block);
}
