#include "output/sewer_outputs.h"

#include "output/hydrographs.h"
#include "output/location_lists.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"
#include "run/run_record.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_work.h"

namespace {

constexpr const char* missing_field = "0  -999.999   ";

// Pipes of superlink l as the solver holds them: the computational pipes with
// SUPERLINK_C_OPT, the input pipes otherwise; 0 for a superlink outside the
// network.
int pipes_of(const model_state& ms, int l) {
  const superlink_network& net = ms;
  const array1d<int>& counts = ms.project.superlink_c_opt ? net.superlink_cnodes : net.nnodes;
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
const superlink_state* solver_link(const model_state& ms, int l) {
  if (!ms.sl_work || l < 1 || static_cast<std::size_t>(l) >= ms.sl_work->link.size()) return nullptr;
  return &ms.sl_work->link[static_cast<std::size_t>(l)];
}

double node_flow(const model_state& ms, int l, int k) {
  const superlink_state* s = solver_link(ms, l);
  if (s == nullptr) return 0.0;
  if (k == s->n + 1) return s->Q_ds;
  return k >= 1 && static_cast<std::size_t>(k) < s->Q.size() ? s->Q[static_cast<std::size_t>(k)] : 0.0;
}

// Tile inflow of pipe k. The tile exchange books it by input pipe; with
// computational pipes, input pipe p lies on pipes otc_node[p] up to
// otc_node[p + 1] - 1 and each piece takes its share of the length.
double tile_flow(const model_state& ms, int l, int k) {
  const superlink_network& net = ms;
  if (!ms.project.superlink_c_opt) return at(ms.superlink_tile_flow, k, l);
  const int inputs = l >= 1 && static_cast<std::size_t>(l) < net.nnodes.size() ? net.nnodes[static_cast<std::size_t>(l)] : 0;
  for (int p = 1; p <= inputs; ++p) {
    const int first = at(net.otc_node, p, l), end = at(net.otc_node, p + 1, l);
    if (k < first || k >= end) continue;
    const double length = at(net.dx, p, l);
    return length > 0.0 ? at(ms.superlink_tile_flow, p, l) * at(net.dxc, k, l) / length : 0.0;
  }
  return 0.0;
}

double cfs(const model_state& ms, double v) { return ms.qout_cfs ? v * ms.cfs_factor : v; }

// The computational node at which input node p lies (p itself in a network
// whose tables were never cut).
int solver_node(const model_state& ms, int l, int p) {
  const int k = at(static_cast<const superlink_network&>(ms).otc_node, p, l);
  return k > 0 ? k : p;
}

// The solver's node behind node k of an output line: with SUPERLINK_C_OPT the
// lines list the computational nodes, otherwise the nodes as read, wherever
// the solver's pieces put them.
int listed_node(const model_state& ms, int l, int k) {
  return ms.project.superlink_c_opt ? k : solver_node(ms, l, k);
}

void warn_without_network(const model_state& ms) {
  const project_cards& p = ms.project;
  if (p.superlink_junc_flow_on)
    print_message(summary_log, "Warning: SUPERLINK_JUNC_FLOW without STORM_SEWER: its file holds the time alone.\n");
  if (p.superlink_node_flow_on)
    print_message(summary_log, "Warning: SUPERLINK_NODE_FLOW without STORM_SEWER: its file holds the time alone.\n");
}

}  // namespace

void read_superlink_locations(model_state& ms) {
  const project_cards& p = ms.project;
  if (!p.storm_sewer_on) {
    warn_without_network(ms);
    return;
  }
  const superlink_network& net = ms;
  if (p.superlink_junc_location_on &&
      !read_superlink_junc_locations(opened_name(ms.superlink_junc_location_file, p.superlink_junc_location),
                                     net.n_sjunc, ms.nsjunc, ms.sjunc))
    return;
  if (p.superlink_node_location_on)
    read_superlink_node_locations(opened_name(ms.superlink_node_location_file, p.superlink_node_location), net.n_slink,
                                  net.nnodes, ms.nslnode, ms.sl_link, ms.sl_node);
}

double superlink_value(const model_state& ms, superlink_quantity q, int link, int node) {
  const superlink_network& net = ms;
  switch (q) {
    case superlink_quantity::flow:
      return node_flow(ms, link, node);
    case superlink_quantity::head:
      return at(net.slink_node_Zinv, node, link) + at(net.slink_node_depth, node, link);
    case superlink_quantity::tile:
      return tile_flow(ms, link, node);
  }
  return 0.0;
}

void write_superlink_locations(model_state& ms) {
  const superlink_network& net = ms;
  if (std::FILE* f = ms.superlink_junc_flow_file.stream) {
    write_location_time(f, ms);
    for (int i = 1; i <= ms.nsjunc; ++i) {
      const int j = ms.sjunc[static_cast<std::size_t>(i)];
      const bool held = net.Q_junc && j >= 1 && static_cast<std::size_t>(j) < net.Q_junc.size();
      std::fprintf(f, "%12.6lf ", cfs(ms, held ? net.Q_junc[static_cast<std::size_t>(j)] : 0.0));
    }
    std::fputs("\n", f);
  }
  if (std::FILE* f = ms.superlink_node_flow_file.stream) {
    write_location_time(f, ms);
    for (int i = 1; i <= ms.nslnode; ++i) {
      const int l = ms.sl_link[static_cast<std::size_t>(i)];
      const int k = solver_node(ms, l, ms.sl_node[static_cast<std::size_t>(i)]);
      std::fprintf(f, "%12.6lf ", cfs(ms, node_flow(ms, l, k)));
    }
    std::fputs("\n", f);
  }
}

void write_superlink_ts(std::FILE* file, const model_state& ms, superlink_quantity q, int block) {
  if (file == nullptr) return;
  const superlink_network& net = ms;
  std::fprintf(file, "TS    %d\n", block);
  for (int l = 1; l <= net.n_slink; ++l) {
    const int n = pipes_of(ms, l);
    std::fprintf(file, "%d   ", n + 1);
    for (int k = 1; k <= n + 1; ++k) {
      if (k == n + 1 && q != superlink_quantity::head)
        std::fputs(missing_field, file);
      else
        std::fprintf(file, "1  %6.5lf   ",
                     superlink_value(ms, q, l, q == superlink_quantity::tile ? k : listed_node(ms, l, k)));
    }
    std::fputs("\n", file);
  }
  std::fputs("\n", file);
}

void write_superlink_blocks(model_state& ms) {
  if (!ms.project.storm_sewer_on) return;
  const auto block = [&](file_handle& f, superlink_quantity q, int& counter) {
    if (!f.is_open()) return;
    write_superlink_ts(f.stream, ms, q, counter);
    ++counter;
  };
  block(ms.pipe_flow_file, superlink_quantity::flow, ms.pipe_flow_block);
  block(ms.pipe_head_file, superlink_quantity::head, ms.pipe_head_block);
  if (static_cast<const superlink_network&>(ms).leaky_pipes)
    block(ms.pipe_tile_file, superlink_quantity::tile, ms.pipe_tile_block);
}
