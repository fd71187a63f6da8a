// The gridded data-set file: one file per map quantity holding a header, one
// block per map time and an end record, as text or as binary. The binary form
// is little-endian whatever the machine, without padding: 4-byte cards,
// 2-byte activity flags, 8-byte IEEE doubles.
#pragma once

#include <span>
#include <string_view>

#include "output/grid_writers.h"

struct file_handle;

// Longest data-set name kept in a binary header; longer names are cut.
inline constexpr std::size_t binary_dataset_name_bytes = 40;

// The header lines "DATASET" ... "NAME %s" (text) or the fifteen cards and
// the 40-byte name (binary). The data count and cell count are rows x cols.
void write_ascii_dataset_header(file_handle& file, int object_id, std::string_view name, int rows, int cols);
void write_binary_dataset_header(file_handle& file, int object_id, std::string_view name, int rows, int cols);

// One time block at `minutes`: the activity flag of every grid position, row
// by row from the north-west, then the value of every position (the next
// element of `values`, from element 1, at an active position; 0 outside and
// for active positions past the end of `values`).
void write_map_dataset_step(file_handle& file, double minutes, const grid_geometry& grid,
                            std::span<const double> values, bool binary);

// The end record: the card 210 (binary) or the line "ENDDS".
void write_map_dataset_end(file_handle& file, bool binary);
