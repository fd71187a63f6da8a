// Grid-pipe file of the leaky pipes: which grid cells each pipe crosses and
// what share of its length lies in each.
//
//   GRIDPIPEFILE
//   PIPECELLS n
//   then n cells: CELLIJ row column / NUMPIPES m / m lines SPIPE superlink pipe share
//
// The n-th NUMPIPES line belongs to the n-th cell, wherever it stands; the
// SPIPE lines belong to the cell of the CELLIJ line before them.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "base/error_codes.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "sewer/superlink_fields.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_read_detail.h"
#include "sewer/superlink_reader.h"

// Cuts the first word off the line and leaves the rest for the field parser, so a caller that
// needs the line again must pass a copy. Letter case does not matter: " CellIJ 3 5" gives
// gpi_cellij and leaves " 3 5". An empty line or an unknown word gives gpi_other.
int gridpipe_card_id(std::string& line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  std::size_t start = 0;
  while (start < line.size() && blank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !blank(line[end])) ++end;
  std::string word = line.substr(start, end - start);
  line.erase(0, end);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word == "pipecells") return gpi_pipecells;
  if (word == "cellij") return gpi_cellij;
  if (word == "numpipes") return gpi_numpipes;
  if (word == "spipe") return gpi_spipe;
  return gpi_other;
}

namespace {

// The three passes run in the order header, count_pipes, read_cells, because each sizes or checks
// its work by what the one before stored in net. The members are references, so the lines and the
// network must outlive the reader.
struct gpi_reader {
  const std::string& path;
  const std::vector<std::string>& lines;
  superlink_network& net;
  const superlink_grid_view& grid;

  // A failure is told twice, through the error record and through the returned code; the passes
  // hand that code straight up, so nothing after the first bad line is read.
  int stop(const std::string& text) const {
    print_message(summary_log, text);
    error_record.set(own_message_code, {}, path);
    return superlink_bad_grid_pipe;
  }
  int refuse(std::size_t i, const std::string& text) const {
    return stop(format_text("Error in the grid-pipe file %s, line %zu: ", path.c_str(), i + 1) + text + ".\n");
  }
  int header();
  int count_pipes();
  int read_cells();
};

// The fields of each line after its keyword: a line holds them and nothing more.
constexpr const char* pipecells_fields[] = {"count"};
constexpr const char* numpipes_fields[] = {"pipe count"};
constexpr const char* cellij_fields[] = {"row", "column"};
constexpr const char* spipe_fields[] = {"superlink", "pipe", "share"};

int gpi_reader::header() {
  std::string first = lines.empty() ? std::string() : lines[0], token;
  next_token(first, token);
  // The first 12 characters are compared, so a longer word that begins this way is accepted.
  // Unlike the later keywords, this one must be in capitals.
  if (token.compare(0, 12, "GRIDPIPEFILE") != 0)
    return stop(format_text("Error in the grid-pipe file %s, line 1: the first word is \"%s\"; a grid-pipe file "
                               "begins with GRIDPIPEFILE.\n",
                               path.c_str(), token.c_str()) +
                "The gridpipe file format is invalid\nFinished reading gridpipe file.\n");
  std::string second = lines.size() > 1 ? lines[1] : std::string();
  if (gridpipe_card_id(second) != gpi_pipecells)
    return stop(format_text("Error in the grid-pipe file %s, line 2.\n", path.c_str()) +
                "The second card in the grid-pipe file must be PIPECELLS\nFile format error, program terminating.\n");
  // whole is copied before take_int runs, so the later check of the complete line sees the fields
  // as they were read. The count is tested first, which gives a missing or zero count its own
  // message.
  superlink_fields f = superlink_fields::tokens_of(second), whole = f;
  int n = 0;
  if (!f.take_int("count", n) || n < 1)
    return stop(format_text("Error in the grid-pipe file %s, line 2.\n", path.c_str()) +
                "The number of PIPECELLS in the gridpipe (.gpi) file\n"
                "must be greater than 0.  File format error, program terminating\n");
  if (!whole.holds("PIPECELLS", pipecells_fields)) return refuse(1, whole.why());
  // Every cell takes a CELLIJ and a NUMPIPES line of its own.
  if (static_cast<std::size_t>(n) > lines.size() / 2)
    return refuse(1, format_text("PIPECELLS %d, but the file has only %zu lines", n, lines.size()));
  // And every cell is a cell of the grid.
  if (grid.rows > 0 && grid.cols > 0 && static_cast<long long>(n) > static_cast<long long>(grid.rows) * grid.cols)
    return refuse(1, format_text("PIPECELLS %d, more than the %d cells of the grid", n, grid.rows * grid.cols));
  // The count is stored after the limits above have passed, because count_pipes allocates by it:
  // in a file of 7 lines, PIPECELLS 3 is accepted and 4 is refused before any table is made.
  net.n_pipecells = n;
  return superlink_read_done;
}

int gpi_reader::count_pipes() {
  alloc_1d_int(net.gpi_ncellsingrid, net.n_pipecells, "gpi_ncellsingrid");
  if (!net.gpi_ncellsingrid) return refuse(1, "not enough memory for the cell table");
  // The tables take a row per cell and a column per entry of the fullest
  // cell: the entries are checked against the SPIPE lines and the pipes of
  // the network before they are made.
  long long spipe_lines = 0, entries = 0, pipes = 0;
  // The SPIPE lines are counted in a pass of their own, since a NUMPIPES line is judged against
  // the total and may stand before the SPIPE lines it announces.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (gridpipe_card_id(line) == gpi_spipe) ++spipe_lines;
  }
  for (int l = 1; l <= net.n_slink; ++l) pipes += net.nnodes[static_cast<std::size_t>(l)];
  int counted = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (gridpipe_card_id(line) != gpi_numpipes) continue;
    superlink_fields f = superlink_fields::tokens_of(line);
    int m = 0;
    if (!f.holds("NUMPIPES", numpipes_fields) || !f.take_int("pipe count", m)) return refuse(i, f.why());
    // The number is raised and tested before it serves as an index, so a surplus NUMPIPES line is
    // refused instead of being written past the table.
    if (++counted > net.n_pipecells)
      return refuse(i, format_text("NUMPIPES line %d of a file of PIPECELLS %d", counted, net.n_pipecells));
    // Every entry takes an SPIPE line of its own.
    entries += m;
    // The sum over the cells is tested, not m alone: with 5 SPIPE lines, two cells of NUMPIPES 3
    // each fit singly, but the second brings entries to 6 and is refused.
    if (m < 0 || entries > spipe_lines)
      return refuse(i, format_text("NUMPIPES %d: the file has not that many SPIPE lines", m));
    if (m > pipes)
      return refuse(i, format_text("NUMPIPES %d: the network has only %lld pipes", m, pipes));
    net.gpi_ncellsingrid[static_cast<std::size_t>(counted)] = m;
    // The largest count becomes the column count of the tables in read_cells, so one row has room
    // for the fullest cell.
    net.max_numpipes = std::max(net.max_numpipes, m);
  }
  if (counted != net.n_pipecells)
    return refuse(1, format_text("PIPECELLS %d, but the file has %d NUMPIPES lines", net.n_pipecells, counted));
  return superlink_read_done;
}

int gpi_reader::read_cells() {
  // At least one column is made, so that a file whose cells all have NUMPIPES 0 still gets tables
  // and is not taken for a failed allocation.
  const int n = net.n_pipecells, m = std::max(net.max_numpipes, 1);
  alloc_2d_int(net.gpi_link, n, m, "gpi_link");
  alloc_2d_int(net.gpi_node, n, m, "gpi_node");
  alloc_2d_int(net.gpi_gnum, n, m, "gpi_gnum");
  alloc_2d_double(n, m, net.gpi_pct, "gpi_pct");
  if (!net.gpi_link || !net.gpi_node || !net.gpi_gnum || !net.gpi_pct)
    return refuse(1, "not enough memory for the pipe tables");
  // c is the number of the current cell and k the entries stored for it so far; both count from 1
  // once in use, and c = 0 means that no CELLIJ line has been met.
  int c = 0, k = 0, cell = 0;
  std::size_t cell_line = 0;
  // The cell before a new CELLIJ line, or the last, must hold all its entries.
  const auto complete = [&](std::size_t i) {
    // Before the first CELLIJ line nothing is wanted and k is 0, so the check passes there without
    // a special case.
    const int want = c > 0 ? net.gpi_ncellsingrid[static_cast<std::size_t>(c)] : 0;
    if (k == want) return superlink_read_done;
    return refuse(i, format_text("pipe cell %d (CELLIJ on line %zu) has %d SPIPE lines, but its NUMPIPES is %d", c,
                                    cell_line + 1, k, want));
  };
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::string line = lines[i];
    // Lines with another keyword fall through both branches: the NUMPIPES lines were dealt with in
    // count_pipes, and unknown words are skipped.
    const int id = gridpipe_card_id(line);
    superlink_fields f = superlink_fields::tokens_of(line);
    if (id == gpi_cellij) {
      // The finished cell is checked while c and k still describe it; after the reset below, a
      // shortage could no longer be seen.
      if (const int rc = complete(i); rc != superlink_read_done) return rc;
      int row = 0, col = 0;
      if (!f.holds("CELLIJ", cellij_fields) || !f.take_int("row", row) || !f.take_int("column", col))
        return refuse(i, f.why());
      if (c + 1 > n) return refuse(i, format_text("CELLIJ line %d of a file of PIPECELLS %d", c + 1, n));
      const std::string why = cell_problem(grid, row, col);
      if (!why.empty()) return refuse(i, "CELLIJ " + why);
      // The mask is indexed after cell_problem has accepted the row and column. Its value is kept
      // for the SPIPE lines that follow, and is 0 when the grid has no mask.
      cell = grid.mask ? (*grid.mask)[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] : 0;
      ++c;
      k = 0;
      cell_line = i;
    } else if (id == gpi_spipe) {
      if (c == 0) return refuse(i, "SPIPE line before any CELLIJ line");
      int l = 0, p = 0;
      double share = 0.0;
      if (!f.holds("SPIPE", spipe_fields) || !f.take_int("superlink", l) || !f.take_int("pipe", p) ||
          !f.take_double("share", share))
        return refuse(i, f.why());
      // This keeps k within the cell's announced count, and so within the m columns of the tables.
      if (k + 1 > net.gpi_ncellsingrid[static_cast<std::size_t>(c)])
        return refuse(i, format_text("more SPIPE lines in pipe cell %d than its NUMPIPES %d", c,
                                        net.gpi_ncellsingrid[static_cast<std::size_t>(c)]));
      if (l < 1 || l > net.n_slink)
        return refuse(i, format_text("superlink %d is not one of the %d superlinks", l, net.n_slink));
      // The superlink number must have passed its range check before it is used to look up the
      // pipe count.
      const int pipes = net.nnodes[static_cast<std::size_t>(l)];
      if (p < 1 || p > pipes)
        return refuse(i, format_text("pipe %d is not one of the %d pipes of superlink %d", p, pipes, l));
      if (share < 0.0 || share > 1.0)
        return refuse(i, format_text("the share %g of the pipe's length is not within 0 to 1", share));
      // Entries start at column 1. If "SPIPE 4 2 0.25" is the second such line of cell 3, then
      // gpi_link[3][2] = 4, gpi_node[3][2] = 2 and gpi_pct[3][2] = 0.25.
      ++k;
      const auto r = static_cast<std::size_t>(c), e = static_cast<std::size_t>(k);
      net.gpi_link[r][e] = l;
      net.gpi_node[r][e] = p;
      net.gpi_pct[r][e] = share;
      net.gpi_gnum[r][e] = cell;
    }
  }
  // No CELLIJ line follows the last cell, so its entries are checked here, with the file's last
  // line named in the message.
  const std::size_t last = lines.empty() ? 0 : lines.size() - 1;
  if (const int rc = complete(last); rc != superlink_read_done) return rc;
  if (c != n) return refuse(1, format_text("PIPECELLS %d, but the file has %d CELLIJ lines", n, c));
  return superlink_read_done;
}

}  // namespace

int read_grid_pipe_file(file_handle& file, superlink_network& net, const superlink_grid_view& grid,
                        const std::string& card_name) {
  // A file that is not open is reported through the error record while the return value stays
  // superlink_read_done, so a caller learns of it from the record.
  if (!file.is_open()) {
    print_message(summary_log, "\n Since you have leaky pipes you must include the GRID_PIPE card and grid pipe input "
                               "file in your project file");
    error_record.set(err_file_open, "tile drain grid pipe", card_name);
    return superlink_read_done;
  }
  // The whole file is held in memory because the passes go over its lines several times.
  std::vector<std::string> lines;
  std::string line;
  while (read_line(line, file) == 1) lines.push_back(line);
  gpi_reader r{file.name, lines, net, grid};
  if (const int rc = r.header(); rc != superlink_read_done) return rc;
  if (const int rc = r.count_pipes(); rc != superlink_read_done) return rc;
  if (const int rc = r.read_cells(); rc != superlink_read_done) return rc;
  output_printf("Finished reading gridpipe file.\n");
  return superlink_read_done;
}
