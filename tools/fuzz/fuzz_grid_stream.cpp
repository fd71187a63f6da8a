// Fuzz target of the grid-stream reader: the input is a grid-stream file
// for a network of two links over a 3 x 3 watershed.
#include <cstdint>

#include "channel/chan_input.h"
#include "channel/channel_network.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string network = torva_fuzz::side_file("chan", torva_fuzz::two_links);
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  chan_input_options options;
  options.notices = false;
  options.read_grid_stream = true;
  options.grid_stream_file = torva_fuzz::input_path();
  channel_network net;
  channel_state state;
  read_chan_input(network, options, torva_fuzz::small_chan_grid(), net, state);
  error_record.clear();
  return 0;
}
