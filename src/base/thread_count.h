// How many threads the run's parallel loops use.
//
// The team: the card NUM_THREADS when given, else the environment variable
// OMP_NUM_THREADS, else the processors the process may run on (its affinity
// mask, which a batch scheduler or `taskset` narrows). A loop then takes no
// more of the team than its work pays for (loop_threads): starting and
// joining a thread costs a few microseconds on an idle machine and far more
// on a loaded one, so a small grid runs on fewer threads. The results do
// not depend on the number of threads.
#pragma once

#include <string>
#include <string_view>

// A thread count as written on the card or in the variable: a whole number
// of 1 or more, with spaces around it allowed; 0 for anything else (0, a
// negative number, no number, text after it).
int parse_thread_count(std::string_view text);

// Processors the process may run on (its affinity mask), at least 1.
int affinity_processors();

// The team size at start-up from the value of OMP_NUM_THREADS (null when it
// is not set) and the processors. A list ("4,2", one entry per nesting
// level) gives its first entry; every entry must be a thread count. A value
// that is not gives 0 and the message that refuses it in `error`.
int startup_threads(const char* omp_num_threads, int processors, std::string& error);

// Cells a thread of a cell loop must have before it pays for itself (see
// bench/README.md, "Threads").
inline constexpr int cells_per_thread = 1024;

// Threads a loop over `cells` cells runs on: one per cells_per_thread
// cells, at least 1, at most `team`.
inline int loop_threads_of(int cells, int team) {
  const int by_work = cells / cells_per_thread;
  const int n = by_work < team ? by_work : team;
  return n > 1 ? n : 1;
}

// The same for the current team (omp_get_max_threads).
int loop_threads(int cells);
