// The stream mapping table file, its stream index maps and the checklist of
// the stream tables a run can read.
#include "input/stream_tables.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "input/mapping_table_assign.h"
#include "input/mapping_table_file.h"
#include "input/mapping_tables.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"

namespace {

// One catalogue row. Only the first `compared` characters decide a match, so "DISPE" is enough for
// DISPERSION and "VOK_OT" for VOK_OTH. A new row needs a prefix that no earlier row already
// matches, because the first match wins.
struct stream_keyword {
  std::string_view keyword;
  std::size_t compared;  // leading characters compared with a line
  int kind;
  int values;            // values per row
  const char* display;
};

// The catalogue in the order lines are compared with it.
constexpr stream_keyword stream_keywords[] = {
    {"ROUGHNESS", 9, stream_kind_roughness, 1, "ROUGHNESS (Stream)"},
    {"VOK_N", 5, stream_kind_vok_n, 4, "VOK_N (Stream)"},
    {"VOK_P", 5, stream_kind_vok_p, 3, "VOK_P (Stream)"},
    {"VOK_OTH", 6, stream_kind_vok_oth, 3, "VOK_OTH (Stream)"},
    {"VOK_C", 5, stream_kind_vok_c, 2, "VOK_C (Stream)"},
    {"NUM_IDS", 7, stream_kind_num_ids, 0, "NUM_IDS (Stream)"},
    {"ST_INDEX_MAP", 9, stream_kind_index_map, 0, "ST_INDEX_MAP (Stream)"},
    {"DISPERSION", 5, stream_kind_dispersion, 1, "DISPERSION (Stream)"},
};

// The grid card whose keyword names a stream table in the row reader's messages.
int grid_card_of(int kind) {
  // A kind without a case here reaches read_table_rows as mapping_card_none, so a new table with
  // values needs its own case.
  switch (kind) {
    case stream_kind_roughness: return mapping_card_roughness;
    case stream_kind_vok_n: return mapping_card_vok_n;
    case stream_kind_vok_p: return mapping_card_vok_p;
    case stream_kind_vok_c: return mapping_card_vok_c;
    case stream_kind_vok_oth: return mapping_card_vok_oth;
    case stream_kind_dispersion: return mapping_card_dispersion;
    default: return mapping_card_none;
  }
}

const stream_keyword* keyword_of(int kind) {
  for (const stream_keyword& k : stream_keywords)
    if (k.kind == kind) return &k;
  return nullptr;
}

// A fixed set of characters: the result does not depend on the locale, and a negative char needs
// no cast as it would with std::isspace.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An ST_INDEX_MAP line: the file name is the token after the keyword, the map
// name everything after it, as written.
index_map_entry parse_declaration(const std::string& line) {
  std::string rest = line;
  drop_chars(rest, std::string_view("ST_INDEX_MAP").size());
  index_map_entry entry;
  next_token(rest, entry.file_name);
  // next_token has taken the file name off `rest`, so only the map name remains.
  entry.map_name = rest;
  return entry;
}

// What the locator found, for messages.
struct stream_location {
  // The three flags are set in this order, each only after the one before it. The first that is
  // still false tells report_missing_stream_table how far the search came.
  bool header_ok = false;
  bool card_found = false;
  bool map_declared = false;
  // Line number of the table's card line; 0 until card_found is set.
  int card_line = 0;
  std::string map_name;
  std::string map_file;
  std::vector<index_map_entry> declarations;  // in file order
};

// Searches forward from the current position, so the file must stand at its start. On success the
// file is left just after the card line, where read_stream_num_ids expects the NUM_IDS line. The
// handle stays open on every path.
stream_location locate_stream_table(mapping_file& file, int kind) {
  stream_location loc;
  std::string line;
  if (!file.handle.is_open()) return loc;
  // Only the beginning of the line has to equal the header; text after it is accepted.
  if (!next_mapping_line(file, line) || line.compare(0, stream_table_header.size(), stream_table_header) != 0)
    return loc;
  loc.header_ok = true;
  std::vector<index_map_entry>& declarations = loc.declarations;
  bool have = next_mapping_line(file, line) != 0;
  // Declarations count only in the unbroken block after the header. The loop ends with the first
  // other line still in `line`, and the search below tests that line before reading on, so a table
  // directly after the block is found.
  while (have && stream_table_kind(line) == stream_kind_index_map) {
    declarations.push_back(parse_declaration(line));
    have = next_mapping_line(file, line) != 0;
  }
  while (have && stream_table_kind(line) != kind) have = next_mapping_line(file, line) != 0;
  if (!have) return loc;
  loc.card_found = true;
  // Saved now because reading the count and the rows moves file.line_number on.
  loc.card_line = file.line_number;
  loc.map_name = card_map_name(line);
  if (const index_map_entry* entry = find_declared_map(declarations, loc.map_name)) {
    loc.map_declared = true;
    loc.map_file = entry->file_name;
  }
  return loc;
}

// Tests the flags in the order the locator sets them. The last branch is reached when card and map
// were both found, which leaves a missing or non-positive count as the cause.
void report_missing_stream_table(const mapping_file& file, const stream_location& loc, const std::string& table) {
  report_code(err_mapping_table_empty, table);
  std::string why;
  if (!loc.header_ok)
    why = format_text("  The file %s does not begin with %s.\n", file.name.c_str(),
                         std::string(stream_table_header).c_str());
  else if (!loc.card_found)
    why = format_text("  The stream mapping table file %s has no %s table.\n", file.name.c_str(), table.c_str());
  else if (!loc.map_declared)
    why = format_text("  The card line of table %s (line %d of %s) names the stream index map \"%s\", which no "
                         "ST_INDEX_MAP line after the header declares.\n",
                         table.c_str(), loc.card_line, file.name.c_str(), loc.map_name.c_str());
  else
    why = format_text("  The NUM_IDS line after the card line of table %s (line %d of %s) is missing or counts "
                         "no rows.\n",
                         table.c_str(), loc.card_line, file.name.c_str());
  print_message(summary_log, why);
}

// Takes the next white-space separated word of an open file, reading further
// lines as needed. False at the end of the file.
struct word_reader {
  // Held by reference, so the file must stay open as long as the reader is used. `line` may start
  // out with text already read; its words are handed out before the file is read again.
  file_handle& handle;
  std::string line;
  std::size_t pos = 0;

  bool next(std::string& word) {
    // Each round either returns a word or fetches a line, so blank lines are passed over without a
    // special case.
    for (;;) {
      while (pos < line.size() && is_space(line[pos])) ++pos;
      if (pos < line.size()) {
        const std::size_t start = pos;
        while (pos < line.size() && !is_space(line[pos])) ++pos;
        word = line.substr(start, pos - start);
        return true;
      }
      // `word` is left untouched at the end of the file. A caller that passes an empty string can
      // therefore tell a missing value from a malformed one.
      if (read_line(line, handle) == 0) return false;
      pos = 0;
    }
  }
};

void print_line(const std::string& text) {
  if (run_record.msg_process == 0) output_printf("%s", text.c_str());
}

// The kind selects the table to search for and the entry selects the result slot, so rows can be
// reordered for printing without moving any result.
struct checklist_row {
  const char* label;
  int kind;
  int entry;  // position in stream_table_presence
};

// In printing order.
constexpr checklist_row checklist[] = {
    {"Roughness", stream_kind_roughness, stream_presence_roughness},
    {"VOK Nitrogen", stream_kind_vok_n, stream_presence_vok_n},
    {"VOK Phosphorus", stream_kind_vok_p, stream_presence_vok_p},
    {"VOK Carbon", stream_kind_vok_c, stream_presence_vok_c},
    {"VOK Other", stream_kind_vok_oth, stream_presence_vok_oth},
    {"Dispersion", stream_kind_dispersion, stream_presence_dispersion},
};

// Labels are padded with dots to this width so that the answers line up: "Roughness" has 9
// characters and gets 26 dots.
constexpr std::size_t label_width = 35;

}  // namespace

// Compares prefixes, so "NUM_IDS 12" is recognised by its first seven characters. substr shortens
// itself to a short line, which then matches nothing; an empty line gives stream_kind_none.
int stream_table_kind(std::string_view line) {
  for (const stream_keyword& k : stream_keywords)
    if (line.substr(0, k.compared) == k.keyword.substr(0, k.compared)) return k.kind;
  return stream_kind_none;
}

std::string stream_table_name(int kind) {
  const stream_keyword* k = keyword_of(kind);
  return k != nullptr ? k->display : std::string();
}

// Returns 0 for a kind that has no rows of values; read_stream_mapping_table refuses such a kind
// before it opens the file.
int stream_values_per_row(int kind) {
  const stream_keyword* k = keyword_of(kind);
  return k != nullptr && kind >= 1 && kind <= 6 ? k->values : 0;
}

// Links and nodes are numbered from 1, hence the extra row and column. With 3 links of at most 5
// nodes the size is 4 * 6 = 24.
std::size_t stream_network::output_size() const {
  // A negative number cast to size_t would become a huge count, so it gives 0 here.
  if (links < 0 || max_nodes < 0) return 0;
  return checked_count(static_cast<std::size_t>(links) + 1, static_cast<std::size_t>(max_nodes) + 1);
}

// Checks what the later index arithmetic relies on: at least one link, a node count for every
// link, and no link with more nodes than a row holds. Prints the reason when it refuses.
bool stream_network_ready(const stream_network& net, const std::string& what) {
  if (net.links < 1 || net.max_nodes < 1)
    return refuse(format_text("Error: %s cannot be read: the channel network has %d links of at most %d nodes; "
                                 "it needs at least one link with nodes.\n",
                                 what.c_str(), net.links, net.max_nodes));
  // Entry 0 is not used for a link, so 3 links need at least 4 entries.
  if (net.node_counts.size() <= static_cast<std::size_t>(net.links))
    return refuse(format_text("Error: %s cannot be read: the node counts of the %d channel links are not set up.\n",
                                 what.c_str(), net.links));
  for (int i = 1; i <= net.links; ++i) {
    const int n = net.node_counts[static_cast<std::size_t>(i)];
    // A link with no nodes is allowed. A count above max_nodes is refused because its values would
    // run into the next link's part of the array.
    if (n < 0 || n > net.max_nodes)
      return refuse(format_text("Error: %s cannot be read: channel link %d has %d nodes; the network allows 0 to "
                                   "%d.\n",
                                   what.c_str(), i, n, net.max_nodes));
  }
  return true;
}

std::vector<index_map_entry> stream_index_map_declarations(const std::string& name) {
  mapping_file file;
  // A file that does not open gives the same empty list as one without declarations.
  if (!open_mapping_file(file, name)) return {};
  // No table has kind 0: the search ends at the first line after the block.
  std::vector<index_map_entry> declarations = locate_stream_table(file, stream_kind_none).declarations;
  close_mapping_file(file);
  return declarations;
}

// Clears map_file first, so a failed search cannot leave an earlier name in it. The search runs
// forward only; a caller looking for several tables has to rewind the file each time, as
// stream_table_present does.
bool find_stream_table_index_map(mapping_file& file, int kind, std::string& map_file) {
  map_file.clear();
  const stream_location loc = locate_stream_table(file, kind);
  if (!loc.card_found || !loc.map_declared) return false;
  map_file = loc.map_file;
  return true;
}

// Must be called right after the card line was read. Returns 0 when the line or its number is
// missing, count_refused when the number is malformed or followed by more, and otherwise the
// number as read. Only count_refused has already printed its message.
int read_stream_num_ids(mapping_file& file) {
  std::string line;
  if (!next_mapping_line(file, line) || stream_table_kind(line) != stream_kind_num_ids) return 0;
  std::string word, token;
  next_token(line, word);
  int count = 0;
  const int got = next_whole(line, count, token);
  if (got < 0 || !nothing_after(line, false)) {
    // Quotes the offending part: for "NUM_IDS 12 7" the count reads well and the remaining 7 is
    // reported, while a malformed count is reported itself.
    const std::string value = got < 0 ? token : line;
    refuse(reader_text(reader_msg::stream_mapping_count_refused,
                       {file.name, std::to_string(file.line_number), word, quoted_value(value),
                        got < 0 ? number_fault(token, true) : "follows the count"}));
    return count_refused;
  }
  return count;
}

// Reads one value per link and copies it to all nodes of that link. With stream_map_ids the values
// go to node_ids, indexed node first; otherwise they go to output, indexed link first. Prints
// nothing itself: the result code and `detail` carry what report_stream_map needs. A largest_id of
// 0 switches the id range check off.
int read_stream_index_map(const std::string& file_name, const stream_network& net, array2d<int>& node_ids,
                          std::span<double> output, int value_type, int largest_id, stream_map_detail* detail) {
  stream_map_detail local;
  // Binding to a local record when the caller passes none lets the code below fill in details
  // without testing the pointer.
  stream_map_detail& got = detail != nullptr ? *detail : local;
  got = stream_map_detail{};
  file_handle map;
  // The only early return, since nothing is open yet. Later failures set `result` and run on to
  // the single close at the end.
  if (!open_file_handle(map, file_name, "r")) return stream_map_no_file;

  int result = stream_map_ok;
  std::string line;
  if (read_line(line, map) == 0 || line.compare(0, 10, "STREAM_MAP") != 0) {
    result = stream_map_bad_header;
  } else {
    std::string label;
    int count = 0;
    std::string token;
    // The values may follow the count on its line.
    const bool have_count =
        read_line(line, map) != 0 && next_token(line, label) == 1 && next_whole(line, count, token) == 1;
    got.links_read = have_count ? count : 0;
    // Stays empty when the count is missing altogether; the report then compares link numbers
    // instead of quoting a bad text.
    if (!have_count) got.count_text = token;
    if (!have_count || count != net.links) {
      result = stream_map_bad_count;
    } else {
      // The label and the count have been taken off `line`, so the reader starts with whatever
      // values follow them there.
      word_reader words{map, line};
      const std::size_t row = static_cast<std::size_t>(net.row_length());
      // Writes stay inside the arrays the caller gave.
      const bool ids_fit = node_ids && node_ids.rows() > static_cast<std::size_t>(net.max_nodes) &&
                           node_ids.cols() > static_cast<std::size_t>(net.links);
      // Stops at the first bad value. Links stored before it keep their new values, so after a
      // failure the array may be partly filled.
      for (int i = 1; i <= net.links && result == stream_map_ok; ++i) {
        const std::size_t link = static_cast<std::size_t>(i);
        // A link with 0 nodes still uses up one value from the file; otherwise the following links
        // would each get the wrong one.
        const int nodes = link < net.node_counts.size() ? std::min(net.node_counts[link], net.max_nodes) : 0;
        std::string word;
        int id = 0;
        double value = 0.0;
        const bool read = words.next(word) &&
                          (value_type == stream_map_ids ? whole_of(word, id) : real_of(word, value));
        if (!read) {
          got.link = i;
          // Empty when the file ended before this link, otherwise the text that could not be read
          // as a number.
          got.value_text = word;
          got.ids = value_type == stream_map_ids;
          result = stream_map_bad_value;
        } else if (value_type == stream_map_ids) {
          if (largest_id > 0 && (id < 1 || id > largest_id)) {
            got.link = i;
            got.id = id;
            result = stream_map_id_range;
          } else {
            // When node_ids is too small the values are still read and checked, but none is
            // stored.
            for (int j = 1; ids_fit && j <= nodes; ++j) node_ids[static_cast<std::size_t>(j)][link] = id;
          }
        } else {
          for (int j = 1; j <= nodes; ++j) {
            // With a row length of 6, node 3 of link 2 lands at 2 * 6 + 3 = 15.
            const std::size_t at = link * row + static_cast<std::size_t>(j);
            if (at < output.size()) output[at] = value;
          }
        }
      }
    }
  }
  close_file_handle(map);
  return result;
}

// Second half of reading a table: node_ids says which id each node has, and lookup, indexed
// directly by id, says which value that id has. If a node holds id 4, it receives lookup[4].
void stream_values_by_id(std::span<double> output, const std::vector<double>& lookup, const array2d<int>& node_ids,
                         const stream_network& net) {
  const std::size_t row = static_cast<std::size_t>(net.row_length());
  for (int i = 1; i <= net.links; ++i) {
    const std::size_t link = static_cast<std::size_t>(i);
    const int nodes = link < net.node_counts.size() ? std::min(net.node_counts[link], net.max_nodes) : 0;
    for (int j = 1; j <= nodes && static_cast<std::size_t>(j) < node_ids.rows() && link < node_ids.cols(); ++j) {
      const int id = node_ids[static_cast<std::size_t>(j)][link];
      const std::size_t at = link * row + static_cast<std::size_t>(j);
      // A node whose id is not positive or lies beyond the lookup keeps whatever output held
      // before.
      if (id <= 0 || static_cast<std::size_t>(id) >= lookup.size() || at >= output.size()) continue;
      output[at] = lookup[static_cast<std::size_t>(id)];
    }
  }
}

namespace {

// Turns a failed stream index map read into its code and a line naming the link.
void report_stream_map(int result, const std::string& map_file, const stream_map_detail& detail,
                       const stream_network& net, int largest_id) {
  // stream_map_ok falls to the default and prints nothing. An unreadable value and an id out of
  // range share one error code; the line printed after it tells them apart.
  switch (result) {
    case stream_map_no_file:
      report_code(err_stream_map_open, {}, map_file);
      return;
    case stream_map_bad_header:
      report_code(err_stream_map_header, {}, map_file);
      return;
    case stream_map_bad_count:
      report_code(err_stream_map_size, {}, map_file);
      if (!detail.count_text.empty())
        print_message(summary_log, format_text("  The link count of the stream map, %s, %s.\n",
                                                  quoted_value(detail.count_text).c_str(),
                                                  number_fault(detail.count_text, true).c_str()));
      else
        print_message(summary_log, format_text("  The stream map gives %d links; the channel network has %d.\n",
                                                  detail.links_read, net.links));
      return;
    case stream_map_bad_value:
      report_code(err_stream_map_data, {}, map_file);
      if (!detail.value_text.empty())
        print_message(summary_log, format_text("  The value of link %d of %d, %s, %s.\n", detail.link, net.links,
                                                  quoted_value(detail.value_text).c_str(),
                                                  number_fault(detail.value_text, detail.ids).c_str()));
      else
        print_message(summary_log, format_text("  No value could be read for link %d of %d.\n", detail.link,
                                                  net.links));
      return;
    case stream_map_id_range:
      report_code(err_stream_map_data, {}, map_file);
      print_message(summary_log, format_text("  Link %d holds id %d; the ids of the table run from 1 to %d.\n",
                                                detail.link, detail.id, largest_id));
      return;
    default:
      return;
  }
}

bool output_fits(std::span<double> output, const stream_network& net, const std::string& what) {
  // An empty span means the caller does not want this column, so it passes. A span larger than
  // needed passes too.
  if (output.empty() || output.size() >= net.output_size()) return true;
  return refuse(format_text("Error: %s: the per-node array holds %zu values; the channel network of %d links and "
                               "%d nodes needs %zu.\n",
                               what.c_str(), output.size(), net.links, net.max_nodes, net.output_size()));
}

}  // namespace

// Joins two files: the table file gives values per id, the stream index map gives an id per link.
// The outputs are written only after both were read in full, so a failure leaves them as they
// were.
bool read_stream_mapping_table(const std::string& file_name, int kind, const stream_outputs& outputs,
                               const stream_network& net) {
  const std::string table = stream_table_name(kind);
  const int k = stream_values_per_row(kind);
  if (k < 1) {
    refuse(format_text("Error: stream table kind %d of %s holds no values to read.\n", kind, file_name.c_str()));
    return false;
  }
  if (!stream_network_ready(net, "stream table " + table)) return false;
  // The arrays are checked before any file is opened. Fewer outputs than value columns are
  // accepted, and outputs beyond the last column are ignored.
  for (int c = 0; c < k && c < static_cast<int>(outputs.size()); ++c)
    if (!output_fits(outputs[static_cast<std::size_t>(c)], net, format_text("stream table %s, value column %d",
                                                                              table.c_str(), c + 1)))
      return false;

  mapping_file file;
  if (!open_table_file(file, file_name)) return false;
  const stream_location loc = locate_stream_table(file, kind);
  // Both are required, since without a declared map there is no file to take the ids from.
  const bool found = loc.card_found && loc.map_declared;
  const int count = found ? read_stream_num_ids(file) : 0;
  // Kept apart from the case below because read_stream_num_ids has already explained the refusal.
  if (count == count_refused) {
    close_mapping_file(file);
    return false;
  }
  if (count <= 0) {
    report_missing_stream_table(file, loc, table);
    close_mapping_file(file);
    return false;
  }
  if (!skip_table_header(file)) {
    close_mapping_file(file);
    return false;
  }
  table_rows rows;
  const bool rows_read = read_table_rows(file, grid_card_of(kind), count, k, rows);
  // Closed before rows_read is tested, so both outcomes release the file.
  close_mapping_file(file);
  if (!rows_read) return false;

  array2d<int> node_ids;
  // Node is the first index and link the second, the reverse of the output arrays; the extra row
  // and column allow for numbering from 1.
  alloc_2d_int(node_ids, net.max_nodes + 1, net.links + 1, "filedata");
  if (!node_ids) return refuse(format_text("Error: stream table %s cannot be read: out of memory.\n", table.c_str()));
  stream_map_detail detail;
  // Ids are checked against the largest id of the rows just read, which is why the table comes
  // before the map. The empty span is not used when ids are read.
  const int result = read_stream_index_map(loc.map_file, net, node_ids, {}, stream_map_ids, rows.largest_id, &detail);
  if (result != stream_map_ok) {
    report_stream_map(result, loc.map_file, detail, net, rows.largest_id);
    return false;
  }
  // c counts value columns from 1 for table_column_by_id, while outputs counts from 0.
  for (int c = 1; c <= k && c <= static_cast<int>(outputs.size()); ++c) {
    const std::span<double> out = outputs[static_cast<std::size_t>(c - 1)];
    if (!out.empty()) stream_values_by_id(out, table_column_by_id(rows, c), node_ids, net);
  }
  return true;
}

// Fills output straight from a map file that holds a real number per link instead of an id, so no
// table or lookup is involved.
bool read_stream_value_map(const std::string& file_name, const stream_network& net, std::span<double> output) {
  if (!stream_network_ready(net, "stream map " + file_name)) return false;
  // Tested here because output_fits accepts an empty span, which for a table means an unwanted
  // column but here would leave nothing to do.
  if (output.empty()) return refuse(format_text("Error: stream map %s has no array to fill.\n", file_name.c_str()));
  if (!output_fits(output, net, "stream map " + file_name)) return false;
  array2d<int> unused;
  stream_map_detail detail;
  // The id array stays unallocated since reals go to output, and the 0 switches off the id range
  // check.
  const int result = read_stream_index_map(file_name, net, unused, output, stream_map_reals, 0, &detail);
  if (result != stream_map_ok) {
    report_stream_map(result, file_name, detail, net, 0);
    return false;
  }
  return true;
}

// Sets flag to 1 only when the table's card is found, its map is declared and the map file opens;
// the rows and the map's contents are not read. file.name must already be set, and the table file
// is left for the caller to close.
void stream_table_present(int& flag, mapping_file& file, int kind, const std::string& label) {
  flag = 0;
  if (open_mapping_file(file, file.name)) {  // rewinds: every search starts at the header
    std::string map_file;
    if (find_stream_table_index_map(file, kind, map_file)) {
      file_handle map;
      if (open_file_handle(map, map_file, "r")) {
        flag = 1;
        close_file_handle(map);
      }
    }
  }
  std::string text = "  " + label;
  // The test also guards the unsigned subtraction, which would wrap round for a label longer than
  // the width.
  if (label.size() < label_width) text.append(label_width - label.size(), '.');
  text += flag ? "Y\n" : "N\n";
  print_line(text);
}

// If the table file does not open, presence is left unchanged. Otherwise the slots named in the
// checklist are set, and one line is printed for each row.
void check_stream_mapping_tables(const std::string& file_name, std::array<int, 7>& presence) {
  mapping_file file;
  if (!open_table_file(file, file_name)) return;
  print_line("\nChecking stream mapping table file...\n");
  for (const checklist_row& row : checklist)
    stream_table_present(presence[static_cast<std::size_t>(row.entry)], file, row.kind, row.label);
  // No step reads the stream roughness: the channel links take theirs from
  // the channel input file.
  if (presence[static_cast<std::size_t>(stream_presence_roughness)])
    print_message(summary_log, "Note: the stream ROUGHNESS table of " + file_name +
                                   " is not used; the channel links take their roughness from the MANNINGS_N cards of "
                                   "the channel input file.\n");
  // Closes the handle left from the last search, as stream_table_present reopens the same
  // mapping_file for every row.
  close_mapping_file(file);
}
