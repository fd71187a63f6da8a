// Table maker and value checks of the superlink readers.
#include <algorithm>
#include <cmath>

#include "input/value_limits.h"
#include "input/mapping_table_file.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_read_detail.h"
#include "sewer/superlink_reader.h"

// Allocates the per-node tables of a network and judges input values one group at a time. Each
// check answers with text: empty when it finds no problem, otherwise a sentence on the first
// problem met, so the order of the tests decides what the user reads. The checks change none of
// their arguments and share no state. The pipe checks build on one another: size gives a height
// above 0, shape then refuses a length below that height, and slope divides by the length.
bool make_node_tables(superlink_network& s, int rows, int cols) {
  alloc_2d_int(s.sec_type, rows, cols, "sec_type");
  alloc_2d_int(s.inlet_type, rows, cols, "inlet_type");
  alloc_2d_int(s.superlink_node_i, rows, cols, "superlink_node_i");
  alloc_2d_int(s.superlink_node_j, rows, cols, "superlink_node_j");
  alloc_2d_double(rows, cols, s.Q_node, "Q_node");
  alloc_2d_double(rows, cols, s.As, "As");
  alloc_2d_double(rows, cols, s.grate_sidelength_node, "grate_sidelength_node");
  alloc_2d_double(rows, cols, s.grate_dia_node, "grate_dia_node");
  alloc_2d_double(rows, cols, s.slink_node_Zinv, "slink_node_Zinv");
  alloc_2d_double(rows, cols, s.slink_node_depth, "slink_node_depth");
  alloc_2d_double(rows, cols, s.M_n, "M_n");
  alloc_2d_double(rows, cols, s.S0, "S0");
  alloc_2d_double(rows, cols, s.diameter, "diameter");
  alloc_2d_double(rows, cols, s.width, "width");
  alloc_2d_double(rows, cols, s.node_ground_elev, "node_ground_elev");
  alloc_2d_double(rows, cols, s.superlink_pipe_conductivity, "superlink_pipe_conductivity");
  alloc_2d_double(rows, cols, s.drain_spacing, "drain_spacing");
  alloc_2d_double(rows, cols, s.dxc, "dxc");
  // Set before the tables are tested, so it holds rows even when the result is false; the return
  // value alone tells whether every table exists.
  s.node_dim = rows;
  return s.sec_type && s.inlet_type && s.superlink_node_i && s.superlink_node_j && s.Q_node && s.As &&
         s.grate_sidelength_node && s.grate_dia_node && s.slink_node_Zinv && s.slink_node_depth && s.M_n && s.S0 &&
         s.diameter && s.width && s.node_ground_elev && s.superlink_pipe_conductivity && s.drain_spacing && s.dxc;
}

std::string cell_problem(const superlink_grid_view& g, int row, int col) {
  // Without a mask nothing is checked, not even the range of row and column.
  if (!g.mask) return {};
  // Rows and columns count from 1, so a mask for 50 rows needs 51. The tests for numbers below 1
  // come before the casts to size_t, which would turn a negative number into a huge one.
  if (row < 1 || row > g.rows || col < 1 || col > g.cols || static_cast<std::size_t>(row) >= g.mask->rows() ||
      static_cast<std::size_t>(col) >= g.mask->cols())
    return format_text("row %d, column %d lies outside the grid of %d rows and %d columns", row, col, g.rows,
                          g.cols);
  if ((*g.mask)[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] < 1)
    return format_text("row %d, column %d lies outside the watershed", row, col);
  return {};
}

std::string stream_outlet_problem(const superlink_grid_view& g, int link, int node) {
  // A 0 in either number ends the check, so link 3 with node 0 passes without the link being
  // looked at.
  if (link == 0 || node == 0) return {};
  // Must come before the node count is read: it proves that the table exists and that link lies
  // inside it. The message depends on whether there are any channel links at all.
  if (link < 1 || link > g.chan_links || !g.link_nodes || static_cast<std::size_t>(link) >= g.link_nodes->size())
    return g.chan_links > 0
               ? format_text("stream link %d of the outlet is not a link of the channel network (links 1 to %d)",
                                link, g.chan_links)
               : format_text("stream link %d of the outlet names a link, but the project has no channel network (card CHAN_EXPLIC)",
                                link);
  const int nodes = (*g.link_nodes)[static_cast<std::size_t>(link)];
  if (node < 1 || node > nodes)
    return format_text("stream node %d of the outlet is not a node of stream link %d (nodes 1 to %d)", node, link,
                          nodes);
  return {};
}

// Zero passes for all three sizes, and an area exactly at the limit passes too.
std::string negative_size(double area, double grate_side, double grate_dia) {
  if (area < 0.0) return format_text("the plan area %g is negative", area);
  if (area > most_sewer_plan_area_m2)
    return format_text("the plan area %g m2 is above %g m2 (10 ha), larger than any manhole, chamber or basin of a "
                       "sewer network",
                       area, most_sewer_plan_area_m2);
  if (grate_side < 0.0) return format_text("the grate side length %g is negative", grate_side);
  if (grate_dia < 0.0) return format_text("the grate diameter %g is negative", grate_dia);
  return {};
}

std::string pipe_size_problem(int type, double dia, double width, double conductivity, double spacing) {
  // The critical-depth iteration of a circular pipe keeps 1 mm from the
  // invert and the crown.
  if (type == 1 && !(dia > 0.002)) return format_text("the diameter %g m is not above 0.002 m", dia);
  // Matters for the types other than 1, whose dia is the section height. Written as a negated
  // comparison, it also refuses a value that is not a number.
  if (!(dia > 0.0)) return format_text("the section height %g m is not above 0", dia);
  // The width of a type 1 pipe is not looked at, so it may be left 0.
  if (type != 1 && !(width > 0.0)) return format_text("the section width %g m is not above 0", width);
  if (conductivity < 0.0) return format_text("the wall conductivity %g is negative", conductivity);
  if (spacing < 0.0) return format_text("the drain spacing %g is negative", spacing);
  return {};
}

std::string pipe_shape_problem(double dia, double slope, double roughness, double length) {
  if (length > superlink_longest_pipe)
    return format_text("its length %g m is beyond the longest pipe a network may hold, %g m", length,
                       superlink_longest_pipe);
  // Equality passes: a 0.5 m pipe may be 0.5 m long, but not 0.4 m.
  if (length < dia)
    return format_text("its length %g m is shorter than its diameter %g m; a pipe is at least as long as it is high",
                       length, dia);
  // The magnitude is tested, so a pipe rising downstream has the same limit as a falling one.
  if (std::fabs(slope) > 1.0)
    return format_text("its slope %g is steeper than 1 (a fall of 1 m a metre), the steepest a pipe may have", slope);
  if (roughness > most_manning_n)
    return format_text("its Manning roughness %g is above %g, the roughest a pipe may be", roughness, most_manning_n);
  return {};
}

// The length must not be 0, since both the fall and its tolerance divide by it.
std::string pipe_slope_problem(double slope, double up_invert, double down_invert, double length) {
  const double fall = (up_invert - down_invert) / length;
  // The slope as written may be rounded to two figures or four decimals,
  // the inverts to the centimetre.
  const double rounding = std::max(0.05 * std::fabs(fall), 5e-5) + 0.01 / length;
  // Inverts of 101 m and 100 m over 100 m give a fall of 0.01 and a tolerance of 0.0005 + 0.0001 =
  // 0.0006: a slope of 0.0105 passes, 0.011 is refused. For level inverts the 5e-5 floor takes
  // over, giving 0.00015 at that length.
  if (std::fabs(slope - fall) <= rounding) return {};
  return format_text("its slope %g disagrees with the fall of its inverts, (%g m - %g m) / %g m = %.6g, by more "
                     "than their rounding (%.2g); the slope drives the flow and the inverts place the pipe, so "
                     "give the slope the inverts have",
                     slope, up_invert, down_invert, length, fall, rounding);
}
