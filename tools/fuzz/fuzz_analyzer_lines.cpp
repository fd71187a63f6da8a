// Fuzz target of the analyzer file's line parser (card ANALYZERS): every
// line of the input is taken as an analyzer line, its kind and then its
// fields and letters.
#include <cstdint>
#include <string>

#include "calibration/analyzer_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::string line : torva_fuzz::input_lines(data, size)) {
    std::string token, why;
    parse_analyzer_kind(line, token);
    analyzer_fields fields;
    if (parse_analyzer_fields(line, fields, why)) {
      parse_when_letters(line);
      parse_output_letters(line);
    }
  }
  return 0;
}
