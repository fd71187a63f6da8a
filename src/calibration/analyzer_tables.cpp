#include "calibration/analyzer_tables.h"

#include <algorithm>

#include "calibration/analyzer_view.h"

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
int channel_constituent_count(const constituents_record& constituents) {
  if (!constituents.chan_contam_ready) return 0;
  return std::max(std::min(constituents.num_constituents, constituents.constituent_type.size), 0);
}

bool channel_constituent_row(const analyzer_view& v, std::string_view keyword, int c, constituent_row& row) {
  row = {};
  const constituents_record& k = v.constituents;
  if (c < 1 || c > channel_constituent_count(k)) return false;
  // In this order, so that no keyword is taken for a shorter one.
  if (keyword.starts_with("conc")) return from_rows(k.chan_conc, c, row);
  if (keyword.starts_with("mass")) return from_rows(k.chan_node_mass, c, row);
  if (keyword.starts_with("pointconc")) return from_table(v.channel.chan_points.chan_point_conc, c, row);
  if (keyword.starts_with("qlatmass")) return from_table(k.chan_qlat_mass, c, row);
  if (keyword.starts_with("gwmass")) return from_table(k.chan_gw_mass, c, row);
  if (keyword.starts_with("voksource")) return from_table(k.chan_vok_source, c, row);
  // "qlatconc": the channels keep no concentration of the lateral inflow.
  return false;
}
