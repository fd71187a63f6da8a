#include "channel/chan_point_sources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "channel/chan_input_detail.h"
#include "channel/channel_network.h"
#include "input/card_dates.h"
#include "input/mapping_table_file.h"
#include "input/text_reader.h"
#include "input/value_limits.h"
#include "base/clock.h"
#include "base/error_record.h"

namespace {

// Items searched for a keyword before the file is taken as malformed.
constexpr int max_search_items = 10000;
constexpr std::size_t item_length = 5;

// The next item (up to five characters of the current word), lower-cased;
// false at the end of the items.
bool next_item(point_item_stream& s, std::string& item) {
  while (s.word < s.words.size() && s.offset >= s.words[s.word].size()) {
    ++s.word;
    s.offset = 0;
  }
  if (s.word >= s.words.size()) return false;
  item = s.words[s.word].substr(s.offset, item_length);
  s.offset += item.size();
  for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return true;
}

// The rest of the current word, or the next word; false at the end.
bool next_word(point_item_stream& s, std::string& word) {
  while (s.word < s.words.size() && s.offset >= s.words[s.word].size()) {
    ++s.word;
    s.offset = 0;
  }
  if (s.word >= s.words.size()) return false;
  word = s.words[s.word].substr(s.offset);
  s.offset = s.words[s.word].size();
  return true;
}

enum number_result { number_ok, number_end, number_bad };

// Line of the word last taken, for messages.
int current_line(const point_item_stream& s) {
  const std::size_t w = std::min(s.word, s.word_lines.empty() ? 0 : s.word_lines.size() - 1);
  return s.word_lines.empty() ? 0 : s.word_lines[w];
}

// Refuses what the item stream holds at its current word.
void refuse_item(const point_item_stream& s, const std::string& why) {
  chan_stop(s.file_name, format_text("Error in the channel point-source file %s, line %d: ", s.file_name.c_str(),
                                        current_line(s)) +
                             why + "\n");
}

number_result next_number(point_item_stream& s, double& value, const char* what) {
  std::string word;
  if (!next_word(s, word)) return number_end;
  // The whole word is the number: "1,5" and "10mm" are refused, not read as 1 and 10.
  if (!real_of(word, value)) {
    refuse_item(s, std::string("the ") + what + " " + quoted_value(word) + " " + number_fault(word, false) + ".");
    return number_bad;
  }
  // A point source adds water, from 0 to the largest floods.
  if (std::string_view(what) == "discharge" && !(value >= 0.0 && value <= most_point_source_m3_s)) {
    refuse_item(s, std::string("the discharge ") + quoted_value(word) +
                       format_text(" m3/s lies outside 0 to %g m3/s: a point source adds water (a withdrawal is a "
                                   "pump's).",
                                   most_point_source_m3_s));
    return number_bad;
  }
  return number_ok;
}

number_result next_whole(point_item_stream& s, int& value, const char* what) {
  std::string word;
  if (!next_word(s, word)) return number_end;
  if (!whole_of(word, value)) {
    refuse_item(s, std::string("the ") + what + " " + quoted_value(word) + " " + number_fault(word, true) + ".");
    return number_bad;
  }
  return number_ok;
}

// After the last value of a card (NUMPT, POINT, NRPDS, INPUT), which stands
// on one line with its card: true when that line holds nothing more, so a
// value split in two ("0 .01") or one too many is refused, not taken as the
// start of what follows. `card_line` is the line of the card's keyword.
bool card_line_ends(const point_item_stream& s, int card_line, const char* card) {
  const int line = current_line(s);
  const std::size_t next = s.word + 1;
  if (line == card_line && (next >= s.words.size() || s.word_lines[next] != line)) return true;
  if (line != card_line)
    refuse_item(s, format_text("the %s card of line %d continues on this line; a card's values stand on its own "
                               "line.",
                               card, card_line));
  else
    refuse_item(s, format_text("the %s card holds more than its values: %s follows them.", card,
                               quoted_value(s.words[next]).c_str()));
  return false;
}

int as_result(number_result r) { return r == number_end ? point_end_of_file : point_no_block; }

// Skips items up to one beginning with `keyword`; the count of skipped items
// goes on across calls. 1 found, 0 too many items, -1 end of the file.
int find_keyword(point_item_stream& s, const char* keyword, int& searched) {
  std::string item;
  while (searched < max_search_items) {
    if (!next_item(s, item)) return -1;
    ++searched;
    if (item.compare(0, std::char_traits<char>::length(keyword), keyword) == 0) return 1;
  }
  return 0;
}

bool too_many(const std::string& file, const char* what) {
  return chan_stop(file, std::string("There is a problem with your channel source input file.  TORVA cannot\n") + what +
                             "  Check the format of your channel source file\n\n");
}

// The date line: a word and five numbers, into `date` (which holds the date
// before; the values read so far are printed at the end of the file).
int parse_date(point_item_stream& items, int date[5], bool quiet_at_end) {
  std::string word;
  static constexpr const char* fields[] = {"year", "month", "day", "hour", "minute"};
  const int before[5] = {date[0], date[1], date[2], date[3], date[4]};
  bool complete = next_item(items, word);
  const int date_line = current_line(items);
  for (int k = 0; k < 5 && complete; ++k) {
    const number_result r = next_whole(items, date[k], fields[k]);
    if (r == number_bad) return point_no_block;
    complete = r == number_ok;
  }
  if (!complete) {
    if (!quiet_at_end)
      std::printf("\n last year %d last month %d last day %d last hour %d last minute %d \n", before[0], before[1],
                  before[2], before[3], before[4]);
    return point_end_of_file;
  }
  // Any other word would leave the date of the block just read, and the
  // next block would apply at once or never.
  if (word != "input") {
    refuse_item(items, "the date of the next block begins with \"" + word + "\"; it begins with INPUT.");
    return point_no_block;
  }
  if (!card_line_ends(items, date_line, "INPUT")) return point_no_block;
  if (date[0] >= 0 && date[0] < 100) date[0] += 1900;
  std::string fault = calendar_fault(date[0], date[1], date[2]);
  if (fault.empty()) fault = clock_fault(date[3], date[4]);
  if (!fault.empty()) {
    refuse_item(items, format_text("INPUT %d %d %d %d %d: ", date[0], date[1], date[2], date[3], date[4]) + fault +
                           ".");
    return point_no_block;
  }
  return point_date_read;
}

int read_date(chan_point_sources& ps) {
  int date[5] = {ps.next_year, ps.next_month, ps.next_day, ps.next_hour, ps.next_minute};
  const int result = parse_date(ps.items, date, false);
  if (result != point_date_read) return result;
  ps.next_year = date[0];
  ps.next_month = date[1];
  ps.next_day = date[2];
  ps.next_hour = date[3];
  ps.next_minute = date[4];
  return point_date_read;
}

// q and the K values of point i.
number_result read_point_values(chan_point_sources& ps, int i) {
  const int at = ps.chan_point_address[i];
  number_result r = next_number(ps.items, ps.chan_point_flow[static_cast<std::size_t>(at)], "discharge");
  for (int c = 1; c <= ps.num_constituents && r == number_ok; ++c)
    r = next_number(ps.items, ps.chan_point_conc[static_cast<std::size_t>(c)][at], "constituent value");
  return r;
}

void set_next_time(chan_point_sources& ps, int result) {
  ps.next_point_time = result == point_date_read
                           ? julian_date(ps.next_year, ps.next_month, ps.next_day, ps.next_hour, ps.next_minute, 0.0)
                           : 0.0;
}

// The line that names the file before the end-of-file messages.
std::string ended_early(const std::string& file) {
  return "Error in the channel point-source file " + file +
         ": the file ends early; a card, a date, or a point's discharge or constituent values are missing.\n";
}

}  // namespace

int read_chan_point_sources(const channel_network& net, chan_point_sources& ps) {
  point_item_stream& s = ps.items;
  int searched = 0;
  const int found = find_keyword(s, "numpt", searched);
  if (found <= 0) {
    if (found == 0) too_many(s.file_name, "find the first card.");
    return found < 0 ? point_end_of_file : point_no_block;
  }
  int n = 0;
  const int numpt_line = current_line(s);
  if (number_result r = next_whole(s, n, "NUMPT count"); r != number_ok) return as_result(r);
  if (!card_line_ends(s, numpt_line, "NUMPT")) return point_no_block;
  if (n < 0 || static_cast<std::size_t>(n) > s.words.size()) {
    refuse_item(s, format_text("NUMPT %d does not fit the file.", n));
    return point_no_block;
  }
  ps.num_chan_points = n;
  alloc_1d_int(ps.chan_point_address, n, "chan_point_address");
  alloc_1d_double(ps.chan_point_flow, net.link_node_size + 1, "chan_point_flow");
  if (ps.num_constituents > 0)
    alloc_2d_double(ps.num_constituents, net.link_node_size + 1, ps.chan_point_conc, "chan_point_conc");
  if ((n > 0 && !ps.chan_point_address) || !ps.chan_point_flow || (ps.num_constituents > 0 && !ps.chan_point_conc)) {
    chan_stop(s.file_name, "Error in the channel point-source file " + s.file_name + ": not enough memory.\n");
    return point_no_block;
  }
  searched = 0;
  for (int i = 1; i <= n; ++i) {
    const int point = find_keyword(s, "point", searched);
    if (point <= 0) {
      if (point == 0) too_many(s.file_name, "find the point source location card.");
      return point < 0 ? point_end_of_file : point_no_block;
    }
    int node = 0, link = 0;
    const int point_line = current_line(s);
    number_result r = next_whole(s, node, "POINT node");
    if (r == number_ok) r = next_whole(s, link, "POINT link");
    if (r != number_ok) return as_result(r);
    if (!net.holds_link(link) || node < 1 || node > net.nx[link]) {
      chan_stop(s.file_name, format_text("Error in the channel point-source file %s: POINT %d lies at node %d of "
                                            "link %d, which the channel network does not have.\n",
                                            s.file_name.c_str(), i, node, link));
      return point_no_block;
    }
    ps.chan_point_address[i] = link * net.node_extent + node;
    if (r = read_point_values(ps, i); r != number_ok) return as_result(r);
    if (!card_line_ends(s, point_line, "POINT")) return point_no_block;
  }
  searched = 0;
  const int periods = find_keyword(s, "nrpds", searched);
  if (periods < 0) {
    refuse_item(s, "the file ends without its NRPDS card (the number of timed blocks, 0 for none).");
    return point_no_block;
  }
  if (periods == 0) {
    too_many(s.file_name, "find the number of timed changes to your point inputs.");
    return point_end_of_file;
  }
  const int nrpds_line = current_line(s);
  if (number_result r = next_whole(s, ps.num_point_blocks, "NRPDS count"); r != number_ok) return as_result(r);
  if (!card_line_ends(s, nrpds_line, "NRPDS")) return point_no_block;
  if (ps.num_point_blocks < 0) {
    refuse_item(s, format_text("NRPDS %d: the number of timed blocks is 0 or more.", ps.num_point_blocks));
    return point_no_block;
  }
  if (ps.num_point_blocks == 0) return point_no_block;
  return read_date(ps);
}

namespace {

// After the last value of a timed block: true when its line holds nothing
// more. The values may share lines, but a word after the last of them on
// its line is the second part of a split value ("2 .0") or a value too many,
// which would otherwise be read as the next date's word.
bool block_line_ends(const point_item_stream& s, int block, int points, int constituents) {
  const std::size_t next = s.word + 1;
  if (next >= s.words.size() || s.word_lines[next] != current_line(s)) return true;
  refuse_item(s, format_text("timed block %d holds more than its %d values (a discharge%s for each of its %d "
                             "points): %s follows them on this line; a value split by a blank or a comma leaves "
                             "its second part here, and the next block's date stands on a line of its own.",
                             block, points * (1 + constituents),
                             constituents > 0 ? format_text(" and %d constituent values", constituents).c_str() : "",
                             points, quoted_value(s.words[next]).c_str()));
  return false;
}

// The timed blocks after the first date, walked at set-up from where `s`
// stands without storing a value: a value that is not a number, a split one
// or a date that is not one is refused before the run starts, not when its
// block comes. A file that ends early is left to the block's read, which
// says so in its own words. False after a refusal.
bool walk_point_blocks(const chan_point_sources& ps, point_item_stream& s) {
  const int values = ps.num_chan_points * (1 + ps.num_constituents);
  int date[5] = {ps.next_year, ps.next_month, ps.next_day, ps.next_hour, ps.next_minute};
  for (int block = 1; block <= ps.num_point_blocks; ++block) {
    for (int k = 0; k < values; ++k) {
      double value = 0.0;
      const number_result r =
          next_number(s, value, k % (1 + ps.num_constituents) == 0 ? "discharge" : "constituent value");
      if (r != number_ok) return r == number_end;
    }
    if (!block_line_ends(s, block, ps.num_chan_points, ps.num_constituents)) return false;
    if (block == ps.num_point_blocks) break;
    const int result = parse_date(s, date, true);
    if (result != point_date_read) return result == point_end_of_file;
  }
  return true;
}

// walk_point_blocks on the items themselves, which are then put back where
// the first block begins (no copy of a long file's words).
bool check_point_blocks(chan_point_sources& ps) {
  const std::size_t word = ps.items.word, offset = ps.items.offset;
  const bool ok = walk_point_blocks(ps, ps.items);
  ps.items.word = word;
  ps.items.offset = offset;
  return ok;
}

}  // namespace

int read_chan_point_block(chan_point_sources& ps) {
  for (int i = 1; i <= ps.num_chan_points; ++i)
    if (number_result r = read_point_values(ps, i); r != number_ok) return as_result(r);
  if (!block_line_ends(ps.items, ps.point_block_count, ps.num_chan_points, ps.num_constituents)) return point_no_block;
  if (ps.point_block_count >= ps.num_point_blocks) return point_no_block;
  return read_date(ps);
}

bool open_chan_point_sources(const std::string& path, const channel_network& net, int constituents,
                             chan_point_sources& ps) {
  ps = chan_point_sources{};
  ps.items.file_name = path;
  ps.num_constituents = constituents;
  std::vector<std::string> lines;
  if (!load_card_lines(path, "channel point source", lines)) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    append_words(lines[i], ps.items.words);
    ps.items.word_lines.resize(ps.items.words.size(), static_cast<int>(i) + 1);
  }
  ps.chan_points_on = 1;
  const int before = error_record.failed;
  const int result = read_chan_point_sources(net, ps);
  if (result == point_end_of_file)
    return chan_stop(path, ended_early(path) +
                               "Unexpected end of file in chan point data file.\nCheck the format of the data file.\nProgram terminated.");
  set_next_time(ps, result);
  if (result == point_date_read && error_record.failed == before && !check_point_blocks(ps)) return false;
  return error_record.failed == before;
}

bool take_chan_point_block(chan_point_sources& ps) {
  ++ps.point_block_count;
  const int before = error_record.failed;
  const int result = read_chan_point_block(ps);
  if (result == point_end_of_file)
    return chan_stop(ps.items.file_name, ended_early(ps.items.file_name) +
                                             "Unexpected end of file in chan point input data file.\nCheck the format of "
                                             "the data file.\nProgram terminated.");
  set_next_time(ps, result);
  return error_record.failed == before;
}
