/*
 * Completes the XY boundary points during set-up: cell points are checked against the grid, and
 * each stream point with a given link and node is verified, while the others get the nearest
 * suitable node. The channel network must already be read, since both paths use its node counts or
 * coordinates.
 */
#include "output/xy_stream_points.h"

#include <cstdio>
#include <limits>

#include "channel/channel_network.h"
#include "input/mapping_table_file.h"
#include "output/output_view.h"
#include "output/xy_records.h"
#include "base/error_record.h"

namespace {

constexpr int section_bits = ltype_trapezoid | ltype_breakpoint | 16;

bool refuse_point(const std::string& text) { return refuse_with_message(text); }

}  // namespace

void check_xy_input_points(const output_view& v) { check_xy_input_cells(v.project.xy_input, v.grid.num_cells); }

bool attach_xy_stream_points(const output_view& v) {
  xy_input& x = v.xy_input_card;
  if (x.st_count <= 0) return true;
  const channel_network& net = v.channel;
  for (int i = 1; i <= x.st_count && i < static_cast<int>(x.stpts.size()); ++i) {
    xy_stream_point& p = x.stpts[static_cast<std::size_t>(i)];
    if (p.has_link) {
      if (net.holds_link(p.link) && p.node >= 1 && p.node <= net.nx1[p.link]) continue;
      return refuse_point(format_text("\nError: stream point %d of the XY boundary input gives link %d node %d, which "
                                   "the channel network does not hold.\n",
                                   i, p.link, p.node));
    }
    double best = std::numeric_limits<double>::infinity();
    for (int link = 1; link <= net.num_links; ++link) {
      if ((net.ltype[link] & section_bits) == 0) continue;
      for (int node = 1; node <= net.nx1[link] && static_cast<std::size_t>(node) < net.lnx.rows(); ++node) {
        const double dx = net.lnx[node][link] - p.x, dy = net.lny[node][link] - p.y;
        const double d = dx * dx + dy * dy;
        // Squared distances rank nodes just as true ones do. The strict comparison gives a tie to
        // the lower link, then the lower node.
        if (d < best) {
          best = d;
          p.link = link;
          p.node = node;
        }
      }
    }
    // When no link qualifies, a link number still at 0 leaves the point unattached, and that is
    // not a refusal.
    p.has_link = p.link > 0 ? 1 : 0;
  }
  return true;
}
