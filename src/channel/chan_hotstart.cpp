#include "channel/chan_hotstart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_network.h"
#include "channel/channel_record.h"
#include "channel/ex_section.h"
#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/text_format.h"

namespace {

// Links whose nodes a hot start fills: those with a section (a lake can not
// have taken one over yet at set-up).
bool has_section(int ltype) { return (ltype & (ltype_structure | ltype_lake)) == 0; }

// A link a channel lake may have taken over by the end of the run that wrote
// the file, which then leaves it out.
bool may_be_overtaken(const channel_network& net, int link) {
  return net.chan_lakes_on && lake_can_take_over(net.ltype[link]);
}

// The two files of a hot start: what a line holds after its node and link.
struct hotstart_kind {
  const char* file;   // the file's name in messages
  const char* value;  // the third value
  bool area;          // a fourth value, the node's flow area, may follow
};
constexpr hotstart_kind depth_file{"channel hot-start file", "water-surface elevation (m)", true};
constexpr hotstart_kind discharge_file{"channel hot-start discharge file", "discharge (m3/s)", false};

// The texts of the refusals: the file's kind and name, then the line's
// number and what is wrong with it.
constexpr const char* empty_text =
    "\nError in the %s %s: the file holds no line; it must give every channel node.  TORVA terminating.\n\n";
constexpr const char* line_text = "\nError in the %s %s, line %d: %s.  TORVA terminating.\n\n";
constexpr const char* short_text =
    "\nError in the %s %s: the file ends after line %d with %d of the %d lines the network needs (one per node of "
    "each link with a section): node %d of link %d has none.  TORVA terminating.\n\n";

bool refuse_line(const hotstart_kind& kind, const std::string& file, int line, const std::string& what) {
  return refuse_with_message(format_text(line_text, kind.file, file.c_str(), line, what.c_str()), file);
}

std::string line_layout(const hotstart_kind& kind) {
  return format_text("a line holds the node, the link and the %s%s", kind.value,
                     kind.area ? ", and may add the node's flow area (m2)" : "");
}

// One line's values: node, link, value and, where allowed, the area.
struct hotstart_row {
  int node = 0, link = 0;
  double value = 0.0;
  bool has_area = false;
  double area = 0.0;
};

// Reads the line whole; false after a refusal naming the field.
bool read_row(const hotstart_kind& kind, const std::string& file, int number, const std::string& line,
              hotstart_row& row) {
  number_scanner scan(line);
  const char* field = "node";
  bool read = scan.next_int(row.node);
  if (read) field = "link", read = scan.next_int(row.link);
  if (read) field = kind.value, read = scan.next_double(row.value);
  if (read && kind.area && !scan.at_end()) {
    field = "flow area";
    read = row.has_area = scan.next_double(row.area);
  }
  if (!read)
    return refuse_line(kind, file, number,
                       format_text("%s: the %s %s; %s", quoted_value(line).c_str(), field, scan.fault().c_str(),
                                   line_layout(kind).c_str()));
  if (!scan.at_end())
    return refuse_line(kind, file, number,
                       format_text("%s holds more than its values: %s follows them; %s", quoted_value(line).c_str(),
                                   scan.shown_rest().c_str(), line_layout(kind).c_str()));
  return true;
}

// Why a flow area given on a line does not fit the node, or empty: an area
// lies at 0 m2 or more and is the one the node's section holds at the line's
// water surface (within 1 % and 0.001 m2), so a surface split in two ("10
// 129113") is no surface and area.
std::string area_fault(const channel_network& net, int i, int j, const hotstart_row& row) {
  if (row.area < 0.0) return format_text("the flow area %g of node %d of link %d lies below 0 m2", row.area, i, j);
  const double depth = std::max(row.value - net.bel[i][j], 0.0);
  const double section = node_area_at_depth(net, j, i, depth);
  if (!(section > 0.0) || std::fabs(row.area - section) <= 0.01 * section + 0.001) return {};
  return format_text("the flow area %g m2 of node %d of link %d is not the %.4g m2 its section holds %.4g m deep at "
                     "the water surface %g m the line gives (the bed lies at %g m)",
                     row.area, i, j, section, depth, row.value, net.bel[i][j]);
}

// Walks the lines against the network's nodes in the order the writer gives
// them (links ascending, each link's nodes 1..nx) and hands each node its
// row; a line naming another node, a line too many or too few is refused
// naming the file and line. Empty lines are passed over. With channel lakes
// a link a lake may have taken over can be left out whole (its nodes keep
// the water set up for them).
template <class take_row>
bool walk_hotstart(const hotstart_kind& kind, const std::vector<std::string>& lines, const std::string& file,
                   const channel_network& net, take_row take) {
  std::size_t next = 0;
  int nodes = 0;
  for (int j = 1; j <= net.num_links; ++j)
    if (has_section(net.ltype[j])) nodes += net.nx[j];
  auto next_line = [&](int& number) -> const std::string* {
    while (next < lines.size()) {
      const std::string& l = lines[next++];
      number = static_cast<int>(next);
      if (l.find_first_not_of(" \t\r") != std::string::npos) return &l;
    }
    return nullptr;
  };
  int number = 0, given = 0;
  const std::string* line = next_line(number);
  if (!line)
    return refuse_with_message(format_text(empty_text, kind.file, file.c_str()), file);
  for (int j = 1; j <= net.num_links; ++j) {
    if (!has_section(net.ltype[j])) continue;
    for (int i = 1; i <= net.nx[j]; ++i) {
      if (!line)
        return refuse_with_message(
            format_text(short_text, kind.file, file.c_str(), number, given, nodes, i, j), file);
      hotstart_row row;
      ++given;
      if (!read_row(kind, file, number, *line, row)) return false;
      if (i == 1 && row.link > j && may_be_overtaken(net, j)) {
        --given;
        break;  // the link left out whole: the line belongs to a later link
      }
      if (row.node != i || row.link != j)
        return refuse_line(kind, file, number,
                           format_text("%s names node %d of link %d; the line of node %d of link %d belongs here "
                                       "(the lines follow the network's links with a section in ascending order, "
                                       "each link's nodes from 1 to its last)",
                                       quoted_value(*line).c_str(), row.node, row.link, i, j));
      if (row.has_area) {
        const std::string why = area_fault(net, i, j, row);
        if (!why.empty()) return refuse_line(kind, file, number, why);
      }
      take(i, j, row);
      line = next_line(number);
    }
  }
  if (line)
    return refuse_line(kind, file, number,
                       format_text("%s is a line more than the %d nodes of the network's links with a section",
                                   quoted_value(*line).c_str(), nodes));
  return true;
}

}  // namespace

hotstart_fill fill_chan_hotstart(const std::vector<std::string>& lines, const std::string& file_name,
                                 const channel_network& net, channel_state& st) {
  hotstart_fill fill;
  fill.ok = walk_hotstart(depth_file, lines, file_name, net, [&](int i, int j, const hotstart_row& row) {
    ++fill.nodes;
    st.yp[i][j] = row.value;
    if (row.has_area) st.area[i][j] = row.area;
    // A surface below the bed is a dry node at its bed.
    double depth = row.value - net.bel[i][j];
    if (depth < 0.0) {
      depth = 0.0;
      st.yp[i][j] = net.bel[i][j];
    }
    st.chan_depth[i][j] = depth;
  });
  return fill;
}

bool channel_holds_water(const channel_network& net, const channel_state& st) {
  if (!st.chan_depth) return false;
  for (int j = 1; j <= net.num_links; ++j) {
    if (!has_section(net.ltype[j])) continue;
    for (int i = 1; i <= net.nx[j]; ++i)
      if (st.chan_depth[i][j] > 1e-16) return true;
  }
  return false;
}

bool load_chan_hotstart(channel_record& ms, file_handle& file) {
  if (!ms.read_chan_hotstart) return true;
  std::vector<std::string> lines;
  std::string line;
  while (read_line(line, file) == 1) lines.push_back(line);
  const std::string& name = opened_name(file, ms.hotstart_in_depth);
  channel_network& net = ms;
  channel_state& st = ms;
  if (!fill_chan_hotstart(lines, name, net, st).ok) return false;
  if (channel_holds_water(net, st)) ms.chan_has_water = 1;
  return true;
}

std::string hotstart_discharge_name(const std::string& depth_file) {
  const std::string ending = ".dht";
  if (depth_file.size() <= ending.size() || !depth_file.ends_with(ending)) return {};
  return depth_file.substr(0, depth_file.size() - ending.size()) + ".qht";
}

bool fill_chan_hotstart_discharge(const std::vector<std::string>& lines, const std::string& file_name,
                                  const channel_network& net, channel_state& st) {
  return walk_hotstart(discharge_file, lines, file_name, net,
                       [&](int i, int j, const hotstart_row& row) { st.qp[i][j] = row.value; });
}

bool load_chan_hotstart_discharge(channel_record& ms, file_handle& file) {
  if (!ms.read_chan_hotstart || !file.is_open()) return true;
  std::vector<std::string> lines;
  std::string line;
  while (read_line(line, file) == 1) lines.push_back(line);
  channel_network& net = ms;
  channel_state& st = ms;
  return fill_chan_hotstart_discharge(lines, opened_name(file, ms.hotstart_in_q), net, st);
}
