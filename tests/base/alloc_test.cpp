// Allocation helpers: shapes, zero filling and the messages of sizes that
// give no array.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/alloc.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// The tests compare captured output as a whole, so wording, order and line ends of both messages
// count.
const std::string size0 = "Error: Attempting to allocate array of size 0\n";
std::string failed(const std::string& name) { return "Error allocating memory for variable " + name + "\n"; }

// A size n is the highest usable index, not the element count: 5 gives indices 0 to 5, which suits
// loops that run from 1 to n.
TEST(Alloc1d, SizeFiveGivesSixZeroedElementsSilently) {
  array1d<int> ints;
  array1d<double> doubles;
  stdout_capture out;
  alloc_1d_int(ints, 5, "soiltype");
  alloc_1d_double(doubles, 5, "ov_depth");
  EXPECT_EQ(out.finish(), "");
  ASSERT_TRUE(ints);
  ASSERT_TRUE(doubles);
  ASSERT_EQ(ints.size(), 6u);
  ASSERT_EQ(doubles.size(), 6u);
  for (int i = 0; i <= 5; ++i) {
    EXPECT_EQ(ints[i], 0);
    EXPECT_EQ(doubles[i], 0.0);
  }
}

// Blocks below, at and above the size from which they are mapped from the
// system: each reads zero everywhere, keeps what is written, and a block
// made after one was written and released reads zero again.
TEST(Alloc1d, BlocksOfEverySizeStartAtZeroAgainAfterARelease) {
  // An array of size n holds n + 1 elements, so this n makes the doubles fill mapped_block_bytes
  // as exactly as whole elements allow. The size before it falls one double short. The ints take
  // fewer bytes at the same n and cross the limit at the largest size.
  const int at_mapped = static_cast<int>(mapped_block_bytes / sizeof(double)) - 1;
  for (const int n : {5, at_mapped - 1, at_mapped, 3 * at_mapped + 7}) {
    SCOPED_TRACE(n);
    // The arrays of the first round are released at the end of its body, so the second round may
    // be handed the memory just filled with -1.5 and 7.
    for (int round = 0; round < 2; ++round) {
      array1d<double> d;
      array1d<int> k;
      alloc_1d_double(d, n, "depth");
      alloc_1d_int(k, n, "mask");
      ASSERT_TRUE(d);
      ASSERT_TRUE(k);
      // Counting first gives one failure per block instead of one for each element of a large
      // array.
      int nonzero = 0;
      for (int i = 0; i <= n; ++i) nonzero += (d[i] != 0.0) + (k[i] != 0);
      EXPECT_EQ(nonzero, 0);
      for (int i = 0; i <= n; ++i) {
        d[i] = -1.5;
        k[i] = 7;
      }
      EXPECT_EQ(d[n], -1.5);
      EXPECT_EQ(k[0], 7);
    }
  }
  array2d<double> rows;
  alloc_2d_double(300, 100, rows, "rows");
  ASSERT_TRUE(rows);
  // The highest row and column are valid indices, as in one dimension.
  EXPECT_EQ(rows[300][100], 0.0);
  rows[300][100] = 2.0;
  EXPECT_EQ(rows[300][100], 2.0);
}

// One size that must yield no array, with the exact output expected from the int or the double
// helper.
struct size_case {
  int n;
  bool is_int;
  std::string printed;
};

class Alloc1dNoArray : public ::testing::TestWithParam<size_case> {};

// The arrays are filled before the capture starts, so the output compared belongs to the call
// under test alone. An array left over from the first allocation would fail the checks on
// emptiness and size.
TEST_P(Alloc1dNoArray, GivesEmptyArrayWithItsMessages) {
  const size_case& c = GetParam();
  array1d<int> ints;
  array1d<double> doubles;
  alloc_1d_int(ints, 3, "pre");  // an existing array is replaced
  alloc_1d_double(doubles, 3, "pre");
  stdout_capture out;
  if (c.is_int)
    alloc_1d_int(ints, c.n, "lake_num");
  else
    alloc_1d_double(doubles, c.n, "ov_depth");
  EXPECT_EQ(out.finish(), c.printed);
  EXPECT_FALSE(c.is_int ? static_cast<bool>(ints) : static_cast<bool>(doubles));
  EXPECT_EQ(c.is_int ? ints.size() : doubles.size(), 0u);
}

// Size 0 is refused silently, although n + 1 would be one element. At -1 the element count is 0:
// both helpers print the size message, but the int one adds the variable's name and the double one
// does not.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Alloc1dNoArray,
    ::testing::Values(size_case{0, true, ""}, size_case{0, false, ""},
                      size_case{-1, true, size0 + failed("lake_num")}, size_case{-1, false, size0},
                      // A size below -1 is refused by name rather than handed to the allocator.
                      size_case{-7, true, failed("lake_num")}, size_case{-7, false, failed("ov_depth")}));

// Unlike the one-dimensional helpers, these report a 0 in either dimension. Each call prints the
// size message and then the name, so the four calls give eight lines in call order.
TEST(Alloc2d, ZeroSizePrintsBothLinesAndLeavesNoArray) {
  array2d<double> d;
  array2d<char> c;
  array2d<int> i;
  array3d<double> t;
  stdout_capture out;
  alloc_2d_double(3, 0, d, "qp_old");
  alloc_2d_char(0, 2, c, "flags");
  alloc_2d_int(i, 0, 0, "gst_link");
  alloc_3d_double(2, 0, 4, t, "xs_table");
  EXPECT_EQ(out.finish(), size0 + failed("qp_old") + size0 + failed("flags") + size0 + failed("gst_link") +
                              size0 + failed("xs_table"));
  EXPECT_FALSE(d);
  EXPECT_FALSE(c);
  EXPECT_FALSE(i);
  EXPECT_FALSE(t);
}

TEST(Alloc2d, IntArrayIsOneZeroedBlockOfRows) {
  array2d<int> a;
  stdout_capture out;
  alloc_2d_int(a, 2, 4, "gst_link");
  EXPECT_EQ(out.finish(), "");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.rows(), 3u);
  EXPECT_EQ(a.cols(), 5u);
  EXPECT_TRUE(a.contiguous());
  for (int r = 0; r <= 2; ++r) {
    // Rows lie 5 elements apart, the column count including index 0, so row 2 starts 10 elements
    // after row 0.
    EXPECT_EQ(a[r], a[0] + r * 5);
    for (int c = 0; c <= 4; ++c) EXPECT_EQ(a[r][c], 0);
  }
}

// INT_MAX + 1 does not fit an int, so a size computed in int would overflow before any allocation.
// The expected output is the name line alone, without the size 0 message.
TEST(Alloc2d, HugeSizesFailByNameInsteadOfOverflowing) {
  array2d<double> d;
  stdout_capture out;
  array3d<double> t;
  alloc_2d_double(INT_MAX, INT_MAX, d, "huge");
  alloc_3d_double(INT_MAX, INT_MAX, INT_MAX, t, "huger");
  EXPECT_EQ(out.finish(), failed("huge") + failed("huger"));
  EXPECT_FALSE(d);
  EXPECT_FALSE(t);
}

TEST(Alloc3d, LayoutAndZeroFill) {
  array3d<double> a;
  alloc_3d_double(2, 3, 4, a, "x");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.dim1(), 3u);
  EXPECT_EQ(a.dim2(), 4u);
  EXPECT_EQ(a.dim3(), 5u);
  // Top entry i points at middle entry i(b + 1); rows follow each other in one block.
  EXPECT_EQ(a[1], a[0] + 4);
  // Here that is middle entry 1 * 4 + 2 = 6, whose values start 30 elements into the block.
  EXPECT_EQ(a[1][2], a[0][0] + (1 * 4 + 2) * 5);
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 3; ++j)
      for (int k = 0; k <= 4; ++k) EXPECT_EQ(a[i][j][k], 0.0);
}

// The second argument must not affect shape or output, so 0 and 99 are held to the same checks.
// The middle dimension stays at 4 while the others are the given sizes plus one.
TEST(AllocLakeSearch, FourRowsPerLakeWhateverTheIgnoredCount) {
  for (int ignored : {0, 99}) {
    array3d<int> a;
    stdout_capture out;
    alloc_lake_search(2, ignored, 6, a, "anything");
    EXPECT_EQ(out.finish(), "");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.dim1(), 3u);
    EXPECT_EQ(a.dim2(), 4u);
    EXPECT_EQ(a.dim3(), 7u);
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 3; ++j)
        for (int k = 0; k <= 6; ++k) EXPECT_EQ(a[i][j][k], 0);
  }
  // With no lakes the message names lake_search, not the name passed in.
  array3d<int> none;
  stdout_capture out;
  alloc_lake_search(0, 5, 6, none, "given");
  EXPECT_EQ(out.finish(), size0 + failed("lake_search"));
  EXPECT_FALSE(none);
}

// For the same sizes 4 and 10, the point source array has rows 0 to 5 and the pump array rows 0 to
// 4; the columns agree.
TEST(AllocStream, PointSourceHasOneRowMore) {
  array2d<double> a;
  stdout_capture out;
  alloc_stream_pointsource(a, 4, 10, "given");
  EXPECT_EQ(out.finish(), "");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.rows(), 6u);
  EXPECT_EQ(a.cols(), 11u);
  EXPECT_EQ(a[5][10], 0.0);

  array2d<double> p;
  alloc_stream_pumps(p, 4, 10, "given");
  ASSERT_TRUE(p);
  EXPECT_EQ(p.rows(), 5u);
  EXPECT_EQ(p.cols(), 11u);
}

// One pair of sizes for either stream helper, with its expected output and row count.
struct stream_case {
  bool pointsource;
  int a, n;
  std::string printed;
  std::size_t rows;  // 0: no array
};

class AllocStreamZero : public ::testing::TestWithParam<stream_case> {};

// The row count decides whether an array is expected, so a case may print messages and still
// require a usable array.
TEST_P(AllocStreamZero, MessagesAndResult) {
  const stream_case& c = GetParam();
  array2d<double> a;
  stdout_capture out;
  if (c.pointsource)
    alloc_stream_pointsource(a, c.a, c.n, "given");
  else
    alloc_stream_pumps(a, c.a, c.n, "given");
  EXPECT_EQ(out.finish(), c.printed);
  EXPECT_EQ(a.rows(), c.rows);
  EXPECT_EQ(static_cast<bool>(a), c.rows != 0);
}

// The messages carry the helper's own variable name rather than the "given" passed in. A second
// size message follows where the build itself meets a zero size. The point source with a = 0
// escapes that, since its extra row makes the row size 1 and the build gives two rows.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AllocStreamZero,
    ::testing::Values(
        stream_case{true, 3, 0, size0 + failed("stream_pointsource") + size0, 0},
        // Rows 0..1 are still built after the two messages.
        stream_case{true, 0, 5, size0 + failed("stream_pointsource"), 2},
        stream_case{false, 0, 5, size0 + failed("stream_pumps") + size0, 0},
        stream_case{false, 2, 0, size0 + failed("stream_pumps") + size0, 0},
        // A build that fails without a zero size is still reported.
        stream_case{false, -3, 5, failed("stream_pumps"), 0}));

// These builders take no variable name, so a zero size prints the size message alone, once for
// each of the first two calls.
TEST(RawBuilders, ZeroSizeMessageAndShapes) {
  stdout_capture out;
  EXPECT_FALSE(new_2d_double(0, 3));
  EXPECT_FALSE(new_3d_int4(2, 0));
  EXPECT_FALSE(new_2d_int(-2, 3));  // negative: empty without a message
  EXPECT_EQ(out.finish(), size0 + size0);
  // The two arguments set the outer dimensions, 1 + 1 and 2 + 1; the middle one is fixed at 4.
  array3d<int> four = new_3d_int4(1, 2);
  EXPECT_EQ(four.dim1(), 2u);
  EXPECT_EQ(four.dim2(), 4u);
  EXPECT_EQ(four.dim3(), 3u);
  array2d<char> chars = new_2d_char(1, 1);
  EXPECT_EQ(chars.rows(), 2u);
}

// Each row is its own allocation and row 0 has none, though rows() still counts it. Its pointer is
// null, so code that walks such an array must start at row 1.
TEST(RawBuilders, SeparateRowsLeaveEntryZeroEmpty) {
  array2d<double> a = alloc_rows_2d_double(3, 2);
  ASSERT_TRUE(a);
  EXPECT_FALSE(a.contiguous());
  EXPECT_EQ(a.rows(), 4u);
  EXPECT_EQ(a.cols(), 3u);
  EXPECT_EQ(a[0], nullptr);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(a[r][c], 0.0);
  EXPECT_FALSE(alloc_rows_2d_double(-1, 2));
}

TEST(Fill, SetsEveryIndexAndStaysInsideTheArray) {
  array2d<double> a = new_2d_double(2, 3);
  fill_2d_double(a, 2, 3, 1.5);
  for (int r = 0; r <= 2; ++r)
    for (int c = 0; c <= 3; ++c) EXPECT_EQ(a[r][c], 1.5);
  // Sizes smaller than the array fill just the corner up to and including index 1. The two
  // neighbours checked below, one column and one row further on, must keep 1.5.
  fill_2d_double(a, 1, 1, 2.0);
  EXPECT_EQ(a[1][1], 2.0);
  EXPECT_EQ(a[1][2], 1.5);
  EXPECT_EQ(a[2][0], 1.5);
  // Sizes beyond the array are cut to it (AddressSanitizer catches a stray write).
  fill_2d_double(a, 50, 50, 3.0);
  EXPECT_EQ(a[2][3], 3.0);

  array2d<double> rows = alloc_rows_2d_double(2, 2);
  fill_2d_double(rows, 2, 2, 4.0);  // entry 0 holds no row and is skipped
  EXPECT_EQ(rows[2][2], 4.0);

  array3d<double> t = new_3d_double(1, 2, 3);
  // All three sizes exceed the array and are cut to 1, 2 and 3, so the fill still reaches each
  // element.
  fill_3d_double(t, 9, 9, 9, -1.0);
  for (int i = 0; i <= 1; ++i)
    for (int j = 0; j <= 2; ++j)
      for (int k = 0; k <= 3; ++k) EXPECT_EQ(t[i][j][k], -1.0);
}

// The first call must leave the array empty with a null data pointer, and the second shows that
// releasing an already empty array is harmless.
TEST(Free3d, ReleasesAndToleratesEmpty) {
  array3d<double> t = new_3d_double(1, 1, 1);
  ASSERT_TRUE(t);
  free_3d(t);
  EXPECT_FALSE(t);
  EXPECT_EQ(t.data(), nullptr);
  free_3d(t);
  EXPECT_FALSE(t);
}

}  // namespace
