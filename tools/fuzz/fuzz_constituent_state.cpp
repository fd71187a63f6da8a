// Fuzz target of the reader of the constituent state a run writes beside its
// hot starts: the first byte picks the stores the run holds (bit 0 the soil
// column of two layers, bit 1 the eroded surface of two sediment classes
// with the contaminant sorbed to it); the rest is the state file of two
// contaminants over a 3 x 3 watershed of 10 m cells under 1 cm of water,
// read as a continued run's set-up reads it beside READ_OV_HOTSTART.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "run/constituents_view_of.h"
#include "run/model_state.h"
#include "subsurface/infil_method.h"
#include "transport/constituent_arrays.h"
#include "transport/constituent_hot_start.h"

namespace {

constexpr int cells = 9;

std::unique_ptr<model_state> run_state(bool soil, bool sediment, const std::string& hot_start) {
  auto ms = init_model_state();
  ms->grid_record::rows = ms->grid_record::cols = 3;
  ms->num_cells = cells;
  ms->gridsize = 10.0;
  ms->ov_con_trans = ms->project.ov_con_trans = 1;
  ms->project.read_ov_hotstart_on = 1;
  ms->project.read_ov_hotstart = hot_start;
  ms->project.read_sm_hotstart_on = soil ? 1 : 0;
  ms->project.soil_con_trans = soil ? 1 : 0;
  ms->project.sediment_contam = sediment ? 1 : 0;
  ms->infil = &infil_method_of(infil_type::green_ampt);
  ms->num_soil_layers = soil ? 2 : 0;
  alloc_1d_double(ms->ov_depth, cells, "ov_depth");
  for (std::size_t k = 1; k <= cells; ++k) ms->ov_depth[k] = 0.01;
  if (sediment) {
    ms->project.soil_erosion = 1;
    ms->project.soil_erosion_value = 1;
    ms->sed_options.num_sed_classes = 2;
    ms->ov_sediment = std::make_unique<ov_sed>();
    alloc_3d_double(cells, 2, 4, ms->ov_sediment->vol_sed, "vol_sed");
  }
  alloc_constituent_arrays(view_of_constituents(*ms), 2, cells, 0);
  return ms;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool soil = (data[0] & 1) != 0, sediment = (data[0] & 2) != 0;
  file_handle file;
  if (!torva_fuzz::open_input(data + 1, size - 1, file)) return 0;
  close_file_handle(file);
  // The hot start's name; the state stands beside it.
  const std::string hot_start = torva_fuzz::input_path() + "_hot";
  std::unique_ptr<model_state> ms = run_state(soil, sediment, hot_start);
  const std::string state = constituent_state_read(ms->project).name;
  std::rename(torva_fuzz::input_path().c_str(), state.c_str());
  error_record.clear();
  load_constituent_state(view_of_constituents(*ms));
  std::remove(state.c_str());
  error_record.clear();
  return 0;
}
