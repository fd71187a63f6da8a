// The driver's builders of the output writers' and the summaries' views of
// the run.
#pragma once

#include "output/output_view.h"
#include "output/summary_view.h"
#include "run/model_state.h"

inline output_view view_of_output(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms, ms, ms, ms, ms, ms, ms, ms.general, ms.precip};
}

inline summary_view view_of_summary(model_state& ms) {
  return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project, ms.general};
}
