// The governor's judgement of the run's own processors: what other programs
// ran on the affinity mask between two readings, and whether a team fits.
#include <gtest/gtest.h>

#include <sched.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/mask_load.h"

namespace {

// Readings one second apart (100 ticks a processor): each processor of the
// mask `busy` ticks busy in that second, the process `own_s` of processor time.
struct load_case {
  std::string name;
  std::vector<long long> busy;  // per processor of the mask
  double own_s;
  int team;
  double others;  // processors' worth of other programs' work; -1: cannot tell
  bool crowded;
};

mask_reading at_start(std::size_t cpus) {
  mask_reading r;
  r.cpus.assign(cpus, cpu_ticks{5000, 20000});
  r.own_cpu_s = 3.0;
  r.wall_s = 100.0;
  return r;
}

mask_reading a_second_later(const std::vector<long long>& busy, double own_s) {
  mask_reading r = at_start(busy.size());
  for (std::size_t i = 0; i < busy.size(); ++i) r.cpus[i] = {5000 + busy[i], 20100};
  r.own_cpu_s += own_s;
  r.wall_s += 1.0;
  return r;
}

TEST(MaskLoad, OthersWorkOnTheMaskDecidesWhetherATeamFits) {
  const load_case cases[] = {
      // The run alone on one thread of an idle mask of four: the team fits
      // (load outside the mask is not read at all).
      {"idle_mask", {100, 0, 0, 0}, 1.0, 4, 0.0, false},
      // The run's team spinning on all four: its own work, not others'.
      {"own_team_busy", {100, 100, 100, 100}, 4.0, 4, 0.0, false},
      // Another program fills the three processors beside the run's thread.
      {"load_inside_the_mask", {100, 100, 100, 100}, 1.0, 4, 3.0, true},
      // Half a processor of other work is let pass; more is not.
      {"half_a_processor_of_others", {100, 50, 0, 0}, 1.0, 4, 0.5, false},
      {"a_little_more", {100, 60, 0, 0}, 1.0, 4, 0.6, true},
      // A team of four on a mask of eight leaves four processors free.
      {"room_beside_a_smaller_team", {100, 100, 100, 100, 0, 0, 0, 0}, 1.0, 4, 3.0, false},
      {"no_room_beside_a_smaller_team", {100, 100, 100, 100, 100, 100, 0, 0}, 1.0, 4, 5.0, true},
      // The process's own time counted a little above the ticks: never below 0.
      {"own_time_above_the_ticks", {100, 0, 0, 0}, 1.2, 4, 0.0, false},
  };
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.name);
    const double others = others_on_mask(at_start(c.busy.size()), a_second_later(c.busy, c.own_s));
    EXPECT_NEAR(others, c.others, 1e-9);
    EXPECT_EQ(mask_crowded(others, static_cast<int>(c.busy.size()), c.team), c.crowded);
  }
}

// The busy shares are fractions of the window, so the process's own
// processor time must be divided by the window's wall time too: readings
// 2.5 s and 0.4 s apart, not 1 s, tell a meter that drops the division.
TEST(MaskLoad, OwnUseIsASharePerSecondOfTheWindow) {
  struct window_case {
    std::string name;
    double wall_s;
    std::vector<long long> busy;  // ticks per processor in the window
    double own_s;                 // the process's processor time in the window
    double others;
  };
  const window_case cases[] = {
      // One thread of the run busy for 2.5 s beside another program on a second processor.
      {"two_and_a_half_seconds", 2.5, {250, 250, 0, 0}, 2.5, 1.0},
      // A team of two for 0.4 s; two more processors run other programs.
      {"four_tenths_of_a_second", 0.4, {40, 40, 40, 40}, 0.8, 2.0},
  };
  for (const window_case& c : cases) {
    SCOPED_TRACE(c.name);
    const long long ticks = std::llround(c.wall_s * 100.0);
    mask_reading before = at_start(c.busy.size());
    mask_reading after = before;
    for (std::size_t i = 0; i < c.busy.size(); ++i) after.cpus[i] = {5000 + c.busy[i], 20000 + ticks};
    after.own_cpu_s += c.own_s;
    after.wall_s += c.wall_s;
    EXPECT_NEAR(others_on_mask(before, after), c.others, 1e-9);
  }
}

TEST(MaskLoad, ReadingsThatCannotTellGiveMinusOne) {
  const mask_reading before = at_start(2);
  mask_reading too_soon = before;  // no tick counted
  too_soon.wall_s += 0.01;
  too_soon.cpus[0].total += 1;
  too_soon.cpus[1].total += 1;
  EXPECT_EQ(others_on_mask(before, too_soon), -1.0);
  EXPECT_EQ(others_on_mask(before, a_second_later({100, 0, 0}, 1.0)), -1.0);  // another mask
  EXPECT_EQ(others_on_mask(mask_reading{}, mask_reading{}), -1.0);
  mask_reading backwards = a_second_later({100, 0}, 1.0);
  backwards.wall_s = before.wall_s;
  EXPECT_EQ(others_on_mask(before, backwards), -1.0);
}

// The processors of the process's own mask, each read from the system.
TEST(MaskLoad, ReadsEveryProcessorOfTheMask) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  mask_reading r;
  ASSERT_TRUE(read_mask(mask, r));
  EXPECT_EQ(static_cast<int>(r.cpus.size()), CPU_COUNT(&mask));
  for (const cpu_ticks& t : r.cpus) {
    EXPECT_GE(t.busy, 0);
    EXPECT_GE(t.total, t.busy);
  }
  EXPECT_GT(r.wall_s, 0.0);
}

}  // namespace
