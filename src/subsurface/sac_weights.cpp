#include "subsurface/sac_weights.h"

#include <cmath>
#include <string>
#include <vector>

#include "input/mapping_table_file.h"
#include "input/setup_notice.h"
#include "run/error_record.h"
#include "run/model_state.h"

namespace {

bool refuse(const model_state& ms, const std::string& problem, const char* ending = "Program terminated\n") {
  print_message(summary_log, format_text("%s  (grid-stream file: %s)\n%s", problem.c_str(),
                                            ms.project.stream_cell.c_str(), ending));
  report_code(own_message_code);
  return false;
}

// Length of piece k of stream cell s: the node spacing of its link times its share.
double piece_length(const model_state& ms, int s, int k) {
  const grid_stream_tables& g = ms.gst;
  const int link = g.gst_link[s][k];
  return ms.holds_link(link) ? ms.chan_dx[link] * g.gst_pct[s][k] : 0.0;
}

// With the card topo_index every stream cell weighs by its share of the
// stream cells' topographic indices.
bool stream_cell_indices(model_state& ms, bool topo) {
  const grid_stream_tables& g = ms.gst;
  std::vector<char> counted(static_cast<std::size_t>(ms.num_cells) + 1, 0);
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) {
      const int c = g.gst_gnum[s][k];
      if (counted[static_cast<std::size_t>(c)]) continue;  // a cell counts once, whatever its index
      counted[static_cast<std::size_t>(c)] = 1;
      ++ms.stream_cell_count;
      if (topo) {
        ms.topo_sum += ms.topo_dex[c];
        ms.sac_stream_topo[c] = ms.topo_dex[c];
      }
    }
  if (!topo) return true;
  if (ms.topo_sum < 1e-10) {
    return refuse(ms, "Problem, sum of the topographic indices in all channel-containing grids is <=0.0\n");
  }
  for (int c = 1; c <= ms.num_cells; ++c)
    if (ms.sac_stream_topo[c] > 0.0) ms.sac_stream_topo[c] /= ms.topo_sum;
  return true;
}

}  // namespace

void calc_sac_weights(model_state& ms) {
  grid_stream_tables& g = ms.gst;
  if (!ms.sacramento || !ms.chan_explicit || g.num_stream_cells < 1 || !g.gst_sac_weight) return;
  ms.stream_cell_count = 0;
  ms.topo_sum = 0.0;
  alloc_1d_double(ms.sac_stream_topo, ms.num_cells, "sac_stream_topo");
  if (!ms.sac_stream_topo) {
    report_code(own_message_code);  // the allocation named the array
    return;
  }
  const bool topo = ms.project.topo_index && ms.topo_dex;
  if (!stream_cell_indices(ms, topo)) return;

  double total_length = 0.0;
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) total_length += piece_length(ms, s, k);
  // Without the index the outflow spreads uniformly along the streams: each
  // piece takes its share of the stream length.
  if (!(total_length > 0.0)) {
    refuse(ms, "Problem, the stream pieces of the grid-stream file have no length to spread the Sacramento outflow "
               "over.\n",
           "Program terminated.\n");
    return;
  }
  double sum = 0.0;
  for (int s = 1; s <= g.num_stream_cells; ++s)
    for (int k = 1; k <= g.gst_ncellsingrid[s]; ++k) {
      const double share = piece_length(ms, s, k) / total_length;
      const double w = topo ? share * ms.sac_stream_topo[g.gst_gnum[s][k]] : share;
      if (topo && !(w > 0.0)) {
        refuse(ms, format_text("Problem, gst_sac_weight <=0.0\n  (stream cell %d, piece %d, cell %d)\n", s, k,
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
  setup_notice(ms, "Sac Weights: %lf\n", check);
  if (std::fabs(check - 1.0) > 1e-9)
    refuse(ms, "Problem, summation of the Sacramento weights is not equal to 1.0.\n", "Program terminated.\n");
}
