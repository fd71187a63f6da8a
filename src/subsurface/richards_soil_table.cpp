#include "subsurface/richards_soil_table.h"

#include "run/file_handle.h"
#include "run/model_state.h"

// Not built yet.
int read_richards_soil_table(model_state& ms, file_handle& mapping_file, int soil_curve,
                             std::span<const int> soil_type) {
  return 0;
}
