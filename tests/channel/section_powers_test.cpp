// The fractional powers of the section laws against exact powers: arguments
// built as y^3 and y^5 from short mantissas, so that the argument and the
// answer are both exact doubles, over the whole range the sections meet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "channel/section_powers.h"

namespace {

using section_powers::three_fifths;
using section_powers::two_thirds;

// y = m 2^e with a mantissa m of `bits` bits: y^k is exact while k x bits <= 53.
double short_mantissa(std::mt19937_64& g, int bits, int e) {
  const auto m = static_cast<double>((g() >> (64 - bits)) | (1ull << (bits - 1)));
  return std::ldexp(m, e - bits);
}

TEST(SectionPowers, TwoThirdsOfExactCubes) {
  std::mt19937_64 g(7);
  double worst = 0.0;
  for (int e = -110; e <= 100; ++e)
    for (int k = 0; k < 200; ++k) {
      const double y = short_mantissa(g, 17, e);
      worst = std::max(worst, std::fabs(two_thirds(y * y * y) / (y * y) - 1.0));
    }
  EXPECT_LT(worst, 4.0 * std::numeric_limits<double>::epsilon());
  struct row {
    double x, power;
  };
  for (const row& r : {row{0.0, 0.0}, row{1.0, 1.0}, row{8.0, 4.0}, row{0.125, 0.25}, row{27.0, 9.0}})
    EXPECT_DOUBLE_EQ(two_thirds(r.x), r.power) << r.x;
}

TEST(SectionPowers, ThreeFifthsOfExactFifthPowers) {
  std::mt19937_64 g(11);
  double worst = 0.0;
  // y^5 from 1e-102 to 1e99: the whole range of the iteration.
  for (int e = -67; e <= 65; ++e)
    for (int k = 0; k < 200; ++k) {
      const double y = short_mantissa(g, 10, e);
      const double x = y * y * y * y * y;
      ASSERT_TRUE(section_powers::three_fifths_in_range(x)) << x;
      worst = std::max(worst, std::fabs(three_fifths(x) / (y * y * y) - 1.0));
    }
  EXPECT_LT(worst, 5.0 * std::numeric_limits<double>::epsilon());
  struct row {
    double x, power;
  };
  for (const row& r : {row{1.0, 1.0}, row{32.0, 8.0}, row{1.0 / 32.0, 0.125}, row{243.0, 27.0}})
    EXPECT_DOUBLE_EQ(three_fifths(r.x), r.power) << r.x;
}

TEST(SectionPowers, ThreeFifthsOutsideItsRangeGoesToTheLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(three_fifths(0.0), 0.0);
  EXPECT_EQ(three_fifths(inf), inf);
  EXPECT_TRUE(std::isnan(three_fifths(std::nan(""))));
  // Beside the ends of the range: 2^-400 and 2^400 give 2^-240 and 2^240.
  for (double x : {std::ldexp(1.0, -400), std::ldexp(1.0, 400), 1e-103, 2e100}) {
    EXPECT_FALSE(section_powers::three_fifths_in_range(x)) << x;
    EXPECT_NEAR(three_fifths(x) / std::pow(x, 0.6), 1.0, 1e-13) << x;
  }
  EXPECT_NEAR(three_fifths(std::ldexp(1.0, -400)) / std::ldexp(1.0, -240), 1.0, 1e-13);
  EXPECT_NEAR(three_fifths(std::ldexp(1.0, 400)) / std::ldexp(1.0, 240), 1.0, 1e-13);
  // Just inside the ends the iteration still converges.
  for (double x : {3e-103, 1e100}) EXPECT_NEAR(three_fifths(x) / std::pow(x, 0.6), 1.0, 1e-13) << x;
}

}  // namespace
