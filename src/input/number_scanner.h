// Reads the numbers of a line one after the other. The values are separated
// by white space (a comma is part of a value, so "4,5" is refused rather than
// read as 4), or, for the formats whose values commas may separate, by the
// token delimiters (blank, tab, newline, comma). Each must be a whole token
// read as real_of or whole_of read it: "12.5" is no whole number and "3x" no
// number. After a value that could not be read, fault() says why.
#pragma once

#include <cctype>
#include <string>

#include "input/text_reader.h"

class number_scanner {
 public:
  enum separators { white_space, delimiters };
  explicit number_scanner(std::string line, separators by = white_space)
      : line_(std::move(line)), by_(by) {}
  bool next_int(int& value) { return took(next_word() && whole_of(token_, value), true); }
  bool next_double(double& value) { return took(next_word() && real_of(token_, value), false); }
  // As next_int and next_double, for values that may be left out at the end
  // of the line: a value left out keeps what it held (true).
  bool next_int_or_none(int& value) { return next_int(value) || lacked(); }
  bool next_double_or_none(double& value) { return next_double(value) || lacked(); }
  // What the line holds after the values read.
  std::string rest() const { return line_.substr(at_); }
  // The same as a message shows it: without the separators around it, in
  // double quotes (for a line that holds more than its values).
  std::string shown_rest() const { return quoted_value(value_text(rest())); }
  // True when the line holds nothing more.
  bool at_end() const {
    for (std::size_t i = at_; i < line_.size(); ++i)
      if (!is_space(line_[i])) return false;
    return true;
  }
  // True when the last value could not be read because none was left.
  bool lacked() const { return token_.empty(); }
  // Why the last value could not be read: "lacks a value", or the token
  // found and why it is no number of its kind.
  const std::string& fault() const { return fault_; }

 private:
  bool is_space(char c) const {
    return by_ == delimiters ? is_token_delimiter(c) : std::isspace(static_cast<unsigned char>(c)) != 0;
  }
  bool next_word() {
    while (at_ < line_.size() && is_space(line_[at_])) ++at_;
    const std::size_t start = at_;
    while (at_ < line_.size() && !is_space(line_[at_])) ++at_;
    token_.assign(line_, start, at_ - start);
    return !token_.empty();
  }
  bool took(bool read, bool whole) {
    if (read) return true;
    fault_ = token_.empty() ? "lacks a value"
                            : "holds " + quoted_value(token_) + ", which " + number_fault(token_, whole);
    return false;
  }

  std::string line_;
  separators by_;
  std::size_t at_ = 0;
  std::string token_;
  std::string fault_;
};
