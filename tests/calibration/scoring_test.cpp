// Scoring a calibration trial against observed peaks and volumes, and the
// ranked result lists with the results file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "calibration/obs_data.h"
#include "calibration/ranked_results.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::write_file;

namespace {

// Checks calibration scoring against hand-worked figures, then the ranking of results and the text
// of the results file. The scoring tests build an obs_data from literal rows and pass it with
// simulated peaks and volumes, held in arrays whose index 0 is unused. Measures are checked as
// return values and as fields left in obs. The fixture clears the shared error_record before and
// after each test, so one test's failure code cannot reach the next, and its directory member
// lasts for one test, since gtest builds a new fixture object each time.
class in_temp_folder : public ::testing::Test {
 protected:
  void SetUp() override { error_record.clear(); }
  void TearDown() override { error_record.clear(); }
  torva_test::temp_working_dir dir_;
};

// Observations (peak, peak weight, volume, volume weight), 1-based.
obs_data make_obs(std::initializer_list<std::array<double, 4>> rows) {
  obs_data obs;
  obs.obs_count = static_cast<int>(rows.size());
  // The filler at index 0 makes the first row land at index 1. Each array therefore ends up with
  // obs_count + 1 elements.
  for (auto* v : {&obs.obs_peak, &obs.peak_weight, &obs.obs_volume, &obs.volume_weight}) v->assign(1, 0.0);
  for (const auto& r : rows) {
    obs.obs_peak.push_back(r[0]);
    obs.peak_weight.push_back(r[1]);
    obs.obs_volume.push_back(r[2]);
    obs.volume_weight.push_back(r[3]);
  }
  return obs;
}

using Scoring = in_temp_folder;

// The second volume has weight 0, so its error of 1000 enters none of the sums, yet its observed
// 4000 still sets the ratio that scales volume errors to peaks in the RMSE.
TEST_F(Scoring, MeasuresAgainstHandFigures) {
  // Two events: peaks 10 and 20 (weights 1, 0.5), volumes 1000 and 4000 (weights 1, 0).
  obs_data obs = make_obs({{10, 1, 1000, 1}, {20, 0.5, 4000, 0}});
  const std::vector<double> peak = {0, 12, 15}, volume = {0, 900, 5000};
  // cost = |2/10| + |-100/1000| + |-5/20 x 0.5| = 0.2 + 0.1 + 0.125
  EXPECT_NEAR(calc_cost(obs, peak, volume, 0), 0.425, 1e-12);
  // ratio = 20 / 4000; RMSE = sqrt(2^2 + 5^2 + (100 x 0.005)^2)
  EXPECT_NEAR(calc_rmse(obs, peak, volume), std::sqrt(4.0 + 25.0 + 0.25), 1e-12);
  EXPECT_DOUBLE_EQ(obs.peak_volume_ratio, 0.005);
  // log error = |ln 12 - ln 10| + |ln 15 - ln 20| + |ln 900 - ln 1000|
  EXPECT_NEAR(calc_log_error(obs, peak, volume),
              std::fabs(std::log(1.2)) + std::fabs(std::log(0.75)) + std::fabs(std::log(0.9)), 1e-12);
  EXPECT_EQ(max_sim_peak(obs, peak), 15.0);
  EXPECT_EQ(max_sim_volume(obs, volume), 900.0);  // the second volume carries no weight
  const std::string cost_file = read_file("0_cost.out");
  // Each pair is the simulated value and simulated minus observed: 12 - 10 = 2 and 900 - 1000 =
  // -100.
  EXPECT_NE(cost_file.find("p:12.000000, 2.000000  v:900.000000, -100.000000  \n"), std::string::npos);
  // Three points count: two weighted peaks and one weighted volume.
  EXPECT_NE(cost_file.find("Total Points: 3\ncost: 0.425000\n" + std::string(79, '-') + "\n"), std::string::npos);
}

TEST_F(Scoring, HmleMatchesItsDefinitionAtTheLambdaFound) {
  // Volume weights of 0 leave the three peaks alone to shape the result.
  obs_data obs = make_obs({{10, 1, 1, 0}, {20, 1, 1, 0}, {40, 1, 1, 0}});
  const std::vector<double> peak = {0, 12, 17, 44}, volume = {0, 1, 1, 1};
  const double h = calc_hmle(obs, peak, volume);
  // Recompute by hand: F(lambda) = sum w e^2 / sum w e^2 r - 1 should be
  // nearest zero at the lambda the search found, among a fine scan.
  const double q[] = {10, 20, 40}, e[] = {-2, 3, -4};
  const double m = (std::log(10.0) + std::log(20.0) + std::log(40.0)) / 3;
  auto F = [&](double l) {
    double top = 0, bottom = 0;
    for (int j = 0; j < 3; ++j) {
      // The weight is q^(2(lambda - 1)). At lambda 0.5 it is 1/q, so w e^2 is 0.4, 0.45 and 0.4.
      // As 10 and 40 lie evenly around 20 in logarithms, and m is ln 20, F is zero there.
      const double w = std::pow(q[j], 2 * (l - 1));
      top += w * e[j] * e[j];
      bottom += w * e[j] * e[j] * std::log(q[j]) / m;
    }
    return top / bottom - 1;
  };
  double best_l = 0.1;
  for (double l = 0.1; l <= 3.0; l += 1e-5)
    if (std::fabs(F(l)) < std::fabs(F(best_l))) best_l = l;
  double sum = 0;
  for (int j = 0; j < 3; ++j) sum += std::pow(q[j], 2 * (best_l - 1)) * e[j] * e[j];
  // Dividing by exp(2(lambda - 1)m) scales by the geometric mean of the observations, here 20. At
  // lambda 0.5 this gives 1.25 / 3 x 20 = 8.333. The tolerance is relative because the two
  // searches may stop at slightly different lambdas.
  EXPECT_NEAR(h, sum / 3 / std::exp(2 * (best_l - 1) * m), 1e-3 * h);

  // Every F equal: lambda stays at the left end.
  std::vector<double> w, qq = {0, 1, 1}, ee = {0, 1, 1}, rr = {0, 1, 1};
  // With q and r all 1, every weight is 1 and top equals bottom, so F is 0 at any lambda and the
  // tie must resolve to exactly 0.1.
  EXPECT_EQ(golden_section_lambda(0.1, 3.0, w, qq, ee, rr, 2), 0.1);
}

TEST_F(Scoring, EdgeCasesOfTheMeasures) {
  struct measures {
    double cost, hmle, rmse, log_error, max_peak, max_volume;
  };
  struct edge_case {
    const char* name;
    obs_data obs;
    std::vector<double> peak, volume;
    measures want;  // NAN: not checked
  };
  const double bad = obs_invalid_score, none = obs_no_maximum;
  std::vector<edge_case> cases;
  // With nothing weighted, cost and HMLE are -1 while the RMSE and log error are 0, being sums
  // without terms.
  cases.push_back({"all weights zero", make_obs({{10, 0, 100, 0}}), {0, 5}, {0, 50}, {-1, -1, 0, 0, none, none}});
  cases.push_back({"observed peak 0 adds the raw difference", make_obs({{0, 1, 100, 0}}), {0, 3}, {0, 100},
       {3, bad, NAN, NAN, 3, none}});
  // One unusable weighted value invalidates all four measures, but the maxima still come from the
  // values that can be used.
  cases.push_back({"a weighted volume of -1", make_obs({{10, 1, 100, 1}, {10, 1, 100, 1}}), {0, 10, 10}, {0, 120, -1},
       {bad, bad, bad, bad, 10, 120}});
  // Cost skips the unweighted event, leaving 2/10 + 2/10, while the RMSE and log error reject the
  // negative peak even at weight 0. The maximum is 8, not 12: the peak after the negative one is
  // not counted.
  cases.push_back({"a negative peak at a zero weight", make_obs({{10, 1, 100, 0}, {10, 0, 100, 0}, {10, 1, 100, 0}}),
       {0, 8, -5, 12}, {0, 1, 1, 1}, {0.2 + 0.2, NAN, bad, bad, 8, none}});
  // The simulated arrays are one element shorter than the observations need, so the second event
  // must be detected by size before it is read.
  cases.push_back({"an event the run never wrote", make_obs({{10, 1, 100, 1}, {10, 1, 100, 1}}), {0, 10}, {0, 100},
       {bad, bad, bad, bad, 10, 100}});
  cases.push_back({"missing arrays", make_obs({{10, 1, 100, 1}}), {}, {}, {bad, bad, bad, bad, none, none}});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double p[] = {0, 1.5};
    score_run(c.obs, c.peak, c.volume, 0, 1, p);
    auto check = [](double got, double want) {
      if (!std::isnan(want)) {
        EXPECT_NEAR(got, want, 1e-9);
      }
    };
    check(c.obs.cost, c.want.cost);
    check(c.obs.hmle, c.want.hmle);
    check(c.obs.rmse, c.want.rmse);
    check(c.obs.log_error, c.want.log_error);
    check(c.obs.max_peak, c.want.max_peak);
    check(c.obs.max_volume, c.want.max_volume);
    // A trial with invalid scores is still added to the results.
    EXPECT_EQ(c.obs.lists.all.size(), 1u);
  }
  // A zero simulated peak with a weighted observation: the log error is infinite.
  obs_data obs = make_obs({{10, 1, 100, 0}});
  EXPECT_TRUE(std::isinf(calc_log_error(obs, std::vector<double>{0, 0.0}, std::vector<double>{0, 1.0})));
}

TEST_F(Scoring, ObservedDataFile) {
  struct file_case {
    const char* name;
    const char* text;
    bool result;
    // The count expected in obs after the call, also on failure: 0 if the count line is refused,
    // but the declared number once it has been parsed. Code 135 goes with a malformed observation
    // line.
    int count, code;
    const char* message;  // printed after "Error: observation file obs.txt, "
  };
  const file_case cases[] = {
      {"two events", "2\n10.5 1 1000 1\n20,0.5,4000,0\n", true, 2, 0, nullptr},
      // Each line holds its four numbers, each read whole, and no more.
      {"text after the four numbers", "1\n10 1 1000 1 extra\n", false, 1, 135,
       "line 2: more than four numbers (peak, peak weight, volume, volume weight): \"extra\" follows them.\n"},
      {"a volume split by a blank", "1\n10 1 1000 0 .5\n", false, 1, 135,
       "line 2: more than four numbers (peak, peak weight, volume, volume weight): \".5\" follows them.\n"},
      {"two counts", "1 2\n10 1 1000 1\n", false, 0, 0,
       "line 1: the count of observations \"1 2\" is not a whole number above 0.\n"},
      {"three numbers on a line", "1\n10 1 1000\n", false, 1, 135,
       "line 2: fewer than four numbers (peak, peak weight, volume, volume weight).\n"},
      {"fewer lines than the count", "3\n10 1 1000 1\n20 1 2000 1\n", false, 3, 0,
       "line 4: the file ends before observation 3 of 3.\n"},
      {"an empty file", "", false, 0, 0, "line 1: the file is empty (the count of observations comes first).\n"},
      {"a count of 0", "0\n", false, 0, 0, "line 1: the count of observations \"0\" is not a whole number above 0.\n"},
      {"a word for the count", "two\n1 1 1 1\n", false, 0, 0,
       "line 1: the count of observations \"two\" is not a whole number above 0.\n"},
      {"a count no file could hold", "2000000000\n1 1 1 1\n", false, 2000000000, 0,
       "line 1: the count 2000000000 is more observations than the file holds.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    error_record.clear();
    write_file("obs.txt", c.text);
    obs_data obs;
    torva_test::stdout_capture out;
    EXPECT_EQ(read_obs_data(obs, "obs.txt"), c.result);
    const std::string printed = out.finish();
    EXPECT_EQ(obs.obs_count, c.count);
    EXPECT_EQ(error_record.code, c.code);
    // The whole output is compared, so a successful read must print nothing.
    EXPECT_EQ(printed, c.message ? std::string("Error: observation file obs.txt, ") + c.message : "");
    if (c.result) {
      EXPECT_EQ(obs.obs_peak[1], 10.5);
      EXPECT_EQ(obs.peak_weight[2], 0.5);
      EXPECT_EQ(obs.obs_volume[2], 4000.0);
    }
  }
  obs_data obs;
  EXPECT_FALSE(read_obs_data(obs, "absent.txt"));
}

TEST(RankedLists, DescendingWithTheOlderFirstAmongEqualKeys) {
  auto keys = [](const rank_list& l) {
    std::vector<double> k;
    for (const auto& n : l) k.push_back(n.key);
    return k;
  };
  result_lists lists;
  const double p[] = {0, 1.0};
  for (double cost : {5.0, 3.0, 4.0, 4.0}) add_result(lists, cost, 0, 0, 0, 0, 0, p, 1);
  EXPECT_EQ(keys(lists.by_cost), (std::vector<double>{5, 4, 4, 3}));
  // Equal keys cannot show their order, so the entries are compared by address with the list kept
  // in order of insertion.
  EXPECT_EQ(lists.by_cost[1].result, lists.all[2].get());  // the older 4 first
  EXPECT_EQ(lists.by_cost[2].result, lists.all[3].get());
  result_lists two;
  add_result(two, 3.0, 0, 0, 0, 0, 0, p, 1);
  add_result(two, 5.0, 0, 0, 0, 0, 0, p, 1);
  EXPECT_EQ(keys(two.by_cost), (std::vector<double>{5, 3}));
}

using ResultsFile = in_temp_folder;

TEST_F(ResultsFile, HeaderOnceThenOneRowPerTrialAndOnlyProcessZeroWrites) {
  obs_data obs;
  const double p[] = {0, 0.035, 2.5};
  add_result(obs.lists, 999999.99, 1.5, 2.25, 0.125, 10.0, 2000.0, p, 2);
  // Each call also empties the lists, so the next one handles only the trial added since.
  finish_results(&obs, 0, 0, 0, 0, 1, 1, 1);
  EXPECT_TRUE(obs.lists.all.empty());
  add_result(obs.lists, 0.5, 1.5, 2.25, 0.125, 10.0, 2000.0, p, 2);
  finish_results(&obs, 0, 0, 0, 0, 1, 1, 1);
  add_result(obs.lists, 0.7, 0, 0, 0, 0, 0, p, 2);
  finish_results(&obs, 1, 0, 0, 0, 1, 1, 1);  // another process number: no row
  add_result(obs.lists, 0.8, 0, 0, 0, 0, 0, p, 2);
  finish_results(&obs, 0, 0, 1, 0, 1, 1, 1);  // another partition rank: no row
  EXPECT_TRUE(obs.lists.all.empty());
  const std::string text = read_file("results_all.out");
  const std::string header =
      "--Cost--\t----HMLE----\t----RMSE----\t-Log Error--\t--Max Peak--\t--Max Vol---\t: params\n";
  // Comparing the whole text also proves that the 0.7 and 0.8 trials left no row. Costs are padded
  // to 8 characters, and the 9 of 999999.99 widen the column rather than being cut.
  EXPECT_EQ(text,
            header +
                "999999.99\t1.5000      \t2.25        \t0.125000    \t10.00       \t2000.00     \t: 0.0350  2.5000  \n"
                "0.50    \t1.5000      \t2.25        \t0.125000    \t10.00       \t2000.00     \t: 0.0350  2.5000  \n");
}

}  // namespace
