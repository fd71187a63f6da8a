// The arccosine of the circular sections against the C library's over the
// whole of [-1, 1], its ends, the seams of its three pieces and the smallest
// steps away from them.
#include "sewer/arc_cosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Distance in units in the last place between two finite doubles.
std::int64_t ulps_apart(double a, double b) {
  const auto ordered = [](double d) {
    std::int64_t i = 0;
    std::memcpy(&i, &d, sizeof i);
    return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

std::vector<double> arguments() {
  std::vector<double> x;
  // A dense even sweep, with the ends and both zeros.
  constexpr int steps = 1 << 21;
  for (int i = -steps; i <= steps; ++i) x.push_back(static_cast<double>(i) / steps);
  x.push_back(-0.0);
  // Random arguments, a fixed seed.
  std::mt19937_64 gen(2024);
  std::uniform_real_distribution<double> any(-1.0, 1.0);
  for (int i = 0; i < 1000000; ++i) x.push_back(any(gen));
  // The seams at +-1/2 and the ends +-1, a thousand steps of one ulp on each
  // side inside the domain.
  for (const double seam : {-1.0, -0.5, 0.5, 1.0}) {
    double below = seam, above = seam;
    for (int i = 0; i < 1000; ++i) {
      below = std::nextafter(below, -2.0);
      above = std::nextafter(above, 2.0);
      if (below >= -1.0) x.push_back(below);
      if (above <= 1.0) x.push_back(above);
    }
  }
  // Geometric approach to 0 and to the ends, down to the smallest normal
  // numbers.
  for (double e = 1.0; e > std::numeric_limits<double>::min(); e *= 0.97)
    for (const double v : {e, -e, 1.0 - e, e - 1.0}) x.push_back(v);
  return x;
}

TEST(ArcCosine, WithinOneUlpOfTheLibraryOverTheWholeDomain) {
  std::int64_t worst = 0;
  double worst_at = 0.0;
  for (const double x : arguments()) {
    const std::int64_t d = ulps_apart(arc_cosine(x), std::acos(x));
    if (d > worst) worst = d, worst_at = x;
  }
  // Measured: 1 ulp at most.
  EXPECT_LE(worst, 1) << "at x = " << worst_at;
}

TEST(ArcCosine, ExactValuesAndNaN) {
  EXPECT_EQ(arc_cosine(1.0), 0.0);
  EXPECT_EQ(arc_cosine(-1.0), std::acos(-1.0));
  EXPECT_EQ(arc_cosine(0.0), std::acos(0.0));
  EXPECT_EQ(arc_cosine(-0.0), std::acos(0.0));
  EXPECT_EQ(arc_cosine(0.5), std::acos(0.5));
  EXPECT_EQ(arc_cosine(-0.5), std::acos(-0.5));
  EXPECT_TRUE(std::isnan(arc_cosine(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
