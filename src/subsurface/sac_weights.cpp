/*
 * Shares the Sacramento outflow among the pieces of the stream cells as weights that sum to 1. A
 * piece weighs by its part of the total stream length and, when the topographic index is in use,
 * also by its cell's part of the summed indices. calc_sac_weights first has stream_cell_indices
 * prepare those cell shares, then measures the length, sets raw weights and normalises them. A
 * problem on the way is reported through refuse and ends the work.
 */
#include "subsurface/sac_weights.h"

#include <cmath>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/setup_notice.h"
#include "base/error_record.h"
#include "channel/channel_record.h"
#include "input/grid_record.h"
#include "base/cards.h"
#include "subsurface/soil_record.h"

namespace {

// Returns false in every case, so a checking function can report and fail in one statement.
bool refuse(const project_cards& project, const std::string& problem, const char* ending = "Program terminated\n") {
  print_message(summary_log, format_text("%s  (grid-stream file: %s)\n%s", problem.c_str(),
                                            project.stream_cell.c_str(), ending));
  report_code(own_message_code);
  return false;
}

// Length of piece k of stream cell s: the node spacing of its link times its share.
double piece_length(const channel_record& channel, int s, int k) {
  const grid_stream_tables& g = channel.gst;
  const int link = g.gst_link[s][k];
  // A link the channel record does not hold gives length 0; otherwise a spacing of 100 and a share
  // of 0.25 give 25.
  return channel.holds_link(link) ? channel.chan_dx[link] * g.gst_pct[s][k] : 0.0;
}

// With the card topo_index every stream cell weighs by its share of the
// stream cells' topographic indices.
bool stream_cell_indices(const sac_weight_inputs& in, bool topo) {
  soil_record& soil = in.soil;
  const grid_stream_tables& g = in.channel.gst;
  // Indexed by cell number from 1. Several pieces can lie in one cell, and without this mark its
  // index would enter the sum once per piece.
  std::vector<char> counted(static_cast<std::size_t>(in.grid.num_cells) + 1, 0);
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) {
      const int c = g.gst_gnum[s][k];
      if (counted[static_cast<std::size_t>(c)]) continue;  // a cell counts once, whatever its index
      counted[static_cast<std::size_t>(c)] = 1;
      ++soil.stream_cell_count;
      if (topo) {
        soil.topo_sum += soil.topo_dex[c];
        soil.sac_stream_topo[c] = soil.topo_dex[c];
      }
    }
  if (!topo) return true;
  // Checked before the division below, which needs a positive sum.
  if (soil.topo_sum < 1e-10) {
    return refuse(in.project, "Problem, sum of the topographic indices in all channel-containing grids is <=0.0\n");
  }
  // Indices 6 and 2 become 0.75 and 0.25.
  for (int c = 1; c <= in.grid.num_cells; ++c)
    if (soil.sac_stream_topo[c] > 0.0) soil.sac_stream_topo[c] /= soil.topo_sum;
  return true;
}

}  // namespace

void calc_sac_weights(const sac_weight_inputs& in) {
  soil_record& soil = in.soil;
  grid_stream_tables& g = in.channel.gst;
  if (!soil.sacramento || !in.channel.chan_explicit || g.num_stream_cells < 1 || !g.gst_sac_weight) return;
  // Both totals are built by adding, so they must start from zero on every call.
  soil.stream_cell_count = 0;
  soil.topo_sum = 0.0;
  alloc_1d_double(soil.sac_stream_topo, in.grid.num_cells, "sac_stream_topo");
  if (!soil.sac_stream_topo) {
    report_code(own_message_code);  // the allocation named the array
    return;
  }
  // With the card set but no index array, the weights fall back to length alone.
  const bool topo = in.project.topo_index && soil.topo_dex;
  if (!stream_cell_indices(in, topo)) return;

  double total_length = 0.0;
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) total_length += piece_length(in.channel, s, k);
  // Without the index the outflow spreads uniformly along the streams: each
  // piece takes its share of the stream length.
  if (!(total_length > 0.0)) {
    refuse(in.project, "Problem, the stream pieces of the grid-stream file have no length to spread the Sacramento outflow "
               "over.\n",
           "Program terminated.\n");
    return;
  }
  double sum = 0.0;
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) {
      const double share = piece_length(in.channel, s, k) / total_length;
      // Two pieces of equal length in cells with shares 0.75 and 0.25 get 0.375 and 0.125. These
      // sum to 0.5, which is why the second pass divides by sum and brings them to 0.75 and 0.25.
      const double w = topo ? share * soil.sac_stream_topo[g.gst_gnum[s][k]] : share;
      // With the index in use each piece must carry weight, so a piece without length or in a cell
      // without index stops the setup. The negated test also catches a value that is not a number.
      if (topo && !(w > 0.0)) {
        refuse(in.project, format_text("Problem, gst_sac_weight <=0.0\n  (stream cell %d, piece %d, cell %d)\n", s, k,
                                  g.gst_gnum[s][k]));
        return;
      }
      g.gst_sac_weight[s][k] = w;
      sum += w;
    }
  double check = 0.0;
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) {
      g.gst_sac_weight[s][k] /= sum;
      check += g.gst_sac_weight[s][k];
    }
  setup_notice(in.notices, "Sac Weights: %lf\n", check);
  // Leaves room for rounding in the sum; the weights stay in the table even when this reports.
  if (std::fabs(check - 1.0) > 1e-9)
    refuse(in.project, "Problem, summation of the Sacramento weights is not equal to 1.0.\n", "Program terminated.\n");
}
