// Fuzz target of the stream mapping table reader: the input is the mapping
// table file; its stream index map is a fixed one for two links, written to
// "fuzz_stream.map" in the working folder (the name the seeds give).
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "input/stream_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool map_written = [] {
    std::FILE* out = std::fopen("fuzz_stream.map", "wb");
    if (out == nullptr) return false;
    std::fputs("STREAM_MAP\nLINKS 2\n1\n2\n", out);
    return std::fclose(out) == 0;
  }();
  if (!map_written) return 0;
  file_handle file;
  if (!torva_fuzz::open_input(data, size, file)) return 0;
  close_file_handle(file);
  static const int nodes[] = {0, 3, 4};
  stream_network net;
  net.links = 2;
  net.max_nodes = 4;
  net.node_counts = nodes;
  std::vector<double> a(net.output_size()), b(net.output_size());
  for (int kind = stream_kind_roughness; kind <= stream_kind_dispersion; ++kind)
    read_stream_mapping_table(torva_fuzz::input_path(), kind, {a, b, {}, {}}, net);
  error_record.clear();
  return 0;
}
