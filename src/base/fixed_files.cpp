/*
 * Proves at compile time that each row sits at its enum's index, which the unchecked lookup by
 * enum relies on.
 */
#include "base/fixed_files.h"

#include <cstdio>

namespace {

constexpr bool in_order() {
  for (std::size_t i = 0; i < fixed_files.size(); ++i)
    if (static_cast<std::size_t>(fixed_files[i].id) != i) return false;
  return true;
}
static_assert(in_order(), "the rows of the fixed files follow the order of fixed_file");

}  // namespace

std::string fixed_name(fixed_file f, int process) {
  const fixed_file_row& row = fixed_files[static_cast<std::size_t>(f)];
  if (!row.numbered) return row.name;
  char name[64];
  // Process 3 turns "%d_cost.out" into "3_cost.out".
  std::snprintf(name, sizeof name, row.name, process);
  return name;
}
