// The storm-sewer network's view of the run (sewer/sewer_view.h), built by
// the driver from the run's record.
#pragma once

#include "run/model_state.h"
#include "sewer/sewer_view.h"

inline sewer_view view_of_sewer(model_state& ms) { return {ms, ms, ms, ms, ms, ms, ms, ms, ms, ms.project}; }
