// The storm-sewer network of a run, as the step and its set-up reach it.
#pragma once

#include "run/model_state.h"
#include "sewer/superlink_network.h"

inline superlink_network& sewer_net(model_state& ms) { return ms; }
inline const superlink_network& sewer_net(const model_state& ms) { return ms; }
