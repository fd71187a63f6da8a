// The team size from the card or the environment, and the share of it a
// cell loop takes.
#include <gtest/gtest.h>

#include <string>

#include "base/thread_count.h"

namespace {

TEST(ThreadCount, OnlyAWholeNumberOfOneOrMoreIsACount) {
  struct row {
    const char* text;
    int count;
  };
  // A result of 0 means refused. Blanks around the digits pass, a sign does not, not even a plus;
  // 99999999999 is all digits but too large for a 32-bit int.
  for (const row& r : {row{"1", 1}, row{"8", 8}, row{" 12 ", 12}, row{"0", 0}, row{"-3", 0}, row{"+2", 0},
                       row{"", 0}, row{"  ", 0}, row{"two", 0}, row{"4x", 0}, row{"2.5", 0}, row{"99999999999", 0}})
    EXPECT_EQ(parse_thread_count(r.text), r.count) << "\"" << r.text << "\"";
}

TEST(ThreadCount, TheVariableOrTheProcessorsSetTheTeam) {
  std::string error;
  EXPECT_EQ(startup_threads(nullptr, 6, error), 6);
  // Null stands for an unset variable: the processor count decides, raised to 1 when it is 0.
  EXPECT_EQ(startup_threads(nullptr, 0, error), 1);
  EXPECT_EQ(startup_threads("2", 6, error), 2);
  EXPECT_EQ(startup_threads("4,2", 6, error), 4);  // one entry per nesting level: the first is the team
  EXPECT_TRUE(error.empty());
  // Entries after the first are checked too, though they do not set the team: "4,0" gives 0, and
  // the message quotes the whole text.
  for (const char* bad : {"0", "-1", "abc", "", "4,", "4,0"}) {
    EXPECT_EQ(startup_threads(bad, 6, error), 0) << bad;
    EXPECT_EQ(error, std::string("Error: the environment variable OMP_NUM_THREADS is \"") + bad +
                         "\"; it takes a whole number of threads, 1 or more.\n");
  }
  // The count depends on the machine, so only its lower bound is checked.
  EXPECT_GE(affinity_processors(), 1);
}

TEST(ThreadCount, ALoopTakesOneThreadPerShareOfCells) {
  struct row {
    int cells, team, threads;
  };
  const int k = cells_per_thread;
  // Cells / k rounded down, then held between 1 and the team: 7k + 5 cells give 7 threads, 100k
  // are cut to 8.
  for (const row& r : {row{0, 8, 1}, row{k - 1, 8, 1}, row{2 * k - 1, 8, 1}, row{2 * k, 8, 2}, row{7 * k + 5, 8, 7},
                       row{100 * k, 8, 8}, row{100 * k, 1, 1}, row{100 * k, 0, 1}})
    EXPECT_EQ(loop_threads_of(r.cells, r.team), r.threads) << r.cells << " cells, team " << r.team;
}

}  // namespace
