// The break-point cards of the channel input file: section nodes, the table
// count, and the pass that collects every link's sections and builds its
// tables.
#include <algorithm>
#include <cstdio>

#include "channel/breakpoint_input.h"
#include "channel/chan_cards.h"
#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"

namespace {

// Allocates the arrays that all break-point tables share, with one column per table and as many
// rows as the deepest table may need. The mesh arrays exist only with chan_mesh, and the
// node-by-node section points only when there are erodible break-point links. The pointers are
// checked together at the end, so one refusal covers any failed allocation.
bool allocate_tables(chan_reader& r, int table_count) {
  channel_network& net = r.net;
  section_tables& tab = net.tables;
  tab.bp_table_capacity = table_count;
  alloc_1d_int(tab.numpairs, table_count, "numpairs");
  alloc_1d_int(tab.numhts, table_count, "numhts");
  alloc_1d_double(tab.ht_spc, table_count, "ht_spc");
  // Tables with more levels than allowed are refused before they are built.
  const int levels = std::min(tab.max_num_interp, max_table_levels);
  alloc_2d_double(levels, table_count, tab.xarea, "xarea");
  alloc_2d_double(levels, table_count, tab.xtw, "xtw");
  alloc_2d_double(levels, table_count, tab.xp, "xp");
  alloc_2d_double(levels, table_count, tab.xk, "xk");
  bool ok = tab.numpairs && tab.numhts && tab.ht_spc && tab.xarea && tab.xtw && tab.xp && tab.xk;
  if (r.options.chan_mesh) {
    alloc_2d_double(levels, table_count, tab.xi1, "xi1");
    alloc_2d_double(levels, table_count, tab.xdkda, "xdkda");
    ok = ok && tab.xi1 && tab.xdkda;
  }
  if (net.num_erode_bp_links > 0) {
    alloc_3d_double(net.num_erode_bp_links, net.node_extent, tab.max_npairs, net.xbp_lnn, "xbp_lnn");
    alloc_3d_double(net.num_erode_bp_links, net.node_extent, tab.max_npairs, net.ybp_lnn, "ybp_lnn");
    alloc_2d_double(net.num_erode_bp_links, net.node_extent, net.max_yp, "max_yp");
    ok = ok && net.xbp_lnn && net.ybp_lnn && net.max_yp;
  }
  if (!ok) return r.refuse("not enough memory for the break-point section tables.");
  return true;
}

}  // namespace

// Checks where the sections lie and counts the tables, so that storage exists before
// breakpoint_pass builds them. It reads r.sections, ltype and nx1, which must already be filled.
// An erodible link needs a table at each of its nx1 nodes, even with one section. Any other link
// needs one table for a single section, or one per node from its first section to its last:
// sections at nodes 5, 20 and 30 need 30 - 5 + 1 = 26.
bool breakpoint_mark_nodes(chan_reader& r) {
  channel_network& net = r.net;
  // Section nodes of the links with more than one section, in file order.
  std::vector<std::vector<int>> marked(static_cast<std::size_t>(net.link_extent) + 1);
  int link = 0, node = 0;
  for (const std::string& text : r.lines) {
    // Parsing works on a copy, so the stored lines stay whole for other passes.
    std::string line = text;
    const int id = chan_card_id(line);
    // The passes that read these cards refuse a value that is no whole number.
    std::string token;
    if (id == card_link) next_whole(line, link, token);
    if (id == card_node) next_whole(line, node, token);
    // link and node keep their values from card to card, so an NPAIRS card belongs to the latest
    // LINK and NODE cards above it. The link is checked before it is used as an index.
    if (id == card_npairs && net.holds_link(link) && r.sections[link] > 1)
      marked[static_cast<std::size_t>(link)].push_back(node);
  }
  int table_count = 0;
  for (link = 1; link <= net.num_links; ++link) {
    if (!(net.ltype[link] & ltype_breakpoint)) continue;
    const int count = r.sections[link];
    if (count == 0) return r.refuse(format_text("break-point link %d has no cross section (NPAIRS card).", link));
    if (count == 1) {
      table_count += (net.ltype[link] & ltype_erodible) ? net.nx1[link] : 1;
      continue;
    }
    // Nodes must rise strictly, because the tables between two sections are interpolated and the
    // count below takes the last node minus the first.
    const std::vector<int>& nodes = marked[static_cast<std::size_t>(link)];
    for (std::size_t k = 0; k < nodes.size(); ++k)
      if (nodes[k] < 1 || nodes[k] > net.nx1[link] || (k > 0 && nodes[k] <= nodes[k - 1]))
        return r.refuse(format_text("the cross sections of break-point link %d must lie at distinct nodes 1 to %d "
                                       "in increasing order (NPAIRS at node %d).",
                                       link, net.nx1[link], nodes[k]));
    r.first_section_node[link] = nodes.front();
    r.last_section_node[link] = nodes.back();
    table_count += (net.ltype[link] & ltype_erodible) ? net.nx1[link] : nodes.back() - nodes.front() + 1;
  }
  if (table_count > 0 && r.bp_links > 0) {
    if (net.tables.max_num_interp < 1)
      return chan_stop(r.path,
                       "Error: the number of interpolation points has not been specifiedfor any table. Each "
                       "break-point cross-section table should have a NUM_INTERP ### card below the NPAIRS card\n");
    if (!allocate_tables(r, table_count)) return false;
  }
  return true;
}

// Collects the sections of each break-point link and builds the link's tables as soon as its last
// section has its last point. Table numbers therefore follow the order in which links are
// completed in the file, not the link numbers. In each list only the last section can still take
// points.
bool breakpoint_pass(chan_reader& r) {
  channel_network& net = r.net;
  if (r.options.notices) std::fputs("Reading and interpolating break-point cross-sections ", stdout);
  std::vector<std::vector<bp_section>> found(static_cast<std::size_t>(net.link_extent) + 1);
  std::vector<char> built(static_cast<std::size_t>(net.link_extent) + 1, 0);
  int link = 0, node = 0;
  const bool walked = walk_cards(r, 0, link, [&](std::size_t i, int id, std::string& line) {
    if (id == card_node && !r.take_whole(i, line, id, node)) return false;
    // Other cards are passed over; the three handled below are accepted only on a break-point
    // link.
    if (id != card_npairs && id != card_num_interp && id != card_x1) return true;
    if (!net.holds_link(link) || !(net.ltype[link] & ltype_breakpoint))
      return r.refuse(i, chan_card_name(id) + format_text(" on link %d, which is not a break-point link.", link));
    std::vector<bp_section>& sections = found[static_cast<std::size_t>(link)];
    if (id == card_npairs) {
      // A new section may start only when the one before is full: after NPAIRS 8 and seven X1
      // cards, the next NPAIRS card is refused.
      if (!sections.empty() && !sections.back().complete())
        return r.refuse(i, format_text("cross section %zu of link %d has %d of its %d X1 points.", sections.size(),
                                          link, sections.back().points(), sections.back().npairs));
      if (static_cast<int>(sections.size()) >= r.sections[link])
        return r.refuse(i, format_text("NPAIRS of link %d stands before the link's BREAKPOINT card.", link));
      bp_section s;
      s.node = node;
      if (!r.take_whole(i, line, id, s.npairs)) return false;
      sections.push_back(s);
      return true;
    }
    if (id == card_num_interp) {
      if (sections.empty()) return r.refuse(i, format_text("NUM_INTERP of link %d comes before its NPAIRS card.", link));
      if (!r.take_whole(i, line, id, sections.back().ninterp)) return false;
      return true;
    }
    // An X1 card needs an open section. One whose npairs is 0 is complete at once, so its first X1
    // card ends up here too. With no section yet, the message names table 1.
    if (sections.empty() || sections.back().complete())
      return chan_stop(r.path, format_text("\n\nError: There are more X1 cards than the NPAIRS card specifies \n"
                                              "for table %d in link %d.\n",
                                              std::max<int>(1, static_cast<int>(sections.size())), link));
    bp_section& s = sections.back();
    double x = 0.0, z = 0.0;
    if (!r.take_real(i, line, id, x) || !r.take_real(i, line, id, z)) return false;
    s.x.push_back(x);
    s.z.push_back(z);
    // The build uses ninterp as it stands at this moment, so a NUM_INTERP card has to come before
    // the last X1 card of the link. A later one changes only the stored section, not the finished
    // tables.
    if (s.complete() && static_cast<int>(sections.size()) == r.sections[link]) {
      // breakpoint_mark_nodes checks nodes only for links with several sections; this covers the
      // node of a single section.
      if (sections.front().node < 1 || sections.front().node > net.nx1[link])
        return r.refuse(i, format_text("the cross section of break-point link %d lies at node %d, outside 1 to %d.",
                                          link, sections.front().node, net.nx1[link]));
      if (!build_link_tables(net, link, sections, r.options.chan_mesh)) return false;
      built[static_cast<std::size_t>(link)] = 1;
      if (r.options.notices) std::fputs(".", stdout);
    }
    return true;
  });
  if (r.options.notices) std::fputs("\n", stdout);
  if (!walked) return false;
  // The build is triggered by the last expected X1 card, so a link that ran short never reaches
  // it. This sweep finds such links after the last card and reports the first one, with the points
  // its last section has.
  for (link = 1; link <= net.num_links; ++link) {
    if (!(net.ltype[link] & ltype_breakpoint) || built[static_cast<std::size_t>(link)]) continue;
    const std::vector<bp_section>& sections = found[static_cast<std::size_t>(link)];
    const int have = sections.empty() ? 0 : sections.back().points();
    const int want = sections.empty() ? 0 : sections.back().npairs;
    return r.refuse(format_text("break-point link %d: cross section %zu has %d of its %d X1 points.", link,
                                   sections.size(), have, want));
  }
  return true;
}
