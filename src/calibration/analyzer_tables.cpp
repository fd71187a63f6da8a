#include "calibration/analyzer_tables.h"

#include <algorithm>

#include "run/model_state.h"

namespace {

bool from_rows(const safe_array_2d<double>& a, int c, constituent_row& row) {
  const double* values = a.row(c);
  const int length = a.row_length(c);
  if (values == nullptr || length < 1) return false;
  row = {values, static_cast<std::size_t>(length)};
  return true;
}

bool from_table(const array2d<double>& a, int c, constituent_row& row) {
  if (!a || c < 1 || static_cast<std::size_t>(c) >= a.rows() || a[static_cast<std::size_t>(c)] == nullptr)
    return false;
  row = {a[static_cast<std::size_t>(c)], a.cols()};
  return true;
}

}  // namespace

// The rows the channel set-up made: constituents without a type (sediment
// classes counted among the constituents) have none.
int channel_constituent_count(const model_state& ms) {
  if (!ms.chan_contam_ready) return 0;
  return std::max(std::min(ms.num_constituents, ms.constituent_type.size), 0);
}

bool channel_constituent_row(model_state& ms, std::string_view keyword, int c, constituent_row& row) {
  row = {};
  if (c < 1 || c > channel_constituent_count(ms)) return false;
  // In this order, so that no keyword is taken for a shorter one.
  if (keyword.starts_with("conc")) return from_rows(ms.chan_conc, c, row);
  if (keyword.starts_with("mass")) return from_rows(ms.chan_node_mass, c, row);
  if (keyword.starts_with("pointconc")) return from_table(ms.chan_points.chan_point_conc, c, row);
  if (keyword.starts_with("qlatmass")) return from_table(ms.chan_qlat_mass, c, row);
  if (keyword.starts_with("gwmass")) return from_table(ms.chan_gw_mass, c, row);
  if (keyword.starts_with("voksource")) return from_table(ms.chan_vok_source, c, row);
  // "qlatconc": the channels keep no concentration of the lateral inflow.
  return false;
}
