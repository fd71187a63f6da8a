#include "subsurface/soil_checks.h"

#include "input/raster_map.h"
#include "run/error_record.h"
#include "run/file_handle.h"
#include "run/model_state.h"

void stop_soil_setup(const std::string& explanation) {
  print_message(summary_log, explanation);
  error_record.set(own_message_code);
  report_error(error_record);
}

bool read_soil_map_second(model_state& ms, file_handle& file, const std::string& name, std::span<double> values) {
  const bool ok = read_grid_map(ms, file, name, map_kind_real_second, int_grid_ref(ms.mask), {}, values, {});
  close_file_handle(file);
  return ok;
}

bool soil_table_present(const model_state& ms, int checklist_entry) {
  return ms.project.mapping_table_on != 0 &&
         ms.mapping_table_presence[static_cast<std::size_t>(checklist_entry)] != 0;
}
