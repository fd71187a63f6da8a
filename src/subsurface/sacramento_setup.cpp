// Set-up of the Sacramento accounting: its parameter file, the initial zone
// contents the summary reports, and with the card topo_index the
// topographic index of every cell.
#include "input/mapping_table_file.h"
#include "base/alloc.h"
#include "base/error_record.h"
#include "subsurface/soil_view.h"
#include "subsurface/sacramento_file.h"
#include "subsurface/soil_setup.h"
#include "subsurface/topo_index.h"

namespace {

bool compute_topographic_index(const soil_view& v) {
  const int n = v.grid.num_cells;
  if (!v.overland.elevation || !v.grid.mask || n < 1) return true;  // no grid: no stream cells to weigh either
  if (!v.soil.topo_dex) alloc_1d_double(v.soil.topo_dex, n, "topo_dex");
  if (!v.soil.topo_dex) {
    report_code(own_message_code);  // the allocation named the array
    return false;
  }
  return topodex(v.overland.elevation.data(), v.grid.mask, v.soil.topo_dex.data(), v.grid.rows, v.grid.cols, v.clock.gridsize);
}

}  // namespace

void init_sacramento(const soil_view& v) {
  if (!v.soil.sacramento) return;
  if (!load_sacramento_file(v.project.sacramento, v.soil.num_basins, v.soil.sac)) return;
  if (v.project.topo_index && !compute_topographic_index(v)) return;
  const sac_data& s = v.soil.sac;
  sac_totals& t = v.soil.sac_run;
  t.initial = t.current = sac_init_store(s);
  t.capacity = {s.uztwm, s.uzfwm, s.lztwm, s.lzfpm, s.lzfsm};
  t.balance_error = 0.0;
  v.soil.sac_area = v.clock.gridsize * v.clock.gridsize * v.grid.num_cells;
}
