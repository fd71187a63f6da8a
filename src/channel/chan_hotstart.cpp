#include "channel/chan_hotstart.h"

#include <cstdio>

#include "channel/channel_network.h"
#include "channel/channel_record.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// Links whose nodes a hot start fills: those with a section (a lake can not
// have taken one over yet at set-up).
bool has_section(int ltype) { return (ltype & (ltype_structure | ltype_lake)) == 0; }

bool refuse(const std::string& text) { return refuse_with_message(text); }

std::string line_fault(const std::string& file, int line, int node, int link) {
  char text[1400];
  std::snprintf(text, sizeof text,
                "\nError in the channel hot-start file %s, line %d (node %d of link %d): no water-surface elevation\n"
                "after the node and link numbers.  TORVA terminating.\n\n",
                file.c_str(), line, node, link);
  return text;
}

}  // namespace

hotstart_fill fill_chan_hotstart(const std::vector<std::string>& lines, const std::string& file_name,
                                 const channel_network& net, channel_state& st) {
  hotstart_fill fill;
  if (lines.empty()) {
    fill.ok = refuse("\nError in the channel hot-start file " + file_name +
                     ": the file holds no line; it must give the water surface of every channel node.  TORVA "
                     "terminating.\n\n");
    return fill;
  }
  std::size_t next = 0;
  std::string buffer;
  for (int j = 1; j <= net.num_links; ++j) {
    if (!has_section(net.ltype[j])) continue;
    for (int i = 1; i <= net.nx[j]; ++i) {
      ++fill.nodes;
      if (next < lines.size()) {
        buffer = lines[next++];
        fill.lines_read = static_cast<int>(next);
      }
      std::string rest = buffer;
      std::string skipped;
      double surface = 0.0;
      next_token(rest, skipped);
      next_token(rest, skipped);
      std::string token;
      if (next_real(rest, surface, token) != 1) {
        fill.ok = refuse(line_fault(file_name, fill.lines_read, i, j));
        return fill;
      }
      st.yp[i][j] = surface;
      double a = 0.0;
      const int area = next_real(rest, a, token);
      if (area < 0 || !nothing_after(rest, false)) {
        fill.ok = refuse(line_fault(file_name, fill.lines_read, i, j));
        return fill;
      }
      if (area == 1) st.area[i][j] = a;
      double depth = surface - net.bel[i][j];
      if (depth < 0.0) {
        depth = 0.0;
        st.yp[i][j] = net.bel[i][j];
      }
      st.chan_depth[i][j] = depth;
    }
  }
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
  const hotstart_fill fill = fill_chan_hotstart(lines, name, net, st);
  if (!fill.ok) return false;
  if (fill.lines_read < fill.nodes) {
    char text[1400];
    std::snprintf(text, sizeof text,
                  "\nWarning: the channel hot-start file %s holds %d lines for %d channel nodes; the remaining\n"
                  "nodes take the water surface of its last line.\n",
                  name.c_str(), fill.lines_read, fill.nodes);
    print_message(summary_log, text);
  }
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
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string rest = lines[k];
    int node = 0, link = 0;
    double q = 0.0;
    if (rest.find_first_not_of(" \t\r") == std::string::npos) continue;  // an empty line
    std::string token;
    const bool read = next_whole(rest, node, token) == 1 && next_whole(rest, link, token) == 1 &&
                      next_real(rest, q, token) == 1 && nothing_after(rest, false);
    const bool inside = read && link >= 1 && link <= net.num_links && has_section(net.ltype[link]) && node >= 1 &&
                        node <= net.nx[link] && static_cast<std::size_t>(node) < st.qp.rows() &&
                        static_cast<std::size_t>(link) < st.qp.cols();
    if (!inside) {
      char text[1400];
      std::snprintf(text, sizeof text,
                    "\nError in the channel hot-start discharge file %s, line %zu: \"%s\" %s.  TORVA terminating.\n\n",
                    file_name.c_str(), k + 1, lines[k].c_str(),
                    read ? "names a node outside the channel network" : "is not a node, a link and a discharge");
      return refuse(text);
    }
    st.qp[static_cast<std::size_t>(node)][link] = q;
  }
  return true;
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
