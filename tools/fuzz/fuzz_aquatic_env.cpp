// Fuzz target of the aquatic environment file's table: map names, the id
// count and the id records.
#include <cstdint>

#include "fuzz_support.h"
#include "transport/aquatic_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = torva_fuzz::input_lines(data, size);
  error_record.clear();
  summary_log = nullptr;
  aquatic_env env;
  env.file_name = "aq.env";
  if (!check_aq_env_header(lines)) return 0;
  read_aq_env_map_names(lines, env);
  const int at = read_aq_env_num_ids(lines, env);
  if (at >= 0 && env.NUM_IDS >= 0 && env.NUM_IDS <= aq_env_max_ids) read_aq_env_table(lines, at + 2, env);
  error_record.clear();
  return 0;
}
