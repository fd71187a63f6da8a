// Fuzz target of the Richards soil readers over a 3 x 3 watershed whose
// cells all hold soil type 7. The first byte picks the form and the run:
// bit 0 the mapping-table form (the table found after its card line, as
// the run finds it) or the soil file, bit 1 the Havercamp or the
// Brooks-Corey curve, bit 2 a long-term run (the file's evapotranspiration
// values), bit 3 a water table (the columns reach down to the aquifer).
// The rest is the file.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_model.h"
#include "fuzz_support.h"
#include "input/mapping_table_file.h"
#include "input/mapping_table_special.h"
#include "run/subsurface_setup_view_of.h"
#include "subsurface/richards_soil_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  file_handle input;
  if (!torva_fuzz::open_input(data + 1, size - 1, input)) return 0;
  std::unique_ptr<model_state> ms = torva_fuzz::small_model();
  ms->long_term = (mode & 4) != 0;
  ms->water_table = (mode & 8) != 0;
  ms->project.aquifer_delta_z = 0.1;
  alloc_1d_double(ms->elevation, 9, "elevation");
  alloc_1d_double(ms->bottom_elev, 9, "bottom_elev");
  for (int k = 1; k <= 9; ++k) {
    ms->elevation[static_cast<std::size_t>(k)] = 10.0;
    ms->bottom_elev[static_cast<std::size_t>(k)] = 8.0;
  }
  if (ms->long_term)
    for (array1d<double>* a : {&ms->et_albedo, &ms->et_veg_height, &ms->et_trans_coef, &ms->et_canopy_res})
      alloc_1d_double(*a, 9, "et");
  const std::vector<int> soil(10, 7);
  const int curve = (mode & 2) != 0 ? 2 : 1;
  const subsurface_setup_view v = view_of_subsurface_setup(*ms);
  const std::string& path = torva_fuzz::input_path();
  if ((mode & 1) == 0) {
    read_richards_soil_file(v, input, "soil.txt", curve, soil);
    close_file_handle(input);
  } else {
    close_file_handle(input);
    mapping_file file;
    if (open_mapping_file(file, path)) {
      if (locate_table(file, richards_table_card(curve)).card_found)
        read_richards_soil_table(v, file.handle, curve, soil, path, file.line_number);
      close_mapping_file(file);
    }
  }
  error_record.clear();
  return 0;
}
