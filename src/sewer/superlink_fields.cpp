/*
 * Splits one line of text into words and hands them out from left to right, converting each on
 * request. The cursor next_ is shared by skip, holds and the take methods, so calls must follow
 * the order of the fields on the line. A failed check returns false and leaves a message for
 * why(); a later success does not clear it.
 */
#include "sewer/superlink_fields.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "input/text_reader.h"

superlink_fields superlink_fields::words_of(const std::string& line) {
  superlink_fields f;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (i > start) f.words_.push_back(line.substr(start, i - start));
  }
  return f;
}

superlink_fields superlink_fields::tokens_of(std::string line) {
  superlink_fields f;
  std::string token;
  while (next_token(line, token) == 1) f.words_.push_back(token);
  return f;
}

bool superlink_fields::take_int(const char* name, int& value) {
  if (next_ >= words_.size()) {
    why_ = std::string("the ") + name + " is missing";
    return false;
  }
  // The cursor moves on even when the word fails to convert, so a failed take cannot be repeated
  // on the same word.
  const std::string& w = words_[next_++];
  if (!whole_of(w, value)) {
    why_ = std::string("the ") + name + " " + quoted_value(w) + " " + number_fault(w, true);
    return false;
  }
  return true;
}

bool superlink_fields::take_double(const char* name, double& value) {
  if (next_ >= words_.size()) {
    why_ = std::string("the ") + name + " is missing";
    return false;
  }
  const std::string& w = words_[next_++];
  if (!real_of(w, value)) {
    why_ = std::string("the ") + name + " " + quoted_value(w) + " " + number_fault(w, false);
    return false;
  }
  return true;
}

bool superlink_fields::holds(std::string_view keyword, std::span<const char* const> names) {
  // The cursor can stand past the end, since skip() is unchecked; the test keeps the unsigned
  // difference from wrapping round.
  const std::size_t found = next_ < words_.size() ? words_.size() - next_ : 0;
  if (found == names.size()) return true;
  std::string list, values;
  for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  for (std::size_t k = next_; k < words_.size(); ++k) values += (k > next_ ? " " : "") + words_[k];
  why_ = std::string(keyword) + " takes " + std::to_string(names.size()) + (names.size() == 1 ? " value (" : " values (") +
         list + "); the line holds " +
         std::to_string(found) + (found > 0 ? ": " + quoted_value(values) : std::string());
  return false;
}
