#include "surface/surface_steps.h"

#include "run/model_state.h"
