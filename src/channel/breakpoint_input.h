// Break-point sections of one link while the channel input is read, and the
// routine that turns them into the link's depth tables.
#pragma once

#include <string>
#include <vector>

struct channel_network;

// Most levels a depth table may have.
inline constexpr int max_table_levels = 30000;

// One cross section as the file gives it: NPAIRS, NUM_INTERP and its X1
// points (entry 0 unused).
struct bp_section {
  int node = 0;
  int npairs = 0;
  int ninterp = 0;
  std::vector<double> x{0.0}, z{0.0};
  int points() const { return static_cast<int>(x.size()) - 1; }
  bool complete() const { return points() == npairs; }
};

// The lines that refuse a section with too many wet stretches at one level
// (link named), with two blank lines before them when asked.
std::string jagged_message(int link, bool leading_newlines);

// Numbers the tables of a break-point link from net.tables.num_tables + 1
// and builds them from its sections (in increasing node order, at least
// one): one table for a single section, one per node of an erodible link,
// and for several sections one per node from the first section node to the
// last, nodes between two sections interpolated. Every table uses the
// smallest pair count and the largest level count of the link's sections.
// Warns when the sections' pair or level counts differ; on a refusal prints
// the message naming the file and the link and returns false (reported,
// `own_message_code`). `mesh` builds the mesh tables too.
bool build_link_tables(channel_network& net, int link, const std::vector<bp_section>& sections, bool mesh);
