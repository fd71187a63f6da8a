// Shares sized by the threads' busy times: they cover every item once, and
// repeated rebalancing evens out both items of unequal cost and threads of
// unequal speed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "base/team_shares.h"

namespace {

// Every item in exactly one share, the shares in thread order.
void expect_cover(const team_shares& s, int workers, int count) {
  int next = 0;
  for (int t = 0; t < workers; ++t) {
    int first = -1, end = -1;
    s.share(t, workers, count, first, end);
    EXPECT_EQ(first, next) << "thread " << t << " of " << workers << ", " << count << " items";
    EXPECT_GE(end, first);
    next = end;
  }
  EXPECT_EQ(next, count);
}

TEST(TeamShares, CoverEveryItemOnceBeforeAndAfterRebalancing) {
  team_shares s;
  for (int workers : {1, 2, 3, 8})
    for (int count : {0, 1, 5, 7, 834}) expect_cover(s, workers, count);
  std::vector<double> busy = {5.0, 1.0, 1.0, 2.0, 1.0, 1.0, 1.0, 9.0};
  for (int round = 0; round < 5; ++round) {
    s.rebalance(8, [&](int t) { return busy[static_cast<std::size_t>(t)]; });
    for (int count : {0, 1, 5, 7, 834}) expect_cover(s, 8, count);
  }
}

TEST(TeamShares, EqualCostCutsOfAHandWorkedCase) {
  // Two shares of half the items each, the first three times as dear: a
  // quarter of the whole cost is 1 of the first share's 3, so the cut falls
  // at a third of the items.
  const double two[] = {3.0, 1.0};
  std::vector<double> cut;
  equal_cost_cuts({0.0, 0.5, 1.0}, two, 0.0, cut);
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_DOUBLE_EQ(cut[1], 1.0 / 3.0);
  // Four even shares costing 1, 1, 2, 4 (total 8, 2 a quarter): the cuts
  // at 2 (end of the second share), 4 (end of the third) and 6 (half the
  // fourth): 0.5, 0.75, 0.875.
  const double four[] = {1.0, 1.0, 2.0, 4.0};
  std::vector<double> c4;
  equal_cost_cuts({0.0, 0.25, 0.5, 0.75, 1.0}, four, 0.0, c4);
  EXPECT_DOUBLE_EQ(c4[1], 0.5);
  EXPECT_DOUBLE_EQ(c4[2], 0.75);
  EXPECT_DOUBLE_EQ(c4[3], 0.875);
}

// Rebalances `rounds` times, each share's busy time given by `cost` of its
// cuts and thread; returns the cuts.
std::vector<double> settle(int workers, int rounds, const std::function<double(double, double, int)>& cost) {
  team_shares s;
  std::vector<double> busy(static_cast<std::size_t>(workers));
  for (int r = 0; r < rounds; ++r) {
    std::vector<double> cut = s.cuts();
    if (cut.empty())
      for (int t = 0; t <= workers; ++t) cut.push_back(static_cast<double>(t) / workers);
    for (int t = 0; t < workers; ++t) busy[static_cast<std::size_t>(t)] = cost(cut[t], cut[t + 1], t);
    s.rebalance(workers, [&](int t) { return busy[static_cast<std::size_t>(t)]; });
  }
  return s.cuts();
}

TEST(TeamShares, SettleWhereItemsCostUnequally) {
  // Items of the second half cost three times those of the first: half the
  // whole cost (2 of 4, in units of the first half's) is reached at 2/3.
  auto cost = [](double a, double b, int) {
    auto upto = [](double x) { return x < 0.5 ? x : 0.5 + 3.0 * (x - 0.5); };
    return upto(b) - upto(a);
  };
  const std::vector<double> cut = settle(2, 30, cost);
  ASSERT_EQ(cut.size(), 3u);
  EXPECT_NEAR(cut[1], 2.0 / 3.0, 1e-6);
}

TEST(TeamShares, SettleWhereAThreadRunsSlower) {
  // Thread 1 of 4 takes twice as long per item: it settles on half the
  // items of each of the others (shares 2/7, 1/7, 2/7, 2/7).
  auto cost = [](double a, double b, int t) { return (b - a) * (t == 1 ? 2.0 : 1.0); };
  const std::vector<double> cut = settle(4, 60, cost);
  ASSERT_EQ(cut.size(), 5u);
  EXPECT_NEAR(cut[1], 2.0 / 7.0, 1e-6);
  EXPECT_NEAR(cut[2], 3.0 / 7.0, 1e-6);
  EXPECT_NEAR(cut[3], 5.0 / 7.0, 1e-6);
}

TEST(TeamShares, KeepEveryShareAtLeastItsLeastAndIgnoreUselessTimes) {
  // A thread held up far beyond the others (taken off its processor) keeps
  // at least the least share.
  auto held = [](double a, double b, int t) { return (b - a) * (t == 0 ? 1000.0 : 1.0); };
  const std::vector<double> cut = settle(4, 20, held);
  for (int t = 0; t < 4; ++t) EXPECT_GE(cut[t + 1] - cut[t], team_shares::least / 4 - 1e-12) << t;
  // No time, a negative one or one not a number leaves the cuts as they are.
  team_shares s;
  const double first[] = {1.0, 3.0};
  s.rebalance(2, [&](int t) { return first[t]; });
  const std::vector<double> before = s.cuts();
  for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    const double busy[] = {bad, bad};
    s.rebalance(2, [&](int t) { return busy[t]; });
    EXPECT_EQ(s.cuts(), before) << bad;
  }
  // One thread leaves them too; a team of another size starts from even.
  s.rebalance(1, [&](int t) { return first[t]; });
  EXPECT_EQ(s.cuts(), before);
  const double three[] = {1.0, 1.0, 1.0};
  s.rebalance(3, [&](int t) { return three[t]; });
  ASSERT_EQ(s.cuts().size(), 4u);
  EXPECT_NEAR(s.cuts()[1], 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(s.cuts()[2], 2.0 / 3.0, 1e-12);
}

}  // namespace
