// The channel hot start: one line per node of every link that carries a
// section (links ascending, nodes 1..nx), each "node link surface [area]":
// the node and link must be the node the line stands for, the third value is
// the water-surface elevation (m) and an optional fourth the node's flow
// area (m2, 0 or more). The depth file of an earlier run (".dht") is such a
// file; the discharge file beside it (".qht") holds "node link discharge"
// (m3/s) in the same order. Each line is read whole (a value split by a
// comma, text after the values, a number out of its type's range are
// refused); a line naming another node, a line too many or too few stops the
// set-up naming the file and the line. The depth file may end with one line
// per channel lake (fill_chan_lakes). With channel lakes a link a lake may
// have taken over can be left out whole, as the writer leaves it out.
//
// A file this program writes begins with its kind's first line, which ends
// with the moment its run ended ("ended_at <Julian days>"; a file written
// before it was lacks it), and ends with chan_hotstart_last_line, and gives every value in full (17 digits; the
// depth file every node's flow area too), so the next run starts from the
// very water this one ended with. A file cut short (its last line missing)
// is refused. An older file, without the first line, is read as before: six
// decimals, no last line, the area optional.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "base/alloc.h"

struct channel_record;
struct file_handle;
struct channel_network;
struct channel_state;

// The first lines of the two files and the last line of each, as the
// writer gives them; chan_hotstart_first_words begins both first lines.
inline constexpr const char* chan_hotstart_first_words = "TORVA channel hot start";
inline constexpr const char* chan_hotstart_depth_first_line =
    "TORVA channel hot start: node link water-surface_elevation_m flow_area_m2";
inline constexpr const char* chan_hotstart_discharge_first_line =
    "TORVA channel hot start: node link discharge_m3_per_s";
inline constexpr const char* chan_hotstart_last_line = "end of the channel hot start";
// How far below its bed a node's surface may lie and be taken as its bed:
// the rounding of an older file's six decimals (m).
inline constexpr double chan_hotstart_bed_rounding = 1e-6;
// How far a channel lake's level may lie from the level its placed volume
// stands for over its flooded cells (m): far beyond what rounding moves a
// level in any run (1e-14 m per update), far below any level given wrong.
inline constexpr double chan_lake_level_tolerance = 1e-4;

// The most a channel lake's volume moves in one channel step, as a depth
// over its flooded cells (m); with half its volume, how far the volume a
// lake's line gives may lie from the volume its level stands for.
inline constexpr double chan_lake_step_change_m = 0.1;
// A discharge a node without water may carry in a file a run wrote (m3/s).
inline constexpr double chan_hotstart_least_discharge = 1e-6;

// What a fill did: the nodes filled.
struct hotstart_fill {
  int nodes = 0;
  int areas = 0;  // the nodes whose line gave the flow area
  bool ok = true;  // false after a refusal (reported, `own_message_code`)
  bool whole_form = false;  // the file has the first and last lines of a file this program writes
  double written_at = -1.0;  // the moment its first line gives (Julian days); -1 none
  std::size_t lakes_from = 0;  // index of the first lake's line; the line count when none
  std::vector<std::string> lines;  // the lines read, the first and last lines of the form made empty
};

// Where the lakes' cells lie: the grid's cell numbers by row and column,
// the area of a cell (m2), the ground of every cell (m, [1..N]; none: the
// lakes' levels are not checked against their volumes) and the highest
// ground of the watershed (m; a node's surface above it by more than its
// section is deep is refused).
struct lake_grid {
  const array2d<int>& mask;
  double cell_area = 0.0;
  const array1d<double>* ground = nullptr;
  double highest_ground = std::numeric_limits<double>::infinity();
};

// Fills the nodes from `lines` (line ends removed). A line that does not
// read whole, names another node or is one too many, a file that ends before
// the last node or holds no line, a file of the present form without its
// last line, a surface below its node's bed (by more than
// chan_hotstart_bed_rounding) or above `highest_ground` by more than the
// node's section is deep, an area its section does not hold at the surface,
// is refused naming the file and line. Depths follow from the beds: a
// surface below the bed by a rounding is a dry node at its bed. Sets
// st.chan_depth, st.yp (and st.area where a line gives it).
hotstart_fill fill_chan_hotstart(const std::vector<std::string>& lines, const std::string& file_name,
                                 const channel_network& net, channel_state& st,
                                 double highest_ground = std::numeric_limits<double>::infinity());

// The lakes' lines that follow the nodes' lines from index `from` of a depth
// file, "lake id level volume placed_volume flooded_cells", one per channel
// lake in order: each lake starts at that level (m) and volume (m3) with the
// first cells of its search list flooded; the placed volume is the one the
// level and cells stand for (the rest moves the edge at the next update). None (an older file) leaves the lakes as the
// channel file placed them. A line that does not read whole, names another
// lake or one the network lacks, a volume below 0, a count beyond the list,
// a cell another lake floods, a level that is not the one the placed volume
// stands for over the flooded cells (within chan_lake_level_tolerance; with
// grid.ground given) or a file that ends before the last lake is refused
// naming the file and line. False after a refusal.
bool fill_chan_lakes(const std::vector<std::string>& lines, std::size_t from, const std::string& file_name,
                     const lake_grid& grid, const channel_network& net, channel_state& st);

// True when some node of a link with a section holds more than 1e-16 m.
bool channel_holds_water(const channel_network& net, const channel_state& st);

// The pair of files a channel hot-start card names, reading or writing: a
// name ending in ".dht" or ".qht" is the pair's base with that ending, any
// other name the base; the pair is the base with ".dht" (depth) and ".qht"
// (discharge).
struct chan_hotstart_names {
  std::string depth, discharge;
};
inline chan_hotstart_names chan_hotstart_pair(const std::string& given) {
  std::string base = given;
  for (const char* ending : {".dht", ".qht"})
    if (base.size() > 4 && base.ends_with(ending)) base.resize(base.size() - 4);
  if (base.empty()) return {};
  return {base + ".dht", base + ".qht"};
}

// Fills st.qp from the lines "node link discharge" of a hot start's discharge
// file, read as fill_chan_hotstart reads the depth file's. False after a
// refusal.
// `written_at`: the moment its first line gives (-1 none).
bool fill_chan_hotstart_discharge(const std::vector<std::string>& lines, const std::string& file_name,
                                  const channel_network& net, channel_state& st, double* written_at = nullptr);

// Reads the discharge file of the hot start from its opened `file`, when
// open: the channels start with the discharge they had when it was written.
// A depth file of the present form needs its discharge file beside it.
bool load_chan_hotstart_discharge(channel_record& ch, file_handle& file);

// Reads the channel hot start named by the cards read_chan_hotstart or
// explic_hotstart, when given, from its opened `file`; sets chan_has_water
// when it holds water, and hotstart_in_full when the file gave every node's
// area in full. False after a refusal.
bool load_chan_hotstart(channel_record& ch, file_handle& file, const lake_grid& grid);
