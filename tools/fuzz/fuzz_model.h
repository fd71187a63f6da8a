// The run state the table readers' fuzz targets read into: a fresh state
// over a 3 x 3 watershed whose cells are numbered 1..9 row by row.
#pragma once

#include <cstddef>
#include <memory>

#include "run/model_state.h"

namespace torva_fuzz {

inline std::unique_ptr<model_state> small_model() {
  std::unique_ptr<model_state> ms = init_model_state();
  ms->rows = ms->cols = 3;
  ms->mask = new_2d_int(4, 4);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) ms->mask[static_cast<std::size_t>(r)][c] = (r - 1) * 3 + c;
  ms->num_cells = 9;
  return ms;
}

}  // namespace torva_fuzz
