// The channel hot start: one line per node of every link that carries a
// section (links ascending, nodes 1..nx), each "node link surface [area]":
// the first two numbers are skipped, the third is the water-surface
// elevation (m) and an optional fourth the node's flow area (m2). The depth
// file of an earlier run (".dht") is such a file.
#pragma once

#include <string>
#include <vector>

struct channel_record;
struct file_handle;
struct channel_network;
struct channel_state;

// What a fill did: lines taken from the file and nodes filled.
struct hotstart_fill {
  int lines_read = 0;
  int nodes = 0;
  bool ok = true;  // false after a refusal (reported, `own_message_code`)
};

// Fills the nodes from `lines` (line ends removed). A file with fewer lines
// than nodes gives the remaining nodes the last line read. A line without a
// water-surface elevation, or a file without any line, is refused naming the
// file. Depths follow from the beds: a surface below the bed is a dry node at
// its bed. Sets st.chan_depth, st.yp (and st.area where a line gives it).
hotstart_fill fill_chan_hotstart(const std::vector<std::string>& lines, const std::string& file_name,
                                 const channel_network& net, channel_state& st);

// True when some node of a link with a section holds more than 1e-16 m.
bool channel_holds_water(const channel_network& net, const channel_state& st);

// The discharge file written beside a hot start's depth file: "x.dht" gives
// "x.qht"; a name without the ".dht" ending has none (empty).
std::string hotstart_discharge_name(const std::string& depth_file);

// Fills st.qp from the lines "node link discharge" of a hot start's discharge
// file (a node outside the network, or a line without the three numbers, is
// refused naming the file and line). False after a refusal.
bool fill_chan_hotstart_discharge(const std::vector<std::string>& lines, const std::string& file_name,
                                  const channel_network& net, channel_state& st);

// Reads the discharge file of the hot start from its opened `file`, when
// open: the channels start with the discharge they had when it was written.
bool load_chan_hotstart_discharge(channel_record& ch, file_handle& file);

// Reads the channel hot start named by the cards read_chan_hotstart or
// explic_hotstart, when given, from its opened `file`; sets chan_has_water
// when it holds water and warns when the file is shorter than the network.
// False after a refusal.
bool load_chan_hotstart(channel_record& ch, file_handle& file);
