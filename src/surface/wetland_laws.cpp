/*
 * Copies the run's wetland property records into a list of flow laws indexed by wetland number,
 * one law for each record that the table holds.
 */
#include "surface/wetland_laws.h"

#include <algorithm>

#include "surface/overland_record.h"

std::vector<overland::wetland_law> run_wetland_laws(const overland_record& ov) {
  std::vector<overland::wetland_law> laws;
  if (!ov.wetlands || !ov.wetland_mask || !ov.wetland_props) return laws;
  // A count of 5 with 4 table entries gives laws 1..3.
  const int count = std::max(0, std::min<int>(ov.wetland_count, static_cast<int>(ov.wetland_props.size()) - 1));
  laws.resize(static_cast<std::size_t>(count) + 1);
  for (int w = 1; w <= count; ++w) {
    const wetland_props& p = ov.wetland_props[w];
    laws[w] = overland::wetland_law{p.dw, p.kw, p.ds, p.ks, p.nw};
  }
  return laws;
}
