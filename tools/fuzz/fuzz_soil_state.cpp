// Fuzz target of the soil hot start's state file reader: the first byte
// picks the infiltration method (Green-Ampt, redistribution, layered soils,
// Richards columns of four 10 cm nodes) and whether the aquifer is
// simulated; the rest is the state file beside the moisture map of a 3 x 3
// watershed of 10 m cells, read as a run's set-up reads it and placed
// (the stores, the water in transit, the values behind the maps in full).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "run/cell_arrays.h"
#include "run/model_state.h"
#include "run/soil_view_of.h"
#include "run/subsurface_setup_view_of.h"
#include "subsurface/infil_method.h"
#include "subsurface/soil_hot_state.h"

namespace {

constexpr int cells = 9;
constexpr int nodes = 4;
constexpr std::array<infil_type, 4> methods = {infil_type::green_ampt, infil_type::redist, infil_type::layered,
                                               infil_type::richards};

const infil_method* method_of(infil_type type) {
  for (const infil_method& m : infil_methods())
    if (m.type == type) return &m;
  return nullptr;
}

// A run's state as set-up leaves it before the hot start: the grid, the
// method's cell arrays, its soil (porosity 0.45, a zone of 40 cm, a top
// layer of 10 cm) and, over the aquifer, the ground 10 m above its bottom.
std::unique_ptr<model_state> run_state(infil_type type, bool aquifer) {
  auto ms = std::make_unique<model_state>();
  ms->grid_record::rows = ms->grid_record::cols = 3;
  ms->num_cells = cells;
  ms->gridsize = 10.0;
  ms->time_step = 60.0;
  ms->infil = method_of(type);
  ms->gw_simulation = aquifer ? 1 : 0;
  ms->water_table = aquifer ? 1 : 0;
  ms->project.read_sm_hotstart_on = 1;
  ms->soil_moist_depth = 40.0;
  ms->top_layer_depth = 10.0;
  alloc_cell_arrays(*ms);
  for (std::size_t k = 1; k <= cells; ++k) {
    if (ms->soil_porosity) ms->soil_porosity[k] = 0.45;
    if (ms->ksat) ms->ksat[k] = 1e-6;
    if (ms->cap_head) ms->cap_head[k] = 0.1;
    if (ms->elevation) ms->elevation[k] = 110.0;
    if (ms->bottom_elev) ms->bottom_elev[k] = 100.0;
    if (ms->elevgw) ms->elevgw[k] = 105.0;
    if (ms->sm_depth) ms->sm_depth[k] = 40.0;
  }
  if (type == infil_type::richards) {
    for (array2d<double>* a : {&ms->PHEAD, &ms->KHEAD, &ms->THETA, &ms->WATCAP, &ms->WATFLUX, &ms->SOURCE, &ms->DZ,
                               &ms->KS, &ms->THETAS, &ms->THETAR, &ms->THETAWP, &ms->THETAFC, &ms->LAM, &ms->BP,
                               &ms->thehac, &ms->BChc})
      alloc_2d_double(cells, nodes, *a, "column");
    for (std::size_t k = 1; k <= cells; ++k) {
      if (ms->numcells) ms->numcells[k] = nodes;
      for (std::size_t j = 0; j <= nodes; ++j) {
        ms->DZ[k][j] = 10.0;
        ms->KS[k][j] = 1.0;
        ms->THETAS[k][j] = 0.45;
        ms->THETAR[k][j] = 0.05;
        ms->LAM[k][j] = 0.3;
        ms->BP[k][j] = 20.0;
        ms->THETA[k][j] = 0.2;
      }
    }
  }
  return ms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const infil_type type = methods[data[0] % methods.size()];
  const bool aquifer = (data[0] / methods.size()) % 2 == 1;
  // The map beside the state file: its name with ".state" is the input.
  file_handle file;
  if (!torva_fuzz::open_input(data + 1, size - 1, file)) return 0;
  close_file_handle(file);
  const std::string map = torva_fuzz::input_path() + "_map";
  std::rename(torva_fuzz::input_path().c_str(), soil_state_file_name(map).c_str());
  std::unique_ptr<model_state> ms = run_state(type, aquifer);
  if (ms->infil == nullptr || error_record.stop) return 0;
  error_record.clear();
  if (load_soil_hot_state(view_of_subsurface_setup(*ms), map) && !error_record.stop) {
    restore_soil_hot_stores(view_of_soil(*ms));
    place_map_values_in_full(view_of_soil(*ms));
    place_exchange_transit(ms->hot_state, *ms, cells, false);
  }
  std::remove(soil_state_file_name(map).c_str());
  error_record.clear();
  return 0;
}
