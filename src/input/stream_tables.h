// The stream mapping table file ("TORVA_STREAM_INDEX_MAP_TABLES") and the
// stream index maps that spread its values over the channel nodes.
//
// File layout:
//   TORVA_STREAM_INDEX_MAP_TABLES      (first 29 characters; the rest ignored)
//   ST_INDEX_MAP file-name map-name    (one line per stream index map, directly
//   ...                                 after the header; the first other line
//                                       ends the block)
//   then the tables, each opened by its card line (keyword and map name), a
//   NUM_IDS line, one column header line and the rows of the common layout of
//   the mapping table file (id in columns 1 to 6, values from column 87 on).
//
// A stream index map:
//   STREAM_MAP                         (first 10 characters)
//   label link-count                   (a word, then the number of links)
//   one value per link, links 1..count in order, separated by white space:
//   an integer id (index maps) or a real (continuous maps).
// Every node of a link takes the value of its link.
//
// Per-node outputs are flat: node j of link i is element i x (M + 1) + j,
// M being the largest node count of the network.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/alloc.h"

struct mapping_file;
struct index_map_entry;

// The first characters of the stream mapping table file.
inline constexpr std::string_view stream_table_header = "TORVA_STREAM_INDEX_MAP_TABLES";

// Kinds of the lines of the stream mapping table file (0 for any other line).
enum stream_kind {
  stream_kind_none = 0,
  stream_kind_roughness = 1,
  stream_kind_vok_n = 2,
  stream_kind_vok_p = 3,
  stream_kind_vok_c = 4,
  stream_kind_vok_oth = 5,
  stream_kind_dispersion = 6,
  stream_kind_num_ids = 37,
  stream_kind_index_map = 38,
};

// Entries of input_record::stream_table_presence.
enum stream_presence_entry {
  stream_presence_roughness = 1,
  stream_presence_vok_n = 2,
  stream_presence_vok_p = 3,
  stream_presence_vok_oth = 4,
  stream_presence_vok_c = 5,
  stream_presence_dispersion = 6,
};

// The kind of the first catalogue entry whose compared characters begin the
// line (case-sensitive); 0 for none.
int stream_table_kind(std::string_view line);
// The display name of a kind ("VOK_P (Stream)"); empty for an unknown kind.
std::string stream_table_name(int kind);
// Values per row of kinds 1 to 6 (0 for other kinds).
int stream_values_per_row(int kind);

// The channel network as the stream readers see it: links 1..links, node
// counts of every link at node_counts[1..links] (each 0..max_nodes).
struct stream_network {
  int links = 0;
  int max_nodes = 0;
  std::span<const int> node_counts;

  // Length of one link's row in the per-node outputs.
  int row_length() const { return max_nodes + 1; }
  // Elements a per-node output needs: (links + 1) x (max_nodes + 1).
  std::size_t output_size() const;
};
// The driver binds the run's network to it (stream_network_of,
// run/input_view_of.h).

// True when the network is usable for the stream readers; otherwise refuses
// (`own_message_code`) with a message naming the link at fault and `what`.
bool stream_network_ready(const stream_network& net, const std::string& what);

// Seeks the table of a kind: header test, the ST_INDEX_MAP block, then the
// first card line of the kind. True when found and its map name is declared
// (map_file receives the stream index map's file name), else false. The file
// stays after the card line.
bool find_stream_table_index_map(mapping_file& file, int kind, std::string& map_file);
// The stream index maps the file declares on its ST_INDEX_MAP lines, in file
// order; none when it cannot be opened or lacks the header. Reports nothing.
std::vector<index_map_entry> stream_index_map_declarations(const std::string& name);
// The count of the NUM_IDS line read as the next line; 0 when it is not one
// or no integer follows the keyword.
int read_stream_num_ids(mapping_file& file);

// Value types of a stream index map.
inline constexpr int stream_map_ids = 0;
inline constexpr int stream_map_reals = 2;

// What read_stream_index_map found, for messages.
struct stream_map_detail {
  int links_read = 0;  // the link count of line 2
  std::string count_text;  // what stands there when it is no whole number
  std::string value_text;  // the value of `link` that is no number of its kind
  bool ids = false;        // the map holds ids (whole numbers)
  int link = 0;        // the link whose value failed
  int id = 0;          // the id out of range
};
// Results of read_stream_index_map.
inline constexpr int stream_map_ok = 0;
inline constexpr int stream_map_no_file = -1;
inline constexpr int stream_map_bad_header = -2;
inline constexpr int stream_map_bad_count = -3;
inline constexpr int stream_map_bad_value = -4;
inline constexpr int stream_map_id_range = -5;  // an id outside 1..largest_id

// Reads a stream index map. Ids (value type 0) land at node_ids[node][link]
// for nodes 1..node count of every link (node_ids must hold
// [0..max_nodes][0..links]); when largest_id is above 0, an id outside
// 1..largest_id gives stream_map_id_range. Reals (value type 2) land in the
// per-node output. Reports nothing; the callers turn the result into codes.
int read_stream_index_map(const std::string& file_name, const stream_network& net, array2d<int>& node_ids,
                          std::span<double> output, int value_type, int largest_id = 0,
                          stream_map_detail* detail = nullptr);

// Writes lookup[id] at every node of every link whose id is not 0 (and lies
// inside the look-up); other nodes keep their value.
void stream_values_by_id(std::span<double> output, const std::vector<double>& lookup, const array2d<int>& node_ids,
                         const stream_network& net);

// Per-node outputs of a stream table: value column c lands in outputs[c - 1];
// an empty output skips its column.
using stream_outputs = std::array<std::span<double>, 4>;

// Reads the table of a kind and its stream index map and fills the given
// outputs over the network. Returns true when read; false after the error
// has been stored and reported (64, 66, 115 to 118, or `own_message_code` for a network or
// output that cannot take the values).
bool read_stream_mapping_table(const std::string& file_name, int kind, const stream_outputs& outputs,
                               const stream_network& net);
// Reads a continuous stream map (one real per link) into a per-node output.
// Returns true when read; false after the error has been stored and reported.
bool read_stream_value_map(const std::string& file_name, const stream_network& net, std::span<double> output);

// Sets the flag of one checklist entry and prints its line: the flag is 1
// when the table is found with a declared stream index map that opens.
void stream_table_present(int& flag, mapping_file& file, int kind, const std::string& label);
// The stream checklist of the mapping table file `file_name`: one present-flag
// per table kind, in presence[1..6].
void check_stream_mapping_tables(const std::string& file_name, std::array<int, 7>& presence);
