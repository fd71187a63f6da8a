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
#pragma once

#include <string>
#include <vector>

#include "base/alloc.h"

struct channel_record;
struct file_handle;
struct channel_network;
struct channel_state;

// What a fill did: the nodes filled.
struct hotstart_fill {
  int nodes = 0;
  bool ok = true;  // false after a refusal (reported, `own_message_code`)
  std::size_t lakes_from = 0;  // index of the first lake's line; the line count when none
};

// Where the lakes' cells lie: the grid's cell numbers by row and column and
// the area of a cell (m2).
struct lake_grid {
  const array2d<int>& mask;
  double cell_area = 0.0;
};

// Fills the nodes from `lines` (line ends removed). A line that does not
// read whole, names another node or is one too many, a file that ends before
// the last node or holds no line, is refused naming the file and line.
// Depths follow from the beds: a surface below the bed is a dry node at its
// bed. Sets st.chan_depth, st.yp (and st.area where a line gives it).
hotstart_fill fill_chan_hotstart(const std::vector<std::string>& lines, const std::string& file_name,
                                 const channel_network& net, channel_state& st);

// The lakes' lines that follow the nodes' lines from index `from` of a depth
// file, "lake id level volume placed_volume flooded_cells", one per channel
// lake in order: each lake starts at that level (m) and volume (m3) with the
// first cells of its search list flooded; the placed volume is the one the
// level and cells stand for (the rest moves the edge at the next update). None (an older file) leaves the lakes as the
// channel file placed them. A line that does not read whole, names another
// lake or one the network lacks, a volume below 0, a count beyond the list,
// a cell another lake floods or a file that ends before the last lake is
// refused naming the file and line. False after a refusal.
bool fill_chan_lakes(const std::vector<std::string>& lines, std::size_t from, const std::string& file_name,
                     const lake_grid& grid, const channel_network& net, channel_state& st);

// True when some node of a link with a section holds more than 1e-16 m.
bool channel_holds_water(const channel_network& net, const channel_state& st);

// The discharge file written beside a hot start's depth file: "x.dht" gives
// "x.qht"; a name without the ".dht" ending has none (empty).
std::string hotstart_discharge_name(const std::string& depth_file);

// Fills st.qp from the lines "node link discharge" of a hot start's discharge
// file, read as fill_chan_hotstart reads the depth file's. False after a
// refusal.
bool fill_chan_hotstart_discharge(const std::vector<std::string>& lines, const std::string& file_name,
                                  const channel_network& net, channel_state& st);

// Reads the discharge file of the hot start from its opened `file`, when
// open: the channels start with the discharge they had when it was written.
bool load_chan_hotstart_discharge(channel_record& ch, file_handle& file);

// Reads the channel hot start named by the cards read_chan_hotstart or
// explic_hotstart, when given, from its opened `file`; sets chan_has_water
// when it holds water. False after a refusal.
bool load_chan_hotstart(channel_record& ch, file_handle& file, const lake_grid& grid);
