// Set-up of the Sacramento accounting: its parameter file, the initial zone
// contents the summary reports, and with the card topo_index the
// topographic index of every cell.
#include "input/mapping_table_file.h"
#include "run/alloc.h"
#include "run/error_record.h"
#include "run/model_state.h"
#include "subsurface/sacramento_file.h"
#include "subsurface/soil_setup.h"
#include "subsurface/topo_index.h"

namespace {

bool compute_topographic_index(model_state& ms) {
  const int n = ms.num_cells;
  if (!ms.elevation || !ms.mask || n < 1) return true;  // no grid: no stream cells to weigh either
  if (!ms.topo_dex) alloc_1d_double(ms.topo_dex, n, "topo_dex");
  if (!ms.topo_dex) {
    report_code(own_message_code);  // the allocation named the array
    return false;
  }
  return topodex(ms.elevation.data(), ms.mask, ms.topo_dex.data(), ms.rows, ms.cols, ms.gridsize);
}

}  // namespace

void init_sacramento(model_state& ms) {
  if (!ms.sacramento) return;
  if (!load_sacramento_file(ms.project.sacramento, ms.num_basins, ms.sac)) return;
  if (ms.project.topo_index && !compute_topographic_index(ms)) return;
  const sac_data& s = ms.sac;
  sac_totals& t = ms.sac_run;
  t.initial = t.current = sac_init_store(s);
  t.capacity = {s.uztwm, s.uzfwm, s.lztwm, s.lzfpm, s.lzfsm};
  t.balance_error = 0.0;
  ms.sac_area = ms.gridsize * ms.gridsize * ms.num_cells;
}
