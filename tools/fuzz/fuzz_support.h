// What the reader fuzz targets share: the input bytes as a file on disk,
// opened through the run's file handles, and a clean error record.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "channel/chan_input.h"
#include "base/alloc.h"
#include "base/error_record.h"
#include "base/file_handle.h"

namespace torva_fuzz {

// One temporary file per process, rewritten with every input.
inline const std::string& input_path() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/torva_fuzz_" + std::to_string(getpid());
  }();
  return path;
}

// Writes the bytes to the input file and opens it for reading.
inline bool open_input(const std::uint8_t* data, std::size_t size, file_handle& handle) {
  std::FILE* out = std::fopen(input_path().c_str(), "wb");
  if (out == nullptr) return false;
  if (size > 0) std::fwrite(data, 1, size, out);
  std::fclose(out);
  error_record.clear();
  summary_log = nullptr;
  return open_file_handle(handle, input_path(), "r");
}

// A fixed file beside the input (a network or map the fuzzed file refers
// to), written once per process under `tag`; returns its path.
inline std::string side_file(const std::string& tag, const std::string& text) {
  const std::string path = input_path() + "_" + tag;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out != nullptr) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
  }
  return path;
}

// The input bytes as text lines (line ends removed), as the line readers
// hand them over.
inline std::vector<std::string> input_lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back() += static_cast<char>(data[i]);
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// A watershed of 3 x 3 cells numbered 1..9 row by row, over
// [0..4][0..4] with a border of zeros.
inline const array2d<int>& small_mask() {
  static const array2d<int> mask = [] {
    array2d<int> m = array2d<int>::make_contiguous(5, 5);
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) m[static_cast<std::size_t>(r)][c] = (r - 1) * 3 + c;
    return m;
  }();
  return mask;
}

// The channel reader's view of that watershed.
inline chan_grid_view small_chan_grid() {
  chan_grid_view grid;
  grid.rows = grid.cols = 3;
  grid.mask = &small_mask();
  grid.num_cells = 9;
  return grid;
}

// A channel network of two trapezoid links (3 and 4 points) for the
// readers that refer to one.
inline constexpr const char* two_links =
    "TORVA_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS 2\nMAXNODES 4\nCONNECT 1 2 0\nCONNECT 2 0 1 1\n"
    "LINK 1\nTRAPEZOID\nDX 100\nNODES 3\nMANNINGS_N 0.04\nLINK 2\nTRAPEZOID\nDX 50\nNODES 4\nMANNINGS_N 0.03\n"
    "LINK 1\nNODE 1\nELEV 10\nNODE 2\nELEV 9\nXSEC\nBOTTOM_WIDTH 2\nBANKFULL_DEPTH 1\nSIDE_SLOPE 1\nNODE 3\n"
    "ELEV 8\nLINK 2\nNODE 1\nELEV 8\nXSEC\nBOTTOM_WIDTH 1\nBANKFULL_DEPTH 0.5\nSIDE_SLOPE 2\nNODE 2\nELEV 7.7\n"
    "NODE 3\nELEV 7.3\nNODE 4\nELEV 7\n";

}  // namespace torva_fuzz

// The readers' messages would only slow the runs down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("TORVA_FUZZ_VERBOSE") == nullptr) std::freopen("/dev/null", "w", stdout);
  return 0;
}
