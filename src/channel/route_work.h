// Work arrays of the channel routing, [node][link] like the network's node
// arrays. They belong to the run (a member of its channel record), so the
// runs of a batch and the trials of a calibration never share them; their
// contents are rebuilt at every sub-step.
#pragma once

#include "base/alloc.h"

struct route_work {
  array2d<double> area_start;  // flow area at the start of the sub-step, m2
  array2d<double> area_iter;   // predicted flow area, m2
  array2d<double> qp_old;      // discharge at the start of the sub-step, m3/s
  array2d<double> qp_last;     // discharges of the predictor pass
  array2d<double> qp_iter;     // discharges of the corrector pass
  array2d<double> qriv_old;    // seepage at the start of the sub-step (stream losses only), m2/s
  int node_extent = 0;         // the network the arrays are sized for
  int link_extent = 0;
};
