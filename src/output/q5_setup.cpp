// Set-up of the segment fluxes: the segment map, the link/node pair file
// and the output file with its header.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "input/raster_map.h"
#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "output/output_setup.h"
#include "output/output_view.h"
#include "output/q5_segments.h"
#include "base/error_record.h"
#include "base/text_format.h"

namespace {

struct q5_pair {
  int link = 0, node = 0, segment = 0;
};

// Stores `own_message_code` after the printed explanation.
bool refuse(const std::string& line) {
  // The explanation goes to the log here and the code marks the refusal; the false result lets a
  // caller print, store and return in one statement.
  print_message(summary_log, line);
  error_record.set(own_message_code);
  return false;
}

// The segment map: true when it gave at least one segment. A map that
// cannot be read as an index map stops the run (the reader said why).
bool read_segment_map(const output_view& v, q5_data& q, const std::string& name) {
  file_handle map;
  if (!open_file_handle(map, name, "r")) {
    print_message(summary_log, "Warning: cannot open the Q5 segment map " + name + ".\n");
    return false;
  }
  const int n = v.grid.num_cells;
  alloc_1d_int(q.seg_map, n, "q5_data->seg_map");
  if (!q.seg_map) return false;
  const bool read = read_grid_map(v.grid, v.map_header, map, name, map_kind_category, {}, {},
                                  std::span<int>(q.seg_map.data(), q.seg_map.size()));
  close_file_handle(map);
  if (!read) return false;
  // Cells count from 1. A map of zeros leaves 0 and an empty grid leaves -1, and both are treated
  // as having no segments.
  q.highest = n <= 0 ? -1 : 0;
  for (int i = 1; i <= n; ++i) q.highest = std::max(q.highest, q.seg_map[static_cast<std::size_t>(i)]);
  if (q.highest <= 0) {
    error_record.set(warn_q5_no_segments);
    report_error(error_record);
    return false;
  }
  // Sized by the largest number, not by how many segments there are: a map with segments 2 and 7
  // gets positions 0 to 7, of which active_array marks 2 and 7, so the output has two columns.
  alloc_1d_double(q.flux_sums, q.highest, "q5_data->flux_sums");
  alloc_1d_int(q.active_array, q.highest, "q5_data->active_array");
  if (!q.flux_sums || !q.active_array) return false;
  q.call_count = 0;
  for (int i = 1; i <= n; ++i) q.active_array[static_cast<std::size_t>(q.seg_map[static_cast<std::size_t>(i)])] = 1;
  // Cells outside every segment have marked position 0 in the loop above; it is cleared because 0
  // is no segment and must not pass for one.
  q.active_array[0] = 0;
  return true;
}

// A pair of the file against the network (with channel routing) and the
// segments of the map. False after storing the refusal.
bool check_pair(const output_view& v, const q5_data& q, const std::string& name, int k, const q5_pair& p) {
  if (p.segment < 0)
    return refuse(format_text("Error: In the Q5 link/node to segment file %s, pair %d (link %d node %d) names the "
                              "negative segment %d.\n",
                              name.c_str(), k, p.link, p.node, p.segment));
  // Without explicit channel routing the link and node go unchecked, since the accumulation then
  // gets no channel discharges and skips the pairs.
  if (v.channel.chan_explicit) {
    const bool link_ok =
        p.link >= 1 && p.link <= v.channel.num_links && static_cast<std::size_t>(p.link) < v.channel.nx.size();
    // link_ok must be tested first, because it keeps the index into nx within the array.
    if (!link_ok || p.node < 1 || p.node > v.channel.nx[static_cast<std::size_t>(p.link)])
      return refuse(format_text("Error: In the Q5 link/node to segment file %s, pair %d (link %d node %d) lies "
                                "outside the channel network.\n",
                                name.c_str(), k, p.link, p.node));
  }
  // A number within range can still be absent from the map: with segments 2 and 7 present, 5 is
  // refused, as it would have no column in the output.
  if (p.segment == 0 || p.segment > q.highest || !q.active_array[static_cast<std::size_t>(p.segment)]) {
    print_message(summary_log, format_text("In the Q5 link/node to segment file %s, pair %d (link %d node %d) "
                                           "names segment %d.\n",
                                           name.c_str(), k, p.link, p.node, p.segment));
    error_record.set(err_q5_pair_segment);
    return false;
  }
  return true;
}

// The pair file; false when it was refused (the error is stored).
bool read_pair_file(const output_view& v, q5_data& q, const std::string& name) {
  file_handle file;
  // No name, a file that does not open, an empty file and a count of zero or less all return true
  // with pair_count at 0, so the overland faces can be reported alone.
  if (name.empty()) return true;
  if (!open_file_handle(file, name, "r")) {
    print_message(summary_log, "Warning: cannot open the Q5 link/node to segment file " + name + ".\n");
    return true;
  }
  std::string line;
  int count = 0;
  if (read_line(line, file) != 1) return true;
  number_scanner head(line, number_scanner::delimiters);
  // An empty fault means the count itself was read, so what remains on the line is the reason for
  // the refusal.
  if (!head.next_int(count) || !head.at_end())
    return refuse(format_text("Error: The Q5 link/node to segment file %s, line 1: the number of pairs %s.\n",
                              name.c_str(), head.fault().empty() ? "holds more than one value" : head.fault().c_str()));
  if (count <= 0) return true;
  std::vector<q5_pair> pairs;
  for (int k = 1; k <= count; ++k) {
    q5_pair p;
    // Pair k is missing, so k - 1 were read: a count of 5 followed by three lines is reported as
    // ending after 3 of 5.
    if (read_line(line, file) != 1)
      return refuse(format_text("Error: The Q5 link/node to segment file %s ends after %d of its %d pairs.\n", name.c_str(),
                                k - 1, count));
    number_scanner scan(line, number_scanner::delimiters);
    if (!scan.next_int(p.link) || !scan.next_int(p.node) || !scan.next_int(p.segment) || !scan.at_end())
      return refuse(format_text("Error: In the Q5 link/node to segment file %s, line %d does not hold a link, a node "
                                "and a segment: it %s.\n",
                                name.c_str(), k + 1, scan.fault().empty() ? "holds more" : scan.fault().c_str()));
    if (!check_pair(v, q, name, k, p)) return false;
    // Pairs are collected aside first, so a refusal further down leaves the arrays of the record
    // untouched.
    pairs.push_back(p);
  }
  alloc_1d_int(q.link, count, "q5_data->link");
  alloc_1d_int(q.node, count, "q5_data->node");
  alloc_1d_int(q.segment, count, "q5_data->segment");
  if (!q.link || !q.node || !q.segment) return refuse("Error: no memory for the Q5 link/node pairs.\n");
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    q.link[k] = pairs[k].link;
    q.node[k] = pairs[k].node;
    q.segment[k] = pairs[k].segment;
  }
  // Set last, once the three arrays are filled, because the accumulation loops over this count.
  q.pair_count = count;
  return true;
}

}  // namespace

void setup_q5_segment_fluxes(const output_view& v) {
  const project_cards& p = v.project;
  if (!p.q5_fluxes) return;
  v.output.q5_segments = std::make_unique<q5_data>();
  q5_data& q = *v.output.q5_segments;
  q.first_write = true;
  const bool map_good = read_segment_map(v, q, p.q5_segment_map);
  // Parts a refused map from one that is missing or has no segments; the latter two go on to the
  // pair file.
  if (error_record.stop) return;  // a map the reader refused
  if (!read_pair_file(v, q, p.q5_nodes_to_segs)) return;
  if (!map_good && q.pair_count == 0) {
    error_record.set(warn_q5_nothing_to_report);
    report_error(error_record);
    return;
  }
  // Opened last on purpose of order: any earlier return leaves this handle closed, and the
  // accumulation and the report both do nothing while it is closed.
  if (!open_file_handle(q.output, p.q5_segment_fluxes, "w")) {
    error_record.set(err_q5_output_open, {}, p.q5_segment_fluxes);
    return;
  }
  std::fputs("   jday   ", q.output.stream);
  // Same order and same test as the report line, and the same width of ten characters per column,
  // so each number stands above its means.
  for (int s = 1; s <= q.highest; ++s)
    if (q.active_array[static_cast<std::size_t>(s)]) std::fprintf(q.output.stream, "%-8d  ", s);
  std::fputs("\n", q.output.stream);
}
