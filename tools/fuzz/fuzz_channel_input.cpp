// Fuzz target of the channel input reader: the input is a channel input
// file over a 3 x 3 watershed; the grid-stream file is not read.
#include <cstdint>

#include "channel/chan_input.h"
#include "channel/channel_network.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  chan_input_options options;
  options.notices = false;
  options.read_grid_stream = false;
  options.chan_mesh = size % 2 == 1;
  channel_network net;
  channel_state state;
  read_chan_input(torva_fuzz::input_path(), options, torva_fuzz::small_chan_grid(), net, state);
  error_record.clear();
  return 0;
}
