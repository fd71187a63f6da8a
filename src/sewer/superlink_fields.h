// Fields of one line of the superlink network or grid-pipe file, taken one
// by one as whole numbers or finite reals. A field that is missing or does
// not read whole as its kind leaves a message naming it and the value.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

class superlink_fields {
 public:
  // Splits a network-file line into its blank- or tab-separated words (a
  // carriage return inside the line is part of its word).
  static superlink_fields words_of(const std::string& line);
  // Takes the tokens of a grid-pipe line (blanks, tabs and commas separate).
  static superlink_fields tokens_of(std::string line);

  bool empty() const { return words_.empty(); }
  const std::string& first() const { return words_.front(); }
  // Skips the keyword.
  void skip() { ++next_; }
  // True when the fields not yet taken are exactly `names`, one word each;
  // else false with why() saying what the `keyword` line takes and holds:
  // "CONNECT takes 3 values (superlink number, ...); the line holds 4: \"1 1 2 inf\"".
  bool holds(std::string_view keyword, std::span<const char* const> names);

  // The next field as an int or a finite double; false with why() set when
  // it is missing or does not read whole.
  bool take_int(const char* name, int& value);
  bool take_double(const char* name, double& value);
  const std::string& why() const { return why_; }

 private:
  std::vector<std::string> words_;
  std::size_t next_ = 0;
  std::string why_;
};
