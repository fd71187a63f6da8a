// The constituent index space: growing every per-constituent array by the
// contaminants of the contaminant block or by the nutrient species.
#pragma once

#include <array>

#include "base/cards.h"
#include "transport/constituents_record.h"
#include "transport/sediment_record.h"

// What the arrays are grown in: the constituents record, with the cards and
// the sediment classes that size it. A process view holding the three
// (constituents_view, constituents_setup_view) converts.
struct constituent_arrays_target {
  constituents_record& constituents;
  const sediment_record& sediment;
  const project_cards& project;
  template <class View>
  constituent_arrays_target(const View& v)  // NOLINT: a view converts implicitly
      : constituents(v.constituents), sediment(v.sediment), project(v.project) {}
};

// Rows the nutrient call adopts from the nutrient records (their owners keep
// them): per aquatic species in species order the concentration, the
// equilibrium concentration and the mass rows ([0..cells] each), and the 13
// soil pools in pool-list order ([0..cells][0..layers] each). A null entry,
// or no record at all, gives an owned zero row or slice instead.
struct vok_constituent_rows {
  std::array<double*, 9> conc{}, maxconc{}, mass{};
  std::array<double**, 13> soil_pools{};
};

// Grows every per-constituent array by n contaminants (vok_call 0), or by
// the nine nutrient aquatic species and, with soil constituent transport,
// the four soil-only pools (vok_call 1; n is then ignored). cells is N. The
// first call also makes the per-cell work arrays. The contaminant call adds
// no row to the arrays the contaminant block reader has filled.
void alloc_constituent_arrays(const constituent_arrays_target& v, int n, int cells, int vok_call,
                              const vok_constituent_rows* vok_rows = nullptr);

// The soil-only pools of the nutrient call: 4 with soil constituent
// transport and nutrients both on, else 0.
int vok_soil_only_pools(const constituent_arrays_target& v);
