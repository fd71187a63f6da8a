// The channel input reader's CONNECT pass, link pass (node values,
// structures, point sources and pumps), river-bed values, trapezoid
// sections and the computational nodes.
#include <algorithm>
#include <cctype>

#include "channel/chan_cards.h"
#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "input/value_limits.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "input/time_series.h"
#include "base/error_record.h"

namespace {

// The struct_elem field an element card sets; none for other cards.
double* element_field(struct_elem_t& e, int id) {
  // Several cards share a field because each kind of structure has its own words for the same
  // quantity: DIAMETER and WIDTH both land in size_a, UPINVERT and CREST_LOW_ELEV both in
  // invert_up. Of two cards for the same field of one element, the later one wins.
  switch (id) {
    case card_crest_length: case card_length: return &e.length;
    case card_crest_low_elev: case card_upinvert: return &e.invert_up;
    case card_downinvert: return &e.invert_down;
    case card_slope: return &e.slope;
    case card_discharge_coeff_forward: case card_inlet_disch_coeff: return &e.coef_forward;
    case card_discharge_coeff_reverse: case card_rev_flow_disch_coeff: return &e.coef_reverse;
    case card_steep_slope: case card_width: case card_diameter: case card_a_value: return &e.size_a;
    case card_shallow_slope: case card_height: case card_b_value: return &e.size_b;
    case card_crest_low_loc: return &e.crest_low_loc;
    case card_rough_coeff: return &e.rough_coeff;
    default: return nullptr;
  }
}

// The node value a card sets at [node][link]; none for other cards.
array2d<double>* node_field(channel_network& net, int id) {
  // The result is the whole table, not one cell, so a caller can ask whether a card is a node card
  // before it has a valid node or link to index with. chan_link_pass uses it both ways.
  switch (id) {
    case card_elev: return &net.bel;
    case card_bottom_width: return &net.bottom;
    case card_bankfull_depth: return &net.bankfull_dep;
    case card_side_slope: return &net.sslope;
    case card_max_erosion: return &net.max_eros;
    default: return nullptr;
  }
}

// Stores a structure series code, which the set-up reports; returns false.
bool series_code(int code) {
  // Nothing is printed here, unlike refuse(); the false return alone ends the walk over the cards,
  // and the code waits in error_record.
  error_record.set(code);
  error_record.stop = 1;
  return false;
}

// Reads the kind word and, for the three kinds driven by a series, the series name after it. The
// caller has already checked element against num_struct_elems, so the index is good.
bool structure_type(chan_reader& r, std::size_t i, std::string& line, int element) {
  struct_elem_t& e = r.net.struct_elem[static_cast<std::size_t>(element)];
  std::string word, name;
  next_token(line, word);
  e.type = structure_kind(word);
  // Other kinds need no series, so anything after the kind word on their card is left unread.
  if (e.type != struct_rating_curve && e.type != struct_scheduled_release && e.type != struct_rule_curve) return true;
  next_token(line, name);
  const bool release = e.type == struct_scheduled_release;
  const bool rating = e.type == struct_rating_curve;
  // A name left out and a name that matches nothing get different codes, so this test has to come
  // before the lookup.
  if (name.empty())
    return series_code(rating ? err_rating_curve_series_missing
                              : release ? err_release_series_missing : err_rule_curve_series_missing);
  // Scheduled releases look among the time series; rating curves and rule curves both look among
  // the elevation series and share rating_series.
  if (release)
    e.release_series = find_time_series(name);
  else
    e.rating_series = find_elev_series(name);
  if (e.rating_series == nullptr && e.release_series == nullptr)
    return series_code(rating ? err_rating_curve_series_unknown
                              : release ? err_release_series_unknown : err_rule_curve_series_unknown);
  // A rating curve gives the discharge (m3/s) over the structure at each
  // water level: no level sends water back up through it.
  if (rating)
    for (std::size_t k = 0; k < e.rating_series->y.size(); ++k)
      if (!(e.rating_series->y[k] >= 0.0))
        return r.refuse(i, format_text("the RATING_CURVE of structure element %d names the elevation series [%s] "
                                       "(file %s), whose point %zu gives the discharge %g m3/s at the level "
                                       "%g m; a rating curve's discharges are 0 or more.",
                                       element, e.rating_series->name.c_str(), e.rating_series->file.c_str(), k + 1,
                                       e.rating_series->y[k], e.rating_series->x[k]));
  return true;
}

// Node is a reference to the walk's current node: the value set here for a lake stays in force for
// the cards that follow, until the next NODE card.
bool point_source(chan_reader& r, std::size_t i, std::string& line, int link, int& node) {
  channel_network& net = r.net;
  std::string name;
  next_token(line, name);
  // A lake has no points along it, so its sources are kept at node 1 and need no NODE card.
  if (net.ltype[link] & ltype_lake) node = 1;
  if (node < 1) return r.refuse(i, "POINTSOURCE comes before any NODE card of link " + std::to_string(link) + ".");
  // An empty name skips the lookup and is refused below together with an unknown one.
  const time_series* series = name.empty() ? nullptr : find_time_series(name);
  if (!net.stream_pointsource) return r.refuse(i, "POINTSOURCE was not counted before the link cards.");
  if (series == nullptr)
    return r.refuse(i, format_text("POINTSOURCE of link %d node %d names the time series \"%s\", which does not exist.",
                                      link, node, name.c_str()));
  // A point source adds water: its flows lie from 0 to the largest floods.
  for (std::size_t k = 0; k < series->values.size(); ++k) {
    const double q = series->values[k];
    // Both ends of the range are accepted. The test is written for the good case, so a NaN, which
    // fails every comparison, falls through to the refusal.
    if (q >= 0.0 && q <= most_point_source_m3_s) continue;
    return r.refuse(i, format_text("POINTSOURCE of link %d node %d names the time series \"%s\" of %s, whose value %zu "
                                   "is %g m3/s; a point source adds 0 to %g m3/s (a withdrawal is a PUMPTO's).",
                                   link, node, name.c_str(), series->file.c_str(), k + 1, q, most_point_source_m3_s));
  }
  // The table borrows the series, which must outlive the network's use of it. A second POINTSOURCE
  // at the same node and link replaces the first.
  net.stream_pointsource[static_cast<std::size_t>(node)][link] = series;
  return true;
}

// There are two ways to fail: a pump that cannot be built sets failed and returns true, so later
// cards are still checked, while a bad target, series or node returns false and stops the walk.
bool pump_card(chan_reader& r, std::size_t i, const std::string& line, int link, int node, bool& failed) {
  channel_network& net = r.net;
  std::unique_ptr<pump> p = read_link_pump(line, link, net.ltype[link]);
  if (!p) {  // a wrong flow type: reported, reading goes on
    failed = true;
    return true;
  }
  if (!net.holds_link(p->link) || !net.holds_node(p->node))
    return r.refuse(i, format_text("PUMPTO of link %d pumps to link %d node %d, outside the network.", link,
                                      p->link, p->node));
  if (p->series == nullptr && p->elevation == nullptr)
    return r.refuse(i, format_text("PUMPTO of link %d names a series that does not exist.", link));
  if (node < 1) return r.refuse(i, "PUMPTO comes before any NODE card of link " + std::to_string(link) + ".");
  // The table keeps a plain pointer and net.pumps owns the pump. The pointer must be taken before
  // the move on the next line empties p; it stays good when the vector grows, because only the
  // owning pointers move.
  net.stream_pumps[static_cast<std::size_t>(node)][link] = p.get();
  net.pumps.push_back(std::move(p));
  return true;
}

}  // namespace

// Links are range-checked and duplicates refused, so once num_links cards are taken, each link
// from 1 to num_links has exactly one. The card reads link, downstream link, count, then that many
// upstream links: "3 5 2 1 2" makes link 3 flow into 5 and stores 1 and 2 in uslinks[3][1] and
// uslinks[3][2].
bool chan_connect_pass(chan_reader& r) {
  channel_network& net = r.net;
  std::vector<char> seen(static_cast<std::size_t>(net.link_extent) + 1, 0);
  int taken = 0;
  // The scan ends with the card that completes the set, so last_connect is that card's index and
  // chan_link_pass can start right after it.
  for (std::size_t i = 0; i < r.lines.size() && taken < net.num_links; ++i) {
    std::string line = r.lines[i];
    if (chan_card_id(line) != card_connect) continue;
    int link = 0, ds = 0, n = 0;
    if (!r.take_whole(i, line, card_connect, link) || !r.take_whole(i, line, card_connect, ds) ||
        !r.take_whole(i, line, card_connect, n))
      return false;
    if (!net.holds_link(link))
      return r.refuse(i, format_text("CONNECT names link %d, outside links 1 to %d.", link, net.num_links));
    if (seen[static_cast<std::size_t>(link)])
      return r.refuse(i, format_text("a second CONNECT card for link %d.", link));
    seen[static_cast<std::size_t>(link)] = 1;
    // A downstream link of 0 is accepted, unlike an upstream link of 0, which is refused below.
    if (ds < 0 || ds > net.num_links || ds == link)
      return r.refuse(i, format_text("CONNECT of link %d gives the downstream link %d, outside 0 to %d or itself.",
                                        link, ds, net.num_links));
    // The count is checked before the loop because it sets how far k runs along the row of
    // uslinks.
    if (n < 0 || n > net.max_upstream)
      return r.refuse(i, format_text("CONNECT of link %d lists %d upstream links.", link, n));
    net.dslink[link] = ds;
    net.ndep[link] = n;
    for (int k = 1; k <= n; ++k) {
      int up = 0;
      if (!r.take_whole(i, line, card_connect, up)) return false;
      if (!net.holds_link(up) || up == link)
        return r.refuse(i, format_text("CONNECT of link %d gives the upstream link %d, outside 1 to %d or itself.",
                                          link, up, net.num_links));
      net.uslinks[static_cast<std::size_t>(link)][k] = up;
    }
    ++taken;
    r.last_connect = i;
  }
  if (taken < net.num_links)
    return chan_stop(r.path, format_text("Premature end-of-file in the channel input file.\n"
                                            "While searching for %d CONNECT cards\n"
                                            "Program terminated in read_chan_input.\n",
                                            net.num_links));
  return true;
}

// Runs after chan_connect_pass, whose last_connect tells it where to begin. One walk carries the
// current link, node and element, and each card is stored under whichever of these it belongs to;
// the marks it leaves are used by chan_sections_and_beds.
bool chan_link_pass(chan_reader& r) {
  channel_network& net = r.net;
  // The pass starts after the last CONNECT card: a card of its own before
  // that would be passed over without a word.
  for (std::size_t i = 1; i < r.last_connect; ++i) {
    std::string line = r.lines[i];
    const int id = chan_card_id(line);
    // A throwaway element: element_field is asked only whether it knows the card, and nothing is
    // written through the pointer.
    struct_elem_t probe;
    const bool own = node_field(net, id) != nullptr || id == card_x_y || id == card_xsec || id == card_structtype ||
                     id == card_pointsource || id == card_pumpto || element_field(probe, id) != nullptr;
    if (own)
      return r.refuse(i, chan_card_name(id) + format_text(" stands before the last CONNECT card (line %zu); the "
                                                              "node, structure, point-source and pump cards follow it.",
                                                              r.last_connect + 1));
  }
  // Zero means none seen yet. Element numbers run through the whole file and do not restart at a
  // link: two STRUCTTYPE cards under link 2 and one under link 5 become elements 1, 2 and 3.
  int link = 0, node = 0, element = 0;
  bool failed = false;
  const bool walked = walk_cards(r, r.last_connect + 1, link, [&](std::size_t i, int id, std::string& line) {
    if (id == card_node) {
      if (!r.take_whole(i, line, id, node)) return false;
      if (!net.holds_node(node))
        return r.refuse(i, format_text("NODE %d of link %d lies outside 1 to MAXNODES %d.", node, link,
                                          net.max_link_nodes));
      // The mark only rises from 0 to 1 here, so a repeated NODE card neither undoes the 2 of an
      // earlier ELEV card nor changes the remembered line, which stays that of the first NODE
      // card.
      char& mark = r.elev_marks[static_cast<std::size_t>(link)][static_cast<std::size_t>(node)];
      if (mark == 0) {
        mark = 1;
        r.node_lines[static_cast<std::size_t>(link)][static_cast<std::size_t>(node)] = i;
      }
      return true;
    }
    array2d<double>* field = node_field(net, id);
    const bool node_card = field != nullptr || id == card_x_y || id == card_xsec;
    // Cards that describe a structure element are left out, since they go to the latest STRUCTTYPE
    // element and not to a link.
    const bool link_needed = node_card || id == card_numstructs || id == card_structtype || id == card_pointsource ||
                             id == card_pumpto;
    if (link_needed && link == 0) return r.refuse(i, chan_card_name(id) + " comes before any LINK card.");
    if (node_card && node == 0)
      return r.refuse(i, chan_card_name(id) + format_text(" of link %d comes before any NODE card.", link));
    if (field != nullptr) {
      // A reference into the table, so the value is stored as it is read and the range checks
      // below look at the stored value.
      double& value = (*field)[static_cast<std::size_t>(node)][link];
      if (!r.take_real(i, line, id, value)) return false;
      if (id == card_elev) {
        r.elev_marks[static_cast<std::size_t>(link)][static_cast<std::size_t>(node)] = 2;
        if (value < least_bed_elevation_m || value > most_bed_elevation_m)
          return r.refuse(i, format_text("ELEV %g m of link %d node %d lies on no river bed; a bed elevation lies "
                                         "within %g to %g m.",
                                         value, link, node, least_bed_elevation_m, most_bed_elevation_m));
      }
      // Only the upper limit is tested here; a negative width is caught in chan_sections_and_beds,
      // at the node whose section serves the link.
      if (id == card_bottom_width && value > most_channel_width_m)
        return r.refuse(i, format_text("BOTTOM_WIDTH %g m of link %d node %d is wider than any river; a channel's "
                                       "bottom width is at most %g m.",
                                       value, link, node, most_channel_width_m));
      return true;
    }
    switch (id) {
      case card_x_y:
        return r.take_real(i, line, id, net.lnx[static_cast<std::size_t>(node)][link]) &&
               r.take_real(i, line, id, net.lny[static_cast<std::size_t>(node)][link]);
      case card_xsec: r.xsec_marks[static_cast<std::size_t>(link)][static_cast<std::size_t>(node)] = 1; break;
      case card_numstructs: return r.take_whole(i, line, id, net.link_structs[static_cast<std::size_t>(link)].num_structs);
      case card_structtype: {
        // Counting up before the test makes the first card element 1 and keeps the index within
        // the elements set aside by the earlier count.
        if (++element > net.num_struct_elems)
          return r.refuse(i, format_text("STRUCTTYPE element %d beyond the %d counted.", element, net.num_struct_elems));
        link_struct& ls = net.link_structs[static_cast<std::size_t>(link)];
        // Each card widens the link's range of elements. The range describes this link alone only
        // when its STRUCTTYPE cards are not mixed with those of another link.
        ls.first_elem = std::min(ls.first_elem, element);
        ls.last_elem = std::max(ls.last_elem, element);
        if (!structure_type(r, i, line, element)) return false;
        break;
      }
      case card_pointsource:
        if (!point_source(r, i, line, link, node)) return false;
        break;
      case card_pumpto:
        if (!pump_card(r, i, line, link, node, failed)) return false;
        break;
      default: {
        if (id == card_other) break;
        struct_elem_t probe;
        // Cards that other passes deal with also turn up in this walk; having no element field,
        // they are passed over.
        if (element_field(probe, id) == nullptr) break;
        if (element == 0) return r.refuse(i, chan_card_name(id) + " comes before any STRUCTTYPE card.");
        return r.take_real(i, line, id, *element_field(net.struct_elem[static_cast<std::size_t>(element)], id));
      }
    }
    return true;
  });
  // A pump failure noted along the way makes the pass fail even though the walk reached the end.
  return walked && !failed;
}

// The order of steps matters. Up to the last loop, bel and nx1 describe the points given in the
// file; that loop then replaces the beds of channel links with those of the computational nodes,
// so work on the given points has to come before it.
bool chan_sections_and_beds(chan_reader& r) {
  channel_network& net = r.net;
  // River-bed values.
  if (net.Krb) {
    for (int link = 1; link <= net.num_links; ++link) {
      // Only a channel link that is also flagged for subsurface exchange uses its own river-bed
      // values; the rest take the general ones from the options.
      const bool own = (net.ltype[link] & (ltype_trapezoid | ltype_breakpoint)) && (net.ltype[link] & ltype_subsurface);
      for (int node = 1; node <= net.nx1[link]; ++node) {
        net.Krb[static_cast<std::size_t>(node)][link] = own ? r.link_krb[link] : r.options.k_river;
        net.Mrb[static_cast<std::size_t>(node)][link] = own ? r.link_mrb[link] : r.options.m_river;
      }
    }
  }
  // Roughness and trapezoid sections: the last XSEC node serves the link.
  for (int link = 1; link <= net.num_links; ++link) {
    const int type = net.ltype[link];
    const bool channel = (type & (ltype_trapezoid | ltype_breakpoint)) != 0;
    if (channel && !r.has_n[link])
      return r.refuse(format_text("link %d is a channel link without a MANNINGS_N card.", link));
    // Written as "not greater than zero" so that a NaN spacing is refused along with zero and
    // negative ones.
    if (channel && !(net.chan_dx[link] > 0.0))
      return r.refuse(format_text("link %d is a channel link with DX %g; its node spacing must be positive.", link,
                                     net.chan_dx[link]));
    // The inverse is stored: a roughness of 0.04 becomes 25. A link without a roughness card gets
    // 0, which the check above allows only for links that are not channels.
    net.inv_mannings_n[link] = r.has_n[link] ? 1.0 / r.link_n[link] : 0.0;
    if (!(type & ltype_trapezoid)) continue;
    // A trapezoid link that gives its points' beds gives each point's: a
    // NODE card left without its ELEV card would lie at elevation 0.
    const std::vector<char>& marks = r.elev_marks[static_cast<std::size_t>(link)];
    // Mark 2 means a bed was given, mark 1 a NODE card alone. Marks 2, 1, 2 are refused at node 2,
    // while 1, 1, 1 passes because the link gives no beds at all.
    const bool beds_given = std::find(marks.begin(), marks.end(), char{2}) != marks.end();
    for (int node = 1; beds_given && node <= net.nx1[link]; ++node)
      if (marks[static_cast<std::size_t>(node)] == 1)
        return r.refuse(r.node_lines[static_cast<std::size_t>(link)][static_cast<std::size_t>(node)],
                        format_text("NODE %d of link %d has no ELEV card; each point of a trapezoid link given by "
                                    "its NODE card has its bed elevation (ELEV).",
                                    node, link));
    int ref = 0;
    // The highest marked node wins, whatever the order of the cards: XSEC at nodes 4 and then 1
    // still gives ref 4.
    for (int node = 1; node <= net.nx1[link]; ++node)
      if (r.xsec_marks[static_cast<std::size_t>(link)][static_cast<std::size_t>(node)]) ref = node;
    if (ref == 0) return chan_stop(r.path, format_text("Error: Cross section parameters not found for link %d.\n", link));
    const std::size_t rn = static_cast<std::size_t>(ref);
    const double b = net.bottom[rn][link], z = net.sslope[rn][link];
    // One of the two may be zero: width 5 with slope 0 is a rectangle, width 0 with slope 2 a
    // triangle. With both zero the section would have no area at any depth.
    if (b < 0.0 || z < 0.0 || (b == 0.0 && z == 0.0))
      return r.refuse(format_text("link %d has BOTTOM_WIDTH %g and SIDE_SLOPE %g; a trapezoid needs a positive "
                                     "bottom width or side slope and neither negative.",
                                     link, b, z));
    // The section is copied over each point of the link, replacing any values given at points
    // other than ref. Bed elevations are left as they are.
    for (int node = 1; node <= net.nx1[link]; ++node) {
      const std::size_t n = static_cast<std::size_t>(node);
      net.sslope[n][link] = z;
      net.bottom[n][link] = b;
      net.bankfull_dep[n][link] = net.bankfull_dep[rn][link];
      if (type & ltype_erodible) net.max_eros[n][link] = net.max_eros[rn][link];
    }
  }
  if (r.bp_links > 0 && !breakpoint_pass(r)) return false;
  // Computational nodes: midway between two points of a channel link.
  for (int link = 1; link <= net.num_links; ++link) {
    const bool channel = (net.ltype[link] & (ltype_trapezoid | ltype_breakpoint)) != 0;
    // Five given points of a channel link make four computational nodes; links of other types keep
    // their count.
    net.nx[link] = channel ? net.nx1[link] - 1 : net.nx1[link];
    net.og_nx1[link] = net.nx[link];
    for (int node = 1; node <= net.nx[link]; ++node) {
      const std::size_t n = static_cast<std::size_t>(node);
      // Averaging in place works only with node rising, since bel[n + 1] must still hold its given
      // value: beds 10, 8, 4 become 9 and 6, whereas going downwards would give 8 for the first.
      // The entry at nx1 keeps its given bed, and a second run would average the averages.
      if (channel) net.bel[n][link] = (net.bel[n][link] + net.bel[n + 1][link]) * 0.5;
      // Taken after the averaging, so the starting water surface matches the computational node's
      // bed and the depth is zero.
      r.state.yp[n][link] = net.bel[n][link];
      r.state.qp[n][link] = 0.0;
    }
  }
  // The highest-numbered link is treated as the outlet. If it is a channel link it needs at least
  // three given points, as two would leave a single computational node.
  if (net.nx[net.num_links] < 2)
    return r.refuse(format_text("the last link %d has %d computational node(s); the outlet needs at least 2.",
                                   net.num_links, net.nx[net.num_links]));
  return true;
}
