/*
 * Turns the text of a thread setting, or failing that the affinity mask, into a team size of at
 * least 1. Zero is kept free to mean refused, which startup_threads relies on when it checks each
 * list entry with parse_thread_count.
 */
#include "base/thread_count.h"

#include <cctype>
#include <omp.h>
#include <sched.h>

int parse_thread_count(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  std::size_t end = text.size();
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (i == end) return 0;
  long long value = 0;
  for (; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isdigit(c)) return 0;
    value = value * 10 + (c - '0');
    // Tested after each digit, so value cannot overflow however long the text is.
    if (value > 1'000'000) return 0;  // no machine has so many threads
  }
  return static_cast<int>(value);
}

int affinity_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int n = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  // Falls back on the runtime's count when the mask cannot be read.
  if (n < 1) n = omp_get_num_procs();
  return n > 1 ? n : 1;
}

int startup_threads(const char* omp_num_threads, int processors, std::string& error) {
  error.clear();
  if (omp_num_threads == nullptr) return processors > 1 ? processors : 1;
  const std::string_view text(omp_num_threads);
  int first = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    const int n = parse_thread_count(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (n == 0) {
      error = "Error: the environment variable OMP_NUM_THREADS is \"" + std::string(text) +
              "\"; it takes a whole number of threads, 1 or more.\n";
      return 0;
    }
    // The loop goes on after the first entry to check the rest: "4,2" gives 4, while "4," is
    // refused because its empty last piece parses to 0.
    if (first == 0) first = n;
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return first;
}

int loop_threads(int cells) { return loop_threads_of(cells, omp_get_max_threads()); }
