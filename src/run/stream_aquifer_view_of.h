// The driver's binding of what the stream-aquifer exchange reads besides the
// channel's record (subsurface/stream_aquifer.h).
#pragma once

#include "run/model_state.h"
#include "subsurface/stream_aquifer.h"

inline seepage_sources seepage_sources_of(const model_state& ms) { return {ms, ms, ms, ms.num_cells, ms.gridsize, &ms.project}; }
