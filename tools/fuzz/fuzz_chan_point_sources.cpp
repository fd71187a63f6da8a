// Fuzz target of the channel point-source reader: the input is a
// point-source file for a network of two links and one constituent; every
// block it holds is taken in turn.
#include <cstdint>

#include "channel/chan_input.h"
#include "channel/chan_point_sources.h"
#include "channel/channel_network.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string network = torva_fuzz::side_file("chan", torva_fuzz::two_links);
  static channel_network net;
  static channel_state state;
  static const bool read = [] {
    chan_input_options options;
    options.notices = false;
    options.read_grid_stream = false;
    return read_chan_input(network, options, chan_grid_view{}, net, state);
  }();
  if (!read) return 0;
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  chan_point_sources ps;
  if (open_chan_point_sources(torva_fuzz::input_path(), net, 1, ps))
    for (int block = 0; block < 16 && ps.next_point_time != 0.0; ++block)
      if (!take_chan_point_block(ps)) break;
  error_record.clear();
  return 0;
}
