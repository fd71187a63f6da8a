// Fuzz target of the aquifer's well readers over a 3 x 3 watershed of 100 m
// cells. The first byte picks the file: odd, the GW_FLUXBOUNDTABLE file of
// static fluxes (bit 1: cell 5 of boundary type 6 as well, else the card
// alone asks for the file); even, a mapping table file whose WELL_TABLE
// table is read, its index map as it names it (bit 1: the TIME_SERIES_INDEX
// table is read first from the same file). The rest is the file.
#include <cstdint>
#include <memory>

#include "fuzz_model.h"
#include "fuzz_support.h"
#include "run/subsurface_setup_view_of.h"
#include "subsurface/groundwater_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  file_handle input;
  if (!torva_fuzz::open_input(data + 1, size - 1, input)) return 0;
  close_file_handle(input);
  std::unique_ptr<model_state> ms = torva_fuzz::small_model();
  ms->gridsize = 100.0;
  ms->super_quiet = 1;
  alloc_1d_int(ms->gwbound, 9, "gwbound");
  alloc_1d_double(ms->gw_static_flux, 9, "gw_static_flux");
  const std::string& path = torva_fuzz::input_path();
  if ((mode & 1) != 0) {
    ms->project.gw_fluxboundtable = path;
    ms->general.gw_flux_table_given = 1;
    if ((mode & 2) != 0) ms->gwbound[5] = 6;
  } else {
    ms->project.use_wells = 1;
    ms->project.mapping_table = path;
    ms->time_series_index_loaded = (mode & 2) == 0;
  }
  read_wells(view_of_subsurface_setup(*ms));
  error_record.clear();
  return 0;
}
