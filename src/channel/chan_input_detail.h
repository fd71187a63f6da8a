// What the passes of the channel input reader share while it runs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "channel/chan_cards.h"
#include "channel/chan_input.h"

struct channel_network;
struct channel_state;

struct chan_reader {
  const std::string& path;
  const chan_input_options& options;
  const chan_grid_view& grid;
  channel_network& net;
  channel_state& state;
  std::vector<std::string> lines;  // the file, line 1 at index 0
  std::size_t after_params = 0;    // index of the line after the fifth parameter card
  std::size_t links_line = 0;      // index of the LINKS card

  // Counts of the counting pass.
  int connect_cards = 0;
  int element_count = 0;
  int numstructs_sum = 0;
  int trap_links = 0, trap_subsurface = 0, trap_erodible = 0;
  int bp_links = 0, bp_subsurface = 0, bp_erodible = 0;
  int lake_links = 0, struct_links = 0, gw_links = 0;
  int pointsource_cards = 0, pump_cards = 0;
  int max_sections = 0;  // largest section count of a break-point link
  int largest_node_card = 0;  // largest number of a NODE card within MAXNODES

  // Per link (index 0..num_links): roughness and river-bed values before
  // they reach the nodes, and the break-point sections counted.
  std::vector<double> link_n, link_krb, link_mrb;
  std::vector<char> has_n;
  std::vector<int> sections;
  std::vector<int> first_section_node, last_section_node;
  // Nodes marked by XSEC, [link][node]; points given a NODE card (1) and
  // an ELEV card (2), with the line of the NODE card.
  std::vector<std::vector<char>> xsec_marks;
  std::vector<std::vector<char>> elev_marks;
  std::vector<std::vector<std::size_t>> node_lines;
  std::size_t last_connect = 0;  // index of the last CONNECT card the CONNECT pass took

  chan_reader(const std::string& p, const chan_input_options& o, const chan_grid_view& g, channel_network& n,
              channel_state& s)
      : path(p), options(o), grid(g), net(n), state(s) {}

  // Prints "Error in the channel input file <path>, line <n>: <text>" (line
  // 0: without the line), stores and reports `own_message_code`; returns false.
  bool refuse(std::size_t line_index, const std::string& text);
  bool refuse(const std::string& text) { return refuse(static_cast<std::size_t>(-1), text); }
  // The next value of the card `id` on line i, which must read whole as a
  // finite number (take_real) or a whole number (take_whole); anything else
  // is refused naming the line, the card and the text.
  bool take_real(std::size_t i, std::string& line, int id, double& value);
  bool take_whole(std::size_t i, std::string& line, int id, int& value);
  // Takes the value of the LINK card on line i into link; refuses a link
  // outside 1..num_links.
  bool take_link(std::size_t i, std::string& line, int& link);
};

// Reads every line of a text file (replacement values applied, line ends
// removed). A file that does not open is reported with code 4 and its role.
bool load_card_lines(const std::string& path, const char* role, std::vector<std::string>& lines);

// Walks the lines from index `from`: a LINK card sets `link` (refused
// outside the network); every other card goes to visit(i, id, rest of the
// line), which may move i on past lines it reads itself. Stops with false
// when visit or a refusal does.
template <class Visit>
bool walk_cards(chan_reader& r, std::size_t from, int& link, Visit visit) {
  for (std::size_t i = from; i < r.lines.size(); ++i) {
    std::string line = r.lines[i];
    const int id = chan_card_id(line);
    if (id == card_link) {
      if (!r.take_link(i, line, link)) return false;
      continue;
    }
    if (!visit(i, id, line)) return false;
  }
  return true;
}

// Prints the lines of a failure (the text, naming the file and the line or
// link) on the console, stores and reports `own_message_code` naming the file;
// returns false.
bool chan_stop(const std::string& file, const std::string& text);

// The passes, in the order the reader runs them.
bool chan_count_pass(chan_reader& r);
bool chan_connect_pass(chan_reader& r);
bool chan_link_pass(chan_reader& r);
bool chan_sections_and_beds(chan_reader& r);
// Break-point sections: counting helpers, node marks and table count.
bool breakpoint_mark_nodes(chan_reader& r);
bool breakpoint_pass(chan_reader& r);
bool chan_lake_pass(chan_reader& r);
