#include "sewer/superlink_update.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <memory>
#include <cstdio>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "base/fixed_files.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "sewer/manhole_pond.h"
#include "sewer/outfall_exchange.h"
#include "sewer/sewer_exchange_rates.h"
#include "sewer/pipe_hydraulics.h"
#include "sewer/pipe_slot.h"
#include "sewer/sewer_view.h"
#include "sewer/superlink_solve.h"
#include "sewer/superlink_substeps.h"
#include "sewer/superlink_work.h"

namespace {

constexpr const char* flows_name = fixed_file_name(fixed_file::superlink_flows);

// Kinds of superjunction by inlet type.
bool is_inlet(int type) { return type >= 1 && type <= 9; }

int pipes_of(const superlink_network& net, int l, bool computational) {
  const auto L = static_cast<std::size_t>(l);
  return computational ? net.superlink_cnodes[L] : net.nnodes[L];
}

// The flow file stays open through the run (one line an update); the run's
// end closes it with its other files and checks what was written.
void start_flow_file(superlink_work& w) {
  if (superlink_flows_file.is_open()) close_file_handle(superlink_flows_file);
  w.flow_file = open_file_handle(superlink_flows_file, flows_name, "w");
  if (!w.flow_file) {
    output_printf("Can't open file superlink_flows.out'\n");
    return;
  }
  std::fputs("Call# VtoSL VtoTORVA   QtoSL    QtoTORVA VfromHead VtoHead \n", superlink_flows_file.stream);
}

// One line of the flow file: what the inlets, ponds and tile drains took in
// from the model and what went out to its cells and streams (m3, and m3/s
// over the update), then apart what the fixed heads gave the pipes and what
// the pipes passed to fixed heads without cell or stream (m3).
void append_flow_line(const superlink_work& w, int call, double in, double out, double from_head, double to_head,
                      double dt) {
  if (!w.flow_file || !superlink_flows_file.is_open()) return;
  const double qin = dt > 0.0 ? in / dt : 0.0, qout = dt > 0.0 ? out / dt : 0.0;
  std::fprintf(superlink_flows_file.stream, "%d %8.3lf %8.3lf %8.3lf %8.3lf %8.3lf %8.3lf \n", call, in, out, qin,
               qout, from_head, to_head);
}

// Cell of a superjunction or node, 0 when it has none on the grid of
// `cells` entries (cell numbers from 1).
int cell_or_none(int cell, std::size_t cells) { return cell > 0 && static_cast<std::size_t>(cell) < cells ? cell : 0; }

// The cells water passes through: inlet superjunctions and outlets onto a
// cell, and the inner nodes that take or release water; each listed once,
// in cell order.
std::vector<int> exchange_cells(const sewer_record& s, const superlink_work& w, std::size_t cells) {
  std::vector<int> list;
  for (int j = 1; j <= s.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int type = s.inlet_type[0][J];
    if (is_inlet(type) || type == outlet_to_cell) list.push_back(cell_or_none(s.superlink_junc_gnum[J], cells));
  }
  for (int l = 1; l <= s.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    for (int k = 2; k <= w.link[L].n; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const int type = s.inlet_type[K][L];
      if (type >= 0 && type <= 9) list.push_back(cell_or_none(s.superlink_node_gnum[K][L], cells));
    }
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  if (!list.empty() && list.front() == 0) list.erase(list.begin());
  return list;
}

// Copies the overland depths of the exchange cells into the network's own
// copy, which the inlets and outlets of this update change; the driver's
// exchange after the step puts the copy back. The list is made at the
// run's first update, and again should the grid's size differ.
void take_cell_water(const sewer_view& v, const superlink_work& w, bool fresh) {
  sewer_record& s = v.sewer;
  const array1d<double>& ov = v.overland.ov_depth;
  if (fresh || s.sl_cell_depth.size() != ov.size()) {
    s.sl_cell_depth.assign(ov.size(), 0.0);
    s.sl_cell_depth_left.assign(ov.size(), std::numeric_limits<double>::quiet_NaN());
    s.sl_exchange_cells = exchange_cells(s, w, ov.size());
  }
  for (int cell : s.sl_exchange_cells) {
    const auto c = static_cast<std::size_t>(cell);
    s.sl_cell_depth[c] = ov[c];
  }
  s.sl_cells_taken = 1;
}

struct exchange {
  double into = 0.0;    // M: water taken into the network
  double out = 0.0;     // R: water given out of it
  double inlet = 0.0;   // captures at superjunctions and nodes
  double tile = 0.0;    // groundwater the leaky pipes took in
  double bound_in = 0.0;   // drawn from fixed heads beyond what their cells and streams held
  double bound_out = 0.0;  // passed to fixed-head boundaries without cell or stream
  bool touched = false; // an inlet or outlet exchanged water with a cell
};

// Inner nodes that take or release water through a cell: inlet counts 0 to 9.
bool is_node_inlet(int type) { return type >= 0 && type <= 9; }

// Storage width of inner node k of superlink l above its ground, the pond
// left out: its plan area and its pipes' half widths at depth y (the slot
// above a full pipe's crown).
double node_width_at(const superlink_network& net, const superlink_state& s, int l, std::size_t k, double y) {
  const auto L = static_cast<std::size_t>(l);
  return net.As[k][L] + s.dx[k - 1] * 0.5 * pipe_end_section(net, l, s, k - 1, k, y).top_width +
         s.dx[k] * 0.5 * pipe_end_section(net, l, s, k, k, y).top_width;
}

// The inner nodes of every superlink pond over their cells as the inlet
// junctions do.
void join_node_ponds(const sewer_view& v, superlink_network& net, superlink_work& w) {
  std::vector<double>& depth = v.sewer.sl_cell_depth;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    superlink_state& st = w.link[L];
    // Only inner nodes pond; the end nodes' rows stay as resize left them.
    for (int k = 2; k <= st.n; ++k) {
      st.pond_area[static_cast<std::size_t>(k)] = 0.0;
      st.pond_joined[static_cast<std::size_t>(k)] = -1.0;
    }
    if (!v.project.high_head_release) continue;
    for (int k = 2; k <= st.n; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const int i = cell_or_none(v.sewer.superlink_node_gnum[K][L], depth.size());
      if (!is_node_inlet(net.inlet_type[K][L]) || i == 0) continue;
      st.pond_area[K] = area;
      const double rim = node_rim_depth(net, l, K), y = net.slink_node_depth[K][L];
      if (y < rim) continue;
      double& d = depth[static_cast<std::size_t>(i)];
      const double water = std::max(d, 0.0) * area;
      d = 0.0;
      st.pond_joined[K] = water;
      net.slink_node_depth[K][L] = pooled_level(node_width_at(net, st, l, K, y), area, rim, y, water);
    }
  }
}

// With HIGH_HEAD_RELEASE every inlet junction on a cell may pond over that
// cell; one that stands at or above its rim takes the cell's water in, at
// one level with its own (sewer/manhole_pond.h).
void join_ponds(const sewer_view& v, superlink_network& net, superlink_work& w) {
  join_node_ponds(v, net, w);
  std::fill(w.pond_area.begin(), w.pond_area.end(), 0.0);
  std::fill(w.pond_joined.begin(), w.pond_joined.end(), -1.0);
  if (!v.project.high_head_release) return;
  std::vector<double>& depth = v.sewer.sl_cell_depth;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int i = cell_or_none(v.sewer.superlink_junc_gnum[J], depth.size());
    if (!is_inlet(net.inlet_type[0][J]) || i == 0) continue;
    w.pond_area[J] = area;
    const double rim = net.ground_elev[J];
    if (net.sjunc_head[J] < rim) continue;
    double& d = depth[static_cast<std::size_t>(i)];
    const double water = std::max(d, 0.0) * area;
    d = 0.0;
    w.pond_joined[J] = water;
    net.sjunc_head[J] = pooled_level(net.As_sjunc[J], area, rim, net.sjunc_head[J], water);
  }
}

// A pond of `pond` m2 back on its cell, which holds `cell_depth`, after the
// solve: the water standing above the rim goes onto the cell and the
// difference from the water it took in (`joined`, below 0 none) is the
// manhole's capture (negative) or release of the update, booked to `exchange`
// and returned (m3).
double spill_pond(double pond, double standing, double joined, double& cell_depth, exchange& x) {
  if (standing <= 0.0 && joined < 0.0) return 0.0;
  cell_depth += standing / pond;
  const double released = standing - std::max(joined, 0.0);
  if (released > 0.0) {
    x.out += released;
  } else {
    x.inlet -= released;
    x.into -= released;
  }
  x.touched = x.touched || released != 0.0;
  return released;
}

// The ponds back on their cells after the solve; the difference from the
// water they took in is the manhole's capture or release of the update (a
// node's release is booked to its superlink's downstream superjunction).
void spill_ponds(const sewer_view& v, superlink_network& net, superlink_work& w, double dt, exchange& x) {
  sewer_record& s = v.sewer;
  std::vector<double>& depth = s.sl_cell_depth;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const double pond = w.pond_area[J];
    if (!(pond > 0.0)) continue;
    w.pond_area[J] = 0.0;
    const double standing = pond_volume(pond, net.ground_elev[J], net.sjunc_head[J]);
    double& d = depth[static_cast<std::size_t>(cell_or_none(s.superlink_junc_gnum[J], depth.size()))];
    const double released = spill_pond(pond, standing, w.pond_joined[J], d, x);
    net.Q_junc[J] -= released / dt;
    if (released > 0.0) s.superlink_grid_return_vol[J] += released;
  }
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    superlink_state& st = w.link[L];
    for (int k = 2; k <= st.n; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const double pond = st.pond_area[K];
      if (!(pond > 0.0)) continue;
      st.pond_area[K] = 0.0;
      const double standing = pond_volume(pond, node_rim_depth(net, l, K), net.slink_node_depth[K][L]);
      double& d = depth[static_cast<std::size_t>(cell_or_none(s.superlink_node_gnum[K][L], depth.size()))];
      const double released = spill_pond(pond, standing, st.pond_joined[K], d, x);
      net.Q_node[K][L] -= released / dt;
      if (released > 0.0) s.superlink_grid_return_vol[static_cast<std::size_t>(net.ds_sjunc[L])] += released;
    }
  }
}

void junction_inlets(const sewer_view& v, superlink_network& net, const superlink_work& w, double dt, exchange& x) {
  sewer_record& s = v.sewer;
  std::vector<double>& depth = s.sl_cell_depth;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const int type = net.inlet_type[0][J];
    if (!is_inlet(type)) continue;
    const int i = cell_or_none(s.superlink_junc_gnum[J], depth.size());
    // A junction that took its pond in captures nothing through its grates.
    if (i == 0 || w.pond_joined[J] >= 0.0) continue;
    double& d = depth[static_cast<std::size_t>(i)];
    if (d > 1e-8) {
      const double taken = inlet_capture_volume(s.sl_cell_depth_left[static_cast<std::size_t>(i)], d, area, dt,
                                                type, net.grate_sidelength_sjunc[J], net.grate_dia_sjunc[J]);
      net.Q_junc[J] = taken / dt;
      d = std::max(d - taken / area, 0.0);
      x.inlet += taken;
      x.touched = x.touched || taken > 0.0;
      if (J < s.sl_inlets_over_ground.size() && taken > 0.0) {
        inlet_over_ground& o = s.sl_inlets_over_ground[J];
        o.all += taken;
        const double over = net.sjunc_head[J] - net.ground_elev[J];
        if (over > 0.0) {
          o.taken += taken;
          o.seconds += dt;
          o.highest = std::max(o.highest, over);
        }
      }
    }
  }
}

// Groundwater taken in by the leaky pipes enters each superlink at its
// upstream superjunction, unless that junction is releasing; the rate
// taken in (m3/s).
double tile_inflow(const sewer_view& v, superlink_network& net) {
  const bool release_on = v.project.high_head_release != 0;
  double total = 0.0;
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    const auto J = static_cast<std::size_t>(net.us_sjunc[L]);
    if (release_on && net.sjunc_head[J] > net.ground_elev[J]) continue;
    for (int k = 1; k <= net.nnodes[L]; ++k) {
      net.Q_junc[J] += v.sewer.superlink_tile_flow[static_cast<std::size_t>(k)][L];
      total += v.sewer.superlink_tile_flow[static_cast<std::size_t>(k)][L];
    }
  }
  return total;
}

void node_inlets(const sewer_view& v, superlink_network& net, const superlink_work& w, double dt, exchange& x) {
  sewer_record& s = v.sewer;
  std::vector<double>& depth = s.sl_cell_depth;
  const double area = v.clock.gridsize * v.clock.gridsize;
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    const superlink_state& st = w.link[L];
    for (int k = 2; k <= st.n; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const int type = net.inlet_type[K][L];
      if (!is_node_inlet(type)) continue;
      const int i = cell_or_none(s.superlink_node_gnum[K][L], depth.size());
      // A node that took its pond in captures nothing through its grates.
      if (i > 0 && st.pond_joined[K] < 0.0 && s.flow_to_superlink[K][L] != 0.0 && type >= 1) {
        double& d = depth[static_cast<std::size_t>(i)];
        const double taken = inlet_capture_volume(s.sl_cell_depth_left[static_cast<std::size_t>(i)], d, area, dt,
                                                  type, net.grate_sidelength_node[K][L], net.grate_dia_node[K][L]);
        net.Q_node[K][L] = taken / dt;
        d = std::max(d - taken / area, 0.0);
        x.inlet += taken;
        x.into += taken;
        x.touched = x.touched || taken > 0.0;
      } else {
        net.Q_node[K][L] = 0.0;
      }
    }
  }
}

// The water a stream outlet's receiving node holds (m3), with what this
// update's earlier outlets already handed it or took from it, and, in a
// step taken in slices, what the stream cells gave it in the step's earlier
// slices: the channel takes that in at the step's end, but it reached the
// stream as it would have in the updates of short steps.
double stream_node_water(const sewer_view& v, std::size_t J) {
  const channel_record& ch = v.channel;
  const int link = v.sewer.superjunct_i[J], node = v.sewer.superjunct_j[J];
  double held = v.sewer.superlink_outlet_vol[J];
  if (link < 1 || static_cast<std::size_t>(link) >= ch.chan_dx.size() || node < 0) return held;
  const auto N = static_cast<std::size_t>(node), L = static_cast<std::size_t>(link);
  if (N < ch.area.rows() && L < ch.area.cols()) held += ch.area[N][L] * ch.chan_dx[L];
  if (ch.lateral_gathered && ch.qlat && N < ch.qlat.rows() && L < ch.qlat.cols())
    held += std::max(ch.qlat[N][L], 0.0) * ch.chan_dx[L] * ch.lateral_gathered_s;
  return held;
}

// The water that left the network at each superjunction of fixed head
// during the update (m3, by superjunction; negative: it flowed back into the
// pipes): what its superlinks' downstream ends passed into it less what
// their upstream ends drew from it.
void fixed_head_volumes(const superlink_network& net, const superlink_work& w, std::vector<double>& passed) {
  std::fill(passed.begin(), passed.end(), 0.0);
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    const auto us = static_cast<std::size_t>(net.us_sjunc[L]), ds = static_cast<std::size_t>(net.ds_sjunc[L]);
    if (net.bound[ds]) passed[ds] += w.link[L].vol_ds;
    if (net.bound[us]) passed[us] -= w.link[L].vol_us;
  }
}

// The outfalls: the water each superjunction of fixed head passed on goes
// onto its cell (888), into its stream node (999) or, at any other fixed
// head, out of the model; water flowing back comes from the cell or stream
// as far as they hold it, the rest from the fixed head, booked as an inflow.
void outlets(const sewer_view& v, superlink_network& net, superlink_work& w, double dt, exchange& x) {
  sewer_record& s = v.sewer;
  std::vector<double>& depth = s.sl_cell_depth;
  const double area = v.clock.gridsize * v.clock.gridsize;
  s.sl_to_grid_flag = 0;
  s.sl_to_stream_flag = 0;
  std::vector<double>& passed = w.passed;
  fixed_head_volumes(net, w, passed);
  bool stream_outlets = false;
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (!net.bound[J]) continue;
    const int type = net.inlet_type[0][J];
    const int i = type == outlet_to_cell ? cell_or_none(s.superlink_junc_gnum[J], depth.size()) : 0;
    const bool receiver = type == outlet_to_stream || i > 0;
    double held = 0.0;
    if (type == outlet_to_stream) {
      stream_outlets = true;
      held = stream_node_water(v, J);
    } else if (i > 0) {
      held = depth[static_cast<std::size_t>(i)] * area;
    }
    const outfall_split part = split_outfall_volume(passed[J], held, receiver);
    if (type == outlet_to_stream) {
      s.superlink_outlet_vol[J] += part.to_receiver;
    } else if (i > 0) {
      double& d = depth[static_cast<std::size_t>(i)];
      d = std::max(d + part.to_receiver / area, 0.0);
      s.superlink_grid_return_vol[J] += part.to_receiver;
      if (std::fabs(passed[J]) > 1e-8 * dt) s.sl_to_grid_flag = 1;
      x.touched = x.touched || part.to_receiver != 0.0;
    }
    net.Q_junc[J] -= passed[J];
    x.out += part.to_receiver + part.to_boundary;
    x.into += part.from_boundary;
    x.bound_in += part.from_boundary;
    x.bound_out += part.to_boundary;
  }
  // Any superlink discharging wakes the streams of a network with stream
  // outlets.
  if (stream_outlets)
    for (int l = 1; l <= net.n_slink && !s.sl_to_stream_flag; ++l)
      if (w.link[static_cast<std::size_t>(l)].vol_ds / dt > 1e-8) s.sl_to_stream_flag = 1;
}

// Completes the message of a network that could not be solved with where
// and when.
void name_failure(const sewer_view& v, const superlink_work& w) {
  if (error_record.code != err_superlink_update) return;
  const superlink_network& net = v.sewer;
  char where[300];
  if (w.failed_link != 0) {
    std::snprintf(where, sizeof where, "(superlink %d, node %d: its depth is not a number", w.failed_link,
                  w.failed_node);
  } else {
    int n = std::snprintf(where, sizeof where, "(superjunction %d: its row of the junction system is singular; superlinks",
                          w.failed_junction);
    bool any = false;
    for (int l = 1; l <= net.n_slink && n > 0 && n < 250; ++l)
      if (net.us_sjunc[l] == w.failed_junction || net.ds_sjunc[l] == w.failed_junction) {
        n += std::snprintf(where + n, sizeof where - static_cast<std::size_t>(n), " %d", l);
        any = true;
      }
    if (!any && n > 0 && n < 250) std::snprintf(where + n, sizeof where - static_cast<std::size_t>(n), " none");
  }
  char text[400];
  std::snprintf(text, sizeof text, "%s; at %.2lf minutes into the run)", where, v.clock.elapsed_minutes);
  error_record.set(err_superlink_update, {}, text);
}

}  // namespace

namespace {

// Water per metre held by pipe k of superlink l at depth y of its node
// (k or k + 1), slot included.
double held_area(const superlink_network& net, const superlink_work& w, std::size_t k, std::size_t node, std::size_t l,
                 double y) {
  return pipe_end_section(net, static_cast<int>(l), w.link[l], k, node, std::max(y, 0.0)).area;
}

}  // namespace

double superlink_end_storage(const superlink_network& net, const superlink_work& w, int l, bool upstream) {
  const auto L = static_cast<std::size_t>(l);
  const auto N = static_cast<std::size_t>(w.link[L].n);
  const std::size_t node = upstream ? 1 : N + 1, pipe = upstream ? 1 : N;
  const double y = std::max(net.slink_node_depth[node][L], 0.0);
  return net.dxc[pipe][L] * 0.5 * held_area(net, w, pipe, node, L, y) + net.As[node][L] * y;
}

double superlink_storage(const superlink_network& net, const superlink_work& w) {
  double total = 0.0;
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto L = static_cast<std::size_t>(l);
    const auto N = static_cast<std::size_t>(w.link[L].n);
    const superlink_state& st = w.link[L];
    // Each pipe holds half its length at the water of either node; a pipe
    // of the section of the one above it holds the area that one held at
    // their node.
    double above = 0.0;
    for (std::size_t k = 1; k <= N; ++k) {
      const double at_top =
          k > 1 && node_section_shared(st, k) ? above : held_area(net, w, k, k, L, net.slink_node_depth[k][L]);
      above = held_area(net, w, k, k + 1, L, net.slink_node_depth[k + 1][L]);
      total += net.dxc[k][L] * 0.5 * (at_top + above);
    }
    for (std::size_t k = 1; k <= N + 1; ++k) total += net.As[k][L] * std::max(net.slink_node_depth[k][L], 0.0);
    for (std::size_t k = 2; k <= N && k < st.pond_area.size(); ++k)
      if (st.pond_area[k] > 0.0)
        total += pond_volume(st.pond_area[k], node_rim_depth(net, l, k), net.slink_node_depth[k][L]);
    total -= st.owed_ds;
  }
  for (int j = 1; j <= net.n_sjunc; ++j) {
    const auto J = static_cast<std::size_t>(j);
    if (!net.bound[J]) total += net.As_sjunc[J] * std::max(net.sjunc_head[J] - net.junc_bottom[J], 0.0);
    if (J < w.pond_area.size()) total += pond_volume(w.pond_area[J], net.ground_elev[J], net.sjunc_head[J]);
  }
  return total;
}

namespace {

// Moves the state rows and kept sections of every superlink into the
// network's arrays, superlink after superlink: `values` values per row and
// `count` sections in all.
bool place_state(superlink_work& w, std::size_t values, std::size_t count) {
  try {
    w.values.assign(std::size(state_rows) * values, 0.0);
    w.sections.assign(count, section_memo{});
  } catch (const std::bad_alloc&) {
    error_record.set(own_message_code);
    return false;
  }
  std::size_t at = 0, value_at = 0;
  for (superlink_state& s : w.link) {
    std::size_t m = 0;
    for (std::size_t i = 0; i < std::size(state_rows); ++i) {
      std::span<double>& row = s.*state_rows[i];
      double* to = w.values.data() + i * values + value_at;
      std::copy(row.begin(), row.end(), to);
      row = {to, row.size()};
      m = row.size();
    }
    value_at += m;
    s.own_values = {};
    s.sections = w.sections.data() + at;
    at += s.own_sections.size();
    s.own_sections = {};
  }
  return true;
}

}  // namespace

bool start_superlink_work(superlink_network& net, superlink_work& w, bool computational) {
  const int J = net.n_sjunc, L = net.n_slink;
  try {
    w.link.assign(static_cast<std::size_t>(L) + 1, superlink_state{});
    w.fixed_head.assign(static_cast<std::size_t>(J) + 1, 0.0);
    w.rhs.assign(static_cast<std::size_t>(J) + 1, 0.0);
    for (std::vector<double>* v : {&w.Sd, &w.Gd, &w.Su, &w.Gu, &w.head_saved, &w.pond_area, &w.pond_joined, &w.head_guess,
                                   &w.passed})
      v->assign(static_cast<std::size_t>(J) + 1, 0.0);
  } catch (const std::bad_alloc&) {
    error_record.set(own_message_code);
    return false;
  }
  for (int j = 1; j <= J; ++j) {
    const auto Jx = static_cast<std::size_t>(j);
    if (net.bound[Jx]) w.fixed_head[Jx] = net.junc_bottom[Jx];
    net.Q_junc[Jx] = 0.0;
    net.sjunc_head[Jx] = net.junc_bottom[Jx];
  }
  std::size_t sections = 0, values = 0;
  for (int l = 1; l <= L; ++l) {
    const auto Lx = static_cast<std::size_t>(l);
    const int n = pipes_of(net, l, computational);
    superlink_state& s = w.link[Lx];
    try {
      s.resize(n);
    } catch (const std::bad_alloc&) {
      error_record.set(own_message_code);
      return false;
    }
    sections += s.own_sections.size();
    values += s.Q.size();
    net.us_Zinv[Lx] = net.slink_node_Zinv[1][Lx];
    net.ds_Zinv[Lx] = net.slink_node_Zinv[static_cast<std::size_t>(n) + 1][Lx];
    for (int k = 1; k <= n + 1; ++k) {
      const auto K = static_cast<std::size_t>(k);
      net.Q_node[K][Lx] = 0.0;
      net.slink_node_depth[K][Lx] = 0.0001;
      if (!computational && k <= n) net.dxc[K][Lx] = net.dx[K][Lx];
    }
  }
  if (!place_state(w, values, sections)) return false;
  for (int l = 1; l <= L; ++l) share_node_sections(net, l, w.link[static_cast<std::size_t>(l)]);
  if (J > 0) {
    try {
      if (!prepare_superjunction_system(net, w)) {
        error_record.set(own_message_code);
        return false;
      }
    } catch (const std::bad_alloc&) {
      error_record.set(own_message_code);
      return false;
    }
    w.factors = matrix(1, J, 1, J);
    w.solution = vector(1, J);
    w.indx = ivector(1, J);
    if (!w.factors || !w.solution || !w.indx) {
      if (error_record.code == 0) error_record.set(own_message_code);
      return false;
    }
  }
  return true;
}

bool open_superlink_work(const sewer_view& v) {
  sewer_record& s = v.sewer;
  if (s.sl_work) return true;
  s.sl_work = std::make_unique<superlink_work>();
  start_flow_file(*s.sl_work);
  if (!start_superlink_work(s, *s.sl_work, true)) return false;
  // The film the dry nodes and pipes start with is water the network holds
  // from its start: the balances take it as the drains' first store.
  s.sl_storage = superlink_storage(s, *s.sl_work);
  s.sl_storage_made = s.sl_storage;
  s.sl_inlets_over_ground.assign(static_cast<std::size_t>(std::max(s.n_sjunc, 0)) + 1, inlet_over_ground{});
  return true;
}

bool superlink_update(int call, double dt, const sewer_view& v, double& inlet_volume) {
  sewer_record& s = v.sewer;
  superlink_network& net = s;
  inlet_volume = 0.0;
  const bool fresh = call == 0 || !s.sl_work;
  if (!open_superlink_work(v)) return false;
  superlink_work& w = *s.sl_work;
  const double before = fresh ? superlink_storage(net, w) : s.sl_storage;
  if (call == 1) s.sl_storage_start = superlink_storage(net, w);
  for (int j = 1; j <= net.n_sjunc; ++j) net.Q_junc[static_cast<std::size_t>(j)] = 0.0;

  exchange x;
  if (dt > 0.0) {
    try {
      take_cell_water(v, w, fresh);
    } catch (const std::bad_alloc&) {
      output_printf("Error allocating memory for variable sl_cell_depth\n");
      error_record.set(own_message_code);
      return false;
    }
    join_ponds(v, net, w);
    junction_inlets(v, net, w, dt, x);
    if (net.leaky_pipes) x.tile = tile_inflow(v, net) * dt;
    for (int j = 1; j <= net.n_sjunc; ++j) x.into += dt * net.Q_junc[static_cast<std::size_t>(j)];
    node_inlets(v, net, w, dt, x);
    // Without ponds nothing since the last update's end has moved the water
    // the network holds (the inlets set rates only): its sum stands.
    const bool ponds = v.project.high_head_release != 0;
    const superlink_substeps steps =
        superlink_hydraulics_in_substeps(net, w, dt, ponds ? std::numeric_limits<double>::quiet_NaN() : before);
    if (!steps.ok) {
      name_failure(v, w);
      return false;
    }
    ++s.sl_updates;
    s.sl_substeps += steps.taken;
    s.sl_solves += steps.solves;
    spill_ponds(v, net, w, dt, x);
    outlets(v, net, w, dt, x);
    for (int cell : s.sl_exchange_cells)
      s.sl_cell_depth_left[static_cast<std::size_t>(cell)] = s.sl_cell_depth[static_cast<std::size_t>(cell)];
    // The ponds put back on their cells leave the network's water; the
    // outlets move none of it.
    s.sl_storage = ponds ? superlink_storage(net, w) : steps.storage;
  } else {
    s.sl_storage = superlink_storage(net, w);
  }
  // What entered: captures, tile inflow and water drawn from fixed heads;
  // what left: releases, outlets and water passed to fixed heads.
  const double in = x.inlet + x.tile + x.bound_in;
  s.vol_bound_to_sewer += x.bound_in;
  s.bound_to_drains_total += x.bound_in;
  s.vol_sewer_to_bound += x.bound_out;
  s.drains_to_bound_total += x.bound_out;
  account_update(s.sl_account_event, in, x.out, before, s.sl_storage);
  account_update(s.sl_account_run, in, x.out, before, s.sl_storage);
  if (dt > 0.0)
    for (int j = 1; j <= net.n_sjunc; ++j)
      if (net.inlet_type[0][static_cast<std::size_t>(j)] > 10) net.Q_junc[static_cast<std::size_t>(j)] /= dt;
  append_flow_line(w, call, x.into - x.bound_in, x.out - x.bound_out, x.bound_in, x.bound_out, dt);
  inlet_volume = x.inlet;
  if (x.touched) s.sewer_ov_exchange = 1;
  return true;
}
