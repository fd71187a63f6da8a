// Computational pipes of the superlinks.
#include "sewer/comp_pipes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/error_record.h"
#include "base/file_handle.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_read_detail.h"
#include "sewer/superlink_setup.h"

namespace {

// One pipe cut from both ends: the pieces of the single-pipe table.
std::vector<comp_piece> cut_one_pipe(double len) {
  std::vector<double> out;
  // Whichever branch is taken, the pieces add up to len and read the same from both ends, the
  // middle taking up the difference: 100 m gives 10, 20, 40, 20, 10.
  if (len <= 10.0) {
    out = {len};
  } else if (len < 30.0) {
    out = {len / 2, len / 2};
  } else if (len < 60.0) {
    out = {10, len - 20, 10};
  } else if (len < 80.0) {
    out = {10, (len - 20) / 2, (len - 20) / 2, 10};
  } else if (len < 160.0) {
    out = {10, 20, len - 60, 20, 10};
  } else if (len < 210.0) {
    out = {10, 20, (len - 60) / 2, (len - 60) / 2, 20, 10};
  } else if (len < 360.0) {
    out = {10, 20, 50, len - 160, 50, 20, 10};
  } else {
    // e counts the whole 100 m pieces that fit beyond 360 m and r, below 100, is the rest, added
    // to one middle piece: 500 m gives e = 1 and r = 40, so 10, 20, 50, 100, 140, 100, 50, 20, 10.
    const double e = std::floor((len - 360.0) / 100.0), r = len - 360.0 - 100.0 * e;
    out = {10, 20, 50};
    out.insert(out.end(), static_cast<std::size_t>(e), 100.0);
    out.insert(out.end(), {100 + r, 100, 50, 20, 10});
  }
  std::vector<comp_piece> pieces;
  for (const double p : out) pieces.push_back({p, 1});
  return pieces;
}

// Grades one end of a superlink of several pipes: a 10 m piece at the end,
// then stages of 20, 50 and 100 m toward the middle. `take` gives the next
// pipe not yet used by either end (0-based), or -1.
template <class Take>
void grade_end(const std::vector<double>& len, bool upstream, Take take, std::vector<comp_piece>& out) {
  // The stretch of a claimed pipe that is not yet emitted, carried from one stage to the next. A
  // pipe that take() has handed out belongs to this end alone, so all of its length must be
  // emitted here.
  struct piece {
    double length = 0.0;
    int pipe = -1;     // -1: no working piece
    bool part = false; // only part of its pipe
  } work;
  const auto emit = [&](double length, int pipe) { out.push_back({length, pipe + 1}); };
  const int first = take();
  if (first < 0) return;
  const double l0 = len[static_cast<std::size_t>(first)];
  // No piece under 5 m is split off: 25 m gives 10 and leaves 15, 17 m gives 7 and leaves 10,
  // while 14 m stays whole and the next stage starts on a new pipe.
  if (l0 > 10.0 && l0 - 10.0 >= 10.0) {
    emit(10.0, first);
    work = {l0 - 10.0, first, true};
  } else if (l0 > 10.0 && l0 - 10.0 >= 5.0) {
    emit(l0 - 10.0, first);
    work = {10.0, first, true};
  } else {
    emit(l0, first);
  }
  for (const double stage : {20.0, 50.0, 100.0}) {
    if (work.pipe < 0) {
      const int p = take();
      if (p < 0) return;
      work = {len[static_cast<std::size_t>(p)], p, false};
    }
    // A part this short is half of a stretch under 30 m split at the 20 m stage, so the last piece
    // emitted is its other half from the same pipe: 12 and 12 become 24 again.
    if (stage == 50.0 && work.part && work.length < 15.0) {
      out.back().length += work.length;
      const int p = take();
      if (p < 0) return;
      work = {len[static_cast<std::size_t>(p)], p, false};
    }
    // The two ends differ only for a stretch of exactly 100 m at the last stage: the upstream end
    // halves it into 50 and 50, the downstream end keeps it whole.
    const bool cut = upstream && stage == 100.0 ? work.length >= stage : work.length > stage;
    if (cut) {
      const double rest = work.length - stage;
      // Halving avoids a short remainder: at the 20 m stage 36 m becomes 18 and 18, whereas 45 m
      // becomes 20 with 25 left for the next stage.
      if (rest < stage) {
        emit(work.length / 2, work.pipe);
        work = {work.length / 2, work.pipe, true};
      } else {
        emit(stage, work.pipe);
        work = {rest, work.pipe, true};
      }
      // No later stage would emit what is left of a cut pipe, and its length would be missing from
      // the superlink.
      if (stage == 100.0) emit(work.length, work.pipe);
    } else {
      emit(work.length, work.pipe);
      work = {};
    }
  }
}

// Values of the input nodes and pipes of one superlink, kept before the
// tables are rewritten.
struct input_superlink {
  std::vector<double> ground, invert, area, side, dia;
  std::vector<int> inlet, row, col;
  std::vector<int> type;
  std::vector<double> height, width, slope, rough, cond, spacing, length;
};

// Copies rows 0 to nnodes + 1, so that the vectors keep the tables' 1-based row numbers: pipes
// 1..j and nodes 1..j + 1. The copy is needed because write_superlink overwrites the same rows.
input_superlink keep_inputs(const superlink_network& s, std::size_t l) {
  input_superlink in;
  const std::size_t j = static_cast<std::size_t>(s.nnodes[l]);
  for (std::size_t k = 0; k <= j + 1; ++k) {
    in.ground.push_back(s.node_ground_elev[k][l]);
    in.invert.push_back(s.slink_node_Zinv[k][l]);
    in.area.push_back(s.As[k][l]);
    in.side.push_back(s.grate_sidelength_node[k][l]);
    in.dia.push_back(s.grate_dia_node[k][l]);
    in.inlet.push_back(s.inlet_type[k][l]);
    in.row.push_back(s.superlink_node_i[k][l]);
    in.col.push_back(s.superlink_node_j[k][l]);
    in.type.push_back(s.sec_type[k][l]);
    in.height.push_back(s.diameter[k][l]);
    in.width.push_back(s.width[k][l]);
    in.slope.push_back(s.S0[k][l]);
    in.rough.push_back(s.M_n[k][l]);
    in.cond.push_back(s.superlink_pipe_conductivity[k][l]);
    in.spacing.push_back(s.drain_spacing[k][l]);
    in.length.push_back(s.dx[k][l]);
  }
  return in;
}

// Writes the computational pipes and nodes of superlink l.
void write_superlink(superlink_network& s, std::size_t l, const input_superlink& in,
                     const std::vector<comp_piece>& pieces) {
  const std::size_t n = pieces.size(), j = static_cast<std::size_t>(s.nnodes[l]);
  double t = 0.0;  // distance of node k from the upstream node of its input pipe
  for (std::size_t k = 1; k <= n + 1; ++k) {
    const std::size_t p = k <= n ? static_cast<std::size_t>(pieces[k - 1].pipe) : j + 1;
    // A node is an input node at either end of the superlink and wherever the pipe number changes,
    // so pieces of one pipe must be adjacent. The tests on k come first to keep both indices
    // within pieces.
    const bool input_node = k > n || k == 1 || pieces[k - 2].pipe != pieces[k - 1].pipe;
    if (input_node) {
      t = 0.0;
      s.node_ground_elev[k][l] = in.ground[p];
      s.slink_node_Zinv[k][l] = in.invert[p];
      s.As[k][l] = in.area[p];
      s.inlet_type[k][l] = in.inlet[p];
      s.superlink_node_i[k][l] = in.row[p];
      s.superlink_node_j[k][l] = in.col[p];
      s.grate_sidelength_node[k][l] = in.side[p];
      s.grate_dia_node[k][l] = in.dia[p];
      s.otc_node[p][l] = static_cast<int>(k);
      if (k <= n) s.otc_pipe[p][l] = static_cast<int>(k);
    } else {
      // Share of the input pipe's length behind this node: 25 m along a 100 m pipe gives f = 0.25,
      // so inverts of 5 and 4 give 4.75.
      const double f = t / in.length[p];
      s.node_ground_elev[k][l] = in.ground[p] - (in.ground[p] - in.ground[p + 1]) * f;
      s.slink_node_Zinv[k][l] = in.invert[p] - (in.invert[p] - in.invert[p + 1]) * f;
      s.As[k][l] = 0.0;
      s.inlet_type[k][l] = 0;
      s.superlink_node_i[k][l] = s.superlink_node_j[k][l] = 0;
      s.grate_sidelength_node[k][l] = s.grate_dia_node[k][l] = 0.0;
    }
    // Node n + 1 closes the superlink and has no pipe after it.
    if (k > n) break;
    s.dxc[k][l] = pieces[k - 1].length;
    s.sec_type[k][l] = in.type[p];
    s.diameter[k][l] = in.height[p];
    s.width[k][l] = in.width[p];
    s.S0[k][l] = in.slope[p];
    s.M_n[k][l] = in.rough[p];
    s.superlink_pipe_conductivity[k][l] = in.cond[p];
    s.drain_spacing[k][l] = in.spacing[p];
    t += pieces[k - 1].length;
  }
}

}  // namespace

std::vector<comp_piece> cut_superlink(const std::vector<double>& len) {
  const int j = static_cast<int>(len.size());
  if (j == 0) return {};
  if (j == 1) return cut_one_pipe(len[0]);
  std::vector<comp_piece> front, back, out;
  if (std::accumulate(len.begin(), len.end(), 0.0) <= 10.0) {
    for (int p = 0; p < j; ++p) out.push_back({len[static_cast<std::size_t>(p)], p + 1});
    return out;
  }
  // Both lambdas share a and b, so the downstream end, graded second, gets only pipes the upstream
  // end left; neither can claim a pipe twice.
  int a = 0, b = j - 1;  // pipes a..b are not yet used
  grade_end(len, true, [&] { return a <= b ? a++ : -1; }, front);
  grade_end(len, false, [&] { return a <= b ? b-- : -1; }, back);
  out = front;
  for (int p = a; p <= b; ++p) out.push_back({len[static_cast<std::size_t>(p)], p + 1});
  // The downstream pieces were collected from the outfall end inward and are reversed to run
  // downstream.
  out.insert(out.end(), back.rbegin(), back.rend());
  return out;
}

std::vector<comp_piece> limit_piece_length(const std::vector<comp_piece>& pieces, double longest, int most) {
  if (longest <= 0.0 || static_cast<int>(pieces.size()) >= most) return pieces;
  double total = 0.0;
  for (const comp_piece& p : pieces) total += p.length;
  std::vector<comp_piece> out;
  // Starts no shorter than total / most, as 1000 m in at most 20 pieces needs 50 m each. Rounding
  // up per piece can still exceed most, hence the growth by a quarter. It ends because, once
  // longest covers the longest piece, the count is that of the input, which is below most.
  for (longest = std::max(longest, total / most);; longest *= 1.25) {
    out.clear();
    for (const comp_piece& p : pieces) {
      // A piece a hair over the bound by rounding stays whole.
      const double parts = std::max(1.0, std::ceil(p.length / longest - 1e-9));
      // Equal parts rather than a remainder: 60 m limited to 25 m gives three of 20 m.
      for (int i = 0; i < static_cast<int>(parts); ++i) out.push_back({p.length / parts, p.pipe});
    }
    if (static_cast<int>(out.size()) <= most) return out;
  }
}

bool cut_computational_pipes(superlink_network& s, bool graded, double longest) {
  const std::size_t links = static_cast<std::size_t>(s.n_slink);
  std::vector<std::vector<comp_piece>> cuts(links + 1);
  std::vector<input_superlink> inputs(links + 1);
  int most = 0;
  // The first pass only reads the tables: all cuts and input copies must exist before the node
  // tables are remade and rewritten below.
  for (std::size_t l = 1; l <= links; ++l) {
    const std::size_t j = static_cast<std::size_t>(s.nnodes[l]);
    std::vector<double> len(j);
    for (std::size_t p = 1; p <= j; ++p) len[p - 1] = s.dx[p][l];
    if (graded) {
      cuts[l] = cut_superlink(len);
    } else {
      for (std::size_t p = 0; p < j; ++p) cuts[l].push_back({len[p], static_cast<int>(p) + 1});
    }
    cuts[l] = limit_piece_length(cuts[l], longest, superlink_most_pipes);
    inputs[l] = keep_inputs(s, l);
    most = std::max(most, static_cast<int>(cuts[l].size()));
  }
  // The node tables hold rows 0..node_dim, made for the pipes as read: the
  // computational nodes of the longest superlink need rows up to most + 1.
  if (most + 2 > s.node_dim) {
    // Row 0 of inlet_type is saved around the remake because write_superlink starts at row 1 and
    // would not restore it.
    std::vector<int> junction_types(s.inlet_type.cols());
    for (std::size_t c = 0; c < junction_types.size(); ++c) junction_types[c] = s.inlet_type[0][c];
    if (!make_node_tables(s, most + 2, s.max_dim)) {
      print_message(summary_log, "Error: not enough memory for the computational pipes of the superlink network.\n");
      error_record.set(own_message_code);
      return false;
    }
    for (std::size_t c = 0; c < junction_types.size() && c < s.inlet_type.cols(); ++c)
      s.inlet_type[0][c] = junction_types[c];
  }
  // nnodes and dx keep describing the input pipes while the other rows now hold computational
  // ones, so a second call on the same network would pair lengths with the wrong rows.
  for (std::size_t l = 1; l <= links; ++l) {
    write_superlink(s, l, inputs[l], cuts[l]);
    const int n = static_cast<int>(cuts[l].size());
    s.superlink_cnodes[l] = n;
    s.max_nnodes = std::max(s.max_nnodes, n);
    s.max_dim = std::max(s.max_dim, s.max_nnodes);
  }
  s.max_dim += 2;
  return true;
}
