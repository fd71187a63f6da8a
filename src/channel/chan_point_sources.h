// The channel point-source file: discharges (with the values of the run's
// channel constituents) that enter chosen channel nodes, changed in dated
// blocks.
//
// The file is a stream of items separated by blanks and line ends:
//   NUMPT n
//   n times: POINT node link q c1..cK
//   NRPDS m
//   INPUT year month day hour minute      (a year below 100 is 1900 + year)
//   m blocks: for every point in POINT order q c1..cK, then, except after
//   the last block, the INPUT date of the next block.
// Keywords are compared on their first five characters, ignoring case; a
// longer word is read as items of five characters. Any other word before a
// keyword is skipped. Every number must be a finite number and every count,
// node, link and date field a whole number; a missing NRPDS card, a negative
// NRPDS, a date word other than INPUT and a date outside the calendar are
// refused too, naming the file, the line and the item.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/alloc.h"

struct channel_network;

// The file's items and the reading position in them; the file is read once
// and its blocks are taken from here as their dates come.
struct point_item_stream {
  std::string file_name;
  std::vector<std::string> words;
  std::vector<int> word_lines;  // the line of every word, for messages
  std::size_t word = 0;    // current word
  std::size_t offset = 0;  // characters of it already taken
};

struct chan_point_sources {
  int chan_points_on = 0;    // the file is in use
  int num_chan_points = 0;   // NUMPT
  int num_point_blocks = 0;  // NRPDS
  int num_constituents = 0;  // K values after each discharge
  array1d<int> chan_point_address;  // per point: link x node_extent + node
  array1d<double> chan_point_flow;  // per flat index 0..link_node_size + 1, m3/s
  array2d<double> chan_point_conc;  // [constituent 1..K][flat index]
  // Date of the next block and its Julian date (0 when none follows).
  int next_year = 0, next_month = 0, next_day = 0, next_hour = 0, next_minute = 0;
  double next_point_time = 0.0;
  int point_block_count = 0;  // blocks read in this run
  point_item_stream items;
};

// Results of the head and block readers.
inline constexpr int point_date_read = 1;  // a next date was read
inline constexpr int point_no_block = 0;   // no further block (or a failure already reported)
inline constexpr int point_end_of_file = -1;

// Reads the head: the points with their first values and the date of the
// first block. Refuses (reported, `own_message_code`, result point_no_block) a point
// outside the network's links 1..num_links and nodes 1..nx and a
// non-numeric item. Returns point_date_read, point_no_block or
// point_end_of_file.
int read_chan_point_sources(const channel_network& net, chan_point_sources& ps);
// Reads one block and the date after it (none after the last block).
int read_chan_point_block(chan_point_sources& ps);

// Set-up of the file at `path`: reads it, then the head; on a date sets
// next_point_time, on an early end of the file prints its message and
// refuses with `own_message_code`. Returns false after any refusal.
bool open_chan_point_sources(const std::string& path, const channel_network& net, int constituents,
                             chan_point_sources& ps);
// The step's reading of the next block: counts it, reads it and sets
// next_point_time (0 when no block follows). Returns false after an early
// end of the file (reported, `own_message_code`) or a non-numeric item.
bool take_chan_point_block(chan_point_sources& ps);
