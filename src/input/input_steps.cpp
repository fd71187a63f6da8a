#include "input/input_steps.h"

#include "run/model_state.h"

// Not built yet.
void check_stream_mapping_tables(const std::string& file_name, std::array<int, 7>& presence) {}
