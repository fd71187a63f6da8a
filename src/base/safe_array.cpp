/*
 * Prints the array templates' error messages and shortens array names; the messages go straight to
 * std::printf, so global_quiet does not silence them.
 */
#include "base/safe_array.h"

#include <cstdio>

namespace safe_array_detail {

void report_bad_pointers_1d(const std::string& name) {
  std::printf("\n\nError!! Bad pointers found in array %s.\n\n", name.c_str());
}

void report_bad_pointers_2d() { std::printf("\n\nError!! Bad pointers found in 2D array.\n\n"); }

void report_bad_pointers_3d() { std::printf("\n\nError!!!  Bad pointers found in 3D array.\n\n"); }

void report_bad_range(const std::string& name) {
  std::printf("Error: bad range addressed in array %s\n", name.c_str());
}

void report_alloc_failed(const std::string& name) {
  std::printf("Error allocating memory for variable %s\n", name.c_str());
}

std::string clip_name(std::string_view name) {
  // The result owns its characters, so the caller's buffer may go; a 60-character name keeps its
  // first 50.
  return std::string(name.substr(0, safe_array_name_length));
}

}  // namespace safe_array_detail
