#include "input/input_steps.h"

#include "run/model_state.h"
