// The driver's builder of the constituent steps' view
// (transport/constituents_view.h).
#pragma once

#include "run/model_state.h"
#include "transport/constituents_view.h"

// The entries fill constituents_view by position and must follow the order of its members.
// Neighbours such as the eroded and deposited sediment volumes are easily swapped, so change this
// list together with the view.
inline constituents_view view_of_constituents(model_state& ms) {
  return {ms,
          ms.contam_out_vol,
          ms.ov_infil_volume,
          ms.sm_top_drain_acc,
          ms.sm_drain_acc,
          ms.THETA,
          ms.qp_vol,
          ms.gst.gst_qriv_vol,
          ms.gst.gst_exchange_volume,
          ms.ov_sed_vol_eroded,
          ms.ov_sed_vol_deposited,
          ms.ov_sed_conc,
          ms.chan_sed.chan_sed_conc,
          ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
