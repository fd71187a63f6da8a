// Fuzz target of the superlink network reader with its grid-pipe file:
// with an odd first byte the input is the network file (the grid-pipe file
// a fixed one), with an even first byte the input is the grid-pipe file of
// a fixed network. The pipes are cut into computational pipes when the
// input's size is odd.
#include <cstdint>

#include "fuzz_support.h"
#include "sewer/superlink_network.h"
#include "sewer/superlink_reader.h"

namespace {

constexpr const char* network_text =
    "SJUNC 1 10.0 8.0 1.0 0 1 1 0 0\nSJUNC 2 9.0 7.0 1.0 500 1 3 0 0\nCONNECT 1 1 2\nSLINK 1 2\n"
    "NODE 1 10.0 8.0 0 0 1 1 0 0\nNODE 2 9.5 7.5 0 0 1 2 0 0\nNODE 3 9.0 7.0 0 0 1 3 0 0\n"
    "PIPE 1 1 0.2 0 0.005 0.013 100 1.5 20\nPIPE 2 1 0.2 0 0.005 0.013 100 1.5 20\n";
constexpr const char* grid_pipe_text =
    "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 1 1\nNUMPIPES 1\nSPIPE 1 1 0.75\nCELLIJ 1 2\nNUMPIPES 2\n"
    "SPIPE 1 1 0.25\nSPIPE 1 2 1.0\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string network = torva_fuzz::side_file("net", network_text);
  static const std::string grid_pipe = torva_fuzz::side_file("gpi", grid_pipe_text);
  if (size < 1) return 0;
  const bool fuzz_network = (data[0] & 1) != 0;
  file_handle input;
  if (!torva_fuzz::open_input(data + 1, size - 1, input)) return 0;
  file_handle other;
  if (!open_file_handle(other, fuzz_network ? grid_pipe : network, "r")) return 0;
  superlink_grid_view grid;
  grid.mask = &torva_fuzz::small_mask();
  grid.rows = grid.cols = 3;
  superlink_network net;
  read_superlink_file(fuzz_network ? input : other, fuzz_network ? other : input, net, grid,
                      static_cast<int>(size % 2), "grid.gpi");
  close_file_handle(input);
  close_file_handle(other);
  error_record.clear();
  return 0;
}
