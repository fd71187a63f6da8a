/*
 * Turns lines of an open input file into tokens, numbers and message text. A line is read whole
 * with its line ending dropped, and callers then consume it from the front: taking a token also
 * erases it from the caller's string, so successive calls walk along the line. Numbers are checked
 * against a strict notation before conversion, and a failed conversion leaves the caller's value
 * as it was. The replacement of value pairs in a line depends on shared run state, which the raw
 * reader bypasses.
 */
#include "input/text_reader.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "input/replace_values.h"
#include "base/file_handle.h"
#include "input/run_carryover.h"

namespace {

std::size_t skip_delimiters(const std::string& text, std::size_t pos) {
  while (pos < text.size() && is_token_delimiter(text[pos])) ++pos;
  return pos;
}

std::size_t skip_digits(std::string_view s, std::size_t pos) {
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}

// Length of the decimal number at the front of s (0 when there is none).
std::size_t decimal_number_length(std::string_view s) {
  std::size_t pos = 0;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  const std::size_t int_start = pos;
  pos = skip_digits(s, pos);
  std::size_t digits = pos - int_start;
  if (pos < s.size() && s[pos] == '.') {
    const std::size_t frac_start = pos + 1;
    const std::size_t frac_end = skip_digits(s, frac_start);
    digits += frac_end - frac_start;
    // Digits on either side of the point are enough: "5." has length 2 and ".5" has length 2,
    // while a lone "." has no digits and gives 0.
    if (digits > 0) pos = frac_end;
  }
  if (digits == 0) return 0;
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    std::size_t exp = pos + 1;
    if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
    const std::size_t exp_end = skip_digits(s, exp);
    // The exponent counts only when it has digits. For "1e+" the length stays 1, so the
    // whole-token test rejects it instead of reading it as 1.
    if (exp_end > exp) pos = exp_end;
  }
  return pos;
}

// Length of the integer (optional sign and digits) at the front of s.
std::size_t integer_length(std::string_view s) {
  std::size_t pos = 0;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  const std::size_t end = skip_digits(s, pos);
  return end > pos ? end : 0;
}

// True when the whole token is a decimal number (next_real's notation).
bool is_decimal_number(std::string_view token) {
  return !token.empty() && decimal_number_length(token) == token.size();
}

// True when the whole token is an integer (next_whole's notation).
bool is_integer(std::string_view token) { return !token.empty() && integer_length(token) == token.size(); }

// Called after a carriage return was read: true when it ends the line, that is
// when a newline (taken with it) or the end of the file follows. Otherwise
// the character after it is put back and the carriage return is ordinary text.
bool carriage_return_ends_line(std::FILE* in) {
  const int next = std::getc(in);
  if (next == '\n' || next == EOF) return true;
  // One character of push-back is enough, even for two carriage returns before a newline: the
  // first becomes text, and the second is read again and ends the line.
  std::ungetc(next, in);
  return false;
}

}  // namespace

int read_line(std::string& line, file_handle& file) {
  if (read_line_raw(line, file) == 0) return 0;
  if (carryover().replace_active) replace_pairs_in_line(line);
  return 1;
}

// Returns 1 for a blank line and 0 only when nothing could be read, so callers can tell an empty
// line from the end. A last line without a newline still counts, and a final newline does not
// produce an extra empty line.
int read_line_raw(std::string& line, file_handle& file) {
  line.clear();
  std::FILE* in = file.stream;
  if (in == nullptr || std::feof(in)) return 0;
  bool got_any = false;
  int c = 0;
  while ((c = std::getc(in)) != EOF) {
    got_any = true;
    if (c == '\n' || (c == '\r' && carriage_return_ends_line(in))) {
      break;
    }
    line.push_back(static_cast<char>(c));
  }
  return got_any ? 1 : 0;
}

int drop_chars(std::string& text, std::size_t n) {
  if (text.empty()) return -1;
  text.erase(0, n < text.size() ? n : text.size());
  return 0;
}

void strip_quotes(std::string& text) {
  // Each end is handled on its own, so an unpaired quote goes too. The second emptiness test
  // matters for a text of one quote, which the first step has already emptied.
  if (!text.empty() && text.front() == '"') text.erase(0, 1);
  if (!text.empty() && text.back() == '"') text.pop_back();
}

// A quote is special only as the first character of a token; inside an unquoted token it is
// ordinary text. A missing closing quote lets the token run to the end of the text. On a result of
// 0 the token is empty.
int next_token(std::string& text, std::string& token) {
  token.clear();
  const std::size_t start = skip_delimiters(text, 0);
  if (start >= text.size()) return 0;
  std::size_t token_start = start;
  std::size_t token_end = 0;  // one past the token's last character
  std::size_t consumed = 0;   // one past the token and its closing quote
  if (text[start] == '"') {
    token_start = start + 1;
    const std::size_t close = text.find('"', token_start);
    if (close == std::string::npos) {
      token_end = consumed = text.size();
    } else {
      token_end = close;
      consumed = close + 1;
      if (token_end == token_start) {
        // Empty quoted token: the quotes turn into blanks and nothing is taken.
        text[start] = ' ';
        text[close] = ' ';
        return 0;
      }
    }
  } else {
    token_end = start;
    while (token_end < text.size() && !is_token_delimiter(text[token_end])) ++token_end;
    consumed = token_end;
  }
  token.assign(text, token_start, token_end - token_start);
  // Delimiters behind the token go as well, so what remains starts at the next token or is empty.
  text.erase(0, skip_delimiters(text, consumed));
  return 1;
}

bool real_of(std::string_view token, double& value) {
  // The notation test comes first because strtod alone would also accept "inf", "nan", hexadecimal
  // forms and a number followed by other text.
  if (!is_decimal_number(token)) return false;
  const double v = std::strtod(std::string(token).c_str(), nullptr);
  // A well-formed number can still overflow: "1e999" converts to infinity and is refused here.
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool whole_of(std::string_view token, int& value) {
  if (!is_integer(token)) return false;
  errno = 0;
  // Converting in the wider type lets 3000000000 be seen as too large rather than cut down to an
  // int.
  const long long v = std::strtoll(std::string(token).c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Gives 1 for a number, 0 when no token was taken and -1 when the token is no usable number. With
// -1 the token is already gone from the text but stays in `token`, ready for a message.
int next_real(std::string& text, double& value, std::string& token) {
  token.clear();
  if (next_token(text, token) != 1) return 0;
  return real_of(token, value) ? 1 : -1;
}

int next_whole(std::string& text, int& value, std::string& token) {
  token.clear();
  if (next_token(text, token) != 1) return 0;
  return whole_of(token, value) ? 1 : -1;
}

// Works on its own copy, since counting consumes the text. For `"" 5` the first pass only blanks
// the quotes and the second finds 5, giving 1.
int count_tokens(std::string text) {
  int count = 0;
  std::string token;
  for (;;) {
    if (next_token(text, token) == 1) {
      ++count;
      continue;
    }
    // An empty quoted token turns into blanks: look again past it.
    if (nothing_after(text, false)) return count;
  }
}

// Looks at the first characters only, so "-.5x" passes; it does not promise that the conversion
// will succeed.
bool reads_as_number(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// Expects a token whose conversion has already failed: correct notation then leaves only the range
// as the cause. With `whole` set, "2.5" is reported as not whole and "3000000000" as out of range.
std::string number_fault(std::string_view token, bool whole) {
  if (whole) {
    if (is_integer(token)) return "is outside the range of a whole number (" + std::to_string(INT_MIN) + " to " +
                                  std::to_string(INT_MAX) + ")";
    return "is not a whole number";
  }
  if (is_decimal_number(token)) return "is outside the range of a number";
  return "is not a number";
}

std::string quoted_value(std::string_view text) {
  std::string shown = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Control characters would be invisible in a message, so a tab is shown as \x09. Bytes above
    // 0x7f pass unchanged, which the unsigned conversion ensures.
    if (u < 0x20 || u == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", u);
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

std::string value_text(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_token_delimiter(text[begin])) ++begin;
  while (end > begin && is_token_delimiter(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

bool nothing_after(std::string_view text, bool comments) {
  for (const char c : text) {
    if (is_token_delimiter(c)) continue;
    return comments && c == '#';
  }
  return true;
}

// Gives the index where the second word starts, 3 for "ab cd". Without one it gives the last index
// of the line, so "abc" yields 2, which lies in the first word.
std::size_t second_word(const std::string& line) {
  if (line.empty()) return 0;
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  std::size_t pos = 0;
  while (pos < line.size() && is_space(line[pos])) ++pos;
  while (pos < line.size() && !is_space(line[pos])) ++pos;
  while (pos < line.size() && is_space(line[pos])) ++pos;
  return pos < line.size() ? pos : line.size() - 1;
}

// Compares only the first token of each text, ignoring case. Two texts that both yield no token
// match.
bool keyword_match(std::string_view a, std::string_view b) {
  // Work copies keep the callers' texts unchanged; no length limit applies.
  std::string text_a(a), text_b(b), token_a, token_b;
  next_token(text_a, token_a);
  next_token(text_b, token_b);
  if (token_a.size() != token_b.size()) return false;
  for (std::size_t i = 0; i < token_a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(token_a[i])) !=
        std::tolower(static_cast<unsigned char>(token_b[i])))
      return false;
  }
  return true;
}

long long characters_left(std::FILE* stream) {
  if (stream == nullptr) return -1;
  const long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(stream);
  // The read position is put back, so a caller can measure in the middle of reading.
  if (std::fseek(stream, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

// Adds to what `words` already holds. Splitting is on white space alone, so quotes have no effect
// here, unlike in next_token.
void append_words(std::string_view text, std::vector<std::string>& words) {
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t end = at;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at) words.emplace_back(text.substr(at, end - at));
    at = end;
  }
}
