/*
 * Reads the lists that name the places where output is wanted, checking each entry against the
 * channel network, the superlinks or the grid. A list is loaded whole into memory as words, and
 * the readers then take numbers from it in order, starting with the location count. The first bad
 * item is reported and ends the reading with false. The caller's count is zeroed at the start and
 * set only when all locations have passed, so after a failure it is 0 even if the arrays are
 * partly filled. Arrays are indexed from 1.
 */
#include "output/location_lists.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "channel/channel_network.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// The numbers of a list file, taken one after the other.
class number_list {
 public:
  explicit number_list(const std::string& path) : path_(path) {}

  // Loads all words of the file and closes it before any number is taken, so the checks that
  // follow can return early without a file to close.
  bool open() {
    file_handle file;
    if (!open_file_handle(file, path_, "r")) {
      error_record.set(err_file_open, "output location list", path_);
      report_error(error_record);
      return false;
    }
    std::string line;
    while (read_line(line, file) == 1) append_words(line, items_);
    close_file_handle(file);
    return true;
  }

  // The next whole number; refuses (false) at the end of the list or for an
  // item that is not a whole number.
  bool take(int& value) {
    if (next_ >= items_.size()) return refuse(format_text("End of file reached in file %s, exiting\n", path_.c_str()));
    // The position moves on before the check, so a refused item counts as taken too.
    const std::string& item = items_[next_++];
    if (!whole_of(item, value))
      return refuse("Error in the output location list " + path_ + ": the item " + quoted_value(item) + " " +
                    number_fault(item, true) + ".\n");
    return true;
  }

  // Items not yet taken.
  std::size_t left() const { return items_.size() - next_; }

  // Reports the text, stores the failure and returns false, so that a reader can leave with
  // "return refuse(...)" in one step.
  bool refuse(const std::string& text) const {
    print_message(summary_log, text);
    error_record.set(own_message_code, {}, path_);
    report_error(error_record);
    return false;
  }

  // Refuses location i: "<what> of location i ... ".
  bool refuse_location(int i, const std::string& what) const {
    return refuse(format_text("Error in the output location list %s, location %d: ", path_.c_str(), i) + what + "\n");
  }

  // The count, and arrays of count + 1 entries for it.
  bool count(int& n, std::initializer_list<std::pair<array1d<int>*, const char*>> arrays) {
    if (!take(n)) return false;
    // A first bound that stops an absurd count before memory is requested for it. It is not exact:
    // five items in the file allow a count of 5, and pairs that then run out are refused by take.
    if (n < 0 || n > static_cast<int>(items_.size()))
      return refuse(format_text("Error in the output location list %s: the count %d does not fit the file.\n",
                                   path_.c_str(), n));
    for (auto [array, name] : arrays) {
      alloc_1d_int(*array, n, name);
      // Only a count above 0 needs the memory; an empty list is valid and passes even if the array
      // holds nothing.
      if (n > 0 && !*array) return refuse("Error in the output location list " + path_ + ": not enough memory.\n");
    }
    return true;
  }

 private:
  std::string path_;
  std::vector<std::string> items_;
  std::size_t next_ = 0;
};

}  // namespace

// The list is a count followed by link and node pairs. "2 1 3 4 1" gives link 1 node 3 as location
// 1 and link 4 node 1 as location 2.
bool read_link_node_locations(const std::string& path, const channel_network& net, int& count, array1d<int>& links,
                              array1d<int>& nodes, const char* link_name, const char* node_name) {
  count = 0;
  number_list list(path);
  int n = 0;
  if (!list.open() || !list.count(n, {{&links, link_name}, {&nodes, node_name}})) return false;
  for (int i = 1; i <= n; ++i) {
    int link = 0, node = 0;
    if (!list.take(link) || !list.take(node)) return false;
    // The link is tested first, because nx may be read only for a link the network holds.
    if (!net.holds_link(link) || node < 1 || node > net.nx[link])
      return list.refuse_location(i, format_text("link %d node %d is no node of the channel network.", link, node));
    links[static_cast<std::size_t>(i)] = link;
    nodes[static_cast<std::size_t>(i)] = node;
  }
  count = n;
  return true;
}

bool read_superlink_junc_locations(const std::string& path, int junctions, int& count, array1d<int>& sjunc) {
  count = 0;
  number_list list(path);
  int n = 0;
  if (!list.open() || !list.count(n, {{&sjunc, "sjunc"}})) return false;
  for (int i = 1; i <= n; ++i) {
    int junction = 0;
    if (!list.take(junction)) return false;
    // Superjunctions are numbered from 1, so 0 is refused as well as a number above the network's
    // total.
    if (junction < 1 || junction > junctions)
      return list.refuse_location(
          i, format_text("junction %d is no superjunction of the network (1 to %d).", junction, junctions));
    sjunc[static_cast<std::size_t>(i)] = junction;
  }
  count = n;
  return true;
}

bool read_superlink_node_locations(const std::string& path, int superlinks, const array1d<int>& pipes, int& count,
                                   array1d<int>& sl_link, array1d<int>& sl_node) {
  count = 0;
  number_list list(path);
  int n = 0;
  if (!list.open() || !list.count(n, {{&sl_link, "sl_link"}, {&sl_node, "sl_node"}})) return false;
  for (int i = 1; i <= n; ++i) {
    int link = 0, node = 0;
    if (!list.take(link) || !list.take(node)) return false;
    // The size test guards the lookup in pipes on the next line, should that array be shorter than
    // the superlink count.
    const bool known = link >= 1 && link <= superlinks && static_cast<std::size_t>(link) < pipes.size();
    // A superlink has one node more than it has pipes: with 4 pipes, nodes 1 to 5 are accepted.
    if (!known || node < 1 || node > pipes[static_cast<std::size_t>(link)] + 1)
      return list.refuse_location(i, format_text("superlink %d node %d is no node of the network.", link, node));
    sl_link[static_cast<std::size_t>(i)] = link;
    sl_node[static_cast<std::size_t>(i)] = node;
  }
  count = n;
  return true;
}

// Each location is a row and a column. With `columns` the count is followed by the largest entry
// count, and each location adds its own count and node indexes: "1 3 2 5 2 1 4" is one location at
// row 2, column 5 with the two indexes 1 and 4, under a limit of 3.
bool read_theta_locations(const std::string& path, const array2d<int>& mask, int rows, int cols, bool columns,
                          output_locations& out) {
  out.ntheta = 0;
  number_list list(path);
  int n = 0, entries = 0;
  if (!list.open() || !list.count(n, {{&out.cell_loc, "cell_loc"}, {&out.cell_num, "cell_num"}})) return false;
  if (columns) {
    if (!list.take(entries)) return false;
    if (entries < 0) return list.refuse_location(0, format_text("the largest entry count %d is negative.", entries));
    // The declared limit cannot exceed the numbers that remain, which catches a damaged file
    // before the locations are read.
    if (static_cast<std::size_t>(entries) > list.left())
      return list.refuse_location(0, format_text("the largest entry count %d is more than the %zu numbers after it.",
                                                    entries, list.left()));
  }
  // The node indexes are gathered first: the table is sized by the entries
  // the locations hold, not by the count the file declares.
  std::vector<std::vector<int>> indexes(static_cast<std::size_t>(n) + 1);
  int largest = 0;
  for (int i = 1; i <= n; ++i) {
    int row = 0, col = 0;
    if (!list.take(row) || !list.take(col)) return false;
    const bool inside = mask && row >= 1 && col >= 1 && row <= rows && col <= cols &&
                        static_cast<std::size_t>(row) < mask.rows() && static_cast<std::size_t>(col) < mask.cols();
    // Outside the grid the cell becomes 0, the same as a mask entry of 0, so a single test refuses
    // both cases.
    const int cell = inside ? mask[static_cast<std::size_t>(row)][col] : 0;
    if (cell < 1)
      return list.refuse_location(i, format_text("row %d column %d lies outside the grid or the watershed.", row, col));
    out.cell_loc[static_cast<std::size_t>(i)] = cell;
    if (!columns) continue;
    int count = 0;
    if (!list.take(count)) return false;
    if (count < 0 || count > entries)
      return list.refuse_location(i, format_text("%d node indexes, outside 0 to %d.", count, entries));
    if (static_cast<std::size_t>(count) > list.left())
      return list.refuse(format_text("End of file reached in file %s, exiting\n", path.c_str()));
    out.cell_num[static_cast<std::size_t>(i)] = count;
    // Tracks the widest location actually read, which sets the table width. In the example above
    // it is 2, although the file declares 3.
    largest = std::max(largest, count);
    std::vector<int>& mine = indexes[static_cast<std::size_t>(i)];
    for (int k = 1; k <= count; ++k) {
      int index = 0;
      if (!list.take(index)) return false;
      if (index < 1) return list.refuse_location(i, format_text("node index %d is below 1.", index));
      mine.push_back(index);
    }
  }
  // When no location has node indexes, the table is not allocated and theta_nodes stays as the
  // caller passed it.
  if (columns && n > 0 && largest > 0) {
    alloc_2d_int(out.theta_nodes, n, largest, "cell_num");
    if (!out.theta_nodes) return list.refuse_location(0, "not enough memory.");
    // The gathered lists start at 0 and the table at 1, hence k + 1. A location with fewer indexes
    // than the widest fills only its first cell_num entries, so readers must stop there.
    for (int i = 1; i <= n; ++i)
      for (std::size_t k = 0; k < indexes[static_cast<std::size_t>(i)].size(); ++k)
        out.theta_nodes[static_cast<std::size_t>(i)][k + 1] = indexes[static_cast<std::size_t>(i)][k];
  }
  out.ntheta = n;
  return true;
}

// Writes the location count and then one link and node pair per line, each number at least four
// characters wide: location link 2, node 3 gives "   2    3".
void write_sed_location_header(std::FILE* file, const output_locations& out) {
  if (file == nullptr) return;
  std::fprintf(file, "%d\n", out.nsedloc);
  for (int i = 1; i <= out.nsedloc; ++i)
    std::fprintf(file, "%4d %4d\n", out.slink[static_cast<std::size_t>(i)], out.snode[static_cast<std::size_t>(i)]);
}
