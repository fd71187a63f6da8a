// The choice between the whole team and one thread, fed with step times of
// machines whose team pays, does not pay, or stops paying.
#include <gtest/gtest.h>

#include <functional>

#include "base/team_governor.h"

namespace {

// Runs `steps` steps; `cost(step, threads)` gives each step's time.
void run_steps(team_governor& g, int steps, const std::function<double(int, int)>& cost, int first = 0) {
  for (int s = first; s < first + steps; ++s) {
    const int threads = g.threads_for_next_step();
    ASSERT_TRUE(threads == 1 || threads == 8) << threads;
    g.step_took(cost(s, threads));
  }
}

TEST(TeamGovernor, KeepsTheTeamWhereItPays) {
  team_governor g(8);
  run_steps(g, 3000, [](int, int t) { return t == 8 ? 0.01 : 0.05; });
  // The trials and the ever rarer tries of one thread: well under 1 %.
  EXPECT_LT(g.single_steps(), 20);
}

TEST(TeamGovernor, LeavesTheTeamOnALoadedMachine) {
  team_governor g(8);
  run_steps(g, 3000, [](int, int t) { return t == 8 ? 0.5 : 0.01; });
  EXPECT_LT(g.team_steps(), 12);  // the two trials and a few tries, ever rarer
  // Time spent against one thread all along: about 1.2 x.
  const double spent = g.team_steps() * 0.5 + g.single_steps() * 0.01;
  EXPECT_LT(spent, 1.3 * 3000 * 0.01);
}

TEST(TeamGovernor, StaysOnOneThreadWhenALoadedMachineDelaysSomeOfItsSteps) {
  // Twice as many busy processes as processors: a step on the team costs a
  // hundred of one thread's, and one step in seven on one thread waits for
  // its core (twenty times as long); the flow grows slowly all along.
  team_governor g(8);
  double spent = 0.0, alone = 0.0;
  run_steps(g, 2880, [&](int s, int t) {
    const double base = 0.001 * (1.0 + s / 2880.0);
    const double cost = t == 8 ? 100.0 * base : (s % 7 == 0 ? 20.0 * base : base);
    spent += cost;
    alone += s % 7 == 0 ? 20.0 * base : base;
    return cost;
  });
  EXPECT_LT(spent, 1.3 * alone);
}

TEST(TeamGovernor, TriesNoTeamWhileTheMachineIsCrowded) {
  // Other programs hold the cores for the first 1,000 steps, then leave.
  int step = 0;
  team_governor g(8, [&] { return step < 1000; });
  for (; step < 3000; ++step) {
    const int threads = g.threads_for_next_step();
    if (step < 1000) {
      ASSERT_EQ(threads, 1) << step;
    }
    g.step_took(threads == 8 ? 0.01 : 0.05);
  }
  // The tries come back at their longest gap at the latest.
  EXPECT_GT(g.team_steps(), 900);
}

TEST(TeamGovernor, ComesBackWhenTheLoadGoes) {
  team_governor g(8);
  auto loaded = [](int s, int t) { return s < 1000 && t == 8 ? 0.5 : (t == 8 ? 0.01 : 0.05); };
  run_steps(g, 1000, loaded);
  const long long team_before = g.team_steps();
  // Quiet from step 1,000: the one-thread steps cost as before, so only the
  // tries find it; the longest gap between them is 1,024 steps.
  run_steps(g, 2100, loaded, 1000);
  EXPECT_GT(g.team_steps() - team_before, 900);
}

TEST(TeamGovernor, LooksPastTheFirstStepOfAWakingTeam) {
  // The first steps are light and the team loses them; later the team pays,
  // but its first step after steps on one thread costs twice one thread's.
  team_governor g(8);
  int last = 0;
  for (int s = 0; s < 400; ++s) {
    const int threads = g.threads_for_next_step();
    double cost = 0.0;
    if (s < 4)
      cost = threads == 8 ? 0.003 : 0.002;
    else
      cost = threads == 1 ? 0.004 : (last == 8 ? 0.0015 : 0.008);
    g.step_took(cost);
    last = threads;
  }
  EXPECT_GT(g.team_steps(), 300);
}

TEST(TeamGovernor, ChoosesNothingForATeamOfOne) {
  team_governor g(1);
  for (int s = 0; s < 50; ++s) {
    EXPECT_EQ(g.threads_for_next_step(), 1);
    g.step_took(0.01);
  }
  EXPECT_EQ(g.team_steps(), 0);
}

}  // namespace
