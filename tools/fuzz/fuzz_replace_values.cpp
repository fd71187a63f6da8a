// Fuzz target of the replacement-value readers. First byte odd: the input
// is a parameter list (REPLACE_PARAMS); even: a value table (REPLACE_VALS)
// for a fixed list of an int, a real and a text pair. The pairs are then
// put into a line as a project's line takes them.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "input/replace_values.h"
#include "input/run_carryover.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool params = (data[0] & 1) != 0;
  file_handle file;
  if (!torva_fuzz::open_input(data + 1, size - 1, file)) return 0;
  close_file_handle(file);
  run_carryover carry;
  const carryover_scope installed(carry);
  if (params) {
    read_replace_params(torva_fuzz::input_path());
  } else {
    static const std::string list = torva_fuzz::side_file("params", "3\n[n] \"%.4f\"\n[k] \"%d\"\n[name] \"%s\"\n");
    if (read_replace_params(list)) read_replace_values(torva_fuzz::input_path());
  }
  std::string line = "MANNING_N [n] [k] [name] [missing";
  replace_pairs_in_line(line);
  free_replace_list();
  error_record.clear();
  return 0;
}
