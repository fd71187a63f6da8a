#include "surface/wetland_laws.h"

#include <algorithm>

#include "run/model_state.h"

std::vector<overland::wetland_law> run_wetland_laws(const model_state& ms) {
  std::vector<overland::wetland_law> laws;
  if (!ms.wetlands || !ms.wetland_mask || !ms.wetland_props) return laws;
  const int count = std::max(0, std::min<int>(ms.wetland_count, static_cast<int>(ms.wetland_props.size()) - 1));
  laws.resize(static_cast<std::size_t>(count) + 1);
  for (int w = 1; w <= count; ++w) {
    const wetland_props& p = ms.wetland_props[w];
    laws[w] = overland::wetland_law{p.dw, p.kw, p.ds, p.ks, p.nw};
  }
  return laws;
}
