/*
 * Writes the outer model's values along an inset's boundary as text files. Set-up copies the run's
 * grid, collects the points from a list or a mask, opens the outputs, weights the points and
 * writes the headers, then looks for channel links that cross the mask's edges. After that,
 * write_xy_outputs adds a line to each open output on every call. The shared xy_output holds the
 * points, crossings, files and on/off flags. Its two lists must not change once the headers are
 * out, because the columns of each line follow their order.
 */
#include "output/xy_outputs.h"

#include <cstdio>
#include <vector>

#include "input/raster_map.h"
#include "input/number_scanner.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/text_format.h"
#include "output/output_steps.h"
#include "output/output_view.h"
#include "output/xy_geometry.h"
#include "base/alloc.h"
#include "base/clock.h"
#include "base/file_handle.h"

namespace {

void to_both(const char* text) {
  std::fputs(text, stderr);
  std::fputs(text, stdout);
}

// The six header entries of a raster map: label and value, in the order
// north, south, east, west, rows, cols. False when one is missing.
bool read_map_header(file_handle& f, xy_inset_mask& m) {
  std::string line, token;
  std::vector<std::string> tokens;
  // Words are gathered across line ends, so a label and its value may stand on different lines.
  // The labels themselves are not compared; only the order counts.
  while (tokens.size() < 12 && read_line(line, f))
    while (tokens.size() < 12 && next_token(line, token)) tokens.push_back(token);
  if (tokens.size() < 12) return false;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    if (!real_of(tokens[static_cast<std::size_t>(2 * i + 1)], v[i])) return false;
  }
  m.north = v[0];
  m.south = v[1];
  m.east = v[2];
  m.west = v[3];
  // The sizes are tested as doubles before the casts, and the negated form also turns away a value
  // that is not a number. The limit on the product keeps the arrays made from them to about 1e8
  // cells.
  if (!(v[4] >= 1.0 && v[5] >= 1.0 && v[4] * v[5] <= 1e8)) return false;
  m.rows = static_cast<int>(v[4]);
  m.cols = static_cast<int>(v[5]);
  return m.north > m.south;
}

}  // namespace

// Stores only place and id. The neighbours and weights come later from weight_xy_output_points,
// which has to run before the point is used for a value.
void add_xy_output_point(xy_output& x, double px, double py, int id) {
  xy_output_point p;
  p.x = px;
  p.y = py;
  p.id = id;
  x.points.push_back(p);
}

namespace {

// An XY output the set-up cannot make stops the run, said on the console and
// in the summary; the driver reports it.
void stop_setup(const std::string& text) {
  print_message(summary_log, text);
  error_record.set(own_message_code);
  error_record.stop = 1;
}

}  // namespace

void read_xy_output_points(xy_output& x) {
  file_handle f;
  if (x.source_file.empty()) return stop_setup("Error: filename for XY Output File not specified.\n");
  if (!open_file_handle(f, x.source_file, "r"))
    return stop_setup("Error: unable to open the xy output file " + x.source_file + ".\n");
  // A value that is no number of its kind stops the set-up, naming the line.
  auto refuse = [&](int line_number, const std::string& what, const number_scanner& scan) {
    // An empty fault means the numbers themselves were read and something else followed them on
    // the line.
    stop_setup(format_text("Error: xy output file %s, line %d: %s %s.\n", f.name.c_str(), line_number, what.c_str(),
                           scan.fault().empty() ? "holds more than its values" : scan.fault().c_str()));
    close_file_handle(f);
  };
  std::string line;
  int n = 0;
  // An empty file leaves the count at 0 and so gives no points and no message.
  if (read_line(line, f)) {
    number_scanner head(line, number_scanner::delimiters);
    if (!head.next_int(n) || !head.at_end()) return refuse(1, "the number of points", head);
  }
  for (int i = 0; i < n; ++i) {
    if (!read_line(line, f)) {
      std::printf("Warning!!! The number of points specified in the xy output file is more than the actual points "
                  "in the file.\n");
      break;
    }
    double px = 0.0, py = 0.0;
    int id = 0;
    number_scanner scan(line, number_scanner::delimiters);
    if (!scan.next_double(px) || !scan.next_double(py) || !scan.next_int(id) || !scan.at_end())
      return refuse(i + 2, "the point (x, y and a whole-number id)", scan);
    add_xy_output_point(x, px, py, id);
  }
  close_file_handle(f);
}

// Reads the file twice: first the header, to size the array, then the whole map through
// read_grid_map. The mask counts as loaded only at the very end; after an earlier return no points
// have been added and build_boundary_edges finds no edges.
void read_xy_output_mask(xy_output& x) {
  xy_inset_mask& m = x.smaller_mask;
  m = xy_inset_mask{};
  file_handle f;
  if (!open_file_handle(f, x.source_file, "r"))
    return stop_setup("Error: unable to open the XY output mask file " + x.source_file + ".\n");
  const std::string name = f.name;
  const bool header = read_map_header(f, m);
  close_file_handle(f);
  if (!header)
    return stop_setup("Error: the XY output mask file " + name +
                      " has no usable header (north above south, rows and cols of 1 or more).\n");
  // Cells are taken as square, with the size from the north-south extent: 1000 m over 100 rows
  // gives 10 m.
  m.cell_size = (m.north - m.south) / m.rows;
  array2d<int> grid;
  alloc_2d_int(grid, m.rows + 1, m.cols + 1, "smaller_mask.mask");
  if (!grid || !open_file_handle(f, name, "r")) return;
  double n = 0, s = 0, e = 0, w = 0;
  int rows = 0, cols = 0;
  const bool ok = read_grid_map(f, name, map_kind_mask, n, s, e, w, rows, cols, grid, {}, {}, {}, m.rows, m.cols);
  close_file_handle(f);
  if (!ok) return;
  // A ring of zeros, one cell wide, surrounds the map, so the side of a cell on the map's rim
  // counts as a boundary when the neighbour is looked up. With 3 columns a row takes 5 entries,
  // and row 2, column 1 is entry 11.
  m.grid.assign(static_cast<std::size_t>(m.rows + 2) * (m.cols + 2), 0);
  for (int r = 1; r <= m.rows; ++r)
    for (int c = 1; c <= m.cols; ++c)
      m.grid[static_cast<std::size_t>(r) * (m.cols + 2) + c] = grid[static_cast<std::size_t>(r)][c] != 0 ? 1 : 0;
  int id = 0;
  for (int r = 1; r <= m.rows; ++r)
    for (int c = 1; c <= m.cols; ++c) {
      if (m.at(r, c) == 0) continue;
      // Interior cells are counted too, so ids may jump. In a fully active 3 by 3 mask the centre
      // is number 5 and the points get 1 to 4 and 6 to 9.
      ++id;
      if (is_mask_boundary_cell(m, r, c))
        add_xy_output_point(x, m.west + (c - 0.5) * m.cell_size, m.north - (r - 0.5) * m.cell_size, id);
    }
  m.loaded = true;
}

// read_xy_boundary_input expects this layout: the count alone on the second line, then a line with
// two words before the ids.
void write_xy_output_header(std::FILE* f, const xy_output& x) {
  std::fprintf(f, "%d\n", static_cast<int>(x.points.size()));
  std::fprintf(f, "DATE       TIME \t");
  for (const xy_output_point& p : x.points) std::fprintf(f, "   %12d", p.id);
  std::fprintf(f, "\n");
}

void setup_xy_output(xy_output& x, bool have_depth, bool have_head) {
  if (x.source_kind == 1)
    read_xy_output_mask(x);
  else
    read_xy_output_points(x);
  // Needs both the array and a file name; without either the output stays off and no message is
  // given.
  x.gw_on = have_head && !x.gw_output_name.empty();
  if (x.gw_on && !open_file_handle(x.gw_file, x.gw_output_name, "w")) {
    to_both("Error: XY Groundwater output file name is not valid\n");
    x.gw_on = 0;
  }
  x.ov_on = have_depth && !x.ov_output_name.empty();
  if (x.ov_on && !open_file_handle(x.ov_file, x.ov_output_name, "w")) {
    to_both("Error: XY Overland Flow output file name is not valid\n");
    x.ov_on = 0;
  }
  std::vector<std::string> warnings;
  // The outer grid must be filled by now, as the neighbour search runs on it.
  weight_xy_output_points(x.outer_grid, x.points, warnings);
  for (const std::string& w : warnings) to_both(w.c_str());
  if (x.ov_on) {
    std::fprintf(x.ov_file.stream, "XY_OV_DEPTH\n");
    write_xy_output_header(x.ov_file.stream, x);
  }
  if (x.gw_on) {
    std::fprintf(x.gw_file.stream, "XY_GW_HEAD\n");
    write_xy_output_header(x.gw_file.stream, x);
  }
}

// read_xy_stream_boundary reads this back and drops just one word from the X line and one from the
// Y line, so each label has to stay a single word.
void write_xy_stream_header(std::FILE* f, const xy_output& x) {
  std::fprintf(f, "%s\n", "XY_STREAM_HYDROGRAPHS");
  std::fprintf(f, "%d\n", static_cast<int>(x.crossings.size()));
  std::fprintf(f, "X                 \t");
  for (const stream_crossing& c : x.crossings) std::fprintf(f, "   %12.3lf", c.x);
  std::fprintf(f, "\nY                 \t");
  for (const stream_crossing& c : x.crossings) std::fprintf(f, "   %12.3lf", c.y);
  std::fprintf(f, "\n");
  std::fflush(f);
}

// Follows the channel file as a chain of points and tests each piece between two X_Y lines against
// the mask's edges. The output is marked on only after its file has opened, so the early returns
// leave it off. With no crossing the file is still opened and headed, with a count of 0.
void find_stream_boundary_crossings(xy_output& x, const std::string& channel_input, bool have_flow) {
  x.st_on = 0;
  if (!have_flow || channel_input.empty()) return;
  build_boundary_edges(x.smaller_mask);
  file_handle f;
  if (!open_file_handle(f, channel_input, "r")) {
    std::printf("Error: unable to open the .cif file for reading for the stream boundary XY hydrograph ouput file\n");
    return;
  }
  std::string line;
  int link = 0, node = 0;
  bool first = true;
  double px = 0.0, py = 0.0;
  while (read_line(line, f)) {
    if (line.starts_with("LINK ")) {
      // The channel reader has checked the values of this file.
      number_scanner(line.substr(5), number_scanner::delimiters).next_int(link);
      // A new link starts a new chain; otherwise its first point would be joined to the last point
      // of the link before.
      first = true;
    } else if (line.starts_with("NODE ")) {
      number_scanner(line.substr(5), number_scanner::delimiters).next_int(node);
    } else if (line.starts_with("X_Y ")) {
      number_scanner scan(line.substr(4), number_scanner::delimiters);
      double qx = 0.0, qy = 0.0;
      if (scan.next_double(qx)) scan.next_double(qy);
      if (!first) {
        const boundary_edge seg = init_boundary_edge(px, py, qx, qy);
        for (const boundary_edge& e : x.smaller_mask.edges) {
          // Comparing the bounding boxes first skips most of the intersection work for edges that
          // lie far away.
          const bool x_overlap = std::min(e.x0, e.x1) <= std::max(px, qx) && std::min(px, qx) <= std::max(e.x0, e.x1);
          const bool y_overlap = std::min(e.y0, e.y1) <= std::max(py, qy) && std::min(py, qy) <= std::max(e.y0, e.y1);
          if (x_overlap && y_overlap && segments_cross(e, seg)) {
            // The place kept is the middle of the piece, not the exact intersection: (100, 200) to
            // (110, 220) gives (105, 210). The node is one less than the last NODE number read, so
            // 5 is stored as 4. The first edge hit ends the search, which gives at most one
            // crossing per piece.
            add_stream_crossing(x.crossings, 0.5 * (px + qx), 0.5 * (py + qy), link, node - 1);
            break;
          }
        }
      }
      first = false;
      px = qx;
      py = qy;
    }
  }
  close_file_handle(f);
  std::printf("TORVA identified %d stream link/nodes as crossing the inset mask boundary.\n",
              static_cast<int>(x.crossings.size()));
  for (const stream_crossing& c : x.crossings) std::printf("%d,%d\t", c.link, c.node);
  std::printf("\n");
  if (!open_file_handle(x.st_file, x.st_output_name, "w")) {
    std::printf("Error: unable to open the stream boundary XY hydrograph ouput file\n");
    return;
  }
  x.st_on = 1;
  write_xy_stream_header(x.st_file.stream, x);
}

namespace {

void write_date(std::FILE* f, const calendar_fields& d) {
  std::fprintf(f, "%4d %02d %02d %02d %02d\t", d.year, d.month, d.day, d.hour, d.minute);
}

void write_xy_point_values(std::FILE* f, const xy_output& x, const double* values) {
  for (const xy_output_point& p : x.points) std::fprintf(f, "   %12.8lf", xy_weighted_value(p, values));
  std::fprintf(f, "\n");
}

}  // namespace

void write_xy_outputs(const output_view& v, double time) {
  const xy_output& x = v.project.xy_output;
  const calendar_fields d = calendar_date(time);
  // Each output is tested by itself, so one that is off or has no array does not hold back the
  // others.
  if (x.ov_on && x.ov_file.is_open() && v.overland.ov_depth) {
    write_date(x.ov_file.stream, d);
    write_xy_point_values(x.ov_file.stream, x, v.overland.ov_depth.data());
  }
  if (x.gw_on && x.gw_file.is_open() && v.groundwater.elevgw) {
    write_date(x.gw_file.stream, d);
    write_xy_point_values(x.gw_file.stream, x, v.groundwater.elevgw.data());
  }
  if (x.st_on && x.st_file.is_open() && v.channel.qp) {
    write_date(x.st_file.stream, d);
    for (const stream_crossing& c : x.crossings) {
      // A link or node outside the flow array is written as 0, which keeps the columns in step
      // with the header.
      const bool held = c.link >= 1 && static_cast<std::size_t>(c.link) < v.channel.qp.cols() && c.node >= 0 &&
                        static_cast<std::size_t>(c.node) < v.channel.qp.rows();
      std::fprintf(x.st_file.stream, "   %12.4lf", held ? v.channel.qp[static_cast<std::size_t>(c.node)][c.link] : 0.0);
    }
    std::fprintf(x.st_file.stream, "\n");
  }
}

// Fills the outer grid before anything else, because weighting the points depends on it.
void setup_xy_outputs(const output_view& v) {
  xy_output& x = v.xy_output_card;
  if (!x.output_on) return;
  xy_outer_grid& g = x.outer_grid;
  g.north = v.grid.map_header.north;
  g.west = v.grid.map_header.west;
  g.cell_size = v.clock.gridsize;
  g.rows = v.grid.rows;
  g.cols = v.grid.cols;
  // The extra row and column on each side stay 0, so a neighbour search from a rim cell reads an
  // inactive cell there.
  g.cells.assign(static_cast<std::size_t>(v.grid.rows + 2) * (v.grid.cols + 2), 0);
  if (v.grid.mask)
    for (int r = 1; r <= v.grid.rows && static_cast<std::size_t>(r) < v.grid.mask.rows(); ++r)
      for (int c = 1; c <= v.grid.cols && static_cast<std::size_t>(c) < v.grid.mask.cols(); ++c)
        g.cells[static_cast<std::size_t>(r) * (v.grid.cols + 2) + c] = v.grid.mask[static_cast<std::size_t>(r)][c];
  // The cell size is a divisor in the neighbour search. Returning here means no points are read
  // and no output is opened.
  if (!(g.cell_size > 0.0)) return;
  setup_xy_output(x, static_cast<bool>(v.overland.ov_depth), v.groundwater.gw_simulation && v.groundwater.elevgw);
  find_stream_boundary_crossings(x, v.project.channel_input,
                                 v.channel.chan_explicit && v.channel.qp && v.channel.num_links > 0);
}
