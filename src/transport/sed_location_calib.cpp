/*
 * Sums the channel step's fine-class rates into one wash-load rate per sediment location, then
 * adds it to the calibration trial's running volume and peak. Both functions count locations from
 * 1 and skip entry 0.
 */
#include "transport/sed_location_calib.h"

#include <algorithm>
#include <vector>

#include "calibration/calibration_record.h"
#include "transport/chan_sed_steps.h"
#include "transport/sediment_view.h"

double sed_location_wash_rate(const sediment_view& v, int i) {
  const channel_sediment_state& cs = v.sediment.chan_sed;
  if (!cs.allocated || !v.output.slink || !v.output.snode || i < 1 ||
      static_cast<std::size_t>(i) >= v.output.slink.size() || static_cast<std::size_t>(i) >= v.output.snode.size())
    return 0.0;
  const int link = v.output.slink[static_cast<std::size_t>(i)], node = v.output.snode[static_cast<std::size_t>(i)];
  if (!v.channel.holds_link(link) || node < 1 || node > v.channel.nx[link] || !sediment_link(v.channel.ltype[link]))
    return 0.0;
  // Nodes of all links share one row index: with a node_extent of 10, link 2 node 3 is row 23.
  const std::size_t p = static_cast<std::size_t>(link) * v.channel.node_extent + node;
  if (p >= cs.qsmax.rows()) return 0.0;
  const int fine = std::min<int>(cs.classes.nfine, static_cast<int>(cs.qsmax.cols()) - 1);
  double rate = 0.0;
  for (int m = 1; m <= fine; ++m) rate += cs.qsmax[p][m];
  return rate;
}

void track_sed_locations(const sediment_view& v, calibration_record& calibration, double dt) {
  if (!calibration.optimize || !calibration.optimize_sed || !v.project.in_sed_loc_on) return;
  std::vector<double>& peak = calibration.optim_location_peak;
  std::vector<double>& volume = calibration.optim_location_volume;
  // The shorter table sets the limit: sizes 5 and 4 hold locations 1..3. An empty table gives -1,
  // so the loop does not run.
  const int held = static_cast<int>(std::min(peak.size(), volume.size())) - 1;
  const int n = std::min(v.output.nsedloc, held);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const double rate = sed_location_wash_rate(v, i);
    volume[k] += dt * rate;
    if (rate >= peak[k]) peak[k] = rate;
  }
}
