#include "transport/sed_location_calib.h"

#include <algorithm>

#include "run/model_state.h"
#include "transport/chan_sed_steps.h"

double sed_location_wash_rate(const model_state& ms, int i) {
  const channel_sediment_state& cs = ms.chan_sed;
  if (!cs.allocated || !ms.slink || !ms.snode || i < 1 || static_cast<std::size_t>(i) >= ms.slink.size() ||
      static_cast<std::size_t>(i) >= ms.snode.size())
    return 0.0;
  const int link = ms.slink[static_cast<std::size_t>(i)], node = ms.snode[static_cast<std::size_t>(i)];
  if (!ms.holds_link(link) || node < 1 || node > ms.nx[link] || !sediment_link(ms.ltype[link])) return 0.0;
  const std::size_t p = static_cast<std::size_t>(link) * ms.node_extent + node;
  if (p >= cs.qsmax.rows()) return 0.0;
  const int fine = std::min<int>(cs.classes.nfine, static_cast<int>(cs.qsmax.cols()) - 1);
  double rate = 0.0;
  for (int m = 1; m <= fine; ++m) rate += cs.qsmax[p][m];
  return rate;
}

void track_sed_locations(model_state& ms, double dt) {
  if (!ms.optimize || !ms.optimize_sed || !ms.project.in_sed_loc_on) return;
  const int held = static_cast<int>(std::min(ms.optim_location_peak.size(), ms.optim_location_volume.size())) - 1;
  const int n = std::min(ms.nsedloc, held);
  for (int i = 1; i <= n; ++i) {
    const double rate = sed_location_wash_rate(ms, i);
    ms.optim_location_volume[static_cast<std::size_t>(i)] += dt * rate;
    if (rate >= ms.optim_location_peak[static_cast<std::size_t>(i)]) ms.optim_location_peak[static_cast<std::size_t>(i)] = rate;
  }
}
