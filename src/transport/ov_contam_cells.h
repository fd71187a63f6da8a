// What the three overland constituent steps share: the cells under the
// channel lakes, rows of the per-constituent arrays checked against the
// cell count, and the clock pairs of the overland constituent sub-processes.
#pragma once

#include <vector>

#include "base/clock.h"
#include "base/safe_array.h"
#include "transport/constituent_work.h"

struct constituents_view;

// The cells the rain load, the infiltration carry and the transport leave
// alone: with channel lakes, a cell of a lake that did not just flood, or a
// cell a lake just released. Null without channel lakes; the flags live in
// the constituent work storage until the next call.
const unsigned char* lake_cells_settled(const constituents_view& v);
// Every cell a channel lake covers (lake_mask >= 1). Null without lakes.
const unsigned char* lake_cells_covered(const constituents_view& v);

// Row c of a per-constituent, per-cell array when it holds cells 1..n, else null.
inline double* cell_row(const safe_array_2d<double>& a, int c, int n) {
  return a.row_length(c) > n ? a.row(c) : nullptr;
}

// The clock pairs of the overland constituent sub-processes.
process_clock& ov_contam_clock(const constituents_view& v);  // the transport step's
process_clock& precip_load_clock(const constituents_view& v);
process_clock& infil_carry_clock(const constituents_view& v);
process_clock& partition_clock(const constituents_view& v);
process_clock& decay_limit_clock(const constituents_view& v);
process_clock& vok_clock(const constituents_view& v);
process_clock& vok_ov_clock(const constituents_view& v);
process_clock& outlet_exit_clock(const constituents_view& v);
process_clock& chan_exchange_clock(const constituents_view& v);
