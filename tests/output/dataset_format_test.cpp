// The gridded data-set file: text header and blocks, and the binary form
// byte for byte against its cards (little-endian, no padding).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "output/dataset_format.h"
#include "base/alloc.h"
#include "base/file_handle.h"
#include "written_text.h"

namespace {

using torva_test::written;

using bytes = std::vector<std::uint8_t>;

bytes as_bytes(const std::string& s) { return bytes(s.begin(), s.end()); }

// Appends bytes one by one (a range insert of a brace list draws a false
// overflow warning from the optimiser).
void put(bytes& b, std::initializer_list<std::uint8_t> more) {
  for (const std::uint8_t byte : more) b.push_back(byte);
}

// Little-endian cards spelt out byte by byte.
void card(bytes& b, std::uint8_t lo, std::uint8_t hi = 0) { put(b, {lo, hi, 0, 0}); }

// A 2 x 2 grid whose north-eastern position lies outside the watershed.
struct small_grid {
  array2d<int> mask;
  grid_geometry g;
  small_grid() {
    alloc_2d_int(mask, 3, 3, "mask");
    mask[1][1] = 1;
    mask[2][1] = 2;
    mask[2][2] = 3;
    g = grid_geometry{&mask, 20.0, 0.0, 20.0, 0.0, 2, 2};
  }
};

TEST(DatasetFormat, TextHeaderCountsEveryGridPosition) {
  const std::string text = written([](file_handle& f) { write_ascii_dataset_header(f, 1010, "depth", 3, 4); });
  EXPECT_EQ(text, "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID 1010\nND 12\nNC 12\nNAME depth\n");
}

TEST(DatasetFormat, BinaryHeaderByteForByte) {
  bytes want;
  card(want, 0xB8, 0x0B);  // 3000
  card(want, 100);
  card(want, 4);
  card(want, 110);
  card(want, 8);
  card(want, 120);
  card(want, 2);
  card(want, 130);
  card(want, 160);
  card(want, 0xFD, 0x03);  // 1021
  card(want, 170);
  card(want, 12);
  card(want, 180);
  card(want, 12);
  card(want, 190);
  const std::string name = "flood_grid";
  want.insert(want.end(), name.begin(), name.end());
  want.resize(100, 0);  // the name zero-padded to 40 bytes
  EXPECT_EQ(as_bytes(written([](file_handle& f) { write_binary_dataset_header(f, 1021, "flood_grid", 3, 4); })),
            want);

  // A name longer than 40 bytes is cut to its first 40.
  const std::string long_name(45, 'x');
  const bytes cut = as_bytes(written([&](file_handle& f) { write_binary_dataset_header(f, 1010, long_name, 3, 4); }));
  ASSERT_EQ(cut.size(), 100u);
  EXPECT_EQ(std::string(cut.begin() + 60, cut.end()), std::string(40, 'x'));
}

TEST(DatasetFormat, BinaryStepAndEndByteForByte) {
  small_grid s;
  const std::vector<double> values = {99.0, 0.5, -2.0, 1.0};
  bytes want;
  card(want, 200);
  put(want, {1, 0});                          // activity indicator, 2 bytes
  put(want, {0, 0, 0, 0, 0, 0, 0x2E, 0x40});  // 15.0 minutes
  put(want, {1, 0, 0, 0, 1, 0, 1, 0});        // flags row by row from the north-west
  put(want, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F});  // 0.5
  put(want, {0, 0, 0, 0, 0, 0, 0, 0});        // outside: 0
  put(want, {0, 0, 0, 0, 0, 0, 0, 0xC0});     // -2.0
  put(want, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});  // 1.0
  card(want, 210);
  EXPECT_EQ(as_bytes(written([&](file_handle& f) {
              write_map_dataset_step(f, 15.0, s.g, values, true);
              write_map_dataset_end(f, true);
            })),
            want);
}

TEST(DatasetFormat, TextStepAndEnd) {
  small_grid s;
  const std::vector<double> values = {99.0, 0.5, -2.0};  // the third active cell has no value: 0
  EXPECT_EQ(written([&](file_handle& f) {
              write_map_dataset_step(f, 0.5, s.g, values, false);
              write_map_dataset_end(f, false);
            }),
            "TS 1 0.500000\n1\n0\n1\n1\n0.500000\n0.000000\n-2.000000\n0.000000\nENDDS\n");
}

}  // namespace
