// Growable safe arrays: growth, element access and its range flag, the
// shadow checks against overwritten pointers, owned and adopted rows and
// slices, and file-handle elements.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "run/model_state.h"
#include "base/safe_array.h"
#include "test_support.h"

namespace {

using torva_test::stdout_capture;

// The expected messages are compared byte for byte, including their uneven exclamation marks and
// spaces. The one-dimensional messages carry the array's name; the ones for two and three
// dimensions do not.
std::string bad_1d(const std::string& name) { return "\n\nError!! Bad pointers found in array " + name + ".\n\n"; }
const std::string bad_2d = "\n\nError!! Bad pointers found in 2D array.\n\n";
const std::string bad_3d = "\n\nError!!!  Bad pointers found in 3D array.\n\n";
std::string bad_range(const std::string& name) { return "Error: bad range addressed in array " + name + "\n"; }

// ---- One dimension ----

TEST(SafeArray, GrowthKeepsContents) {
  safe_array<double> a("OV_MASS_INIT");
  EXPECT_EQ(a.size, 0);
  EXPECT_EQ(a.data, nullptr);
  ASSERT_TRUE(grow_safe_array(a, 5));
  EXPECT_EQ(a.size, 5);
  // Size 5 means positions 0 to 5, six elements in all, so the last position equals the size.
  // Growth adds to the size rather than setting it: 5 and then 3 give 8, with the old values kept
  // and the new positions at zero.
  for (int i = 0; i <= 5; ++i) a[i] = 10.0 + i;
  ASSERT_TRUE(grow_safe_array(a, 3));
  EXPECT_EQ(a.size, 8);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(a[i], 10.0 + i);
  EXPECT_EQ(a[8], 0.0);
  EXPECT_FALSE(a.range_flag);
  EXPECT_FALSE(grow_safe_array(a, -2));  // never shrinks
  EXPECT_EQ(a.size, 8);
}

// Each extension adds the array's extend_step: 10 by default, so 10 and then 20, and 13 for the
// soils, so 13 and then 26. Pointers already stored are kept and the new positions are null.
TEST(SafeArray, PointerListsExtendByTheirStep) {
  int x = 0;
  safe_array<int*> overland("constituents");
  ASSERT_TRUE(extend_safe_array(overland));
  EXPECT_EQ(overland.size, 10);
  overland[10] = &x;
  ASSERT_TRUE(extend_safe_array(overland));
  EXPECT_EQ(overland.size, 20);
  EXPECT_EQ(overland[10], &x);
  EXPECT_EQ(overland[11], nullptr);

  safe_array<int*> soils("soil constituents");
  // The step has to be set before the first extension, which already uses it.
  soils.extend_step = extend_step_soils;
  extend_safe_array(soils);
  EXPECT_EQ(soils.size, 13);
  extend_safe_array(soils);
  EXPECT_EQ(soils.size, 26);
}

// An access outside the array raises range_flag and is given a spare element instead of foreign
// memory. The spare reads as zero even after 99 was written to it. Three bad accesses still make
// one message, printed when the array is released.
TEST(SafeArray, OutOfRangeAccessIsHarmlessAndReportedOnceAtRelease) {
  stdout_capture out;
  {
    safe_array<double> a("GLOBAL_GW_MASS");
    grow_fill_safe_array(a, 4, 2.5);
    a[0] = 1.0;  // position 0 is in range
    EXPECT_FALSE(a.range_flag);
    a[5] = 99.0;  // lands in the spare element
    EXPECT_TRUE(a.range_flag);
    EXPECT_EQ(a[-1], 0.0);  // a read outside yields zero, not the stray write
    EXPECT_EQ(a[1000000], 0.0);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(a[i], 2.5);
  }
  EXPECT_EQ(out.finish(), bad_range("GLOBAL_GW_MASS"));
}

// Position 0 exists only once the array has grown; before that even index 0 is out of range. The
// release by hand prints the message, and the destructor does not repeat it.
TEST(SafeArray, EmptyArrayAccessSetsTheFlag) {
  stdout_capture out;
  {
    safe_array<int> a("constituent_type");
    EXPECT_EQ(a[0], 0);
    EXPECT_TRUE(a.range_flag);
    free_safe_array(a);  // reports; the destructor then has nothing more to say
  }
  EXPECT_EQ(out.finish(), bad_range("constituent_type"));
}

// With the base flag, index i reaches position i + 1. Size 4 has positions 0 to 4, so the valid
// indices run from -1 to 3. Index 4 would be position 5 and raises the flag.
TEST(SafeArray, BaseFlagShiftsIndexByOne) {
  safe_array<double> pts("xy_input::ovpts", true);
  grow_safe_array(pts, 4);
  pts[3] = 7.0;  // index size - 1 is the last position
  EXPECT_EQ(pts.position(4), 7.0);
  EXPECT_FALSE(pts.range_flag);
  pts[-1] = 3.0;  // position 0
  EXPECT_EQ(pts.position(0), 3.0);
  EXPECT_FALSE(pts.range_flag);
  stdout_capture out;
  pts[4] = 1.0;
  EXPECT_TRUE(pts.range_flag);
  free_safe_array(pts);
  EXPECT_EQ(out.finish(), bad_range("xy_input::ovpts"));
}

TEST(SafeArray, NameIsCutToFiftyCharacters) {
  safe_array<double> a(std::string(80, 'n'));
  EXPECT_EQ(a.name, std::string(50, 'n'));
}

// The members data and size are a public view that outside code can overwrite, and the array
// compares them with its own record before growing. The first round replaces the pointer, the
// second sets the size to 40. Both growth calls refuse and print one message each, and the
// overwritten view is left as it was found.
TEST(SafeArray, OverwrittenViewRefusesGrowthAndNeverUsesTheStrayPointer) {
  double stray[4] = {};
  for (int which = 0; which < 2; ++which) {
    safe_array<double> a("event_ov_mass_init");
    grow_fill_safe_array(a, 3, 1.0);
    double* real = a.data;
    if (which == 0)
      a.data = stray;
    else
      a.size = 40;
    stdout_capture out;
    EXPECT_FALSE(grow_safe_array(a, 2));
    EXPECT_FALSE(grow_fill_safe_array(a, 2, 9.0));
    EXPECT_EQ(out.finish(), bad_1d("event_ov_mass_init") + bad_1d("event_ov_mass_init"));
    EXPECT_EQ(a.data, which == 0 ? stray : real);
    EXPECT_EQ(a.size, which == 0 ? 3 : 40);
    // Access stays inside the real storage, whatever the view says.
    EXPECT_EQ(a[3], 1.0);
    // Position 4 lies outside the real size of 3, so it reads as zero even in the round where the
    // view claims 40.
    EXPECT_EQ(a[4], 0.0);
    EXPECT_EQ(stray[0], 0.0);
    // The read of position 4 raised the flag; lowering it keeps a range message out of the
    // release.
    a.range_flag = false;
    // The destructor releases the real storage, not the stray pointer.
  }
}

// The destination comes first and is returned. Positions 1 to the smaller size are copied, here 1
// to 3, and neither size changes. Position 0 is left out: big keeps its 5 although small holds -1
// there. Positions 4 and 5 keep their 7.
TEST(SafeArray, CopyTakesCommonPositionsOnly) {
  safe_array<double> small("small"), big("big");
  grow_fill_safe_array(small, 3, 1.0);
  small[0] = -1.0;
  grow_fill_safe_array(big, 5, 7.0);
  big[0] = 5.0;
  safe_array<double>& result = copy_safe_array(big, small);
  EXPECT_EQ(&result, &big);
  EXPECT_EQ(big.size, 5);
  const std::vector<double> expected = {5.0, 1.0, 1.0, 1.0, 7.0, 7.0};
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(big[i], expected[i]) << i;
  copy_safe_array(small, big);  // larger source: only 1..3 are taken
  EXPECT_EQ(small.size, 3);
  EXPECT_FALSE(small.range_flag || big.range_flag);
}

// The array is grown first, and append then fills its positions from 1 upwards. Growing later
// leaves append_count at 3, so filling can go on where it stopped.
TEST(SafeArray, AppendFillsInInputOrder) {
  safe_array<double> a("precip_conc");
  grow_safe_array(a, 3);
  for (double v : {4.0, 5.0, 6.0}) a.append(v);
  EXPECT_EQ(a.append_count, 3);
  grow_safe_array(a, 2);
  EXPECT_EQ(a.append_count, 3);
  EXPECT_EQ(a[1], 4.0);
  EXPECT_EQ(a[2], 5.0);
  EXPECT_EQ(a[3], 6.0);
  EXPECT_FALSE(a.range_flag);
}

TEST(SafeArray, FileHandlesMoveOnCopyAndCloseOnRelease) {
  torva_test::temp_dir dir;
  const std::string file = (dir / "class1.out").string();
  std::FILE* stream = std::fopen(file.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  {
    safe_array<file_handle> source("class files"), target("class files copy");
    grow_safe_array(source, 2);
    // Both pointers are set together, because a handle whose stream and check differ is reported
    // as corrupt at its close.
    source[1].stream = source[1].check = stream;
    source[1].name = file;
    grow_safe_array(source, 1);  // growth keeps the open handle
    EXPECT_EQ(source[1].stream, stream);
    grow_safe_array(target, 2);
    copy_safe_array(target, source);
    EXPECT_EQ(target[1].stream, stream);
    EXPECT_EQ(target[1].name, file);
    EXPECT_EQ(source[1].stream, nullptr);  // one holder only: no double close
    std::fputs("flushed at release", target[1].stream);
    stdout_capture out;
    // Releasing the array closes the handle it now holds, which flushes the text read back below.
    free_safe_array(target);
    EXPECT_EQ(out.finish(), "");
  }
  EXPECT_EQ(torva_test::read_file(file), "flushed at release");
}

// ---- Two dimensions ----

struct counted_writer {
  // Both constructors add one and the destructor takes one away, while assignment changes nothing.
  // A count that returns to its starting value thus shows that no element was leaked or destroyed
  // twice.
  static int live;
  int value = 7;
  counted_writer() { ++live; }
  counted_writer(const counted_writer& o) : value(o.value) { ++live; }
  counted_writer& operator=(const counted_writer&) = default;
  ~counted_writer() { --live; }
};
int counted_writer::live = 0;

// A column count of -1 asks for the default of one column. A row of n columns holds n + 1
// elements, since column 0 exists as well, while row 0 does not and has a null entry in the table.
// The writer type gets two columns whatever is asked.
TEST(SafeArray2d, FreshGrowthDefaultsToOneColumnOrTwoWriters) {
  safe_array_2d<double> a;
  ASSERT_TRUE(grow_safe_array_2d(a, 2, -1));
  EXPECT_EQ(a.columns, 1);
  EXPECT_EQ(a.rows, 2);
  EXPECT_EQ(a.row_length(1), 2);
  EXPECT_EQ(a.row_table[0], nullptr);
  EXPECT_EQ(a.row_table[2], a.row(2));

  const int before = counted_writer::live;
  {
    safe_array_2d<counted_writer> writers;
    grow_safe_array_2d(writers, 2, 9);  // the column argument is ignored
    EXPECT_EQ(writers.columns, 2);
    EXPECT_EQ(writers.row_length(1), 3);
    EXPECT_EQ(counted_writer::live - before, 1 + 2 * 3);  // the spare and two rows of three
    EXPECT_EQ(writers.at(2, 2).value, 7);
  }
  EXPECT_EQ(counted_writer::live, before);
}

// Asking for 0 rows still adds one, and a fresh array takes its column count from the fill count.
TEST(SafeArray2d, GrowFillAddsAtLeastOneRowAndStaysInItsColumns) {
  safe_array_2d<int> a;
  ASSERT_TRUE(grow_fill_safe_array_2d(a, 0, 4, 3));
  EXPECT_EQ(a.rows, 1);
  EXPECT_EQ(a.columns, 3);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(a.at(1, j), 4);
  // Filling begins at column 1, so column 0 keeps its zero.
  EXPECT_EQ(a.at(1, 0), 0);
  // A given count above the array's columns fills only the columns it has.
  ASSERT_TRUE(grow_fill_safe_array_2d(a, 2, 8, 50));
  EXPECT_EQ(a.rows, 3);
  EXPECT_EQ(a.row_length(3), 4);
  EXPECT_EQ(a.at(3, 3), 8);
  EXPECT_FALSE(a.range_flag);

  // Without a count, a fresh array's new column is filled too.
  safe_array_2d<char> flags;
  grow_fill_safe_array_2d(flags, 1, static_cast<char>(1), -1);
  EXPECT_EQ(flags.at(1, 1), 1);
}

// get_row_safe_array_2d answers a bad row with null and leaves the flag alone, whereas at raises
// the flag and hands out the spare. The four bad pairs are a row below and above the range 1 to 3,
// and a column above and below the range 0 to 2.
TEST(SafeArray2d, RowAccessAndElementAccessStayInside) {
  safe_array_2d<int> a;
  grow_fill_safe_array_2d(a, 3, 1, 2);
  EXPECT_EQ(get_row_safe_array_2d(a, 0), nullptr);
  EXPECT_EQ(get_row_safe_array_2d(a, 4), nullptr);
  EXPECT_NE(get_row_safe_array_2d(a, 3), nullptr);
  EXPECT_FALSE(a.range_flag);
  for (auto [i, j] : {std::pair{0, 1}, {4, 1}, {1, 3}, {1, -1}}) {
    // The flag stays up once raised, so it is lowered before each access to make that access prove
    // itself.
    a.range_flag = false;
    a.at(i, j) = 5;
    EXPECT_TRUE(a.range_flag) << i << "," << j;
  }
  // The four writes of 5 went to the spare and did not spill into the last column of a row.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(a.at(i, 2), 1);
  // Read through a const array: the element, or zero outside (never the
  // spare the writes above left 5 in).
  const safe_array_2d<int>& c = a;
  EXPECT_EQ(c.at(2, 2), 1);
  for (auto [i, j] : {std::pair{0, 1}, {4, 1}, {1, 3}, {1, -1}}) EXPECT_EQ(c.at(i, j), 0) << i << "," << j;
}

TEST(SafeArray2d, ResizeNeverShrinksAndFillsNewColumnsAndRows) {
  safe_array_2d<double> a;
  ASSERT_TRUE(resize_safe_array_2d(a, 2, 2, 1.0));
  EXPECT_EQ(a.rows, 2);
  EXPECT_EQ(a.columns, 2);
  a.at(1, 1) = 5.0;
  double* row1 = a.row(1);
  resize_safe_array_2d(a, 1, 1, 9.0);
  EXPECT_EQ(a.rows, 2);
  EXPECT_EQ(a.columns, 2);
  // A smaller request moves nothing, so a row pointer taken earlier still holds.
  EXPECT_EQ(a.row(1), row1);
  EXPECT_EQ(a.at(1, 1), 5.0);

  ASSERT_TRUE(resize_safe_array_2d(a, 3, 4, 2.0));
  EXPECT_EQ(a.rows, 3);
  EXPECT_EQ(a.columns, 4);
  // Going from 2 to 4 columns keeps 5 and 1 in row 1 and fills columns 3 and 4 with the new value
  // 2. The added row 3 is filled with 2 throughout.
  const std::vector<double> row1_expected = {5.0, 1.0, 2.0, 2.0};
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(a.at(1, j), row1_expected[j - 1]) << j;
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(a.at(3, j), 2.0);
  EXPECT_TRUE(a.owns_row(3));
  EXPECT_TRUE(check_safe_array_2d(a));
  EXPECT_FALSE(a.range_flag);
}

// Adopting takes the caller's row pointers without copying the rows, so a write through the array
// shows up in r2. The given table starts with a null entry for row 0, and rows of 3 columns need 4
// elements.
TEST(SafeArray2d, AdoptedRowsStayWithTheirOwner) {
  std::vector<double> r1(4, 1.0), r2(4, 2.0);
  double* given[] = {nullptr, r1.data(), r2.data()};
  {
    safe_array_2d<double> a;
    ASSERT_TRUE(adopt_rows_safe_array_2d(a, 2, given, 3));
    EXPECT_EQ(a.rows, 2);
    EXPECT_EQ(a.columns, 3);
    EXPECT_FALSE(a.owns_row(1));
    a.at(2, 3) = 6.0;
    EXPECT_EQ(r2[3], 6.0);
    // Widening replaces the rows in the table but leaves the caller's rows alone.
    ASSERT_TRUE(resize_safe_array_2d(a, 2, 5, 0.5));
    EXPECT_TRUE(a.owns_row(1));
    EXPECT_EQ(a.at(2, 3), 6.0);
    EXPECT_EQ(a.at(2, 5), 0.5);
    // Row 1 is now the array's own copy, so this write no longer reaches the caller's r1.
    a.at(1, 1) = -1.0;
    EXPECT_EQ(r1[1], 1.0);
  }
  {
    safe_array_2d<double> b;
    adopt_rows_safe_array_2d(b, 2, given, 3);
    free_safe_array_2d(b);
    EXPECT_EQ(b.rows, 0);
  }
  // Still the caller's (AddressSanitizer would flag a release or a double free).
  r1[3] = 4.0;
  EXPECT_EQ(r2[1], 2.0);
}

TEST(SafeArray2d, OverwrittenTableIsRefusedAndReleaseStaysSafe) {
  double stray[3] = {};
  stdout_capture out;
  {
    safe_array_2d<double> a;
    grow_fill_safe_array_2d(a, 2, 1.0, 2);
    // Only the public row table is overwritten; the array's own record of its rows still leads to
    // the real ones.
    a.row_table[1] = stray;
    EXPECT_FALSE(check_safe_array_2d(a));
    EXPECT_FALSE(grow_safe_array_2d(a, 1, -1));
    EXPECT_FALSE(resize_safe_array_2d(a, 5, 5, 0.0));
    EXPECT_EQ(a.rows, 2);
    EXPECT_EQ(a.at(1, 1), 1.0);  // access uses the array's own rows
    // refresh publishes the array's own view again.
    refresh_safe_array_2d(a);
    EXPECT_TRUE(check_safe_array_2d(a));
    EXPECT_EQ(a.row_table[1], a.row(1));
    a.rows = 9;  // overwritten again: reported when the array is released
  }
  // One message each comes from the check, the refused growth, the refused resize and the release
  // after rows was set to 9. The check that follows the refresh adds none.
  EXPECT_EQ(out.finish(), bad_2d + bad_2d + bad_2d + bad_2d);
}

// ---- Three dimensions ----

TEST(SafeArray3d, OwnedSlicesAreFilledAndAccessIsChecked) {
  // The arguments after the fill value are rows and columns, so this makes 2 slices of 2 rows by 4
  // columns. Slice 0 and row 0 are null entries, while column 0 exists and stays at zero.
  safe_array_3d<double> a("soil_mass");
  ASSERT_TRUE(grow_fill_safe_array_3d(a, 2, 3.0, 2, 4));
  EXPECT_EQ(a.slices, 2);
  EXPECT_EQ(a.rows, 2);
  EXPECT_EQ(a.columns, 4);
  EXPECT_EQ(a.slice_table[0], nullptr);
  EXPECT_EQ(a.slice(3), nullptr);
  EXPECT_EQ(a.slice(2)[0], nullptr);  // row 0 holds no row
  EXPECT_EQ(a.slice(2)[2][4], 3.0);
  EXPECT_EQ(a.slice(2)[2][0], 0.0);
  EXPECT_EQ(a.at(1, 1, 1), 3.0);
  EXPECT_FALSE(a.range_flag);
  // The bad places are slice 0, slice 3 of 2, row 0, row 3 of 2 and column 5 of 4.
  for (auto [i, j, k] : {std::tuple{0, 1, 1}, {3, 1, 1}, {1, 0, 1}, {1, 3, 1}, {1, 1, 5}}) {
    a.range_flag = false;
    a.at(i, j, k) = 1.0;
    EXPECT_TRUE(a.range_flag);
  }
  const safe_array_3d<double>& c = a;
  EXPECT_EQ(c.at(2, 2, 4), 3.0);
  for (auto [i, j, k] : {std::tuple{0, 1, 1}, {3, 1, 1}, {1, 0, 1}, {1, 3, 1}, {1, 1, 5}})
    EXPECT_EQ(c.at(i, j, k), 0.0) << i << "," << j << "," << k;
  // A later growth with more rows keeps each slice at its own size.
  ASSERT_TRUE(grow_fill_safe_array_3d(a, 1, 1.0, 5, -1));
  EXPECT_EQ(a.rows, 5);
  EXPECT_EQ(a.columns, 4);
  EXPECT_TRUE(check_safe_array_3d(a, false));
  a.range_flag = false;
  EXPECT_EQ(a.at(3, 5, 4), 1.0);
  // The array's rows member now says 5, but slice 1 was made with 2, and the range check goes by
  // the slice's own size.
  a.at(1, 5, 1) = 2.0;
  EXPECT_TRUE(a.range_flag);
}

// The -1 for rows and columns gives the new slice the adopted shape of 2 by 3. One array can thus
// mix slices: slice 1 belongs to the caller and is written in place, slice 2 belongs to the array
// and is released with it.
TEST(SafeArray3d, AdoptedSlicesStayWithTheirOwner) {
  array2d<double> mine = alloc_rows_2d_double(2, 3);
  double** given[] = {nullptr, mine.data()};
  {
    safe_array_3d<double> a("soil_conc");
    ASSERT_TRUE(adopt_slices_safe_array_3d(a, 1, given, 2, 3));
    ASSERT_TRUE(grow_fill_safe_array_3d(a, 1, 5.0, -1, -1));
    EXPECT_FALSE(a.owns_slice(1));
    EXPECT_TRUE(a.owns_slice(2));
    a.at(1, 2, 3) = 8.0;
    EXPECT_EQ(mine[2][3], 8.0);
    EXPECT_EQ(a.at(2, 2, 3), 5.0);
  }
  mine[1][1] = 1.0;  // still allocated
  EXPECT_EQ(mine[2][3], 8.0);
}

TEST(SafeArray3d, OverwrittenRowPointerIsRefusedAndReleaseStaysSafe) {
  double stray[5] = {};
  stdout_capture out;
  {
    safe_array_3d<double> a("soil_mass");
    grow_fill_safe_array_3d(a, 2, 1.0, 2, 4);
    // This overwrites a row pointer inside a slice, one level below the slice table. Element
    // access still reads 1 from the real row and not the zeros of stray.
    a.slice_table[2][1] = stray;
    EXPECT_FALSE(check_safe_array_3d(a, true));
    EXPECT_FALSE(grow_fill_safe_array_3d(a, 1, 0.0, -1, -1));
    EXPECT_EQ(a.slices, 2);
    EXPECT_EQ(a.at(2, 1, 1), 1.0);
    EXPECT_EQ(stray[1], 0.0);
    a.slices = 7;
  }
  // The three messages come from the check, the refused growth and the release.
  EXPECT_EQ(out.finish(), bad_3d + bad_3d + bad_3d);
}

TEST(SafeArray3d, EmptyArrayReleasesSilently) {
  stdout_capture out;
  { safe_array_3d<double> a("soil_conc"); }
  EXPECT_EQ(out.finish(), "");
}

// ---- model_state's named arrays ----

TEST(ModelStateSafeArrays, NamedMembersReportByNameAtDestruction) {
  auto ms = init_model_state();
  EXPECT_EQ(ms->OV_MASS_INIT.name, "OV_MASS_INIT");
  EXPECT_EQ(ms->precip_conc.name, "precip_conc");
  EXPECT_EQ(ms->constituent_type.name, "constituent_type");
  EXPECT_EQ(ms->water_soil_partition_coef.name, "water_soil_partition_coef");
  EXPECT_EQ(ms->GLOBAL_GW_MASS.name, "GLOBAL_GW_MASS");
  EXPECT_EQ(ms->soil_mass.name, "soil_mass");
  EXPECT_EQ(ms->soil_conc.name, "soil_conc");
  EXPECT_FALSE(ms->precip_conc.base_flag);
  grow_safe_array(ms->event_ov_neg_mass, 2);
  // Size 2 ends at position 2, so this write raises the flag of that one array.
  ms->event_ov_neg_mass[3] = 1.0;
  grow_fill_safe_array(ms->constituent_type, 2, 1);
  grow_fill_safe_array_3d(ms->soil_mass, 2, 0.0, 3, 3);
  stdout_capture out;
  // Destroying the state releases its arrays, and only then is the range error printed, so the
  // capture has to be open by now. The two arrays filled within their range stay silent.
  ms.reset();
  EXPECT_EQ(out.finish(), bad_range("event_ov_neg_mass"));
}

}  // namespace
