// The driver's builders of the output writers' and the summaries' views of
// the run.
#pragma once

#include "output/output_view.h"
#include "output/summary_view.h"
#include "run/model_state.h"

inline output_view view_of_output(model_state& ms) {
  return {ms,
          ms,
          ms,
          ms.roughness,
          ms.theta_init,
          ms.ksat,
          ms.cum_gw_recharge_prev,
          ms.out_hyd_conc_files,
          ms.out_hyd_mass_files,
          ms.vok_state,
          ms.chan_sed.qsmax_total,
          ms.project.xy_input,
          ms.project.xy_output,
          ms.project.soil_type_map,
          ms, ms, ms, ms, ms, ms.project, ms, ms, ms, ms, ms, ms, ms, ms.general, ms.precip};
}

inline summary_view view_of_summary(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
