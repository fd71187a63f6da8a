// The driver's builders of the output writers' and the summaries' views of
// the run.
#pragma once

#include "output/output_view.h"
#include "output/summary_view.h"
#include "run/model_state.h"

// The list fills output_view by position, so a slot added, removed or moved there needs the same
// change here. A bare ms stands where model_state itself converts to what the slot takes; the
// other entries pass one member each.
inline output_view view_of_output(model_state& ms) {
  return {ms,
          ms,
          ms.map_header,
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
          ms, ms, ms, ms, ms, ms, ms, ms.project, ms, ms, ms, ms, ms, ms, ms, ms.general, ms.precip, ms.optimize};
}

// Position alone tells the mass and volume entries apart: two neighbours of the same type,
// swapped, would still compile and put one total in the other's slot.
inline summary_view view_of_summary(model_state& ms) {
  return {ms,
          ms,
          ms.olake_final_volume,
          ms.GLOBAL_MASS_FINAL,
          ms.OV_MASS_FINAL,
          ms.OV_LAND_MASS_FINAL,
          ms.soil_mass_final,
          ms.soil_mass_error,
          ms.OV_MASS_ERROR,
          ms.GLOBAL_MASS_CON_ERROR,
          ms.sed_attached_susp,
          ms.GLOBAL_MASS_OUT,
          ms.con_events.errors,
          ms.run_direct_evap_vol,
          ms.init_soil_volume,
          ms.run_evap_vol,
          ms.sac_run.deep_recharge,
          ms.gw_init_volume,
          ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
