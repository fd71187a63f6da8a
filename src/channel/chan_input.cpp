// The channel input reader: header, parameter cards, counting pass, the
// checks and allocations after it, and the order of the later passes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "channel/chan_cards.h"
#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "input/value_limits.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace {

// Largest network accepted: [node][link] arrays of this many elements.
constexpr long long max_link_node_size = 50'000'000;

// The five cards that set the size and the numerical weights of the whole network. parameter_cards
// counts cards of this kind up to five and has one switch case for each, so a card added here
// needs a case there and a higher count.
bool is_parameter_card(int id) {
  return id == card_alpha || id == card_beta || id == card_theta || id == card_links || id == card_maxnodes;
}

// Works on a copy of the first line, because next_token takes the word off the text it is given.
// Only the first ten letters are compared, in lower case, so "Torva_Chan" passes and so does a
// longer word beginning that way. An empty file leaves the word empty and is refused like a wrong
// one.
bool header_ok(chan_reader& r) {
  std::string first = r.lines.empty() ? std::string() : r.lines[0];
  std::string token;
  next_token(first, token);
  std::string lower = token;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.compare(0, 10, "torva_chan") == 0) return true;
  return r.refuse(0, format_text("the first word is \"%s\"; a channel input file begins with TORVA_CHAN.",
                                    token.c_str()));
}

// Every card line holds the values its card takes, no more and no fewer: a
// width written "1,5" or "2 5" is two values where DX takes one, and is
// refused here rather than read as its first part by whichever pass takes it.
bool card_fields_pass(chan_reader& r) {
  // Index 0 is the header, which header_ok has already judged.
  for (std::size_t i = 1; i < r.lines.size(); ++i) {
    // A copy, since chan_card_id takes the card's name off the line and leaves its values; r.lines
    // has to stay whole for the passes that follow.
    std::string line = r.lines[i];
    const int id = chan_card_id(line);
    if (id == card_other) {
      // A line of values (a lake's cells) begins with a number; a word that
      // is no card of the file is a card misspelt, which every pass would
      // pass over without a word.
      const std::string& text = r.lines[i];
      // A blank line has no such position: the word stays empty and the line is passed over. Where
      // no blank follows the word, the length handed to substr is huge and substr cuts it at the
      // end of the line.
      const std::size_t from = text.find_first_not_of(" \t");
      const std::string word =
          from == std::string::npos ? std::string() : text.substr(from, text.find_first_of(" \t", from) - from);
      if (!word.empty() && !reads_as_number(word))
        return r.refuse(i, quoted_value(word.substr(0, 40)) +
                               " is no card of the channel input file (its cards are listed in the format reference).");
      continue;
    }
    // The fewest and the most values the card may hold. CONNECT is the one card whose numbers
    // depend on its own line, so they are replaced below.
    chan_card_fields want = chan_card_value_count(id);
    if (id == card_connect) {
      // Link, downstream link, the count n, then n upstream links.
      std::string rest = line;
      // The count is read from a second copy, so that `line` still holds every value when the
      // fields are counted. A line listing 2 upstream links must hold exactly 3 + 2 = 5 values.
      int n = 0;
      for (int k = 0; k < 3; ++k)
        if (!r.take_whole(i, rest, id, n)) return false;
      if (n < 0) continue;  // the counting pass names it
      want = {3 + n, 3 + n};
    }
    // An empty text means the fields are in order.
    if (const std::string fault = chan_card_fields_fault(id, want, line); !fault.empty()) return r.refuse(i, fault);
  }
  return true;
}

// Reads the five parameter cards, in whatever order they stand, and sizes everything indexed by
// link. Other cards met on the way are skipped here and picked up by chan_count_pass, which starts
// again from the line after the header. The arrays by node must wait, because their size is only
// settled in checks_after_counting.
bool parameter_cards(chan_reader& r) {
  int found = 0;
  std::size_t i = 1;
  for (; i < r.lines.size() && found < 5; ++i) {
    std::string line = r.lines[i];
    const int id = chan_card_id(line);
    if (!is_parameter_card(id)) continue;
    ++found;
    bool ok = true;
    switch (id) {
      case card_alpha: ok = r.take_real(i, line, id, r.net.chan_alpha); break;
      case card_beta: ok = r.take_real(i, line, id, r.net.chan_beta); break;
      case card_theta: ok = r.take_real(i, line, id, r.net.chan_theta); break;
      case card_links:
        // Kept because LINKS is checked only after the loop, and again against the CONNECT cards
        // in checks_after_counting; both messages name this line.
        r.links_line = i;
        ok = r.take_whole(i, line, id, r.net.num_links);
        break;
      case card_maxnodes: ok = r.take_whole(i, line, id, r.net.max_link_nodes); break;
    }
    if (!ok) return false;
  }
  if (found < 5)
    return chan_stop(r.path,
                     "Premature end-of-file in the channel input file.\n"
                     "The channel input file does not contain all the required parameter cards.\n"
                     "These include: ALPHA, BETA, THETA, DX, LINKS, and MAXNODES.\n"
                     "Repair your channel input file and try again.  These cards must appear at\n"
                     "The beginning of the file before and COORD or LINK cards.\n"
                     "Program terminated in read_chan_input.\n");
  // The index of the line after the fifth parameter card.
  r.after_params = i;
  channel_network& net = r.net;
  if (net.num_links < 1)
    return r.refuse(r.links_line, format_text("LINKS %d: the network needs at least one link.", net.num_links));
  if (net.max_link_nodes < 1)
    return r.refuse(format_text("MAXNODES %d: links need at least one node.", net.max_link_nodes));
  // Worked out in 64 bits, before anything is allocated: LINKS 100000 with MAXNODES 50000 gives
  // 100002 * 50002 = 5000300004, which an int cannot hold. Passing this limit also keeps
  // link_node_size below, a slightly smaller product, within an int.
  const long long size = (static_cast<long long>(net.num_links) + 2) * (static_cast<long long>(net.max_link_nodes) + 2);
  if (size > max_link_node_size)
    return r.refuse(format_text("LINKS %d with MAXNODES %d make a network larger than this build takes.",
                                   net.num_links, net.max_link_nodes));
  // Links and nodes are numbered from 1, so each extent is one above its count. The vectors below
  // take one element more still, giving indexes 0 to link_extent.
  net.link_extent = net.num_links + 1;
  net.node_extent = net.max_link_nodes + 1;
  net.link_node_size = net.link_extent * net.node_extent;
  const int links = net.link_extent;
  for (array1d<int>* a : {&net.ltype, &net.ldex, &net.ndep, &net.dslink, &net.nx1, &net.nx, &net.og_nx1, &net.bplink})
    alloc_1d_int(*a, links, "link array");
  alloc_1d_double(net.chan_dx, links, "chan_dx");
  alloc_1d_double(net.inv_mannings_n, links, "inv_mannings_n");
  net.link_structs.assign(static_cast<std::size_t>(links) + 1, link_struct{});
  const std::size_t n = static_cast<std::size_t>(links) + 1;
  r.link_n.assign(n, 0.0);
  r.link_krb.assign(n, 0.0);
  r.link_mrb.assign(n, 0.0);
  // Marks the links whose MANNINGS_N card was read, so that the 0.0 filled into link_n is not
  // taken for a value given.
  r.has_n.assign(n, 0);
  r.sections.assign(n, 0);
  r.first_section_node.assign(n, 0);
  r.last_section_node.assign(n, 0);
  return true;
}

// The link type card: the code it sets, and the counts it adds.
void set_link_type(chan_reader& r, int link, int id) {
  channel_network& net = r.net;
  // Indexed by the card's id less card_trapezoid, and the codes are sums of bits: 4 to 7 share the
  // bit 4, and 8 to 11 the bit 8. The last four are not in rising order because the breakpoint
  // cards name the two single attributes the other way round from the trapezoid cards. Sorting the
  // table would swap those attributes.
  static constexpr int codes[] = {4, 5, 6, 7, 8, 10, 9, 11};  // ids 10..17
  const int code = codes[id - card_trapezoid];
  net.ltype[link] = code;
  net.ldex[link] = link;
  // The eight codes are either trapezoid or breakpoint, so the else branch stands for breakpoint
  // links alone.
  if (code & ltype_trapezoid) {
    ++r.trap_links;
    if (code & ltype_subsurface) ++r.trap_subsurface;
    if (code & ltype_erodible) ++r.trap_erodible;
  } else {
    ++r.bp_links;
    if (code & ltype_subsurface) ++r.bp_subsurface;
    if (code & ltype_erodible) {
      ++r.bp_erodible;
      // Erodible breakpoint links get a running number of their own: if links 3 and 7 are the
      // first two met, bplink[3] is 1 and bplink[7] is 2. add_link_bit draws from the same
      // counter, so the numbers stay unbroken whichever card makes a link erodible.
      net.bplink[link] = ++net.num_erode_bp_links;
    }
  }
}

// Adds an attribute given by a card of its own (ERODIBLE or SUBSURFACE) to the type the link
// already has, and keeps the same counts as set_link_type. Which count rises depends on the type
// bits set when the card is met.
void add_link_bit(chan_reader& r, int link, int bit) {
  channel_network& net = r.net;
  // An attribute the type card or an earlier card already set is not counted again; without this
  // an erodible breakpoint link would also draw a second bplink number.
  if (net.ltype[link] & bit) return;
  net.ltype[link] |= bit;
  const bool trap = (net.ltype[link] & ltype_trapezoid) != 0;
  const bool bp = (net.ltype[link] & ltype_breakpoint) != 0;
  if (bit == ltype_erodible) {
    if (trap) ++r.trap_erodible;
    if (bp) {
      ++r.bp_erodible;
      net.bplink[link] = ++net.num_erode_bp_links;
    }
  } else {
    if (trap) ++r.trap_subsurface;
    if (bp) ++r.bp_subsurface;
  }
}

// The cards whose value or mark belongs to the current link. chan_count_pass refuses them while no
// LINK card has been met, so a card that writes to a [link] slot there has to be listed here. The
// default takes in the eight type cards by their range of ids.
bool link_card(int id) {
  switch (id) {
    case card_dx: case card_nodes: case card_mannings_n: case card_bed_conductivity: case card_bed_thickness:
    case card_erodible: case card_subsurface: case card_lake: case card_structure: case card_numstructs:
      return true;
    default:
      return id >= card_trapezoid && id <= card_breakpoint_subsurface_erode;
  }
}

// Prints the totals of the counting pass, and only when notices are asked for. It runs after the
// pass has ended, when the counts are final.
void print_summary(const chan_reader& r) {
  if (!r.options.notices) return;
  std::string s = "\n\nChannel input data:\n";
  s += format_text("  max. number of u.s. dependencies:      %d\n", r.net.max_upstream);
  s += format_text("  number of trapezoidal links:           %d\n", r.trap_links);
  s += format_text("    num w/ subsurface attribute:           %d\n", r.trap_subsurface);
  s += format_text("    num w/ erodible attribute:             %d\n", r.trap_erodible);
  s += format_text("  number of breakpoint links:            %d\n", r.bp_links);
  s += format_text("    num w/ subsurface attribute:           %d\n", r.bp_subsurface);
  s += format_text("    num w/ erodible attribute:             %d\n", r.bp_erodible);
  s += format_text("    max number of xsec in any bp link:     %d\n", r.max_sections);
  s += format_text("    max number of xsec pairs:              %d\n", r.net.tables.max_npairs);
  s += format_text("  number of lake links:                  %d\n", r.lake_links);
  s += format_text("  number of hydraulic structure links:   %d\n", r.struct_links);
  s += format_text("    total no. of hydr. structure elements: %d\n", r.element_count);
  s += format_text("  number of groundwater links:           %d\n", r.gw_links);
  // gw_links counts BED_CONDUCTIVITY cards, while the other two count links with the subsurface
  // attribute. A difference adds this text to the summary and does not end the reading.
  if (r.gw_links != r.trap_subsurface + r.bp_subsurface)
    s += " ===> Error: the number of specified subsurface links does not match the number of subsurface \n"
         "parameters. Check your subsurface links to ensure that they specify the bed concuctivity and thickness\n";
  std::fputs(s.c_str(), stdout);
}

// Compares the totals that can only be judged once the whole file has been walked, then settles
// the node extent. It must come before allocate_node_arrays, which takes its sizes from
// max_upstream and node_extent as they stand after this.
bool checks_after_counting(chan_reader& r) {
  channel_network& net = r.net;
  // NUMSTRUCTS announces how many elements a structure link has and each STRUCTTYPE card is one
  // element, so the two totals must agree before struct_elem is sized from them.
  if (r.numstructs_sum != r.element_count)
    return chan_stop(r.path, format_text("\nThe sum of NUMSTRUCTS arguments is %d, while the total number\n"
                                            "of hydraulic structure element cards (e.g. WEIR, ROUND_CULVERT,\n"
                                            "etc.) is %d.  This inconstency is intolerable.  Check your channel\n"
                                            "input file.  Program terminated.\n",
                                            r.numstructs_sum, r.element_count));
  net.num_struct_elems = r.element_count;
  net.struct_elem.assign(static_cast<std::size_t>(r.element_count) + 1, struct_elem_t{});
  // Printed before the remaining checks, so the counts are there to read when one of those refuses
  // the file.
  print_summary(r);
  if (net.max_upstream > 20)
    return chan_stop(r.path, format_text("Whoa there pardner!  You mean to tell me that you have more than 20\n"
                                            "channels flowing into one point?  How can that be?  I reckon that you\n"
                                            "or that new-fangled interface your a usin' have made a serious mistake.\n"
                                            "OR maybe you are trying to use this here model to simulate the runoff\n"
                                            "into the Great Lakes!.  In either case, I ain't gonna let you do it.\n"
                                            "Program terminated because the maximum number of upstream dependencies\n"
                                            "in the read_chan_input subroutine was equal to %d, which is, frankly, a\n"
                                            "reediculous number.  Fifteen yard penalty from the spot of the foul.\n",
                                            net.max_upstream));
  // Compares the totals only: it does not look at which link each CONNECT card names.
  if (net.num_links != r.connect_cards)
    return chan_stop(r.path, format_text("Your channel input file contains %d links, and %d CONNECT cards\n"
                                            "These two numbers must be equal.  Therefore, you have a major \n"
                                            "problem with your channel input file.  TORVA cannot proceed.\n"
                                            "Fifteen yard penalty from the line of scrimmage.\n"
                                            "program terminated.\n"
                                            "  (File: %s, LINKS %d on line %zu)\n",
                                            net.num_links, r.connect_cards, r.path.c_str(), net.num_links,
                                            r.links_line + 1));
  for (int link = 1; link <= net.num_links; ++link) {
    // 0 is the type of a link for which the counting pass met no type card.
    const int type = net.ltype[link];
    if (type == 0)
      return r.refuse(format_text("link %d has no type card (TRAPEZOID, BREAKPOINT, LAKE or STRUCTURE).", link));
    // Lakes and structures are exempt: a structure's node count was set by the counting pass, and
    // a lake is not held to one here.
    if ((type & (ltype_trapezoid | ltype_breakpoint)) && net.nx1[link] < 2)
      return r.refuse(format_text("link %d has NODES %d; a channel link needs at least 2 points.", link,
                                     net.nx1[link]));
  }
  // The node arrays take the largest node the file uses (a NODES count or a
  // NODE card) rather than the MAXNODES bound, which may be far larger.
  int largest = std::max(2, r.largest_node_card);
  // Both sources were held to MAXNODES by the counting pass: a larger NODES is refused and a
  // larger NODE number is not recorded.
  for (int link = 1; link <= net.num_links; ++link) largest = std::max(largest, net.nx1[link]);
  // The extent is only ever lowered. With MAXNODES 1000 and 40 as the largest node used,
  // max_link_nodes becomes 40, node_extent 41, and link_node_size follows. The three change
  // together because the allocations and the node checks that follow rely on all of them.
  if (largest < net.max_link_nodes) {
    net.max_link_nodes = largest;
    net.node_extent = largest + 1;
    net.link_node_size = net.link_extent * net.node_extent;
  }
  return true;
}

// Allocates what is sized by node, once the extents are final. The index order differs: the
// network and state arrays are [node][link], while uslinks and the marks kept in the reader are
// [link] first.
bool allocate_node_arrays(chan_reader& r) {
  channel_network& net = r.net;
  channel_state& st = r.state;
  const int nodes = net.node_extent, links = net.link_extent;
  // The second extent is one above the largest upstream count of any CONNECT card, leaving room
  // for places numbered from 1.
  alloc_2d_int(net.uslinks, links, net.max_upstream + 1, "uslinks");
  alloc_2d_int(net.table_num, nodes, links, "table_num");
  for (array2d<double>* a : {&st.yp, &st.qp, &st.Fr, &st.qp_vol, &st.qp_vol_sed, &st.pct_flooded})
    alloc_2d_double(nodes, links, *a, "channel node array");
  for (array2d<double>* a : {&net.bottom, &net.bankfull_dep, &net.bel, &net.lnx, &net.lny, &net.sslope,
                             &net.sslope2, &net.max_eros})
    alloc_2d_double(nodes, links, *a, "channel node array");
  // The results are gathered into one flag, so a failure anywhere among these arrays or the
  // optional ones below ends in a single refusal.
  bool ok = net.uslinks && net.table_num && st.yp && st.qp && st.Fr && st.qp_vol && st.qp_vol_sed && st.pct_flooded &&
            net.bottom && net.bankfull_dep && net.bel && net.lnx && net.lny && net.sslope && net.sslope2 && net.max_eros;
  // The bed arrays exist only when a BED_CONDUCTIVITY card was read or stream loss is switched on;
  // code using them must allow for their absence. The point source and pump arrays below likewise
  // depend on their cards.
  if (r.gw_links > 0 || r.options.stream_loss) {
    alloc_2d_double(nodes, links, net.Krb, "Krb");
    alloc_2d_double(nodes, links, net.Mrb, "Mrb");
    ok = ok && net.Krb && net.Mrb;
  }
  if (r.pointsource_cards > 0) {
    net.stream_pointsource = array2d<const time_series*>::make_contiguous(static_cast<std::size_t>(nodes) + 2,
                                                                           static_cast<std::size_t>(links) + 1);
    ok = ok && net.stream_pointsource;
  }
  if (r.pump_cards > 0) {
    net.stream_pumps = array2d<pump*>::make_contiguous(static_cast<std::size_t>(nodes) + 1, static_cast<std::size_t>(links) + 1);
    ok = ok && net.stream_pumps;
  }
  if (!ok) return r.refuse("not enough memory for the channel network.");
  // One mark per link and node, all 0 at the start; elev_marks is a copy of the same shape.
  r.xsec_marks.assign(static_cast<std::size_t>(links) + 1, std::vector<char>(static_cast<std::size_t>(nodes) + 1, 0));
  r.elev_marks = r.xsec_marks;
  r.node_lines.assign(static_cast<std::size_t>(links) + 1, std::vector<std::size_t>(static_cast<std::size_t>(nodes) + 1, 0));
  return true;
}

}  // namespace

// Gives the grid cell at a row and column, or 0 for no cell: without a mask, outside the grid or
// the mask's own extent, or where the mask holds a number above num_cells. A num_cells of 0
// switches that last test off. The mask pointer is tested first, before anything reads through it.
int chan_grid_view::cell_at(int row, int col) const {
  if (mask == nullptr || !*mask || row < 1 || col < 1 || row > rows || col > cols) return 0;
  if (static_cast<std::size_t>(row) >= mask->rows() || static_cast<std::size_t>(col) >= mask->cols()) return 0;
  const int cell = (*mask)[static_cast<std::size_t>(row)][col];
  return num_cells > 0 && cell > num_cells ? 0 : cell;
}

// Builds the message and ends in chan_stop, so the result is always false and callers can return
// it directly. line_index counts from 0 and is shown from 1; the largest std::size_t stands for no
// particular line and leaves the number out.
bool chan_reader::refuse(std::size_t line_index, const std::string& text) {
  std::string message = "Error in the channel input file " + path;
  if (line_index != static_cast<std::size_t>(-1)) message += format_text(", line %zu", line_index + 1);
  message += ": " + text + "\n";
  return chan_stop(path, message);
}

// "<CARD> lacks its value." or "<CARD> "<text>" <why it is no number>.", built
// by appending (GCC 12 misreads a chain of string sums here as overlapping copies).
static std::string card_value_fault(int id, int got, const std::string& token, bool whole) {
  std::string text = chan_card_name(id);
  // A result of 0 from the number readers means nothing was left on the line; any other result but
  // 1 means a token that is no number of the kind wanted.
  if (got == 0) return text.append(" lacks its value.");
  text.append(" ").append(quoted_value(token)).append(" ").append(number_fault(token, whole)).append(".");
  return text;
}

// Reads the next value and takes it off `line`, so repeated calls on the same text walk along its
// values. Anything but a result of 1 is refused with the card's name and the reason.
bool chan_reader::take_real(std::size_t i, std::string& line, int id, double& value) {
  std::string token;
  const int got = next_real(line, value, token);
  if (got == 1) return true;
  return refuse(i, card_value_fault(id, got, token, false));
}

// As take_real, for a whole number. CONNECT calls it three times on one line to get the link, its
// downstream link and the count.
bool chan_reader::take_whole(std::size_t i, std::string& line, int id, int& value) {
  std::string token;
  const int got = next_whole(line, value, token);
  if (got == 1) return true;
  return refuse(i, card_value_fault(id, got, token, true));
}

// Besides reading the number it holds it to the links of the network, so it can only be used once
// parameter_cards has set num_links.
bool chan_reader::take_link(std::size_t i, std::string& line, int& link) {
  if (!take_whole(i, line, card_link, link)) return false;
  if (net.holds_link(link)) return true;
  return refuse(i, format_text("LINK %d lies outside links 1 to %d.", link, net.num_links));
}

// Brings the whole file into memory, because the reader walks its lines several times. Lines are
// appended to whatever `lines` already holds, and `role` says in the error which input could not
// be opened.
bool load_card_lines(const std::string& path, const char* role, std::vector<std::string>& lines) {
  file_handle file;
  if (!open_file_handle(file, path, "r")) {
    error_record.set(err_file_open, role, path);
    report_error(error_record);
    return false;
  }
  std::string line;
  while (read_line(line, file) == 1) lines.push_back(line);
  close_file_handle(file);
  return true;
}

// The common end of every refusal: the text is printed first, then the error record is set to
// own_message_code, with the file named and no text of its own, since the message has already been
// given. Always returns false.
bool chan_stop(const std::string& file, const std::string& text) {
  print_message(summary_log, text);
  // Pushes out what is still buffered, the summary of print_summary among it, before the error is
  // reported.
  std::fflush(stdout);
  error_record.set(own_message_code, {}, file);
  report_error(error_record);
  return false;
}

// Walks all cards once to learn the sizes the later allocations need, and stores the simple values
// of each link on the way. `link` is the link the cards currently belong to, 0 until the first
// LINK card; the lambda holds it by reference and so sees each change.
bool chan_count_pass(chan_reader& r) {
  channel_network& net = r.net;
  int link = 0;
  // Every line after the header is counted, the parameter cards among them:
  // the later passes walk the whole file, so a card placed between the
  // parameter cards is sized for like any other.
  return walk_cards(r, 1, link, [&](std::size_t i, int id, std::string& line) {
    // Without this test the values of a card before the first LINK would go into slot 0, which
    // belongs to no link.
    if (link_card(id) && link == 0)
      return r.refuse(i, chan_card_name(id) + " comes before any LINK card.");
    switch (id) {
      case card_connect: {
        int l = 0, ds = 0, n = 0;
        if (!r.take_whole(i, line, id, l) || !r.take_whole(i, line, id, ds) || !r.take_whole(i, line, id, n))
          return false;
        if (n < 0) return r.refuse(i, format_text("CONNECT for link %d lists %d upstream links.", l, n));
        ++r.connect_cards;
        // Only the largest count is kept: it sizes the second extent of uslinks.
        net.max_upstream = std::max(net.max_upstream, n);
        break;
      }
      case card_dx: return r.take_real(i, line, id, net.chan_dx[link]);
      case card_nodes: {
        int n = 0;
        if (!r.take_whole(i, line, id, n)) return false;
        // The upper bound is what allows checks_after_counting to lower the node extent without
        // any link ending up outside it.
        if (n < 1 || n > net.max_link_nodes)
          return r.refuse(i, format_text("NODES %d of link %d lies outside 1 to MAXNODES %d.", n, link,
                                            net.max_link_nodes));
        net.nx1[link] = n;
        break;
      }
      case card_mannings_n: {
        double n = 0.0;
        if (!r.take_real(i, line, id, n)) return false;
        // Catches zero and negative values as well as tiny ones.
        if (n < 1e-8)
          return chan_stop(r.path, format_text("Error encountered when reading the channel input file, link %d:\n"
                                                  "    Manning's Roughness is 0.000\n",
                                                  link));
        if (n > most_manning_n)
          return r.refuse(i, format_text("MANNINGS_N %g of link %d is above %g; Manning's n of a channel lies above 0 "
                                         "and at most %g.",
                                         n, link, most_manning_n, most_manning_n));
        r.link_n[link] = n;
        r.has_n[link] = 1;
        break;
      }
      case card_bed_conductivity:
        ++r.gw_links;
        return r.take_real(i, line, id, r.link_krb[link]);
      case card_bed_thickness: return r.take_real(i, line, id, r.link_mrb[link]);
      case card_erodible: add_link_bit(r, link, ltype_erodible); break;
      case card_subsurface: add_link_bit(r, link, ltype_subsurface); break;
      case card_lake:
        ++r.lake_links;
        // Sets the whole type, not just a bit. For a lake ldex is its number among the lakes, not
        // the link: if links 4 and 9 are the first two lakes, they get 1 and 2. The other link
        // types store the link number itself there.
        net.ltype[link] = ltype_lake;
        net.ldex[link] = ++net.lakes.num_lakes;
        net.chan_lakes_on = 1;
        break;
      case card_mlake: net.lake_loss_on = 1; break;
      case card_structure:
        ++r.struct_links;
        // A structure link takes two nodes without a NODES card, or one when MAXNODES is 1, so it
        // never exceeds the bound.
        net.nx1[link] = std::min(2, net.max_link_nodes);
        net.ltype[link] = ltype_structure;
        net.ldex[link] = link;
        break;
      case card_structtype: {
        std::string word;
        next_token(line, word);
        // The kind is looked up here only to refuse an unknown word before it is counted as an
        // element.
        if (structure_kind(word) == struct_none)
          return r.refuse(i, "STRUCTTYPE \"" + word + "\" is no structure type (WEIR, SAG_WEIR, ROUND_CULVERT, "
                             "OVAL_CULVERT, RECT_CULVERT, RATING_CURVE, SCHEDULED_RELEASE or RULE_CURVE).");
        ++r.element_count;
        break;
      }
      case card_numstructs: {
        int n = 0;
        if (!r.take_whole(i, line, id, n)) return false;
        if (n < 0) return r.refuse(i, format_text("NUMSTRUCTS %d of link %d is negative.", n, link));
        // The sum is compared with the STRUCTTYPE count after the pass; the link's own count is
        // stored beside it.
        r.numstructs_sum += n;
        net.link_structs[static_cast<std::size_t>(link)].num_structs = n;
        break;
      }
      case card_npairs: {
        int n = 0;
        if (!r.take_whole(i, line, id, n)) return false;
        if (n < 2) return r.refuse(i, format_text("NPAIRS %d: a cross section needs at least 2 points.", n));
        // A count above the number of lines in the file is refused before it can set the size of
        // the section tables.
        if (static_cast<std::size_t>(n) > r.lines.size())
          return r.refuse(i, format_text("NPAIRS %d: the file has fewer lines than that.", n));
        net.tables.max_npairs = std::max(net.tables.max_npairs, n);
        // max_npairs takes every NPAIRS card, but a section is counted only for a link that
        // already has a breakpoint type.
        if (link >= 1 && (net.ltype[link] & ltype_breakpoint)) {
          ++r.sections[link];
          r.max_sections = std::max(r.max_sections, r.sections[link]);
        }
        break;
      }
      case card_num_interp: {
        int n = 0;
        if (!r.take_whole(i, line, id, n)) return false;
        net.tables.max_num_interp = std::max(net.tables.max_num_interp, n);
        break;
      }
      case card_numpts: {
        int n = 0;
        if (!r.take_whole(i, line, id, n)) return false;
        // Ten cells to a line: a count the file cannot hold is a typing error.
        if (n < 0 || static_cast<std::size_t>(n) > 10 * r.lines.size())
          return r.refuse(i, format_text("NUMPTS %d: the file cannot hold that many cells.", n));
        // With the limit above, a file of 50 lines can ask for at most 500 cells here.
        net.lakes.max_numpts = std::max(net.lakes.max_numpts, n);
        break;
      }
      case card_node: {
        // Numbers outside 1..MAXNODES are refused by the link pass.
        int n = 0;
        if (!r.take_whole(i, line, id, n)) return false;
        if (n <= net.max_link_nodes) r.largest_node_card = std::max(r.largest_node_card, n);
        break;
      }
      case card_pointsource: ++r.pointsource_cards; break;
      case card_pumpto: ++r.pump_cards; break;
      default:
        // The range matches the eight entries of the codes table in set_link_type, which indexes
        // it without a check of its own.
        if (id >= card_trapezoid && id <= card_breakpoint_subsurface_erode) set_link_type(r, link, id);
        break;
    }
    return true;
  });
}

// Runs the passes in the order their results depend on one another, each returning false after it
// has reported its refusal. The reader writes straight into `net` and `state`, so after a refusal
// they may be partly filled and must not be used as a network.
bool read_chan_input(const std::string& path, const chan_input_options& options, const chan_grid_view& grid,
                     channel_network& net, channel_state& state) {
  net.file_name = path;
  chan_reader r(path, options, grid, net, state);
  if (!load_card_lines(path, "channel input", r.lines)) return false;
  // The order matters: the fields are checked before any pass reads them, the link arrays exist
  // before the counting pass writes to them, and the totals are judged only when counting is done.
  if (!header_ok(r) || !card_fields_pass(r) || !parameter_cards(r) || !chan_count_pass(r) || !checks_after_counting(r)) return false;
  if (!breakpoint_mark_nodes(r) || !allocate_node_arrays(r)) return false;
  if (!chan_connect_pass(r) || !chan_link_pass(r) || !chan_sections_and_beds(r)) return false;
  if (options.read_grid_stream) {
    if (!read_grid_stream(options.grid_stream_file, grid, net, options.notices)) return false;
  }
  // Lakes come last, and only when the counting pass met a LAKE card.
  if (net.chan_lakes_on && !chan_lake_pass(r)) return false;
  return true;
}
