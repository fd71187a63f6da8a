// Reader of the superlink network file: a first pass that counts the
// superjunctions, superlinks and pipes, the tables sized from the counts, and
// a second pass that stores and checks every value. The grid-pipe file and
// the computational pipes follow (gridpipe_reader.cpp, comp_pipes.cpp).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"
#include "sewer/comp_pipes.h"
#include "sewer/network_shape.h"
#include "sewer/superlink_fields.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_read_detail.h"
#include "sewer/superlink_reader.h"

namespace {

// Carries one read of the network file through its passes. The calls go first_pass, counts,
// make_tables, second_pass, since each relies on what came before: the counts size the tables and
// the tables take the values. The objects behind the four references must outlive the reader. The
// int methods give superlink_read_done, or print a message and give an error code, after which net
// stays partly filled and reading ends.
struct network_reader {
  const std::string& path;
  const std::vector<std::string>& lines;
  superlink_network& net;
  const superlink_grid_view& grid;
  // Line index of the CONNECT, SJUNC and SLINK line of every superlink or
  // superjunction, -1 while none has been read.
  std::vector<long> connect_at, sjunc_at, slink_at;
  // Line index of the NODE line of each superlink's first and last node.
  std::vector<long> first_node_at, last_node_at;

  // Takes the line index i from 0 and prints it from 1. The text comes without its full stop,
  // which is added here.
  int refuse(std::size_t i, const std::string& text) const {
    print_message(summary_log, format_text("Error in the superlink network file %s, line %zu: ", path.c_str(), i + 1) +
                                   text + ".\n");
    error_record.set(own_message_code, {}, path);
    return superlink_bad_network;
  }
  // A file that lacks what every network needs: no line to point at.
  int refuse_file(const std::string& text) const {
    print_message(summary_log, format_text("Error in the superlink network file %s: ", path.c_str()) + text + ".\n");
    error_record.set(own_message_code, {}, path);
    return superlink_bad_network;
  }
  // A failed pipe check: its own line, then where it stands.
  int refuse_pipe(std::size_t i, const std::string& text) const {
    print_message(summary_log, text + format_text(" (network file %s, line %zu).\n", path.c_str(), i + 1));
    error_record.set(own_message_code, {}, path);
    return superlink_bad_network;
  }

  int first_pass();
  int counts() const;
  int isolated();
  bool make_tables();
  int second_pass();
  int shape();
  int ends();
  int connect(std::size_t i, superlink_fields& f);
  int sjunc(std::size_t i, superlink_fields& f);
  int slink_block(std::size_t& i, superlink_fields& f);
  int node(std::size_t i, superlink_fields& f, int l, int n, std::vector<char>& seen);
  int pipe(std::size_t i, superlink_fields& f, int l, int n, std::vector<char>& seen);
  int slopes(std::size_t head, std::size_t end, int l, int n);
};

bool in_range(int value, int first, int last) { return value >= first && value <= last; }

const char* const keywords[] = {"CONNECT", "SJUNC", "SLINK", "NODE", "PIPE"};
const std::string keyword_list = "CONNECT, SJUNC, SLINK, NODE and PIPE, in capitals";

bool is_keyword(const std::string& word) {
  return std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) { return word == k; });
}

// Whether `a` becomes `b` by one letter changed, added or left out.
bool one_edit_apart(const std::string& a, const std::string& b) {
  if (a.size() > b.size()) return one_edit_apart(b, a);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;
  // At the first difference, words of equal length skip a letter in both; otherwise the extra
  // letter is skipped in b alone. For PIE and PIPE the difference is at i = 2; a from 2 is E and b
  // from 3 is E, so they are one edit apart.
  if (a.size() == b.size()) return a.compare(i + 1, std::string::npos, b, i + 1, std::string::npos) == 0;
  return a.compare(i, std::string::npos, b, i + 1, std::string::npos) == 0;
}

// Whether a word that is not a keyword reads as one mistyped: in capitals it
// is a keyword, begins with one, or lies one letter from one.
bool like_keyword(const std::string& word) {
  std::string up = word;
  // toupper is undefined for a negative char, which bytes above 127 can be, hence the cast to
  // unsigned char first.
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(keywords), std::end(keywords), [&](const char* k) {
    const std::string key = k;
    // rfind with position 0 tests the beginning of the word alone. NODES and PIPE1 pass by their
    // beginning, CONECT by one missing letter; CNONECT, with two letters swapped, passes neither
    // test.
    return up.rfind(key, 0) == 0 || one_edit_apart(up, key);
  });
}

bool is_number(const std::string& word) {
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  // The end pointer must have moved and stand at the closing zero, so an empty word and 12m both
  // fail. strtod also reads inf and nan, which count as numbers here.
  return end != word.c_str() && *end == '\0';
}

// A line that stands where a record would, numbers after its first word,
// under a word that is no keyword but reads as a mistyped one. Other lines
// without a keyword (titles, notes) are passed over.
bool mistyped_record(const std::string& line) {
  std::istringstream words(line);
  std::string first, word;
  if (!(words >> first) || is_keyword(first) || !like_keyword(first)) return false;
  int numbers = 0;
  while (words >> word) {
    // One word that is no number marks the line as a note: "Pipe 3 renewed" is passed over, while
    // "Pipe 3 1 0.5" is taken for a record and refused by first_pass.
    if (!is_number(word)) return false;
    ++numbers;
  }
  return numbers > 0;
}

// The fields of each record after its keyword, in order: a line holds them
// all and nothing more, so a value left out or split in two is refused
// rather than the values after it being read one field early or late.
constexpr const char* connect_fields[] = {"superlink number", "upstream superjunction", "downstream superjunction"};
// holds() uses these names for the count and the message; the take calls name their fields again,
// so a change to the layout has to be made in both. For an outlet into a stream, row and column
// carry the stream link and node.
constexpr const char* sjunc_fields[] = {"superjunction number", "ground elevation", "bottom elevation",
                                        "plan area", "inlet type", "row", "column", "grate side length",
                                        "grate diameter"};
constexpr const char* slink_fields[] = {"superlink number", "pipe count"};
constexpr const char* node_fields[] = {"node number", "ground elevation", "invert elevation", "plan area",
                                       "inlet type", "row", "column", "grate side length", "grate diameter"};
constexpr const char* pipe_fields[] = {"pipe number", "section type", "diameter", "width", "slope",
                                       "Manning roughness", "length", "conductivity", "drain spacing"};

// The fields that SJUNC and NODE lines share after their number.
struct point_values {
  double ground = 0.0, low = 0.0, area = 0.0;  // ground, bottom or invert elevation, plan area
  int type = 0, row = 0, col = 0;
  double side = 0.0, dia = 0.0;  // grate side length and diameter
};

// The && chain stops at the first field that fails, so why() names that one and the fields after
// it are not read. The calls must stay in the order of the fields on the line, with the number
// already taken by the caller.
bool take_point(superlink_fields& f, const char* low_name, point_values& v) {
  return f.take_double("ground elevation", v.ground) && f.take_double(low_name, v.low) &&
         f.take_double("plan area", v.area) && f.take_int("inlet type", v.type) && f.take_int("row", v.row) &&
         f.take_int("column", v.col) && f.take_double("grate side length", v.side) &&
         f.take_double("grate diameter", v.dia);
}

// The two elevation warnings; reading goes on.
void warn_elevations(const point_values& v, const std::string& who) {
  if (v.low > v.ground)
    output_printf("WARNING: ground elevation less than node bottom. %s\n", who.c_str());
  else if (v.low + 2.0 > v.ground)
    output_printf("Warning: ground elevation less than 2.0m above node bottom. %s\n", who.c_str());
}

// Counts records and checks what the table sizes depend on; the other values wait for second_pass,
// when the valid number ranges are known. The counts are added to what net holds, so net must come
// in with zeros. Blocks are not followed here: NODE and PIPE lines pass uncounted.
int network_reader::first_pass() {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    superlink_fields f = superlink_fields::words_of(lines[i]);
    if (f.empty()) continue;
    const std::string& kw = f.first();
    if (mistyped_record(lines[i]))
      return refuse(i, "\"" + kw + "\" is not a keyword of the network file; its records begin with " + keyword_list);
    if (kw == "CONNECT") {
      ++net.n_slink;
    } else if (kw == "SJUNC") {
      ++net.n_sjunc;
    } else if (kw == "SLINK") {
      f.skip();
      int l = 0, n = 0;
      if (!f.holds(kw, slink_fields) || !f.take_int("superlink number", l) || !f.take_int("pipe count", n))
        return refuse(i, f.why());
      // A block of 3 pipes needs 4 NODE and 3 PIPE lines, 7 in all or 2 * 3 + 1. The sum is taken
      // in long long, where doubling an int cannot overflow. Testing here keeps an absurd pipe
      // count from reaching max_nnodes, which sizes the tables.
      if (n < 1) return refuse(i, format_text("superlink %d has %d pipes; a superlink has at least one", l, n));
      // Its block holds a NODE line per node and a PIPE line per pipe.
      if (2 * static_cast<long long>(n) + 1 > static_cast<long long>(lines.size() - i - 1))
        return refuse(i, format_text("superlink %d has %d pipes, more than the %zu lines after it can hold (a NODE "
                                        "and a PIPE line for each)",
                                        l, n, lines.size() - i - 1));
      net.max_nnodes = std::max(net.max_nnodes, n);
    }
  }
  return superlink_read_done;
}

// A network needs superjunctions and superlinks between them.
int network_reader::counts() const {
  // The tests go from the most that can be missing to the least, so the message names the whole
  // lack. A file without SLINK lines passes here with max_nnodes at 0; second_pass refuses it by
  // the superlink's number.
  if (lines.empty()) return refuse_file("the file is empty; a network needs SJUNC lines and CONNECT lines");
  if (net.n_sjunc == 0 && net.n_slink == 0)
    return refuse_file(format_text("its %zu lines hold no SJUNC line and no CONNECT line: a network needs "
                                   "superjunctions and the superlinks between them",
                                   lines.size()));
  if (net.n_sjunc == 0) return refuse_file("it holds no SJUNC line: the superlinks have no superjunctions to join");
  if (net.n_slink == 0)
    return refuse_file(format_text("its %d superjunctions are joined by no superlink (no CONNECT line): water "
                                   "taken in would have no way out",
                                   net.n_sjunc));
  return superlink_read_done;
}

// A superjunction that no superlink joins holds what its inlet takes in
// with no way out.
int network_reader::isolated() {
  std::vector<char> joined(static_cast<std::size_t>(net.n_sjunc) + 1, 0);
  for (int l = 1; l <= net.n_slink; ++l) {
    joined[static_cast<std::size_t>(net.us_sjunc[static_cast<std::size_t>(l)])] = 1;
    joined[static_cast<std::size_t>(net.ds_sjunc[static_cast<std::size_t>(l)])] = 1;
  }
  for (int j = 1; j <= net.n_sjunc; ++j)
    if (!joined[static_cast<std::size_t>(j)])
      return refuse(static_cast<std::size_t>(sjunc_at[static_cast<std::size_t>(j)]),
                    format_text("superjunction %d is joined by no superlink (no CONNECT line names it): its water "
                                "would have no way out",
                                j));
  return superlink_read_done;
}

bool network_reader::make_tables() {
  superlink_network& s = net;
  // The dimension covers every count; the node tables hold the nodes of the
  // longest superlink as read (the cut into computational pipes widens them
  // to its own longest).
  const int d = std::max({s.n_sjunc, s.n_slink, s.max_nnodes}) + 2, nd = s.max_nnodes + 2;
  // With 10 superjunctions, 9 superlinks and at most 4 pipes, d is 12 and nd is 6. Rows 0 to 6
  // then cover nodes 1 to 5 and row 0 of inlet_type, whose columns run over superjunctions in that
  // row and over superlinks below it, so the columns must cover both counts.
  s.max_dim = d;
  alloc_1d_int(s.us_sjunc, d, "us_sjunc");
  alloc_1d_int(s.ds_sjunc, d, "ds_sjunc");
  alloc_1d_int(s.nnodes, d, "nnodes");
  alloc_1d_int(s.bound, d, "bound");
  alloc_1d_int(s.superjunct_i, d, "superjunct_i");
  alloc_1d_int(s.superjunct_j, d, "superjunct_j");
  alloc_1d_int(s.superlink_cnodes, d, "superlink_cnodes");
  alloc_1d_double(s.us_Zinv, d, "us_Zinv");
  alloc_1d_double(s.ds_Zinv, d, "ds_Zinv");
  alloc_1d_double(s.As_sjunc, d, "As_sjunc");
  alloc_1d_double(s.grate_sidelength_sjunc, d, "grate_sidelength_sjunc");
  alloc_1d_double(s.grate_dia_sjunc, d, "grate_dia_sjunc");
  alloc_1d_double(s.ground_elev, d, "ground_elev");
  alloc_1d_double(s.junc_bottom, d, "junc_bottom");
  alloc_1d_double(s.sjunc_head, d, "sjunc_head");
  alloc_1d_double(s.Q_junc, d, "Q_junc");
  if (!make_node_tables(s, nd, d)) return false;
  // dx is made here and not by make_node_tables, so making the node tables anew for the
  // computational pipes leaves the lengths as read in place.
  alloc_2d_double(d, d, s.dx, "dx");
  alloc_2d_double(d, d, s.junc_coord, "junc_coord");
  alloc_2d_double(d, d, s.node_xcoord, "node_xcoord");
  alloc_2d_double(d, d, s.node_ycoord, "node_ycoord");
  alloc_2d_int(s.otc_node, d, d, "otc_node");
  alloc_2d_int(s.otc_pipe, d, d, "otc_pipe");
  return s.us_sjunc && s.ds_sjunc && s.nnodes && s.bound && s.superjunct_i && s.superjunct_j &&
         s.superlink_cnodes && s.us_Zinv && s.ds_Zinv && s.As_sjunc && s.grate_sidelength_sjunc &&
         s.grate_dia_sjunc && s.ground_elev && s.junc_bottom && s.sjunc_head && s.Q_junc && s.dx && s.junc_coord &&
         s.node_xcoord && s.node_ycoord && s.otc_node && s.otc_pipe;
}

int network_reader::second_pass() {
  connect_at.assign(static_cast<std::size_t>(net.n_slink) + 1, -1);
  sjunc_at.assign(static_cast<std::size_t>(net.n_sjunc) + 1, -1);
  slink_at.assign(static_cast<std::size_t>(net.n_slink) + 1, -1);
  first_node_at.assign(static_cast<std::size_t>(net.n_slink) + 1, -1);
  last_node_at.assign(static_cast<std::size_t>(net.n_slink) + 1, -1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    superlink_fields f = superlink_fields::words_of(lines[i]);
    if (f.empty()) continue;
    const std::string kw = f.first();
    f.skip();
    int rc = superlink_read_done;
    // slink_block takes i by reference and leaves it on the closing PIPE line of its block, so the
    // loop goes on with the line after. A NODE or PIPE line met here therefore belongs to no
    // block. A line that begins with another word leaves rc at superlink_read_done and is passed
    // over.
    if (kw == "CONNECT")
      rc = connect(i, f);
    else if (kw == "SJUNC")
      rc = sjunc(i, f);
    else if (kw == "SLINK")
      rc = slink_block(i, f);
    else if (kw == "NODE" || kw == "PIPE")
      rc = refuse(i, kw + " line outside the block of a superlink (an SLINK line and the NODE and PIPE lines "
                          "up to its last PIPE line)");
    if (rc != superlink_read_done) return rc;
  }
  // No superlink lacks its CONNECT line at this point: first_pass counted n_slink such lines, and
  // connect() took as many, each with a number in 1..n_slink and none twice, so every number
  // occurred. connect_at is therefore not -1 here, and the same reasoning holds for sjunc_at.
  // SLINK lines were not held to a count, hence this loop.
  for (int l = 1; l <= net.n_slink; ++l)
    if (slink_at[static_cast<std::size_t>(l)] < 0)
      return refuse(static_cast<std::size_t>(connect_at[static_cast<std::size_t>(l)]),
                    format_text("superlink %d has no SLINK line with its nodes and pipes", l));
  if (const int rc = shape(); rc != superlink_read_done) return rc;
  if (const int rc = isolated(); rc != superlink_read_done) return rc;
  return ends();
}

// A list of numbers for a message, the first `most` of them.
std::string listed(const std::vector<int>& numbers, std::size_t most = 12) {
  std::string text;
  for (std::size_t k = 0; k < numbers.size() && k < most; ++k) text += (k ? ", " : "") + std::to_string(numbers[k]);
  if (numbers.size() > most) text += format_text(" and %zu more", numbers.size() - most);
  return text;
}

// Shapes that cannot hold water soundly: a superlink from a junction to
// itself, a directed cycle with no way on to an outfall, and joined
// junctions without an outfall.
int network_reader::shape() {
  const int J = net.n_sjunc, L = net.n_slink;
  std::vector<int> us(static_cast<std::size_t>(L) + 1, 0), ds(static_cast<std::size_t>(L) + 1, 0);
  std::vector<bool> outfall(static_cast<std::size_t>(J) + 1, false);
  for (int l = 1; l <= L; ++l) {
    const auto u = static_cast<std::size_t>(l);
    us[u] = net.us_sjunc[u];
    ds[u] = net.ds_sjunc[u];
    if (us[u] == ds[u])
      return refuse(static_cast<std::size_t>(connect_at[u]),
                    format_text("superlink %d runs from superjunction %d to itself; a superlink joins two different "
                                "superjunctions",
                                l, us[u]));
  }
  // bound is 1 for types above 10, so outlets of type 888 and 999 count as outfalls along with the
  // fixed heads.
  for (int j = 1; j <= J; ++j) outfall[static_cast<std::size_t>(j)] = net.bound[static_cast<std::size_t>(j)] != 0;
  const std::string outfall_kinds = "an outfall is a superjunction of type 888 (onto its cell), 999 (into a stream) "
                                    "or another type of 11 or more (a fixed head)";
  const std::vector<int> cycle = cycle_without_outlet(J, us, ds, outfall);
  if (!cycle.empty()) {
    std::vector<int> juncs;
    for (int l : cycle) juncs.push_back(us[static_cast<std::size_t>(l)]);
    return refuse(static_cast<std::size_t>(connect_at[static_cast<std::size_t>(cycle.front())]),
                  "superlinks " + listed(cycle) + " run in a circle through superjunctions " + listed(juncs) +
                      " and no superlink leads from it on to an outfall; " + outfall_kinds);
  }
  const std::vector<int> group = group_without_outfall(J, us, ds, outfall);
  if (!group.empty())
    return refuse(static_cast<std::size_t>(sjunc_at[static_cast<std::size_t>(group.front())]),
                  (group.size() == static_cast<std::size_t>(J) ? std::string("the network has no outfall: ")
                                                                : std::string("superjunctions ") + listed(group) +
                                                                      " and the superlinks between them have no "
                                                                      "outfall: ") +
                      outfall_kinds);
  return superlink_read_done;
}

// A pipe end below the bottom of the junction it joins: the junction's water
// cannot stand lower than its bottom, so the pipe below it would hold water
// the junction never sees. An end above the bottom enters as a drop and is
// sound; an outfall's level may stand anywhere against its pipes' ends.
int network_reader::ends() {
  for (int l = 1; l <= net.n_slink; ++l) {
    const auto u = static_cast<std::size_t>(l);
    // nnodes is the pipe count as read, so node n + 1 is the downstream end. This relies on
    // running before cut_computational_pipes, while the node tables still hold the nodes as read.
    const int n = net.nnodes[u];
    for (const bool upstream : {true, false}) {
      const auto j = static_cast<std::size_t>(upstream ? net.us_sjunc[u] : net.ds_sjunc[u]);
      const int k = upstream ? 1 : n + 1;
      const double invert = net.slink_node_Zinv[static_cast<std::size_t>(k)][u], bottom = net.junc_bottom[j];
      // With a bottom at 5.0 m an invert of 4.9995 passes, being above 4.999, and 4.99 is refused
      // as 0.01 m below. Superjunctions flagged in bound are skipped whatever their bottom.
      if (net.bound[j] || invert >= bottom - superlink_end_below_bottom) continue;
      return refuse(static_cast<std::size_t>(upstream ? first_node_at[u] : last_node_at[u]),
                    format_text("node %d of superlink %d, its %s end, has its invert %g m, %g m below the bottom %g m "
                                "of superjunction %d (SJUNC on line %ld); a pipe end stands at or above the bottom of "
                                "a superjunction that is not an outfall (above it, it enters as a drop)",
                                k, l, upstream ? "upstream" : "downstream", invert, bottom - invert, bottom,
                                static_cast<int>(j), sjunc_at[j] + 1));
    }
  }
  return superlink_read_done;
}

// Stores the two ends of a superlink. The number is checked for range before it indexes
// connect_at, and the line is marked as seen after the last test. The superjunctions may have
// their SJUNC lines further down, so just their range can be tested here.
int network_reader::connect(std::size_t i, superlink_fields& f) {
  int l = 0, us = 0, ds = 0;
  if (!f.holds("CONNECT", connect_fields) || !f.take_int("superlink number", l) || !f.take_int("upstream superjunction", us) ||
      !f.take_int("downstream superjunction", ds))
    return refuse(i, f.why());
  if (!in_range(l, 1, net.n_slink))
    return refuse(i, format_text("superlink %d is not one of the %d superlinks (CONNECT lines)", l, net.n_slink));
  long& seen = connect_at[static_cast<std::size_t>(l)];
  if (seen >= 0) return refuse(i, format_text("superlink %d is connected again (first on line %ld)", l, seen + 1));
  for (const int j : {us, ds})
    if (!in_range(j, 1, net.n_sjunc))
      return refuse(i, format_text("superjunction %d is not one of the %d superjunctions (SJUNC lines)", j,
                                      net.n_sjunc));
  seen = static_cast<long>(i);
  net.us_sjunc[static_cast<std::size_t>(l)] = us;
  net.ds_sjunc[static_cast<std::size_t>(l)] = ds;
  return superlink_read_done;
}

int network_reader::sjunc(std::size_t i, superlink_fields& f) {
  int j = 0;
  point_values v;
  if (!f.holds("SJUNC", sjunc_fields) || !f.take_int("superjunction number", j) ||
      !take_point(f, "bottom elevation", v))
    return refuse(i, f.why());
  if (!in_range(j, 1, net.n_sjunc))
    return refuse(i, format_text("superjunction %d is not one of the %d superjunctions (SJUNC lines)", j,
                                    net.n_sjunc));
  long& seen = sjunc_at[static_cast<std::size_t>(j)];
  if (seen >= 0) return refuse(i, format_text("superjunction %d is given again (first on line %ld)", j, seen + 1));
  std::string why = negative_size(v.area, v.side, v.dia);
  // For type 999 the row and column fields are a stream link and node, so they are tested against
  // the channel network; for other types, 888 included, they must be a cell.
  if (why.empty())
    why = v.type == superlink_stream_outlet ? stream_outlet_problem(grid, v.row, v.col) : cell_problem(grid, v.row, v.col);
  if (!why.empty()) return refuse(i, format_text("superjunction %d: ", j) + why);
  seen = static_cast<long>(i);
  const auto u = static_cast<std::size_t>(j);
  net.ground_elev[u] = v.ground;
  net.junc_bottom[u] = v.low;
  net.As_sjunc[u] = v.area;
  // Row 0 of inlet_type belongs to the superjunctions, so the column here is j and not a superlink
  // number.
  net.inlet_type[0][u] = v.type;
  net.superjunct_i[u] = v.row;
  net.superjunct_j[u] = v.col;
  net.grate_sidelength_sjunc[u] = v.side;
  net.grate_dia_sjunc[u] = v.dia;
  // Type 10 gives 0 and 11 gives 1. shape() takes the flag as the mark of an outfall, and ends()
  // leaves flagged superjunctions out of its test.
  net.bound[u] = v.type > 10 ? 1 : 0;
  warn_elevations(v, format_text("superjunction %d", j));
  return superlink_read_done;
}

// Reads the block of one superlink from its SLINK line to the PIPE line numbered n, which closes
// it. On success i stands on that closing line. NODE and PIPE lines may come in whatever order as
// long as PIPE n is last.
int network_reader::slink_block(std::size_t& i, superlink_fields& f) {
  const std::size_t head = i;
  int l = 0, n = 0;
  if (!f.holds("SLINK", slink_fields) || !f.take_int("superlink number", l) || !f.take_int("pipe count", n))
    return refuse(i, f.why());
  if (!in_range(l, 1, net.n_slink))
    return refuse(i, format_text("superlink %d is not one of the %d superlinks (CONNECT lines)", l, net.n_slink));
  long& seen = slink_at[static_cast<std::size_t>(l)];
  if (seen >= 0) return refuse(i, format_text("superlink %d is given again (first on line %ld)", l, seen + 1));
  seen = static_cast<long>(i);
  net.nnodes[static_cast<std::size_t>(l)] = n;
  // For n = 3 the nodes are 1 to 4 and the pipes 1 to 3, so the flags need 5 and 4 entries with
  // entry 0 unused.
  std::vector<char> nodes_seen(static_cast<std::size_t>(n) + 2, 0), pipes_seen(static_cast<std::size_t>(n) + 1, 0);
  for (++i; i < lines.size(); ++i) {
    superlink_fields g = superlink_fields::words_of(lines[i]);
    if (g.empty()) continue;
    const std::string kw = g.first();
    g.skip();
    int rc = superlink_read_done;
    if (kw == "NODE") {
      rc = node(i, g, l, n, nodes_seen);
    } else if (kw == "PIPE") {
      rc = pipe(i, g, l, n, pipes_seen);
      // Reading PIPE n ends the block, so whatever has not been seen by now is missing. Were the
      // node check left out, slopes() would use inverts that no line has given.
      if (rc == superlink_read_done && pipes_seen[static_cast<std::size_t>(n)]) {
        for (int m = 1; m <= n + 1; ++m)
          if (!nodes_seen[static_cast<std::size_t>(m)])
            return refuse(i, format_text("the block of superlink %d (SLINK on line %zu) ends with PIPE %d before "
                                            "its NODE %d line",
                                            l, head + 1, n, m));
        for (int m = 1; m < n; ++m)
          if (!pipes_seen[static_cast<std::size_t>(m)])
            return refuse(i, format_text("the block of superlink %d (SLINK on line %zu) ends with PIPE %d before "
                                            "its PIPE %d line",
                                            l, head + 1, n, m));
        return slopes(head, i, l, n);
      }
    } else {
      // Blank lines are passed over inside a block, but a title or note is refused here, unlike
      // outside a block, where second_pass ignores it.
      rc = refuse(i, format_text("the block of superlink %d (SLINK on line %zu) ends before its PIPE %d line: this "
                                 "line begins with \"%s\", and a block holds only NODE and PIPE lines",
                                 l, head + 1, n, kw.c_str()));
    }
    if (rc != superlink_read_done) return rc;
  }
  // The loop ran out of lines, so i is past the end; the message points at the last line instead.
  // The test for empty lines keeps size() - 1 from wrapping round at zero.
  return refuse(lines.empty() ? 0 : lines.size() - 1,
                format_text("the file ends inside the block of superlink %d (SLINK on line %zu), before its PIPE %d "
                               "line",
                               l, head + 1, n));
}

// Every pipe's slope field against its inverts, once the block of superlink
// l (lines head to end) holds them all; a pipe that disagrees is refused at
// its own line.
int network_reader::slopes(std::size_t head, std::size_t end, int l, int n) {
  const auto c = static_cast<std::size_t>(l);
  for (int k = 1; k <= n; ++k) {
    const auto r = static_cast<std::size_t>(k);
    // Pipe k runs from node k to node k + 1, so its fall is taken between rows r and r + 1. dx is
    // the length from the PIPE line, not yet cut into computational pipes.
    const std::string why =
        pipe_slope_problem(net.S0[r][c], net.slink_node_Zinv[r][c], net.slink_node_Zinv[r + 1][c], net.dx[r][c]);
    if (why.empty()) continue;
    // No line index is kept per pipe, so the block is read again, just for a pipe that failed.
    // pipe() refused repeated numbers, so at most one line matches; end is the fallback.
    std::size_t at = end;
    for (std::size_t i = head + 1; i <= end; ++i) {
      superlink_fields g = superlink_fields::words_of(lines[i]);
      int number = 0;
      if (g.empty() || g.first() != "PIPE") continue;
      g.skip();
      if (g.take_int("pipe number", number) && number == k) at = i;
    }
    return refuse(at, format_text("pipe %d of superlink %d: ", k, l) + why);
  }
  return superlink_read_done;
}

// Stores node k of superlink l, where k runs to n + 1 since n pipes have n + 1 nodes. Row and
// column must be a grid cell whatever the inlet type, unlike those of a superjunction.
int network_reader::node(std::size_t i, superlink_fields& f, int l, int n, std::vector<char>& seen) {
  int k = 0;
  point_values v;
  if (!f.holds("NODE", node_fields) || !f.take_int("node number", k) || !take_point(f, "invert elevation", v))
    return refuse(i, f.why());
  if (!in_range(k, 1, n + 1))
    return refuse(i, format_text("node %d is not one of the %d nodes of superlink %d", k, n + 1, l));
  char& once = seen[static_cast<std::size_t>(k)];
  if (once) return refuse(i, format_text("node %d of superlink %d is given again", k, l));
  std::string why = negative_size(v.area, v.side, v.dia);
  if (why.empty()) why = cell_problem(grid, v.row, v.col);
  if (!why.empty()) return refuse(i, format_text("node %d of superlink %d: ", k, l) + why);
  once = 1;
  const auto r = static_cast<std::size_t>(k), c = static_cast<std::size_t>(l);
  if (k == 1) first_node_at[c] = static_cast<long>(i);
  if (k == n + 1) last_node_at[c] = static_cast<long>(i);
  net.node_ground_elev[r][c] = v.ground;
  net.slink_node_Zinv[r][c] = v.low;
  net.As[r][c] = v.area;
  net.inlet_type[r][c] = v.type;
  net.superlink_node_i[r][c] = v.row;
  net.superlink_node_j[r][c] = v.col;
  net.grate_sidelength_node[r][c] = v.side;
  net.grate_dia_node[r][c] = v.dia;
  warn_elevations(v, format_text("superlink %d, node %d", l, k));
  return superlink_read_done;
}

// Stores one pipe, then checks its values. The storing comes first, so a refused pipe leaves its
// values in net; the refusal ends the read, and net is not to be used after it.
int network_reader::pipe(std::size_t i, superlink_fields& f, int l, int n, std::vector<char>& seen) {
  int k = 0, type = 0;
  double dia = 0.0, w = 0.0, slope = 0.0, rough = 0.0, len = 0.0, cond = 0.0, spacing = 0.0;
  if (!f.holds("PIPE", pipe_fields) || !f.take_int("pipe number", k) || !f.take_int("section type", type) || !f.take_double("diameter", dia) ||
      !f.take_double("width", w) || !f.take_double("slope", slope) || !f.take_double("Manning roughness", rough) ||
      !f.take_double("length", len) || !f.take_double("conductivity", cond) ||
      !f.take_double("drain spacing", spacing))
    return refuse(i, f.why());
  if (!in_range(k, 1, n)) return refuse(i, format_text("pipe %d is not one of the %d pipes of superlink %d", k, n, l));
  char& once = seen[static_cast<std::size_t>(k)];
  if (once) return refuse(i, format_text("pipe %d of superlink %d is given again", k, l));
  once = 1;
  const auto r = static_cast<std::size_t>(k), c = static_cast<std::size_t>(l);
  net.sec_type[r][c] = type;
  net.diameter[r][c] = dia;
  net.width[r][c] = w;
  net.S0[r][c] = slope;
  net.M_n[r][c] = rough;
  net.dx[r][c] = len;
  net.superlink_pipe_conductivity[r][c] = cond;
  net.drain_spacing[r][c] = spacing;
  if (type < 1 || type > 3)
    return refuse_pipe(i, format_text("Error: pipe cross-section type not valid: node %d link %d", k, l));
  if (rough < 1e-8) return refuse_pipe(i, format_text("Error: pipe roughness value not valid: node %d link %d", k, l));
  // Values under 1e-8 count as zero. A conductivity of 0.5 with a spacing of 0 is refused, while a
  // conductivity of 0 passes this test with the spacing at 0.
  if (cond > 1e-8 && spacing < 1e-8)
    return refuse_pipe(i, format_text("Error: drain spacing cannot be zero if pipe conductivity greater than zero: "
                                         "node %d link %d",
                                         k, l));
  if (slope < 0.0) output_printf("Warning: pipe slope is negative: node %d link %d\n", k, l);
  if (len < 1e-8) return refuse_pipe(i, format_text("Error: pipe length is zero or negative: node %d link %d", k, l));
  std::string why = pipe_size_problem(type, dia, w, cond, spacing);
  if (why.empty()) why = pipe_shape_problem(dia, slope, rough, len);
  if (!why.empty()) return refuse(i, format_text("pipe %d of superlink %d: ", k, l) + why);
  // A single leaky pipe sets the flag for the whole network, and read_superlink_file then reads
  // the grid-pipe file as well.
  if (cond > 0.0) net.leaky_pipes = 1;
  return superlink_read_done;
}

}  // namespace

// Runs the steps in their fixed order and returns the code of the first that fails. net must
// arrive with its counts and leaky_pipes at zero, because the passes add to them or raise them.
// grid_pipe goes unread unless a pipe leaks.
int read_superlink_file(file_handle& network, file_handle& grid_pipe, superlink_network& net,
                        const superlink_grid_view& grid, int c_opt, const std::string& grid_pipe_card) {
  std::vector<std::string> lines;
  std::string line;
  while (read_line_raw(line, network) == 1) lines.push_back(line);
  const std::string path = network.name;
  // The reader refers to path and lines without copying them, so both stay locals of this function
  // for as long as it runs. The five empty braces are the line index tables, which second_pass
  // sizes.
  network_reader r{path, lines, net, grid, {}, {}, {}, {}, {}};
  if (const int rc = r.first_pass(); rc != superlink_read_done) return rc;
  if (const int rc = r.counts(); rc != superlink_read_done) return rc;
  // Tested before make_tables, which adds 2 to the largest count and asks for square tables of
  // that size: 1000 pipes in a superlink mean a dimension of 1002 and about a million entries in
  // dx.
  if (std::max({net.n_sjunc, net.n_slink, net.max_nnodes}) > superlink_max_count) {
    print_message(summary_log, "MAX dimension of superlink arrays too big.  Problem with read routine.\n");
    return superlink_too_large;
  }
  if (!r.make_tables())
    return r.refuse(0, "not enough memory for the tables of the network");
  if (const int rc = r.second_pass(); rc != superlink_read_done) return rc;
  if (!cut_computational_pipes(net, c_opt != 0, comp_pipe_longest)) return superlink_bad_network;
  if (net.leaky_pipes == 1) return read_grid_pipe_file(grid_pipe, net, grid, grid_pipe_card);
  return superlink_read_done;
}
