/*
 * Writes gridded data sets to an already open stream, as text lines or as little-endian binary. A
 * caller writes one header, then a block per map time, then the end record, and has to keep to the
 * same form throughout, since nothing here remembers which was chosen. All binary numbers pass
 * through put_le, which fixes their byte order. A handle without a stream makes each of these
 * calls do nothing, and write results are not reported back.
 */
#include "output/dataset_format.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "output/grid_writers.h"
#include "base/file_handle.h"

namespace {

// Binary cards of the data-set file.
enum dataset_card : std::int32_t {
  // These values go into the file as they stand, 4 bytes each, so renumbering one changes the
  // format.
  card_version = 3000,
  card_object_type = 100,
  card_float_size = 110,
  card_flag_size = 120,
  card_scalar = 130,
  card_object_id = 160,
  card_data_count = 170,
  card_cell_count = 180,
  card_name = 190,
  card_time_step = 200,
  card_end = 210,
};
constexpr std::int32_t object_type_grid = 4;

// Writes the low `bytes` bytes of `bits`, least significant first.
void put_le(std::FILE* f, std::uint64_t bits, int bytes) {
  // Room for the widest value, so `bytes` must not exceed 8.
  unsigned char out[8];
  // Shifting instead of copying memory keeps the order independent of the machine: 3000 (0x0BB8)
  // in 4 bytes becomes B8 0B 00 00.
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
  std::fwrite(out, 1, static_cast<std::size_t>(bytes), f);
}

void put_int32(std::FILE* f, std::int32_t v) { put_le(f, static_cast<std::uint32_t>(v), 4); }
void put_int16(std::FILE* f, std::int16_t v) { put_le(f, static_cast<std::uint16_t>(v), 2); }
void put_double(std::FILE* f, double v) { put_le(f, std::bit_cast<std::uint64_t>(v), 8); }

}  // namespace

void write_ascii_dataset_header(file_handle& file, int object_id, std::string_view name, int rows, int cols) {
  std::FILE* f = file.stream;
  if (f == nullptr) return;
  // Positions outside the active area count too, so a 3 x 4 grid gives 12; the product must fit in
  // an int.
  const int count = rows * cols;
  std::fprintf(f, "DATASET\n");
  std::fprintf(f, "OBJTYPE grid2d\n");
  std::fprintf(f, "BEGSCL\n");
  std::fprintf(f, "OBJID %d\n", object_id);
  std::fprintf(f, "ND %d\n", count);
  std::fprintf(f, "NC %d\n", count);
  // The precision bounds the read, because a string_view need not end in a null.
  std::fprintf(f, "NAME %.*s\n", static_cast<int>(name.size()), name.data());
}

void write_binary_dataset_header(file_handle& file, int object_id, std::string_view name, int rows, int cols) {
  std::FILE* f = file.stream;
  if (f == nullptr) return;
  const std::int32_t count = rows * cols;
  // Fifteen 4-byte values, 60 bytes, so with the name the header takes 100. The sizes 8 and 2 have
  // to match what put_double and put_int16 write.
  for (std::int32_t v : {std::int32_t{card_version}, std::int32_t{card_object_type}, object_type_grid,
                         std::int32_t{card_float_size}, std::int32_t{8}, std::int32_t{card_flag_size},
                         std::int32_t{2}, std::int32_t{card_scalar}, std::int32_t{card_object_id}, object_id,
                         std::int32_t{card_data_count}, count, std::int32_t{card_cell_count}, count,
                         std::int32_t{card_name}})
    put_int32(f, v);
  // Zero-filled so that a short name is padded; a name of 40 bytes or more fills the field and
  // leaves no terminating null.
  char padded[binary_dataset_name_bytes] = {};
  std::memcpy(padded, name.data(), name.size() < sizeof padded ? name.size() : sizeof padded);
  std::fwrite(padded, 1, sizeof padded, f);
}

void write_map_dataset_step(file_handle& file, double minutes, const grid_geometry& grid,
                            std::span<const double> values, bool binary) {
  std::FILE* f = file.stream;
  if (f == nullptr) return;
  // The binary block opens with 4 + 2 + 8 = 14 bytes; a 3 x 4 grid adds 24 of flags and 96 of
  // values, 134 in all.
  if (binary) {
    put_int32(f, card_time_step);
    put_int16(f, 1);
    put_double(f, minutes);
  } else {
    std::fprintf(f, "TS 1 %lf\n", minutes);
  }
  for (int r = 1; r <= grid.rows; ++r)
    for (int c = 1; c <= grid.cols; ++c) {
      const int flag = grid_position_active(grid, r, c) ? 1 : 0;
      if (binary)
        put_int16(f, static_cast<std::int16_t>(flag));
      else
        std::fprintf(f, "%d\n", flag);
    }
  // Counts active positions in the order of the flags, so values must be numbered the same way. If
  // only (1,2) of a 2 x 2 grid is inactive, the output is values[1], 0, values[2], values[3].
  std::size_t next = 1;
  for (int r = 1; r <= grid.rows; ++r)
    for (int c = 1; c <= grid.cols; ++c) {
      double v = 0.0;
      if (grid_position_active(grid, r, c)) {
        if (next < values.size()) v = values[next];
        ++next;
      }
      if (binary)
        put_double(f, v);
      else
        std::fprintf(f, "%lf\n", v);
    }
}

// Leaves the file open; closing it is up to the caller.
void write_map_dataset_end(file_handle& file, bool binary) {
  std::FILE* f = file.stream;
  if (f == nullptr) return;
  if (binary)
    put_int32(f, card_end);
  else
    std::fprintf(f, "ENDDS\n");
}
