// The block kernels of the alternating-direction passes against the passes
// written face by face (ade_flux_x / ade_flux_y, the drain times, the
// limiter and ade_depth_update): the same faces, celerity and depths to the
// last bit, on grids with pits, retention, dikes, wetlands, a flat deep pond
// and cells that run dry within the sub-step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "surface/ade_face_blocks.h"
#include "surface/ade_fluxes.h"
#include "surface/ade_routing.h"
#include "surface/substep_control.h"

namespace {

using ade_blocks::block_cells;

// A rows x cols grid with rough terrain: a tilted plane with pits and
// bumps, retention on some cells, optional dikes and wetlands, and depths
// from dry to deep (rows beyond `wet_rows`, when it is given, dry). Its
// cells are numbered row by row; with `ragged`, only those of a catchment
// whose rows start and end at different columns (so that the rows of a
// block differ in length).
struct test_grid {
  test_grid(int rows, int cols, double dx, bool special, int wet_rows = 0, bool ragged = false) {
    std::vector<int> number(static_cast<std::size_t>(rows + 2) * (cols + 2), 0);
    auto at = [cols](int r, int c) { return static_cast<std::size_t>(r) * (cols + 2) + c; };
    n = 0;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c)
        if (!ragged || (c > (r * 5) % 7 && c <= cols - (r * 3) % 5)) number[at(r, c)] = ++n;
    const std::size_t size = static_cast<std::size_t>(n) + 1;
    for (auto* a : {&right, &below, &left, &above}) a->assign(size, 0);
    for (auto* a : {&z, &h, &ret, &rough}) a->assign(size, 0.0);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= cols; ++c) {
        const int i = number[at(r, c)];
        if (i == 0) continue;
        right[i] = number[at(r, c + 1)];
        left[i] = number[at(r, c - 1)];
        below[i] = number[at(r + 1, c)];
        above[i] = number[at(r - 1, c)];
        z[i] = 50.0 - 0.004 * dx * (r + 0.7 * c) + 0.3 * ((r * 7 + c * 3) % 5 == 0) - 0.5 * ((r * c) % 9 == 4);
        h[i] = (i % 6 == 0) ? 0.0 : 0.002 * (i % 37) + ((i % 23 == 0) ? 0.8 : 0.0);
        if (wet_rows > 0 && r > wet_rows) h[i] = 0.0;
        ret[i] = (i % 4 == 0) ? 0.01 : 0.0;
        rough[i] = (i % 10 == 3) ? 0.15 : 0.03;
        if (r >= 2 && r <= 6 && c >= 2 && c <= 8) {  // a flat pond, deep, its levels a checkerboard
          z[i] = 40.0;
          h[i] = 1.0 + 0.003 * ((r + c) % 2);
          ret[i] = 0.0;
        }
      }
    if (special) {
      dike.assign(size, 0);
      wet.assign(size, 0);
      laws.resize(3);
      laws[1] = overland::wetland_law{0.05, 0.002, 0.2, 0.001, 0.1};
      laws[2] = overland::wetland_law{0.02, 0.01, 0.1, 0.005, 0.2};
      for (int i = 1; i <= n; ++i) {
        if (i % 11 == 0) dike[i] = 2;
        if (i % 13 == 0) dike[i] = 4;
        if (i % 17 == 0) wet[i] = 1;
        if (i % 19 == 0) wet[i] = 2;
      }
    }
    faces.cells = n;
    faces.dx = dx;
    faces.elevation = z.data();
    faces.retention = ret.data();
    faces.roughness = rough.data();
    if (special) {
      faces.dike_mask = dike.data();
      faces.wetland_mask = wet.data();
      faces.wetlands = laws.data();
      faces.wetland_count = 2;
    }
  }
  int n;
  std::vector<int> right, below, left, above, dike, wet;
  std::vector<double> z, h, ret, rough;
  std::vector<overland::wetland_law> laws;
  ade_face_grid faces;
};

// What one pass gave.
struct pass_out {
  double celerity = 0.0;
  std::vector<double> depth, q, dh, pred;  // pred: the predicted depths of ADE-PC, 1..n
  int negatives = 0;
  bool emptied = false;
};

// The pass face by face, as the scheme wrote it before the block kernels.
pass_out reference_pass(const test_grid& g, bool x, bool pc, double tau) {
  const int n = g.n;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  const int* next = x ? g.right.data() : g.below.data();
  const int* back = x ? g.left.data() : g.above.data();
  pass_out r;
  r.depth = g.h;
  r.q.assign(size, 0.0);
  r.dh.assign(size, 0.0);
  std::vector<double> cross(size), pred(size), first(size), pass_start = g.h, vol(size, 0.0), drain(size);
  auto flux = [&](const double* h, double* c, const double* actual) {
    return x ? ade_flux_x(g.faces, h, next, r.q.data(), c, actual) : ade_flux_y(g.faces, h, next, r.q.data(), c, actual);
  };
  r.celerity = flux(r.depth.data(), cross.data(), nullptr);
  const double hf = tau / (g.faces.dx * g.faces.dx);
  if (pc) {
    // The predictor moves no flat face past its share of the surfaces'
    // difference.
    std::vector<double> p(size, 0.0);
    for (int i = 1; i <= n; ++i) {
      first[i] = r.q[i];
      const double v = cross[i] == overland::no_limit
                           ? overland::no_limit
                           : overland::crossing_volume(ade_face_drop(g.faces, i, next[i], r.depth.data()),
                                                       g.faces.dx * g.faces.dx,
                                                       overland::crossing_fraction_one_direction);
      p[i] = ade::predictor_discharge(r.q[i], v, 1.0 / tau);
    }
    for (int i = 1; i <= n; ++i) pred[i] = r.depth[i] + (p[back[i]] - p[i]) * hf;
    r.celerity = std::max(r.celerity, flux(pred.data(), nullptr, r.depth.data()));
    for (int i = 1; i <= n; ++i) r.q[i] = 0.5 * (r.q[i] + first[i]);
    r.pred.assign(pred.begin() + 1, pred.end());
  }
  overland::face_set f;
  f.cells = n;
  f.dx = g.faces.dx;
  f.rightcon = g.right.data();
  f.belowcon = g.below.data();
  f.leftcon = g.left.data();
  f.abovecon = g.above.data();
  f.depth = r.depth.data();
  (x ? f.qx : f.qy) = r.q.data();
  (x ? f.cross_x : f.cross_y) = cross.data();
  overland::cell_drain_times(f, drain.data());
  overland::limit_faces(f, drain.data(), tau);
  const int flag = ade_depth_update(n, r.depth.data(), r.dh.data(), pass_start.data(), r.q.data(), back,
                                    g.faces.dx, tau, vol.data(), &r.negatives);
  r.emptied = flag == 2;
  return r;
}

// The same pass by the block kernels; with `known`, the first face loop
// starts from the discharges the face-by-face form gives (as after a look of
// the local sub-steps) and works out the rest of each face; with `kept`
// the face loop keeps the predictor's discharges for the predicted depths.
pass_out block_pass(const test_grid& g, bool x, bool pc, double tau, bool known = false, bool kept = false) {
  const int n = g.n;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  pass_out r;
  r.depth = g.h;
  r.q.assign(size, 0.0);
  r.dh.assign(size, 0.0);
  std::vector<double> first(size, 0.0), mean(size, 0.0), volume(size), pred(size), start(size), drain(size);
  std::vector<int> mark(size, 0);
  ade_blocks::direction_faces d;
  d.next = x ? g.right.data() : g.below.data();
  d.back = x ? g.left.data() : g.above.data();
  d.dike_bit = x ? 2 : 4;
  d.first = first.data();
  d.raw = pc ? mean.data() : first.data();
  d.volume = volume.data();
  d.limited = r.q.data();
  if (pc && kept) {
    d.predictor = mean.data();
    d.predictor_tau = tau;
  }
  const ade_blocks::update_work w{start.data(), drain.data(), mark.data(), r.dh.data()};
  const int blocks = (n + block_cells - 1) / block_cells;
  auto last_of = [n](int b) { return std::min(n, (b + 1) * block_cells); };
  double c = 0.0;
  if (known) {
    std::vector<double> cross(size);
    double ignored = 0.0;
    ignored = x ? ade_flux_x(g.faces, r.depth.data(), d.next, first.data(), cross.data(), nullptr)
                : ade_flux_y(g.faces, r.depth.data(), d.next, first.data(), cross.data(), nullptr);
    (void)ignored;
    std::fill(volume.begin() + 1, volume.end(), -7.0);  // the loop is to work them out
  }
  for (int b = 0; b < blocks; ++b)
    c = ade_blocks::faces_of_block(g.faces, r.depth.data(), d, 1 + b * block_cells, last_of(b), c, known);
  if (pc) {
    for (int b = 0; b < blocks; ++b)
      ade_blocks::predicted_depths_of_block(g.faces, r.depth.data(), d, tau, pred.data(), 1 + b * block_cells,
                                            last_of(b));
    for (int b = 0; b < blocks; ++b)
      c = ade_blocks::predicted_faces_of_block(g.faces, r.depth.data(), d, pred.data(), 1 + b * block_cells,
                                               last_of(b), c);
  }
  r.celerity = c;
  if (pc) r.pred.assign(pred.begin() + 1, pred.end());
  ade_blocks::block_update u;
  for (int b = 0; b < blocks; ++b) {
    const ade_blocks::block_update k = ade_blocks::update_block(g.faces, r.depth.data(), d, w, tau, 1 + b * block_cells, last_of(b));
    u.negatives += k.negatives;
    u.emptied += k.emptied;
    u.limited += k.limited;
  }
  if (u.limited > 0) {
    u = ade_blocks::block_update{};
    for (int b = 0; b < blocks; ++b) {
      const ade_blocks::block_update k = ade_blocks::limit_block(g.faces, r.depth.data(), d, w, tau, 1 + b * block_cells, last_of(b));
      u.negatives += k.negatives;
      u.emptied += k.emptied;
    }
  }
  r.negatives = u.negatives;
  r.emptied = u.emptied > 0;
  return r;
}

TEST(AdeBlocks, PassesMatchTheFaceByFaceFormToTheLastBit) {
  struct row {
    const char* name;
    int rows, cols;
    double dx;
    bool special;
    int wet_rows;
    bool ragged;
  };
  const row grids[] = {
      {"plain terrain, several blocks", 37, 41, 30.0, false, 0, false},
      {"dikes and wetlands", 23, 29, 10.0, true, 0, false},
      {"one row", 1, 300, 5.0, false, 0, false},
      // the limiter bites in the upper blocks only; the dry ones below are counted as they stand
      {"wet upper rows, dry lower rows", 60, 41, 30.0, false, 12, false},
      // rows of different lengths: the y neighbours of a block lie at different distances
      {"ragged catchment", 45, 43, 30.0, false, 0, true},
      {"ragged catchment with dikes and wetlands", 31, 37, 10.0, true, 0, true},
  };
  int limited_passes = 0;
  for (const row& gr : grids) {
    const test_grid g(gr.rows, gr.cols, gr.dx, gr.special, gr.wet_rows, gr.ragged);
    for (bool x : {true, false})
      for (bool pc : {false, true})
        for (double tau : {0.05, 2.0, 60.0})
          for (int form = 0; form < 4; ++form) {
            const bool known = (form & 1) != 0, kept = (form & 2) != 0;
            if (kept && !pc) continue;
            const pass_out a = reference_pass(g, x, pc, tau);
            const pass_out b = block_pass(g, x, pc, tau, known, kept);
            const std::string what = std::string(gr.name) + (x ? " x" : " y") + (pc ? " pc" : "") +
                                     " tau " + std::to_string(tau) + (known ? " known faces" : "") +
                                     (kept ? " kept predictor" : "");
            EXPECT_EQ(a.celerity, b.celerity) << what;
            EXPECT_EQ(a.depth, b.depth) << what;
            EXPECT_EQ(a.q, b.q) << what;
            EXPECT_EQ(a.dh, b.dh) << what;
            EXPECT_EQ(a.pred, b.pred) << what;
            EXPECT_EQ(a.negatives, b.negatives) << what;
            EXPECT_EQ(a.emptied, b.emptied) << what;
            bool limited = false;
            for (int i = 1; i <= g.n; ++i) limited = limited || (b.depth[i] == 0.0 && g.h[i] > 0.0);
            limited_passes += limited;
          }
  }
  EXPECT_GT(limited_passes, 0);  // the limiter took part
}

// The look of the local sub-steps given the faces of the depths (as the
// face loops at a routing call's start leave them) finds what it finds
// working them out itself: the same faces, needs, celerities and cells left
// to the one-by-one pass (whose faces the look works out again).
TEST(AdeBlocks, TheLookGivenTheFacesFindsWhatItFindsAlone) {
  struct row {
    const char* name;
    int rows, cols;
    double dx;
    bool special, ragged;
  };
  const row grids[] = {
      {"plain terrain, several blocks", 37, 41, 30.0, false, false},
      {"dikes and wetlands", 23, 29, 10.0, true, false},
      {"ragged catchment", 45, 43, 30.0, false, true},
  };
  for (const row& gr : grids) {
    const test_grid g(gr.rows, gr.cols, gr.dx, gr.special, 0, gr.ragged);
    const std::size_t size = static_cast<std::size_t>(g.n) + 1;
    struct look {
      std::vector<double> raw_x, raw_y, need_x, need_y, scheme_x, scheme_y;
      std::vector<int> todo;
    };
    auto run = [&](bool known, const look* given) {
      look l;
      for (auto* v : {&l.raw_x, &l.raw_y, &l.need_x, &l.need_y, &l.scheme_x, &l.scheme_y}) v->assign(size, -3.0);
      l.todo.assign(size, -1);
      if (given != nullptr) {
        l.raw_x = given->raw_x;
        l.raw_y = given->raw_y;
      }
      for (int a = 1; a <= g.n; a += block_cells) {
        const int b = std::min(g.n, a + block_cells - 1);
        ade_blocks::look_of_block(g.faces, g.h.data(), g.right.data(), g.below.data(), a, b, l.raw_x.data(),
                                  l.raw_y.data(), l.need_x.data(), l.need_y.data(), l.scheme_x.data() + a,
                                  l.scheme_y.data() + a, l.todo.data() + a, known);
      }
      return l;
    };
    const look alone = run(false, nullptr);
    const look given = run(true, &alone);
    int flowing = 0, left = 0;
    for (int i = 1; i <= g.n; ++i) {
      SCOPED_TRACE(std::string(gr.name) + " cell " + std::to_string(i));
      ASSERT_EQ(alone.todo[i], given.todo[i]);
      EXPECT_EQ(alone.raw_x[i], given.raw_x[i]);
      EXPECT_EQ(alone.raw_y[i], given.raw_y[i]);
      left += alone.todo[i] != 0;
      if (alone.todo[i] != 0) continue;
      EXPECT_EQ(alone.need_x[i], given.need_x[i]);
      EXPECT_EQ(alone.need_y[i], given.need_y[i]);
      EXPECT_EQ(alone.scheme_x[i], given.scheme_x[i]);
      EXPECT_EQ(alone.scheme_y[i], given.scheme_y[i]);
      flowing += alone.raw_x[i] != 0.0 || alone.raw_y[i] != 0.0;
    }
    EXPECT_GT(flowing, g.n / 4) << gr.name;
    if (gr.special) {
      EXPECT_GT(left, 0) << gr.name;  // dike and wetland faces left to the one-by-one pass
    }
  }
}

}  // namespace
