#include "channel/chan_hotstart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "channel/channel_network.h"
#include "channel/channel_record.h"
#include "channel/ex_section.h"
#include "input/number_scanner.h"
#include "input/value_limits.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/hot_start_moment.h"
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
  const char* first_line;  // what the writer puts first
};
constexpr hotstart_kind depth_file{"channel hot-start file", "water-surface elevation (m)", true,
                                   chan_hotstart_depth_first_line};
constexpr hotstart_kind discharge_file{"channel hot-start discharge file", "discharge (m3/s)", false,
                                       chan_hotstart_discharge_first_line};

// The texts of the refusals: the file's kind and name, then the line's
// number and what is wrong with it.
constexpr const char* empty_text =
    "\nError in the %s %s: the file holds no line; it must give every channel node.  TORVA terminating.\n\n";
constexpr const char* line_text = "\nError in the %s %s, line %d: %s.  TORVA terminating.\n\n";
constexpr const char* short_text =
    "\nError in the %s %s: the file ends after line %d with %d of the %d lines the network needs (one per node of "
    "each link with a section): node %d of link %d has none.  TORVA terminating.\n\n";
constexpr const char* lakes_short_text =
    "\nError in the %s %s: the file ends after line %d with %d of the %d lakes' lines the network needs: lake %d "
    "has none.  TORVA terminating.\n\n";

bool refuse_line(const hotstart_kind& kind, const std::string& file, int line, const std::string& what) {
  return refuse_with_message(format_text(line_text, kind.file, file.c_str(), line, what.c_str()), file);
}

std::string line_layout(const hotstart_kind& kind) {
  return format_text("a line holds the node, the link and the %s%s", kind.value,
                     kind.area ? ", and may add the node's flow area (m2)" : "");
}

// The word that opens a lake's line in the depth file, after the nodes' lines.
constexpr std::string_view lake_word = "lake";

// The line without its opening "lake", or nullopt when it is no lake line.
std::optional<std::string> lake_values(const std::string& line) {
  const std::size_t at = line.find_first_not_of(" \t\r");
  if (at == std::string::npos || line.compare(at, lake_word.size(), lake_word) != 0) return std::nullopt;
  const std::size_t after = at + lake_word.size();
  if (after < line.size() && line.find_first_of(" \t\r", after) != after) return std::nullopt;
  return line.substr(after);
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
  if (std::fabs(row.area - section) <= 0.01 * section + 0.001) return {};
  return format_text("the flow area %g m2 of node %d of link %d is not the %.4g m2 its section holds %.4g m deep at "
                     "the water surface %g m the line gives (the bed lies at %g m)",
                     row.area, i, j, section, depth, row.value, net.bel[i][j]);
}

// How deep the node's section is described: its bankfull depth (a
// trapezoid) or the depth its table reaches (a break-point section), m.
double section_depth(const channel_network& net, int i, int j) {
  if ((net.ltype[j] & ltype_trapezoid) != 0) return std::max(net.bankfull_dep[i][j], 0.0);
  const int t = net.table_num[i][j];
  if (!section_table_exists(net.tables, t)) return 0.0;
  return net.tables.numhts[t] * net.tables.ht_spc[t];
}

// Why a line's water surface is none the node can hold, or empty: below its
// bed by more than the six decimals an older file rounds to (a node holds
// no less than no water), or above the highest ground of the watershed by
// more than the node's section is deep (the water would stand over every
// cell of the grid and over the channel's banks: no run leaves that).
std::string level_fault(const channel_network& net, int i, int j, const hotstart_row& row, double highest_ground) {
  const double bed = net.bel[i][j];
  if (!std::isfinite(row.value))
    return format_text("the water-surface elevation of node %d of link %d is no finite number", i, j);
  if (row.value < bed - chan_hotstart_bed_rounding)
    return format_text("the water-surface elevation %.9g m of node %d of link %d lies %.6g m below its bed at %.9g m "
                       "(a dry node lies at its bed)",
                       row.value, i, j, bed - row.value, bed);
  const double top = std::max(highest_ground, bed) + section_depth(net, i, j);
  if (row.value > top)
    return format_text("the water-surface elevation %.9g m of node %d of link %d lies %.6g m above its bed at %.9g "
                       "m, above the highest ground of the watershed (%.9g m) by more than the node's section is deep "
                       "(%.6g m): no run leaves water there",
                       row.value, i, j, row.value - bed, bed, highest_ground, section_depth(net, i, j));
  return {};
}

// The form of a hot-start file: one this program writes now begins with
// its kind's first line and ends with chan_hotstart_last_line, and gives
// every node's flow area in the depth file; an older file has neither line.
// `lines` loses the two lines (they become empty, so the numbering stays).
// False after the refusal of a file cut short (its last line missing), a
// line after the last, or the other kind's first line.
bool take_form(const hotstart_kind& kind, std::vector<std::string>& lines, const std::string& file, bool& whole_form,
               double& written_at) {
  whole_form = false;
  written_at = -1.0;
  const auto blank = [](const std::string& l) { return l.find_first_not_of(" \t\r") == std::string::npos; };
  const auto trimmed = [](std::string l) {
    while (!l.empty() && (l.back() == ' ' || l.back() == '\r' || l.back() == '\t')) l.pop_back();
    return l;
  };
  std::size_t first = 0;
  while (first < lines.size() && blank(lines[first])) ++first;
  if (first == lines.size()) return true;
  const std::string head = trimmed(lines[first]);
  if (!head.starts_with(chan_hotstart_first_words)) return true;  // an older file
  // The moment after the first line's words, read whole.
  const std::string moment = head.substr(std::min(head.size(), std::string_view(kind.first_line).size()));
  std::vector<std::string> words;
  append_words(moment, words);
  const bool stamped = words.size() == 2 && words[0] == hot_start_moment_key && real_of(words[1], written_at) &&
                       std::isfinite(written_at) && written_at > 0.0 && moment.starts_with(" ");
  if (!head.starts_with(kind.first_line) || (!stamped && !words.empty()))
    return refuse_line(kind, file, static_cast<int>(first) + 1,
                       format_text("%s is not the first line of a %s; it is \"%s\", then \"%s\" and the Julian day "
                                   "the run that wrote it ended (above 0)",
                                   quoted_value(head).c_str(), kind.file, kind.first_line, hot_start_moment_key));
  if (!stamped) written_at = -1.0;
  std::size_t last = lines.size();
  while (last > first + 1 && blank(lines[last - 1])) --last;
  std::size_t end = first + 1;
  while (end < last && trimmed(lines[end]) != chan_hotstart_last_line) ++end;
  if (end == last)
    return refuse_with_message(
        format_text("\nError in the %s %s: the file ends after line %d without its last line \"%s\": it was cut "
                    "short (a file this program writes ends with that line).  TORVA terminating.\n\n",
                    kind.file, file.c_str(), static_cast<int>(last), chan_hotstart_last_line),
        file);
  if (end + 1 < last)
    return refuse_line(kind, file, static_cast<int>(last),
                       format_text("%s follows the file's last line \"%s\" (line %d)",
                                   quoted_value(lines[last - 1]).c_str(), chan_hotstart_last_line,
                                   static_cast<int>(end) + 1));
  lines[first].clear();
  lines[end].clear();
  whole_form = true;
  return true;
}

// Walks the lines against the network's nodes in the order the writer gives
// them (links ascending, each link's nodes 1..nx) and hands each node its
// row; a line naming another node, a line too many or too few is refused
// naming the file and line. Empty lines are passed over. With channel lakes
// a link a lake may have taken over can be left out whole (its nodes keep
// the water set up for them).
// The depth file may go on with the lakes' lines: `lakes_from` then gets the
// index of the first.
template <class take_row>
bool walk_hotstart(const hotstart_kind& kind, const std::vector<std::string>& lines, const std::string& file,
                   const channel_network& net, take_row take, std::size_t* lakes_from = nullptr,
                   bool area_required = false) {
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
      const bool lake_line = lakes_from && lake_values(*line);
      if (lake_line && i == 1 && may_be_overtaken(net, j)) break;  // the link left out whole before the lakes
      if (lake_line)
        return refuse_line(kind, file, number,
                           format_text("%s is a lake's line, but node %d of link %d has no line yet (the lakes' "
                                       "lines follow the lines of every node)",
                                       quoted_value(*line).c_str(), i, j));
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
      if (area_required && !row.has_area)
        return refuse_line(kind, file, number,
                           format_text("%s lacks the flow area (m2) of node %d of link %d, which a file that begins "
                                       "with \"%s\" gives on every node's line",
                                       quoted_value(*line).c_str(), i, j, kind.first_line));
      if (const std::string why = take(i, j, row); !why.empty()) return refuse_line(kind, file, number, why);
      line = next_line(number);
    }
  }
  if (line && lakes_from && lake_values(*line)) {
    *lakes_from = static_cast<std::size_t>(number - 1);
    return true;
  }
  if (line)
    return refuse_line(kind, file, number,
                       format_text("%s is a line more than the %d nodes of the network's links with a section",
                                   quoted_value(*line).c_str(), nodes));
  return true;
}

// A lake's line: "lake id level volume placed_volume flooded_cells".
constexpr const char* lake_layout =
    "a lake's line holds \"lake\", the lake, its water-surface elevation (m), its volume (m3, 0 or more), the "
    "volume its level and cells stand for (m3, 0 or more) and the cells it floods (the first of its search list, "
    "from 0 to its NUMPTS)";

struct lake_row {
  int lake = 0;
  double level = 0.0, volume = 0.0;
  double placed = 0.0;  // the volume the level and extent stand for; the rest waits for the next extent update
  int cells = 0;
};

// Reads one lake's line whole and checks it against lake `k` of the
// network; false after a refusal naming the file and line.
bool read_lake_row(const std::string& file, int number, const std::string& line, const channel_network& net, int k,
                   lake_row& row) {
  const std::optional<std::string> values = lake_values(line);
  if (!values)
    return refuse_line(depth_file, file, number,
                       format_text("%s is no lake's line, and the nodes' lines are done; %s",
                                   quoted_value(line).c_str(), lake_layout));
  number_scanner scan(*values);
  const char* field = "lake";
  bool read = scan.next_int(row.lake);
  if (read) field = "water-surface elevation", read = scan.next_double(row.level) && std::isfinite(row.level);
  if (read) field = "volume", read = scan.next_double(row.volume) && std::isfinite(row.volume);
  if (read) field = "placed volume", read = scan.next_double(row.placed) && std::isfinite(row.placed);
  if (read) field = "flooded cells", read = scan.next_int(row.cells);
  if (!read)
    return refuse_line(depth_file, file, number,
                       format_text("%s: the %s %s; %s", quoted_value(line).c_str(), field,
                                   scan.fault().empty() ? "is no finite number" : scan.fault().c_str(), lake_layout));
  if (!scan.at_end())
    return refuse_line(depth_file, file, number,
                       format_text("%s holds more than its values: %s follows them; %s", quoted_value(line).c_str(),
                                   scan.shown_rest().c_str(), lake_layout));
  if (row.lake < 1 || row.lake > net.lakes.num_lakes)
    return refuse_line(depth_file, file, number,
                       format_text("%s names lake %d, which the network lacks: it has %d channel lake(s)",
                                   quoted_value(line).c_str(), row.lake, net.lakes.num_lakes));
  if (k > net.lakes.num_lakes)
    return refuse_line(depth_file, file, number,
                       format_text("%s is a line more than the %d channel lake(s) of the network, one line each",
                                   quoted_value(line).c_str(), net.lakes.num_lakes));
  if (row.lake != k)
    return refuse_line(depth_file, file, number,
                       format_text("%s names lake %d; the line of lake %d belongs here (the lakes' lines follow "
                                   "the lakes from 1 to %d)",
                                   quoted_value(line).c_str(), row.lake, k, net.lakes.num_lakes));
  for (const auto& [value, what] : {std::pair{row.volume, "volume"}, std::pair{row.placed, "placed volume"}})
    if (value < 0.0)
      return refuse_line(depth_file, file, number,
                         format_text("the %s %g m3 of lake %d lies below 0 m3", what, value, k));
  if (row.cells < 0 || row.cells > net.lakes.numpts[k])
    return refuse_line(depth_file, file, number,
                       format_text("the %d flooded cells of lake %d lie outside 0 to %d, the cells of its search "
                                   "list",
                                   row.cells, k, net.lakes.numpts[k]));
  return true;
}

// Places lake `k` at the row's state: its level, volume and the first
// `cells` cells of its list flooded. False after the refusal of a cell
// another lake already floods.
bool place_lake(const std::string& file, int number, const lake_row& row, const lake_grid& grid,
                const channel_network& net, channel_state& st) {
  const int k = row.lake;
  const auto& search = net.lakes.lake_search;
  for (int n = 1; n <= row.cells; ++n) {
    const int cell = grid.mask[search[k][1][n]][search[k][2][n]];
    if (cell < 1 || static_cast<std::size_t>(cell) >= st.lake_mask.size()) continue;
    if (st.lake_mask[cell] != 0)
      return refuse_line(depth_file, file, number,
                         format_text("lake %d floods cell %d, which lake %d already floods", k, cell,
                                     st.lake_mask[cell]));
    st.lake_mask[cell] = k;
  }
  // The level and the flooded cells stand for the placed volume: the water
  // over each flooded cell's ground (the lake's level-volume relation).
  if (grid.ground != nullptr) {
    double over = 0.0;
    for (int n = 1; n <= row.cells; ++n) {
      const int cell = grid.mask[search[k][1][n]][search[k][2][n]];
      if (cell >= 1 && static_cast<std::size_t>(cell) < grid.ground->size()) over += row.level - (*grid.ground)[cell];
    }
    const double held = over * grid.cell_area;
    const double slack = chan_lake_level_tolerance * std::max(row.cells, 1) * grid.cell_area;
    if (!(std::fabs(held - row.placed) <= slack))
      return refuse_line(
          depth_file, file, number,
          format_text("the level %.9g m of lake %d over its %d flooded cell(s) holds %.9g m3, not the placed volume "
                      "%.9g m3 the line gives (they agree within %.3g m3, %g m of level, in a file a run wrote): the "
                      "level or the volume is not the lake's",
                      row.level, k, row.cells, held, row.placed, slack, chan_lake_level_tolerance));
  }
  // The volume beyond the placed one is what the channel step after the
  // edge last moved brought or took: no step moves half a lake's water, nor
  // raises or lowers its flooded cells by chan_lake_step_change_m.
  const double step = std::max(0.5 * row.placed, chan_lake_step_change_m * std::max(row.cells, 1) * grid.cell_area);
  if (grid.ground != nullptr && !(std::fabs(row.volume - row.placed) <= step))
    return refuse_line(depth_file, file, number,
                       format_text("the volume %.9g m3 of lake %d is not one its level %.9g m stands for: the placed "
                                   "volume %.9g m3 of that level and its %d flooded cell(s) and the water one channel "
                                   "step moves after its edge moved lie at most %.6g m3 apart (half the lake, or %g m "
                                   "over its flooded cells)",
                                   row.volume, k, row.level, row.placed, row.cells, step, chan_lake_step_change_m));
  st.lake_elev[k] = row.level;
  st.lake_volume[k] = st.lake_volume_last_chan[k] = row.volume;
  st.prevlake_volume[k] = row.placed;
  st.lake_cells[k] = row.cells;
  st.lake_area[k] = row.cells * grid.cell_area;
  return true;
}

}  // namespace

hotstart_fill fill_chan_hotstart(const std::vector<std::string>& given, const std::string& file_name,
                                 const channel_network& net, channel_state& st, double highest_ground) {
  hotstart_fill fill;
  std::vector<std::string> lines = given;
  fill.lakes_from = lines.size();
  fill.ok = take_form(depth_file, lines, file_name, fill.whole_form, fill.written_at);
  if (!fill.ok) return fill;
  fill.ok = walk_hotstart(depth_file, lines, file_name, net, [&](int i, int j, const hotstart_row& row) {
    if (std::string why = level_fault(net, i, j, row, highest_ground); !why.empty()) return why;
    if (row.has_area)
      if (std::string why = area_fault(net, i, j, row); !why.empty()) return why;
    ++fill.nodes;
    if (row.has_area) ++fill.areas;
    st.yp[i][j] = row.value;
    if (row.has_area) st.area[i][j] = row.area;
    // A surface below the bed by a rounding is a dry node at its bed.
    double depth = row.value - net.bel[i][j];
    if (depth < 0.0) {
      depth = 0.0;
      st.yp[i][j] = net.bel[i][j];
    }
    st.chan_depth[i][j] = depth;
    return std::string();
  }, &fill.lakes_from, fill.whole_form);
  fill.lines = std::move(lines);
  return fill;
}

bool fill_chan_lakes(const std::vector<std::string>& lines, std::size_t from, const std::string& file_name,
                     const lake_grid& grid, const channel_network& net, channel_state& st) {
  if (from >= lines.size()) return true;  // no lake lines: the lakes keep the level of the channel file
  if (!net.chan_lakes_on || net.lakes.num_lakes < 1)
    return refuse_line(depth_file, file_name, static_cast<int>(from) + 1,
                       format_text("%s is a lake's line; this run's network has no channel lake",
                                   quoted_value(lines[from]).c_str()));
  // The lakes' extents at the file's levels replace those of the channel file.
  for (std::size_t c = 1; c < st.lake_mask.size(); ++c) st.lake_mask[c] = 0;
  int k = 0, number = static_cast<int>(from);
  for (std::size_t at = from; at < lines.size(); ++at) {
    if (lines[at].find_first_not_of(" \t\r") == std::string::npos) continue;
    number = static_cast<int>(at) + 1;
    lake_row row;
    if (!read_lake_row(file_name, number, lines[at], net, ++k, row)) return false;
    if (!place_lake(file_name, number, row, grid, net, st)) return false;
  }
  if (k < net.lakes.num_lakes)
    return refuse_with_message(
        format_text(lakes_short_text, depth_file.file, file_name.c_str(), number, k, net.lakes.num_lakes, k + 1),
        file_name);
  return true;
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

bool load_chan_hotstart(channel_record& ms, file_handle& file, const lake_grid& grid) {
  if (!ms.read_chan_hotstart) return true;
  std::vector<std::string> lines;
  std::string line;
  while (read_line(line, file) == 1) lines.push_back(line);
  const std::string& name = opened_name(file, ms.hotstart_in_depth);
  channel_network& net = ms;
  channel_state& st = ms;
  const hotstart_fill fill = fill_chan_hotstart(lines, name, net, st, grid.highest_ground);
  if (!fill.ok || !fill_chan_lakes(fill.lines, fill.lakes_from, name, grid, net, st)) return false;
  // A file of the present form gives every node's area: the sections follow
  // from the areas, as they did in the run that wrote it.
  ms.hotstart_in_full = fill.whole_form && fill.nodes > 0 && fill.areas == fill.nodes ? 1 : 0;
  ms.hotstart_in_depth_at = fill.written_at;
  if (channel_holds_water(net, st)) ms.chan_has_water = 1;
  return true;
}

bool fill_chan_hotstart_discharge(const std::vector<std::string>& given, const std::string& file_name,
                                  const channel_network& net, channel_state& st, double* written_at) {
  std::vector<std::string> lines = given;
  bool whole_form = false;
  double at = -1.0;
  if (!take_form(discharge_file, lines, file_name, whole_form, at)) return false;
  if (written_at != nullptr) *written_at = at;
  return walk_hotstart(discharge_file, lines, file_name, net, [&](int i, int j, const hotstart_row& row) {
    if (!std::isfinite(row.value))
      return format_text("the discharge of node %d of link %d is no finite number", i, j);
    // What the node's section carries at the depth the depth file gave it,
    // either way (a flow may run back up a link).
    const double depth = st.chan_depth ? st.chan_depth[i][j] : 0.0;
    const double area = node_area_at_depth(net, j, i, depth);
    const double most = most_channel_velocity_m_s * area + chan_hotstart_least_discharge;
    if (!(std::fabs(row.value) <= most))
      return format_text("the discharge %g m3/s of node %d of link %d is more than its section carries either way: "
                         "at most %.6g m3/s, its flow area %.6g m2 at the depth %.6g m the depth file gives times %g "
                         "m/s, faster than any channel's water runs",
                         row.value, i, j, most, area, depth, most_channel_velocity_m_s);
    st.qp[i][j] = row.value;
    return std::string();
  });
}

bool load_chan_hotstart_discharge(channel_record& ms, file_handle& file) {
  if (!ms.read_chan_hotstart) return true;
  if (!file.is_open()) {
    if (!ms.hotstart_in_full) return true;
    // The depth file of the present form was written with its discharge
    // file: one without the other is half a hot start.
    return refuse_with_message(
        format_text("\nError: the channel hot start %s (card READ_CHAN_HOTSTART) has no discharge file %s beside "
                    "it; a run writes both (card WRITE_CHAN_HOTSTART).  TORVA terminating.\n\n",
                    ms.hotstart_in_depth.c_str(), ms.hotstart_in_q.c_str()),
        ms.hotstart_in_q);
  }
  std::vector<std::string> lines;
  std::string line;
  while (read_line(line, file) == 1) lines.push_back(line);
  channel_network& net = ms;
  channel_state& st = ms;
  return fill_chan_hotstart_discharge(lines, opened_name(file, ms.hotstart_in_q), net, st, &ms.hotstart_in_q_at);
}

