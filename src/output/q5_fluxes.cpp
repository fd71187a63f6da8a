/*
 * Sums, pass by pass, the flow tied to each segment and turns the sums into means at report time.
 * q5_accumulate_step hands the run's arrays over as spans, and q5_report_step supplies the day
 * value of the line. Both halves share flux_sums and call_count, which the writer clears together,
 * so a mean covers just the passes since the last written line. Without the record or an open
 * output, neither half does anything.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "output/output_view.h"
#include "output/q5_segments.h"

namespace {

// The face between cells i and j: when exactly one of them lies in a
// segment, that segment's sum takes the face's flow.
void add_face(q5_data& q, int i, int j, double flow) {
  const int si = q.seg_map[static_cast<std::size_t>(i)];
  const int sj = q.seg_map[static_cast<std::size_t>(j)];
  // A face between two different segments is left out as well: with segments 2 and 3 both tests
  // are false, hence equal.
  if ((si == 0) == (sj == 0)) return;
  const int s = si != 0 ? si : sj;
  // Magnitudes are summed, so opposite flows do not cancel: +3 and -2 add 5, not 1.
  if (s > 0 && s <= q.highest) q.flux_sums[static_cast<std::size_t>(s)] += std::fabs(flow);
}

}  // namespace

void accumulate_q5_segment_fluxes(q5_data& q, int num_cells, const q5_flows& f) {
  if (!q.output.is_open() || q.highest <= 0) return;
  q.call_count += 1;
  // The shortest array sets the last cell visited; an empty span gives -1 and skips the loop,
  // while the pass still counts.
  const int n = std::min<int>({num_cells, static_cast<int>(q.seg_map.size()) - 1, static_cast<int>(f.qx.size()) - 1,
                               static_cast<int>(f.qy.size()) - 1, static_cast<int>(f.rightcon.size()) - 1,
                               static_cast<int>(f.belowcon.size()) - 1});
  for (int i = 1; i <= n; ++i) {
    const int right = f.rightcon[static_cast<std::size_t>(i)];
    if (right > 0 && right <= n) add_face(q, i, right, f.qx[static_cast<std::size_t>(i)]);
    const int below = f.belowcon[static_cast<std::size_t>(i)];
    if (below > 0 && below <= n) add_face(q, i, below, f.qy[static_cast<std::size_t>(i)]);
  }
  if (f.qp == nullptr || !*f.qp) return;
  for (int k = 0; k < q.pair_count; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    const int node = q.node[kk], link = q.link[kk], s = q.segment[kk];
    if (node < 0 || link < 0 || static_cast<std::size_t>(node) >= f.qp->rows() ||
        static_cast<std::size_t>(link) >= f.qp->cols() || s <= 0 || s > q.highest)
      continue;
    q.flux_sums[static_cast<std::size_t>(s)] += std::fabs((*f.qp)[static_cast<std::size_t>(node)][link]);
  }
}

void write_q5_segment_fluxes(q5_data& q, double day) {
  if (q.call_count == 0 || !q.output.is_open()) return;
  if (q.first_write) {
    q.first_time = day;
    q.first_write = false;
  }
  std::FILE* f = q.output.stream;
  // With a first report at day 120.5, a report at day 121.0 prints 1.500.
  std::fprintf(f, "%-8.3lf  ", day - q.first_time + 1.0);
  for (int s = 1; s <= q.highest; ++s) {
    const auto ss = static_cast<std::size_t>(s);
    if (!q.active_array[ss]) continue;
    // A sum of 12 over 4 passes prints 3.00.
    std::fprintf(f, "%-8.2lf  ", q.flux_sums[ss] / q.call_count);
    q.flux_sums[ss] = 0.0;
  }
  std::fputs("\n", f);
  q.call_count = 0;
}

void q5_accumulate_step(const output_view& v) {
  if (!v.output.q5_segments) return;
  const std::size_t cells = static_cast<std::size_t>(v.grid.num_cells) + 1;
  // Position 0 is unused, hence the extra element; a missing or shorter array becomes an empty
  // span.
  const auto doubles = [cells](const array1d<double>& a) {
    return std::span<const double>(a.data(), a && a.size() >= cells ? cells : 0);
  };
  const auto ints = [cells](const array1d<int>& a) {
    return std::span<const int>(a.data(), a && a.size() >= cells ? cells : 0);
  };
  const q5_flows flows{doubles(v.overland.ov_qx), doubles(v.overland.ov_qy), ints(v.grid.rightcon),
                       ints(v.grid.belowcon), v.channel.chan_explicit ? &v.channel.qp : nullptr};
  accumulate_q5_segment_fluxes(*v.output.q5_segments, v.grid.num_cells, flows);
}

void q5_report_step(const output_view& v) {
  if (!v.output.q5_segments) return;
  const calendar_fields& d = v.clock.current_date;
  write_q5_segment_fluxes(*v.output.q5_segments, d.hour / 24.0 + v.clock.day_of_year + d.minute / 1440.0);
}
