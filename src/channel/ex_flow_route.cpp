/*
 * Routes the channel network over one channel step by splitting it into stable sub-steps.
 * ex_flow_route checks the network, sizes the work arrays, lets lakes capture or release nodes and
 * hands over to router::run. Each sub-step there limits its length, saves the starting state, runs
 * a predictor-corrector on the areas, and books lake, seepage and outlet volumes once the result
 * is accepted. A rejected sub-step is restored and tried again at half the length. Areas, flows
 * and depths live in the channel record and are changed in place, so sections must be recomputed
 * whenever areas change.
 */
#include "channel/ex_flow_route.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "channel/chan_input_detail.h"
#include "channel/channel_view.h"
#include "channel/ex_section.h"
#include "channel/lake_capture.h"
#include "channel/link_flows.h"
#include "channel/route_stability.h"
#include "channel/substep_clock.h"
#include "input/card_catalogue.h"
#include "input/mapping_table_file.h"
#include "base/convergence.h"
#include "base/error_record.h"
#include "base/interrupt.h"

namespace {

// Prints the lines of a failure, stores and reports code 4000; false.
bool route_fail(const std::string& text) { return chan_stop({}, text); }

// Both conditions are needed: the overtaken bit counts only on a trapezoid or breakpoint link, so
// a lake link carrying that bit alone is not overtaken.
bool is_overtaken(int type) {
  return (type & ltype_overtaken) != 0 && (type & (ltype_trapezoid | ltype_breakpoint)) != 0;
}

// Links whose discharges the sub-step keeps and books: every link but lake
// links and overtaken links (structure links included).
bool carries_flow(int type) { return (type & ltype_lake) == 0 && !is_overtaken(type); }

// Sizes the work arrays for the network of the run (again when it changed).
bool ensure_work(route_work& w, const channel_network& net, channel_state& st, bool lakes) {
  // The extents are recorded only after all six arrays exist, so an allocation that fails on a
  // changed network is tried again at the next call.
  if (!w.area_start || w.node_extent != net.node_extent || w.link_extent != net.link_extent) {
    for (array2d<double>* a : {&w.area_start, &w.area_iter, &w.qp_old, &w.qp_last, &w.qp_iter, &w.qriv_old})
      alloc_2d_double(net.node_extent, net.link_extent, *a, "channel routing work array");
    if (!w.area_start || !w.area_iter || !w.qp_old || !w.qp_last || !w.qp_iter || !w.qriv_old) return false;
    w.node_extent = net.node_extent;
    w.link_extent = net.link_extent;
  }
  if (lakes && !st.status_node) {
    alloc_2d_int(st.status_node, net.node_extent, net.link_extent, "status_node");
    if (!st.status_node) return false;
  }
  return true;
}

// The routing of one channel step.
class router {
 public:
  // Keeps references to the view and the links, so both must outlive the router. A null seep_
  // switches off the seepage handling in every later step, and link_flows is the flow pass unless
  // the caller supplies one.
  router(const channel_view& v, const route_links& links)
      : v_(v), ch_(v.channel), net_(v.channel), st_(v.channel), w_(v.channel.route), links_(links),
        flows_(links.flows ? links.flows : link_flows) {
    seep_ = ch_.stream_loss && st_.qriv ? &st_.qriv : nullptr;
    fin_.qlat = st_.qlat ? &st_.qlat : nullptr;
    fin_.qriv = seep_;
    fin_.point_flow = links.point_flow;
    fin_.head_bound = ch_.head_bound != 0;
    // Taken once for the whole channel step: the sub-steps all see the same current time.
    fin_.now = v.clock.current_time;
    ain_.qlat = fin_.qlat;
    ain_.qriv = seep_;
    ain_.point_flow = links.point_flow;
    ain_.sewer = links.sewer;
    ain_.first_order_chan_q = ch_.first_order_chan_q;
    ain_.head_bound = fin_.head_bound;
    ain_.now = v.clock.current_time;
  }

  bool run(double step, route_result& res);

 private:
  // pass_halve asks run to restore the start and retry with a shorter sub-step; pass_failed ends
  // the routing.
  enum pass_result { pass_ok, pass_halve, pass_failed };

  // Nodes and links count from 1. Links that are not routed, such as those whose areas are not
  // solved here, are passed over.
  template <class Visit>
  void each_routed_node(Visit visit) {
    for (int link = 1; link <= net_.num_links; ++link) {
      if (!is_routed_link(net_.ltype[link])) continue;
      for (int j = 1; j <= net_.nx[link]; ++j) visit(j, link);
    }
  }

  bool check_and_limit(substep_clock& clock);
  void save_start();
  void restore_start();
  pass_result predictor_corrector(double dt, double step, double& sewer);
  void book_lakes(double dt);
  void book_seepage(double dt);
  void book_volumes(double dt, double& outlet);

  const channel_view& v_;
  channel_record& ch_;
  channel_network& net_;
  channel_state& st_;
  route_work& w_;
  const route_links& links_;
  flow_pass flows_;
  array2d<double>* seep_ = nullptr;
  link_flow_inputs fin_;
  area_inputs ain_;
  // Depths, surfaces and conveyances hold the sections of the areas the
  // sub-step starts from (set by the last section pass over those areas,
  // and only these passes write them).
  bool section_at_start_ = false;
};

// Checks the state and sets the length of the next sub-step. The Courant number is the largest dt
// / dx x |q| / area: with dt 60 s, dx 10 m, q 2 m3/s and area 4 m2 it is 6 x 0.5 = 3. The depth
// test relies on sections that belong to the present areas.
bool router::check_and_limit(substep_clock& clock) {
  double courant = 0.0;
  for (int link = 1; link <= net_.num_links; ++link) {
    if (!is_routed_link(net_.ltype[link])) continue;
    for (int j = 1; j <= net_.nx[link]; ++j) {
      double& a = st_.area[j][link];
      // The node is put back to a dry bed before the failure is reported, so the NaN does not stay
      // in the state; the step still fails.
      if (std::isnan(a)) {
        a = 0.0;
        st_.yp[j][link] = net_.bel[j][link];
        return route_fail(format_text(
            "In ex_flow_route 1:  cross-sectional area is not a number at link %d node %d\n", link, j));
      }
      if (st_.yp[j][link] < net_.bel[j][link])
        return route_fail(
            format_text("in ex_flow_route 2, negative depth at link %d node %d\n", link, j) + "program stopped.\n");
      // Nearly dry nodes are left out, since dividing by a vanishing area would give a meaningless
      // Courant number.
      if (a > 1e-16) courant = std::max(courant, clock.dt / net_.chan_dx[link] * std::fabs(st_.qp[j][link]) / a);
    }
  }
  // The user's Courant number caps the sub-step; the wave and the levelling
  // of the water surfaces bound it from the state (see route_stability.h).
  clock.limit(courant, v_.project.max_courant_number);
  // Must follow the Courant limit, because the number of divisions is worked out from the sub-step
  // length already reduced by it.
  clock.split(channel_stability::stable_divisions(clock.dt, channel_stability::network_rate(net_, st_, fin_.head_bound)));
  return true;
}

// Keeps what a retry needs, and also the base from which both the predictor and the corrector
// advance the areas.
void router::save_start() {
  each_routed_node([&](int j, int link) {
    w_.area_start[j][link] = st_.area[j][link];
    w_.qp_old[j][link] = st_.qp[j][link];
    if (seep_) w_.qriv_old[j][link] = (*seep_)[j][link];
  });
}

// Undoes a rejected attempt. Depths and conveyances are not restored here, so the caller must run
// ex_section afterwards.
void router::restore_start() {
  each_routed_node([&](int j, int link) {
    st_.area[j][link] = w_.area_start[j][link];
    st_.qp[j][link] = w_.qp_last[j][link] = w_.qp_iter[j][link] = w_.qp_old[j][link];
    if (seep_) (*seep_)[j][link] = w_.qriv_old[j][link];
  });
}

// Advances the areas by dt in at most two passes. Each pass predicts areas from the flows of the
// current state, computes flows again at the predicted areas, and then advances from the start
// with the mean of both: flows of 4 and 3 m3/s give 3.5. The sewer volume is returned for the
// caller to book once the sub-step is accepted.
router::pass_result router::predictor_corrector(double dt, double step, double& sewer) {
  int pass = 0;
  double change = 1.0;
  while (!within_tolerance(change, 0.01) && pass < 2) {
    // The second pass takes its flows from the corrected areas of the first, so the depths must be
    // brought in line with them beforehand.
    if (pass > 0 && !ex_section(net_, st_, section_from_area, st_.area)) return pass_failed;
    if (!flows_(net_, st_, fin_, st_.area, dt, w_.qp_last) || error_record.stop) return pass_failed;
    ++pass;
    // Each pass starts again from the saved areas; without this the second pass would add its
    // change on top of the first one's.
    each_routed_node([&](int j, int link) {
      st_.area[j][link] = w_.area_iter[j][link] = w_.area_start[j][link];
      if (seep_) (*seep_)[j][link] = w_.qriv_old[j][link];
    });
    // Predictor: areas from the flows of the current state. The first pass
    // finds the sections of the start already in place when they were last
    // set from these areas.
    if ((pass > 1 || !section_at_start_) && !ex_section(net_, st_, section_from_area, w_.area_iter)) return pass_failed;
    // From here on the sections are those of predicted areas, so a further attempt may not reuse
    // them until run sets them again.
    section_at_start_ = false;
    link_area_update(net_, ain_, w_.qp_last, w_.area_iter, dt, step);
    // Only the predictor is clipped here. The corrected areas keep their sign so that the test
    // below can reject a sub-step that drains too much.
    each_routed_node([&](int j, int link) { w_.area_iter[j][link] = std::max(w_.area_iter[j][link], 0.0); });
    if (!ex_section(net_, st_, section_from_area, w_.area_iter)) return pass_failed;
    if (!flows_(net_, st_, fin_, w_.area_iter, dt, w_.qp_iter) || error_record.stop) return pass_failed;
    // Corrector: the mean of the two passes' flows.
    for (int link = 1; link <= net_.num_links; ++link) {
      // Wider than the routed links: structure links have their flows averaged too, although no
      // area is advanced on them.
      if (!carries_flow(net_.ltype[link])) continue;
      for (int j = 1; j <= net_.nx[link]; ++j) {
        st_.qp[j][link] = 0.5 * (w_.qp_last[j][link] + w_.qp_iter[j][link]);
        // The predictor may have altered the seepage rate, so the corrector gets the starting rate
        // back.
        if (seep_ && is_routed_link(net_.ltype[link])) (*seep_)[j][link] = w_.qriv_old[j][link];
      }
    }
    // Assigned, not added: when two passes run, only the last one's sewer volume counts.
    sewer = link_area_update(net_, ain_, st_.qp, st_.area, dt, step);
    change = 0.0;
    for (int link = 1; link <= net_.num_links; ++link) {
      if (!is_routed_link(net_.ltype[link])) continue;
      for (int j = 1; j <= net_.nx[link]; ++j) {
        // Tiny negatives are tolerated as rounding: -5e-9 passes and is set to zero by run, while
        // -1e-6 halves the sub-step.
        if (st_.area[j][link] < -1e-8) return pass_halve;
        // std::max would drop a NaN difference here, as max(change, NaN) gives change, and the
        // finite test after the loop has to see it.
        change = worst_of(change, std::fabs(st_.area[j][link] - w_.area_iter[j][link]));
      }
    }
    // Areas that are not numbers: the sub-step is taken again at half the length.
    if (!std::isfinite(change)) return pass_halve;
  }
  // Also reached when the second pass still differs by more than 0.01; the remaining difference is
  // accepted rather than retried.
  return pass_ok;
}

// Moves the sub-step's link flows and bed seepage into the lake volumes. The volume takes the
// signed amount, while lake_in_dv and lake_out_dv each collect positive amounts.
void router::book_lakes(double dt) {
  const chan_lake_params& lakes = net_.lakes;
  auto valid_lake = [&](int lake) { return lake >= 1 && lake <= lakes.num_lakes; };
  // The last-node outflow of link m enters lake L.
  auto take_inflow = [&](int lake, int m) {
    if (!net_.holds_link(m) || net_.nx[m] < 1) return;
    // Flow can run backwards: over 10 s, -0.3 m3/s gives v = -3 m3, which lowers the lake by 3 and
    // adds 3 to its outflow.
    const double v = dt * st_.qp[net_.nx[m]][m];
    st_.lake_volume[lake] += v;
    if (v < 0.0)
      st_.lake_out_dv[lake] -= v;
    else
      st_.lake_in_dv[lake] += v;
  };
  for (int link = 1; link <= net_.num_links; ++link) {
    const int type = net_.ltype[link];
    const int lake = lakes.lake2link[link];
    if (!valid_lake(lake)) continue;
    // An overtaken link keeps no flow of its own, so the lake takes the flow of the ordinary links
    // that end at it. Upstream links that are themselves overtaken or lakes are skipped.
    if (is_overtaken(type)) {
      for (int k = 1; k <= net_.ndep[link]; ++k) {
        const int m = net_.uslinks[link][k];
        if (net_.holds_link(m) && !is_overtaken(net_.ltype[m]) && (net_.ltype[m] & ltype_lake) == 0) take_inflow(lake, m);
      }
    } else if (type & ltype_lake) {
      const int ds = net_.dslink[link];
      if (net_.holds_link(ds)) {
        const double v = dt * st_.qp[1][ds];
        // The first node of the downstream link carries the lake's outflow, so the signs are the
        // reverse of take_inflow: a positive flow leaves the lake.
        st_.lake_volume[lake] -= v;
        if (v > 0.0)
          st_.lake_out_dv[lake] += v;
        else
          st_.lake_in_dv[lake] -= v;
      }
      for (int k = 1; k <= net_.ndep[link]; ++k) {
        const int m = net_.uslinks[link][k];
        if (net_.holds_link(m) && !is_overtaken(net_.ltype[m])) take_inflow(lake, m);
      }
    }
  }
  const array2d<int>& mask = v_.grid.mask;
  if (!net_.lake_loss_on || !links_.gw_lake_seep || !mask) return;
  const array1d<double>& seep = *links_.gw_lake_seep;
  for (int lake = 1; lake <= lakes.num_lakes; ++lake) {
    if (!lakes.calc_loss[lake]) continue;
    // The cell count is held to the search table's third dimension; entry 0 is not used, hence the
    // minus one.
    const int cells = std::min(st_.lake_cells[lake], static_cast<int>(lakes.lake_search.dim3()) - 1);
    for (int k = 1; k <= cells; ++k) {
      const int row = lakes.lake_search[lake][1][k], col = lakes.lake_search[lake][2][k];
      if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= mask.rows() ||
          static_cast<std::size_t>(col) >= mask.cols())
        continue;
      const int cell = mask[row][col];
      if (cell < 1 || static_cast<std::size_t>(cell) >= seep.size()) continue;
      // Positive seepage feeds the lake, negative seepage drains it. The same signed volume goes
      // to lake_source and to the constituents' cell volumes below.
      const double v = dt * seep[cell] * v_.clock.gridsize;
      st_.lake_volume[lake] += v;
      if (seep[cell] > 0.0)
        st_.lake_in_dv[lake] += v;
      else
        st_.lake_out_dv[lake] -= v;
      if (links_.lake_source && static_cast<std::size_t>(cell) < links_.lake_source->size())
        (*links_.lake_source)[cell] += v;
      if (links_.lake_cell_gw_volume && static_cast<std::size_t>(cell) < links_.lake_cell_gw_volume->size())
        (*links_.lake_cell_gw_volume)[static_cast<std::size_t>(cell)] += v;
    }
  }
}

// Shares the seepage the routing really moved among the pieces of stream in each grid cell. Each
// piece's rate is scaled by the node's final rate over its starting rate: a fall from 0.002 to
// 0.001 turns a piece rate of 0.003 into 0.0015.
void router::book_seepage(double dt) {
  if (!seep_ || !links_.gst_qriv) return;
  const grid_stream_tables& g = net_.gst;
  array2d<double>& piece_rate = *links_.gst_qriv;
  for (int i = g.num_stream_cells; i >= 1; --i)
    for (int k = g.gst_ncellsingrid[i]; k >= 1; --k) {
      const int link = g.gst_link[i][k], node = g.gst_node[i][k], cell = g.gst_gnum[i][k];
      if (!net_.holds_link(link) || !is_routed_link(net_.ltype[link])) continue;
      double& rate = piece_rate[i][k];
      const double before = w_.qriv_old[node][link];
      // With no starting rate there is no ratio to scale by, so the piece gets zero instead of a
      // division by almost nothing.
      if (node > net_.nx[link] || std::fabs(before) < 1e-16)
        rate = 0.0;
      else
        rate *= (*seep_)[node][link] / before;
      // For a spacing of 10, a rate of 0.0015, 20 s and a share of 0.5, v is 0.15.
      const double v = net_.chan_dx[link] * rate * dt * g.gst_pct[i][k];
      array1d<double>& river = v_.gw_river_vol;
      if (river && cell >= 1 && static_cast<std::size_t>(cell) < river.size()) river[cell] += v;
      if (v_.constituents.chan_con_trans && links_.gst_qriv_vol) (*links_.gst_qriv_vol)[i][k] += v;
    }
}

// Adds up flow times dt for the channel constituents and sediment, the outlet and the
// calibration's locations, using the corrected flows of the accepted sub-step.
void router::book_volumes(double dt, double& outlet) {
  const bool constituents = v_.constituents.chan_con_trans != 0, sediment = v_.sediment.chan_sediment != 0;
  if (constituents || sediment)
    for (int link = 1; link <= net_.num_links; ++link) {
      if (!carries_flow(net_.ltype[link])) continue;
      for (int j = 1; j <= net_.nx[link]; ++j) {
        if (constituents) st_.qp_vol[j][link] += dt * st_.qp[j][link];
        if (sediment) st_.qp_vol_sed[j][link] += dt * st_.qp[j][link];
      }
    }
  const int last = net_.num_links;
  // The outlet is the last node of the highest-numbered link, so link numbering matters here.
  outlet += dt * st_.qp[net_.nx[last]][last];
  const calibration_record& cal = v_.calibration;
  const output_record& out = v_.output;
  if (cal.optimize && !cal.optimize_sed && out.hlink && out.hnode) {
    // Locations count from 1, and an empty vector gives a limit of -1, so the loop does not run.
    const int locations = std::min<int>(out.nhyd, static_cast<int>(v_.optim_location_volume.size()) - 1);
    for (int k = 1; k <= locations; ++k) {
      const int link = out.hlink[k], node = out.hnode[k];
      if (net_.holds_link(link) && net_.holds_node(node)) v_.optim_location_volume[k] += dt * st_.qp[node][link];
    }
  }
}

// The outer loop takes one accepted sub-step per turn, the inner one retries it until it succeeds.
// Booking stands after the inner loop, so rejected attempts never reach the volumes.
bool router::run(double step, route_result& res) {
  substep_clock clock(step);
  double outlet = 0.0;
  while (true) {
    if (!check_and_limit(clock)) return false;
    // Comes before save_start so that the saved seepage rates are the ones this sub-step begins
    // with.
    if (ch_.stream_loss || net_.lake_loss_on) res.qriv_state = ch_.seepage_rates();
    save_start();
    double sewer = 0.0;
    for (;;) {
      if (!clock.begin())
        return route_fail(
            "The channel routing time step is getting really small\nless than 1/1000 of a second\n"
            "Reduce the model time step by a factor of 2 and try again.\nProgram stopped.\n");
      const pass_result r = predictor_corrector(clock.dt, step, sewer);
      if (r == pass_failed) return false;
      if (r == pass_ok) break;
      clock.halve();
      restore_start();
      // The rejected attempt left sections of other areas behind; recomputing them here lets the
      // next predictor skip its own section pass.
      if (!ex_section(net_, st_, section_from_area, st_.area)) return false;
      section_at_start_ = true;
    }
    res.sewer_inflow_vol += sewer;
    ++res.substeps;
    each_routed_node([&](int j, int link) { st_.area[j][link] = std::max(st_.area[j][link], 0.0); });
    if (!ex_section(net_, st_, section_from_area, st_.area)) return false;
    section_at_start_ = true;  // the next sub-step starts from these areas
    if (net_.chan_lakes_on && net_.lakes.num_lakes > 0) book_lakes(clock.dt);
    book_seepage(clock.dt);
    book_volumes(clock.dt, outlet);
    if (clock.done()) break;
    // A signal ends the step between two sub-steps: what the sub-steps
    // routed is booked, and the driver ends the run after this step.
    if (interrupt_signal() != 0) break;
  }
  // Reached at the end of the step or after a signal. After a failure the value stays at the zero
  // set by ex_flow_route, although earlier sub-steps' other bookings remain.
  ch_.outlet_step_vol = outlet;
  return true;
}

}  // namespace

bool check_max_courant_number(double value, const std::string& project_file, const std::string& given_at) {
  if (card_value_allowed("max_courant_number", value)) return true;
  const std::string where = project_file.empty() ? "the project file" : "the project file " + project_file;
  return route_fail(format_text("Error in %s: the card max_courant_number is %g; it must be above 0.\n",
                                   where.c_str(), value) +
                    given_at);
}

// Any failure is returned as qriv_state -1, which callers must check before using the result.
route_result ex_flow_route(const channel_view& v, double dt, const route_links& links) {
  route_result res;
  channel_record& ms = v.channel;
  channel_network& net = ms;
  channel_state& st = ms;
  ms.outlet_step_vol = 0.0;
  const bool lakes = net.chan_lakes_on && net.lakes.num_lakes > 0;
  if (net.num_links < 1 || !st.area || !st.chan_depth || !st.conv) {
    route_fail("Error in the channel routing: the channel network is not set up.\n");
    res.qriv_state = -1;
    return res;
  }
  if (!ensure_work(ms.route, net, st, lakes)) {
    route_fail("Error in the channel routing: not enough memory for its work arrays.\n");
    res.qriv_state = -1;
    return res;
  }
  // The set-up refuses such a limit; it never divides a step here.
  if (!check_max_courant_number(v.project.max_courant_number, v.control.project_file_path)) {
    res.qriv_state = -1;
    return res;
  }
  if (lakes) {
    // Taken before lake_capture_release, so the volume kept for the constituents is the one from
    // before this step's capture or release.
    if (v.constituents.chan_con_trans)
      for (int lake = 1; lake <= net.lakes.num_lakes; ++lake) st.lake_volume_last_chan[lake] = st.lake_volume[lake];
    if (!lake_capture_release(net, st)) {
      res.qriv_state = -1;
      return res;
    }
  }
  // Written as a negation so that a NaN step also returns here. The lakes have already been
  // updated by then, even for a zero step.
  if (!(dt > 1e-16)) return res;
  router r(v, links);
  if (!r.run(dt, res)) res.qriv_state = -1;
  return res;
}

// Gathers the optional exchanges from the view. A pointer left null turns that exchange off in the
// router, so each is set only when its array exists.
route_result ex_flow_route(const channel_view& v, double dt) {
  channel_record& ms = v.channel;
  const bool constituents = v.constituents.chan_con_trans != 0;
  route_links links;
  if (ms.chan_points.chan_points_on && ms.chan_points.chan_point_flow) links.point_flow = &ms.chan_points.chan_point_flow;
  if (ms.gst.gst_qriv) links.gst_qriv = &ms.gst.gst_qriv;
  if (constituents && ms.gst.gst_qriv_vol) links.gst_qriv_vol = &ms.gst.gst_qriv_vol;
  if (ms.gw_lake_seep) links.gw_lake_seep = &ms.gw_lake_seep;
  if (v.lake_source) links.lake_source = &v.lake_source;
  if (constituents && !v.constituents.lake_cell_gw_volume.empty())
    links.lake_cell_gw_volume = &v.lake_cell_gw_volume;
  const sewer_record& sw = v.sewer;
  if (v.project.storm_sewer_on && sw.superlink_outlet_vol && sw.superlink_chan_con_node && sw.superlink_chan_con_link) {
    // Outlets count from 1, so the array holds one entry more than there are outlets.
    links.sewer.count = static_cast<int>(sw.superlink_outlet_vol.size()) - 1;
    links.sewer.outflow_vol = &sw.superlink_outlet_vol;
    links.sewer.node = &sw.superlink_chan_con_node;
    links.sewer.link = &sw.superlink_chan_con_link;
  }
  return ex_flow_route(v, dt, links);
}

// The count is held to the array's size, so a larger count is harmless, and an empty array leaves
// nothing to reset.
void reset_superlink_outflows(int count, array1d<double>& outflow_vol) {
  const int n = std::min(count, static_cast<int>(outflow_vol.size()) - 1);
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) outflow_vol[i] = 0.0;
}

void track_max_yp(channel_network& net, const channel_state& st, int link) {
  const int bits = ltype_breakpoint | ltype_erodible;
  // Both bits must be set: a breakpoint link that is not erodible keeps no highest surface.
  if (!net.holds_link(link) || (net.ltype[link] & bits) != bits || !net.max_yp) return;
  // The table has a row per breakpoint number, not per link, so the link is translated first and a
  // number outside the table is ignored.
  const int b = net.bplink[link];
  if (b < 1 || static_cast<std::size_t>(b) >= net.max_yp.rows()) return;
  const int n = std::min(net.nx[link], static_cast<int>(net.max_yp.cols()) - 1);
  double* top = net.max_yp[b];
  // A link's nodes are too few to be worth a thread team at every step.
  for (int node = 1; node <= n; ++node) top[node] = std::max(top[node], st.yp[node][link]);
}
