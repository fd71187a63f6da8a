// Fuzz target of the precipitation event parser and the conversion of its
// records into rates: every event of the input is read in turn.
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "run/model_state.h"
#include "surface/precip_event.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<model_state> ms = init_model_state();
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  precip_input& pin = ms->precip_in;
  pin.event_cards = 0;
  for (int event = 0; event < 8; ++event) {
    int records = 0;
    if (parse_precip_event(file, pin, ms->precip_dates, records) != precip_event_read) break;
    convert_records_to_rates(pin, ms->precip_dates, records);
  }
  close_file_handle(file);
  error_record.clear();
  return 0;
}
