// A small channel network shared by the suites that need one: the
// two-trapezoid network of tests/data/channel (link 1 with computational
// nodes 1..2 flowing into link 2 with nodes 1..3, node extent 5).
#pragma once

#include <string>

#include "channel/chan_input.h"
#include "channel/channel_network.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace torva_test {

// Reads the network quietly, without lakes or the grid-stream file; the
// console text goes to `console`.
inline bool read_two_trapezoids(channel_network& net, channel_state& st, std::string& console) {
  chan_input_options options;
  options.notices = false;
  options.read_grid_stream = false;
  stdout_capture out;
  const bool ok = read_chan_input(std::string(TORVA_TEST_DATA) + "/channel/two_trapezoids.chan", options,
                                  chan_grid_view{}, net, st);
  console = out.finish();
  return ok;
}

// A clean start for a test (no pending error, no summary file, default file
// naming), then the network as read_two_trapezoids reads it.
inline bool start_with_two_trapezoids(channel_network& net, channel_state& st, std::string& console) {
  error_record.clear();
  summary_log = nullptr;
  reset_file_naming();
  return read_two_trapezoids(net, st, console);
}

}  // namespace torva_test
