// The SCE-UA search: its generator, sorts, size checks, control file and the
// search itself on standard test functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "calibration/sce_control.h"
#include "calibration/sce_search.h"
#include "calibration/sce_sort.h"
#include "base/file_handle.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// Checks the search from its parts up to whole runs, in a temporary folder where files are
// written. Random numbers are compared with a second generator, sorts and size corrections with
// hand-made tables, and SCEIN with good and refused control files. Whole searches skip the control
// file: setup_plain fills sce_data, and SCEUA then evaluates a plain function until the trial
// limit or the stopping criterion ends it. Point, cost and parameter arrays count from 1, and
// generator state lives in an integer and an sce_shared_random passed along together.
class in_temp_folder : public ::testing::Test {
 protected:
  torva_test::temp_working_dir dir_;
};

// The shuffled minimal standard generator written out with 64-bit products
// instead of Schrage's split, as a second reading of the same rules.
struct reference_generator {
  // 64 bits are needed for the product: a state just under 2^31 times 16807 is about 3.6e13.
  std::int64_t state;
  std::int64_t table[32] = {};
  std::int64_t last = 0;
  // Takes 40 steps: the first eight, j = 39 to 32, only warm the state up, and the other 32 fill
  // the table from slot 31 down to slot 0. A seed of 0 or less becomes 1, because a state of 0
  // would stay 0 for good.
  explicit reference_generator(int seed) : state(seed > 0 ? seed : 1) {
    for (int j = 39; j >= 0; --j) {
      state = state * 16807 % 2147483647;
      if (j < 32) table[j] = state;
    }
    // The first draw picks its slot from this value, so it must be set once the table is full.
    last = table[0];
  }
  double next() {
    state = state * 16807 % 2147483647;
    // The slot comes from the previous output, not from the new state. 67108864 is 2^26 and the
    // output stays below 2^31, so the index runs from 0 to 31.
    const auto j = last / 67108864;
    last = table[j];
    // The old entry is taken out before the new state replaces it; in the opposite order the table
    // would shuffle nothing.
    table[j] = state;
    // The cap keeps the result below 1, even for the largest state.
    return std::min(static_cast<double>(last) / 2147483647.0, 0.99999988);
  }
};

TEST(SceRandom, FirstDrawsMatchAnIndependentReading) {
  for (int seed : {3737, 1, 123456789}) {
    // A negative state asks the generator to start afresh with that seed; the table in shared is
    // new for each seed too.
    int state = -seed;
    sce_shared_random shared;
    reference_generator ref(seed);
    for (int i = 0; i < 200; ++i) {
      const double u = uniform_random(state, shared);
      ASSERT_DOUBLE_EQ(u, ref.next()) << "seed " << seed << " draw " << i;
      ASSERT_GE(u, 0.0);
      ASSERT_LE(u, 0.99999988);
    }
  }
}

TEST(SceRandom, NormalDrawsHaveUnitSpreadAndComeInCachedPairs) {
  int state = -3737;
  sce_shared_random shared;
  double sum = 0.0, sum_sq = 0.0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const double g = gaussian_random(state, shared);
    sum += g;
    sum_sq += g * g;
  }
  // The mean of 20000 unit normal draws has a standard error of about 0.007 and the mean square
  // one of about 0.01, so the limits lie about four and five standard errors out.
  EXPECT_NEAR(sum / n, 0.0, 0.03);
  EXPECT_NEAR(sum_sq / n, 1.0, 0.05);
  // The second of a pair comes from the cache and draws no uniform number.
  gaussian_random(state, shared);
  // An unchanged state proves that the cached draw made no uniform number, since each of those
  // advances it.
  const int before = state;
  ASSERT_TRUE(shared.has_cached);
  gaussian_random(state, shared);
  EXPECT_EQ(state, before);
}

TEST(SceSort, IndexOrderAndPopulationSort) {
  // Element 0 is a filler outside the sort; the six values are elements 1 to 6.
  const std::vector<double> values = {0, 5.0, -1.0, 3.0, 3.0, 9.5, 0.25};
  std::vector<int> index;
  heap_sort_index(6, values, index);
  // The two values 3.0 may come in either order, so neighbours are compared with <= and only the
  // two ends are checked by index.
  for (int i = 1; i < 6; ++i) EXPECT_LE(values[index[i]], values[index[i + 1]]);
  EXPECT_EQ(index[1], 2);
  EXPECT_EQ(index[6], 5);

  std::vector<int> ints = {0, 4, -2, 7, 4, 0, 1};
  heap_sort_ints(6, ints);
  EXPECT_EQ(ints, (std::vector<int>{0, -2, 0, 1, 4, 4, 7}));

  std::vector<std::vector<double>> points = {{}, {0, 1.0, 10.0}, {0, 2.0, 20.0}, {0, 3.0, 30.0}};
  // Costs 0.3, 0.1, 0.2 put the points in the order 2, 3, 1, so point 2 with its 20.0 comes first
  // and point 1 with its 1.0 comes last.
  std::vector<double> costs = {0, 0.3, 0.1, 0.2};
  sce_sort_population(3, points, costs);
  EXPECT_EQ(costs, (std::vector<double>{0, 0.1, 0.2, 0.3}));
  EXPECT_EQ(points[1][2], 20.0);  // the columns move with their values
  EXPECT_EQ(points[3][1], 1.0);
}

// One row of sizes given to sce_check_params and the sizes expected after it. For a refused row
// the want columns are not looked at.
struct size_case {
  const char* name;
  int user_sizes, npar, ngs, kstop, npg, nps, nspl, min_ngs;
  int warnings;  // -1: refused
  int want_ngs, want_npg, want_nps, want_nspl, want_min_ngs, want_kstop;
};

TEST(SceCheckParams, DefaultsAndCorrections) {
  // With user_sizes 0 the given sizes are replaced by defaults: for npar = 3 and ngs = 2, npg = 2
  // * 3 + 1 = 7, nps = 3 + 1 = 4, nspl = npg = 7 and min_ngs = ngs = 2. That is why the 99s of the
  // first row raise no warning. With user_sizes 1 an unusable size falls back to its default and
  // acceptable ones stay, such as npg = 70 beside a refused nps = 60.
  const size_case cases[] = {
      {"defaults for three parameters", 0, 3, 2, 5, 99, 99, 99, 99, 0, 2, 7, 4, 7, 2, 5},
      {"kstop 25 becomes 5", 0, 3, 2, 25, 0, 0, 0, 0, 1, 2, 7, 4, 7, 2, 5},
      {"kstop 0 is kept", 0, 3, 2, 0, 0, 0, 0, 0, 0, 2, 7, 4, 7, 2, 0},
      {"a complex of 700 points exceeds 1320 / 2", 1, 3, 2, 5, 700, 4, 7, 2, 1, 2, 7, 4, 7, 2, 5},
      {"a sub-complex of 60 points", 1, 3, 2, 5, 70, 60, 7, 2, 1, 2, 70, 4, 7, 2, 5},
      {"no evolution steps take npg", 1, 3, 2, 5, 7, 4, 0, 2, 1, 2, 7, 4, 7, 2, 5},
      {"300 complexes of 10 points: two warnings", 1, 3, 300, 5, 10, 4, 7, 300, 2, 2, 7, 4, 7, 300, 5},
      {"min_ngs above ngs", 1, 3, 2, 5, 7, 4, 7, 3, 1, 2, 7, 4, 7, 2, 5},
      {"no complexes", 0, 3, 0, 5, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0},
      {"1320 complexes", 0, 3, 1320, 5, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sce_data sce;
    sce.user_sizes = c.user_sizes;
    sce.npar = c.npar;
    sce.ngs = c.ngs;
    sce.kstop = c.kstop;
    sce.npg = c.npg;
    sce.nps = c.nps;
    sce.nspl = c.nspl;
    sce.min_ngs = c.min_ngs;
    torva_test::stdout_capture out;
    const int warnings = sce_check_params(sce);
    const std::string text = out.finish();
    EXPECT_EQ(warnings, c.warnings);
    // A refusal returns -1 with a message and leaves no corrected sizes to compare.
    if (c.warnings < 0) {
      EXPECT_NE(text.find("**ERROR** NUMBER OF COMPLEXES IN INITIAL POPULATION"), std::string::npos);
      continue;
    }
    EXPECT_EQ(sce.ngs, c.want_ngs);
    EXPECT_EQ(sce.npg, c.want_npg);
    EXPECT_EQ(sce.nps, c.want_nps);
    EXPECT_EQ(sce.nspl, c.want_nspl);
    EXPECT_EQ(sce.min_ngs, c.want_min_ngs);
    EXPECT_EQ(sce.kstop, c.want_kstop);
    // The total line is expected only when something was corrected; a clean set of sizes must not
    // print it.
    if (c.warnings > 0)
      EXPECT_NE(text.find(" *** TOTAL NUMBER OF WARNING MESSAGES IS " + std::to_string(c.warnings) + "\n"),
                std::string::npos);
    else
      EXPECT_EQ(text.find("TOTAL NUMBER"), std::string::npos);
  }
}

using SceControl = in_temp_folder;

TEST_F(SceControl, ReadsTheFileAndRefusesWhatCannotRun) {
  struct control_case {
    const char* name;
    const char* text;
    bool result;
    const char* message;
  };
  const control_case cases[] = {
      {"seed 0 becomes 3737", "p.prj\nlist.txt\nobs.txt\n100 5 0.01 2 0 0 2\n0 0 0 0 0 0\n0.5 0 1\n1 -2 2\n", true, ""},
      // Each line holds its values: the settings are not taken from the line below.
      {"values spread over lines", "p.prj\nlist.txt\nobs.txt\n100 5\n0.01 2 0 0 2 0 0 0 0 0 0 0.5 0 1 1 -2 2\n", false,
       "Error in your input file. The first line must have 7 parameters.\n  (File: sce.in, line 4)"},
      {"a settings line of eight", "p.prj\nl\no\n100 5 0.01 2 7 0 2 9\n0 0 0 0 0 0\n0.5 0 1\n1 -2 2\n", false,
       "Error: the settings line holds more than its seven values (max_trials, kstop, pchange, ngs, seed, user_sizes, "
       "npar): \"9\" follows them.\n  (File: sce.in, line 4)"},
      {"a parameter line one value short", "p.prj\nl\no\n100 5 0.01 2 7 0 2\n0 0 0 0 0 0\n0.5 0\n1 -2 2\n", false,
       "Error: the line of parameter 1 holds 2 of its three numbers (initial value, lower and upper bound); each of "
       "them is needed.\n  (File: sce.in, line 6)"},
      {"a parameter line of four", "p.prj\nl\no\n100 5 0.01 2 7 0 2\n0 0 0 0 0 0\n0.5 0 1 1\n-2 2\n", false,
       "Error: the control file holds \"1\" after the three numbers of parameter 1; each parameter takes"},
      // A name line holds the name alone.
      {"a project name with a number after it", "p.prj 2147483648\nl\no\n100 5 0.01 2 7 0 1\n0 0 0 0 0 0\n0.5 0 1\n",
       false,
       "Error: line 1 of the control file holds the name of the project file and nothing more (a name with blanks "
       "stands in double quotes); \"2147483648\" follows \"p.prj\".\n  (File: sce.in, line 1)"},
      {"an observation file name with a mark after it", "p.prj\nl\no.txt #\n100 5 0.01 2 7 0 1\n0 0 0 0 0 0\n0.5 0 1\n",
       false, "\"#\" follows \"o.txt\".\n  (File: sce.in, line 3)"},
      {"an empty list line", "p.prj\n\no\n100 5 0.01 2 7 0 1\n0 0 0 0 0 0\n0.5 0 1\n", false,
       "Error: the control file names the replacement parameter list file on line 2; that line holds no name.\n"
       "  (File: sce.in, line 2)"},
      {"six settings only", "p.prj\nl\no\n100 5 0.01 2 7 0\n", false,
       "Error in your input file. The first line must have 7 parameters.\n  (File: sce.in, line 4)"},
      {"bounds in the wrong order", "p.prj\nl\no\n100 5 0.01 2 7 0 2\n0 0 0 0 0 0\n0.5 0 1\n1 2 -2\n", false,
       "ERROR:  Lower bound is greater than upper bound for variable 2\n  (File: sce.in, line 7)"},
      {"a missing parameter line", "p.prj\nl\no\n100 5 0.01 2 7 0 2\n0 0 0 0 0 0\n0.5 0 1\n", false,
       "Error: the control file ends before the three numbers of parameter 2 of 2 (initial value, lower and upper "
       "bound).\n  (File: sce.in, line 7)"},
      // A bound split in two shifts what follows: the value left over is refused.
      {"a bound split by a blank", "p.prj\nl\no\n100 5 0.01 2 7 0 1\n0 0 0 0 0 0\n0.03 0 01 0.2\n", false,
       "Error: the control file holds \"0.2\" after the three numbers of its last parameter (1); each parameter "
       "takes an initial value, a lower and an upper bound, and nothing follows them.\n  (File: sce.in, line 6)"},
      {"a line after the last parameter", "p.prj\nl\no\n100 5 0.01 2 7 0 1\n0 0 0 0 0 0\n0.03 0 1\n\n0.5 0 2\n",
       false, "holds \"0.5 0 2\" after the three numbers of its last parameter (1)"},
      {"101 parameters", "p.prj\nl\no\n100 5 0.01 2 7 0 101\n", false, "gives 101 parameters; a calibration takes 1 to 100"},
      {"user_sizes 2", "p.prj\nl\no\n100 5 0.01 2 7 2 1\n", false, "user_sizes is 2"},
      {"a short size line", "p.prj\nl\no\n100 5 0.01 2 7 1 1\n7 4 7\n", false, "must hold six integers"},
      // With user sizes on, the sizes are not taken from the line below.
      {"five sizes, then a parameter line", "p.prj\nl\no\n100 5 0.01 2 7 1 1\n7 4 7 2 0\n1 2 3\n", false,
       "must hold six integers: npg, nps, nspl, min_ngs, use_initial and print_population.\n  (File: sce.in, line 5)"},
      {"a size line of seven", "p.prj\nl\no\n100 5 0.01 2 7 1 1\n7 4 7 2 0 0 1\n0.5 0 1\n", false,
       "holds more than its six integers"},
      {"a setting with a letter", "p.prj\nl\no\n100 5x 0.01 2 7 0 1\n", false,
       "Error: the settings line holds \"5x\", which is not a whole number.\n  (File: sce.in, line 4)"},
      {"a bound that is no number", "p.prj\nl\no\n100 5 0.01 2 7 0 1\n0 0 0 0 0 0\n0.5 0 1,5\n", false,
       "Error: the line of parameter 1 holds \"1,5\", which is not a number.\n  (File: sce.in, line 6)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    torva_test::write_file("sce.in", c.text);
    sce_data sce;
    file_handle control;
    ASSERT_TRUE(open_file_handle(control, "sce.in", "r"));
    torva_test::stdout_capture out;
    // The name is passed beside the open handle because the messages quote it together with the
    // line number.
    EXPECT_EQ(SCEIN(sce, control, "sce.in"), c.result);
    const std::string text = out.finish();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // Contents are checked for the accepted row alone: seed 0 has become 3737, and upper[2] is the
    // last number of the line "1 -2 2".
    if (c.result) {
      EXPECT_EQ(sce.seed, 3737);
      EXPECT_EQ(sce.npar, 2);
      EXPECT_EQ(sce.upper[2], 2.0);
      EXPECT_EQ(sce.obs_file, "obs.txt");
    }
  }
}

TEST_F(SceControl, AMissingControlFileLeavesTheSearchUnableToRun) {
  sce_data sce;
  sce_shared_random shared;
  torva_test::stdout_capture out;
  // sce_open reports its failure through setup_ok, which SCEUA looks at before it does any work.
  sce_open(sce, "absent.in", "sce_output.out");
  EXPECT_EQ(sce.setup_ok, 0);
  EXPECT_EQ(SCEUA(sce, shared), -1);
  const std::string text = out.finish();
  EXPECT_NE(text.find("Can't open SCE input file absent.in\n"), std::string::npos);
  EXPECT_NE(text.find("Error: unable to successfully setup SCE-UA. Unable to run.\n"), std::string::npos);
}

// Test functions of the search, written to be minimised in absolute value:
// each is shifted so that it stays positive.
double goldstein_price(const double* x, int, void*, void*, int) {
  const double a = x[1], b = x[2];
  const double t1 = 1 + std::pow(a + b + 1, 2) * (19 - 14 * a + 3 * a * a - 14 * b + 6 * a * b + 3 * b * b);
  // At (0, -1) the first factor is 1 because a + b + 1 is 0, and the second is 30 + 9 * (18 - 48 +
  // 27) = 3, which gives the minimum 1 * 3.
  const double t2 = 30 + std::pow(2 * a - 3 * b, 2) * (18 - 32 * a + 12 * a * a + 48 * b - 36 * a * b + 27 * b * b);
  return t1 * t2;  // minimum 3 at (0, -1)
}

// Four weighted bell-shaped terms are summed and subtracted from 4. The sum peaks at about 3.86,
// so the result stays positive and its smallest absolute value is also its minimum.
double hartman3(const double* x, int, void*, void*, int) {
  static constexpr double c[4] = {1.0, 1.2, 3.0, 3.2};
  static constexpr double a[4][3] = {{3, 10, 30}, {0.1, 10, 35}, {3, 10, 30}, {0.1, 10, 35}};
  static constexpr double p[4][3] = {
      {0.3689, 0.1170, 0.2673}, {0.4699, 0.4387, 0.7470}, {0.1091, 0.8732, 0.5547}, {0.03815, 0.5743, 0.8828}};
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    double e = 0.0;
    // The tables count from 0 and the parameters from 1, hence x[j + 1].
    for (int j = 0; j < 3; ++j) e += a[i][j] * (x[j + 1] - p[i][j]) * (x[j + 1] - p[i][j]);
    sum += c[i] * std::exp(-e);
  }
  return 4.0 - sum;  // minimum 4 - 3.86278 at (0.1146, 0.5556, 0.8525)
}

// Changing the sign of both coordinates leaves the value unchanged, so the minimum occurs at two
// mirrored points. The search test therefore compares function values and not positions. Adding 2
// lifts the minimum from -1.0316 to about 0.9684.
double six_hump_camel(const double* x, int, void*, void*, int) {
  const double a = x[1], b = x[2];
  return (4 - 2.1 * a * a + a * a * a * a / 3) * a * a + a * b + (-4 + 4 * b * b) * b * b + 2.0;  // minimum 2 - 1.0316
}

// Records every evaluated point, to compare two searches.
std::vector<double>* trace = nullptr;
double traced_goldstein_price(const double* x, int n, void* a, void* b, int c) {
  // Appends the n coordinates from x[1] on, leaving out the unused x[0]. With a null trace nothing
  // is recorded.
  if (trace != nullptr) trace->insert(trace->end(), x + 1, x + 1 + n);
  return goldstein_price(x, n, a, b, c);
}

// Stands in for sce_open when a plain function is searched: same bounds for each parameter, four
// complexes and default sizes. Callers that want another kstop or an output file change them after
// this call, since it sets both.
void setup_plain(sce_data& sce, sce_plain_objective f, int npar, double lo, double hi, int seed, int max_trials) {
  sce.file_mode = 0;
  sce.plain_objective = f;
  sce.npar = npar;
  sce.lower.assign(npar + 1, lo);
  sce.upper.assign(npar + 1, hi);
  sce.initial.assign(npar + 1, 0.0);
  sce.max_trials = max_trials;
  sce.kstop = 5;
  sce.pchange = 1e-5;
  sce.ngs = 4;
  sce.seed = seed;
  sce.user_sizes = 0;
  // Needs npar, ngs and user_sizes already set, because the defaults come from them: two
  // parameters give complexes of 5 points, and four complexes make 20.
  sce_check_params(sce);
  // Without this mark SCEUA returns -1 and evaluates nothing.
  sce.setup_ok = 1;
  sce.output_open = 0;
}

using SceSearch = in_temp_folder;

TEST_F(SceSearch, FindsTheKnownOptimaForNearlyEverySeed) {
  struct function_case {
    const char* name;
    sce_plain_objective f;
    int npar;
    double lo, hi, minimum;
  };
  const function_case functions[] = {
      {"Goldstein-Price", goldstein_price, 2, -2.0, 2.0, 3.0},
      {"Hartman 3", hartman3, 3, 0.0, 1.0, 4.0 - 3.86278},
      {"six-hump camel", six_hump_camel, 2, -5.0, 5.0, 2.0 - 1.031628},
  };
  const int seeds[] = {3737, 1, 17, 101, 999, 2024, 31337, 55555, 7, 424242};
  for (const auto& fc : functions) {
    int found = 0;
    for (int seed : seeds) {
      sce_data sce;
      setup_plain(sce, fc.f, fc.npar, fc.lo, fc.hi, seed, 10000);
      sce_shared_random shared;
      torva_test::stdout_capture out;
      const int counter = SCEUA(sce, shared);
      out.finish();
      ASSERT_GT(counter, 0);
      // The limit may be passed by the loop in progress, so there is room for ngs complexes of
      // nspl steps with up to three evaluations each, and one more because the counter runs one
      // ahead. For two parameters that is 10000 + 3 * 5 * 4 + 1 = 10061.
      ASSERT_LE(counter, 10000 + 3 * sce.nspl * sce.ngs + 1);
      // The cost is computed again from the reported point, so the check covers the point itself
      // and not just a stored cost.
      double best = fc.f(sce.best.data(), fc.npar, nullptr, nullptr, 0);
      // The tolerance is relative for minima above 1 and absolute below: 0.003 for Goldstein-Price
      // and 0.001 for the other two.
      if (std::fabs(best - fc.minimum) < 1e-3 * std::max(1.0, fc.minimum)) ++found;
    }
    // The search is random and may settle in a local minimum, so one seed in ten may miss.
    EXPECT_GE(found, 9) << fc.name;
  }
}

TEST_F(SceSearch, TheSameSeedGivesTheSameSearch) {
  std::vector<double> first, second;
  for (auto* t : {&first, &second}) {
    trace = t;
    // Search data and generator are new in each pass, so nothing but the seed can link the two
    // runs.
    sce_data sce;
    setup_plain(sce, traced_goldstein_price, 2, -2.0, 2.0, 3737, 2000);
    sce_shared_random shared;
    torva_test::stdout_capture out;
    SCEUA(sce, shared);
    out.finish();
  }
  // Reset before the checks, because trace points to a local vector and would dangle once the test
  // returns.
  trace = nullptr;
  ASSERT_FALSE(first.empty());
  // Exact equality of the points in the order they were evaluated, not merely of the final result.
  EXPECT_EQ(first, second);
}

// On the range -10 to 10 the value runs from 10 to 30, so it never changes sign and a smaller x is
// always the better point.
double shifted_line(const double* x, int, void*, void*, int) { return x[1] + 20.0; }

// Six sorted points 1..6 on a line dealt into two complexes of three by
// rank: complex 1 holds ranks 1, 3, 5 and complex 2 ranks 2, 4, 6. With
// the whole complex as its sub-complex (npg = nps = 3, nspl = 1) each
// evolution reflects its worst point through the centroid of the other two
// (no random draw) and writes back only its own ranks.
TEST(SceEvolve, ComplexesAreDealtByRank) {
  sce_data sce;
  sce.file_mode = 0;
  sce.plain_objective = shifted_line;
  sce.npar = 1;
  sce.lower.assign(2, -10.0);
  sce.upper.assign(2, 10.0);
  sce.npg = sce.nps = 3;
  sce.nspl = 1;
  sce_shared_random shared;
  sce_search s{sce, shared};
  // Seven rows for six points, as rank 0 is unused.
  std::vector<std::vector<double>> population(7);
  std::vector<double> values(7, 0.0);
  for (int i = 1; i <= 6; ++i) {
    population[i] = {0.0, static_cast<double>(i)};
    values[i] = i + 20.0;
  }
  auto at = [&](int i) { return population[i][1]; };
  // Complex 1: 1, 3, 5; 5 reflected through 2 gives -1.
  sce_evolve_complex(s, 1, 2, population, values);
  // Complex 1 now holds -1, 1, 3 in ascending order at ranks 1, 3, 5; ranks 2, 4, 6 still hold 2,
  // 4, 6.
  const double after_first[] = {-1.0, 2.0, 1.0, 4.0, 3.0, 6.0};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(at(i), after_first[i - 1]) << "rank " << i;
  // Complex 2: 2, 4, 6; 6 reflected through 3 gives 0.
  sce_evolve_complex(s, 2, 2, population, values);
  for (int i = 1; i <= 6; ++i) {
    // Complex 2 puts 0, 2, 4 at its ranks, and the two complexes interleave to -1, 0, 1, 2, 3, 4.
    EXPECT_EQ(at(i), i - 2.0) << "rank " << i;
    EXPECT_EQ(values[i], i - 2.0 + 20.0) << "rank " << i;
  }
  // Two evaluations leave the counter at 3, since it runs one ahead of them.
  EXPECT_EQ(s.counter, 3);  // one evaluation each
}

TEST_F(SceSearch, StopsWhereTheTrialLimitOrTheCriterionSays) {
  {  // max_trials equal to the population: no loop, counter npt + 1, the log has a line per point.
    sce_data sce;
    setup_plain(sce, goldstein_price, 2, -2.0, 2.0, 3737, 20);
    ASSERT_EQ(sce.npg * sce.ngs, 20);
    sce_shared_random shared;
    torva_test::stdout_capture out;
    EXPECT_EQ(SCEUA(sce, shared), 21);
    const std::string text = out.finish();
    EXPECT_EQ(text.find("Evolution Loop Number 1"), std::string::npos);
    // Replacing the handle lets go of the log, so that its buffered lines are on disk before the
    // file is read.
    sce.log_file = file_handle();
    const std::string log = torva_test::read_file("sce_log_file.txt");
    EXPECT_EQ(log.rfind("Sim No.   Cost     Minimum Cost:  Parameter Values\n", 0), 0u);
    // One heading and 20 points make 21 lines.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 21);
    EXPECT_NE(log.find("\n20     "), std::string::npos);
  }
  {  // kstop 0 compares loop 1 with itself and stops after it.
    sce_data sce;
    setup_plain(sce, goldstein_price, 2, -2.0, 2.0, 3737, 5000);
    // Set after setup_plain, which would put it back to 5.
    sce.kstop = 0;
    // The flag and the open file go together: the termination report checked below is read from
    // this file.
    sce.output_open = 1;
    ASSERT_TRUE(open_file_handle(sce.output_file, "sce_output.out", "w"));
    sce_shared_random shared;
    torva_test::stdout_capture out;
    SCEUA(sce, shared);
    const std::string text = out.finish();
    EXPECT_NE(text.find("Evolution Loop Number 1\n"), std::string::npos);
    EXPECT_EQ(text.find("Evolution Loop Number 2\n"), std::string::npos);
    close_file_handle(sce.output_file);
    const std::string output = torva_test::read_file("sce_output.out");
    EXPECT_NE(output.find(" *** OPTIMIZATION TERMINATED BECAUSE THE CRITERION VALUE HAS NOT\n"), std::string::npos);
    EXPECT_NE(output.find(" *** PRINT THE FINAL PARAMETER ESTIMATE AND ITS CRITERION VALUE ***\n"), std::string::npos);
  }
  {  // fewer trials than points: no evaluation at all
    // The three blocks share one folder, and the log of an earlier block would make the last check
    // fail.
    fs::remove("sce_log_file.txt");
    sce_data sce;
    // 19 trials cannot cover the 20 starting points, so the search must refuse before it creates
    // its log.
    setup_plain(sce, goldstein_price, 2, -2.0, 2.0, 3737, 19);
    sce_shared_random shared;
    torva_test::stdout_capture out;
    EXPECT_EQ(SCEUA(sce, shared), -1);
    EXPECT_NE(out.finish().find("Error: maximum number of function calls less than the number of points\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists("sce_log_file.txt"));
  }
}

}  // namespace
