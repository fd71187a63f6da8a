// Fuzz target of the channel hot-start reader: with an odd first byte the
// input is a depth file (".dht": the nodes' lines, then the lakes' lines)
// of a network of a channel lake and two trapezoid links over a 3 x 3
// watershed, with an even first byte a discharge file (".qht") of it.
#include <cstdint>
#include <string>
#include <vector>

#include "channel/chan_hotstart.h"
#include "channel/chan_input.h"
#include "channel/channel_network.h"
#include "fuzz_support.h"

namespace {

// A lake flooding up to two cells, feeding two trapezoid links.
constexpr const char* lake_network =
    "TORVA_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS 3\nMAXNODES 4\nCONNECT 1 2 0\nCONNECT 2 3 1 1\n"
    "CONNECT 3 0 1 2\nLINK 1\nLAKE\nNODES 1\nMINWSE 9.0\nINITWSE 10.5\nMAXWSE 13.0\nNUMPTS 2\n1 1 1 2\n"
    "LINK 2\nTRAPEZOID\nDX 100\nNODES 3\nMANNINGS_N 0.04\nLINK 3\nTRAPEZOID\nDX 50\nNODES 4\nMANNINGS_N 0.03\n"
    "LINK 2\nNODE 1\nELEV 9\nXSEC\nBOTTOM_WIDTH 2\nBANKFULL_DEPTH 1\nSIDE_SLOPE 1\nNODE 3\nELEV 8\n"
    "LINK 3\nNODE 1\nELEV 8\nXSEC\nBOTTOM_WIDTH 1\nBANKFULL_DEPTH 0.5\nSIDE_SLOPE 2\nNODE 4\nELEV 7\n";

struct network {
  array1d<double> ground;
  channel_network net;
  channel_state state;
  bool ok = false;
};

// Read once; every input fills the same state (a fill clears the lakes'
// cells it sets).
network& lake_net() {
  static network* n = [] {
    auto* made = new network;
    alloc_1d_double(made->ground, 9, "fuzz");
    for (int c = 1; c <= 9; ++c) made->ground[static_cast<std::size_t>(c)] = 10.0 + 0.1 * c;
    chan_grid_view grid = torva_fuzz::small_chan_grid();
    grid.elevation = &made->ground;
    grid.grid_size = 10.0;
    chan_input_options options;
    options.notices = false;
    options.read_grid_stream = false;
    made->ok =
        read_chan_input(torva_fuzz::side_file("lake_chan", lake_network), options, grid, made->net, made->state);
    for (array2d<double>* a : {&made->state.chan_depth, &made->state.area, &made->state.qp, &made->state.yp})
      if (!*a) alloc_2d_double(made->net.node_extent, made->net.link_extent, *a, "fuzz");
    return made;
  }();
  return *n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  network& n = lake_net();
  error_record.clear();
  summary_log = nullptr;
  if (!n.ok) return 0;
  const std::vector<std::string> lines = torva_fuzz::input_lines(data + 1, size - 1);
  channel_state& state = n.state;
  if (data[0] & 1) {
    const hotstart_fill fill = fill_chan_hotstart(lines, "fuzz.dht", n.net, state, 10.9);
    if (fill.ok)
      fill_chan_lakes(fill.lines, fill.lakes_from, "fuzz.dht", {torva_fuzz::small_mask(), 100.0, &n.ground, 10.9},
                      n.net, state);
  } else {
    fill_chan_hotstart_discharge(lines, "fuzz.qht", n.net, state);
  }
  error_record.clear();
  return 0;
}
