// Fuzz target of the weather file readers: the first byte picks the format
// (ZUB, SAMSON or NCDC), the rest is the file; after the count pass every
// record is read.
#include <cstdint>

#include "fuzz_support.h"
#include "weather/hmet_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr hmet_format formats[] = {hmet_format::zub, hmet_format::samson, hmet_format::ncdc};
  const hmet_format format = formats[data[0] % 3];
  file_handle file;
  if (!torva_fuzz::open_input(data + 1, size - 1, file)) return 0;
  hmet_weather weather;
  hmet_reader reader;
  if (read_hmet(file, 1, format, weather, reader, true) == 0)
    for (int counter = 2; counter < 100000; ++counter)
      if (read_hmet(file, counter, format, weather, reader, true) == -1) break;
  close_file_handle(file);
  error_record.clear();
  return 0;
}
