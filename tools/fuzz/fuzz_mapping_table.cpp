// Fuzz target of the mapping table reader: the input is a mapping table file
// over a 3 x 3 watershed; its index maps are whatever it names (the seeds
// name theirs beside them). Every table it may hold is asked for: each of
// the common layout, the wetlands, the sediment classes with the soil
// erosion properties of as many classes, and the contaminant block.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz_model.h"
#include "fuzz_support.h"
#include "input/mapping_table_special.h"
#include "input/mapping_tables.h"
#include "run/input_view_of.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  std::unique_ptr<model_state> ms = torva_fuzz::small_model();
  ms->time_series_index_loaded = 1;
  std::array<std::vector<double>, max_table_outputs> cells;
  table_outputs outputs;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    cells[k].assign(10, 0.0);
    outputs[k] = cells[k];
  }
  const std::string& path = torva_fuzz::input_path();
  // Each table read afresh after the last one's failure.
  for (int card = mapping_card_roughness; card <= mapping_card_vok_soil_koc; ++card) {
    if (card == mapping_card_sediments || card == mapping_card_soil_erosion || card == mapping_card_richards_havercamp ||
        card == mapping_card_richards_brooks || card == mapping_card_contaminant_transport ||
        card == mapping_card_material_index || card == mapping_card_time_series_index ||
        card == mapping_card_well_table || card == mapping_card_wetland_properties)
      continue;
    std::array<double, 4> precip{};
    const bool species = card == mapping_card_vok_n || card == mapping_card_vok_p || card == mapping_card_vok_oth;
    read_mapping_table(view_of_input(*ms), path, card, outputs, species ? 3 : 0,
                       species ? std::span<double>(precip) : std::span<double>());
    error_record.clear();
  }
  {
    int wetland_count = 0;
    array1d<wetland_props> wetlands;
    array1d<int> wetland_mask;
    alloc_1d_int(wetland_mask, 9, "wetland_mask");
    read_wetland_table(view_of_input(*ms), path, wetland_count, wetlands, wetland_mask);
    error_record.clear();
  }
  {
    ov_sed sed;
    int classes = 0;
    read_sediment_table(path, classes, sed);
    if (!error_record.stop && classes >= 1 && classes <= 20) {
      for (auto* a : {&sed.tc_coeff, &sed.tc_exp, &sed.tc_crit, &sed.splash_K, &sed.detach_coef, &sed.detach_exp,
                      &sed.detach_crit, &sed.sed_K})
        alloc_1d_double(*a, 9, "erosion");
      alloc_3d_double(9, classes, 4, sed.sed_fract, "sed_fract");
      read_soil_erosion_table(view_of_input(*ms), path, sed, classes);
    }
    error_record.clear();
  }
  {
    std::array<safe_array_2d<double>, 8> arrays;
    safe_array<double> precip_conc, partition;
    std::vector<std::string> descriptions, names;
    int count = -1;
    contaminant_outputs out;
    for (std::size_t k = 0; k < arrays.size(); ++k) out.cell_arrays[k] = &arrays[k];
    out.precip_conc = &precip_conc;
    out.water_soil_partition_coef = &partition;
    out.descriptions = &descriptions;
    out.output_names = &names;
    out.constituent_count = &count;
    read_contaminant_table(view_of_input(*ms), path, out);
    contaminant_output_declarations(path);
    error_record.clear();
  }
  return 0;
}
