#include "input/replace_values.h"

#include <cctype>
#include <cstdio>

#include "input/run_carryover.h"
#include "input/text_reader.h"
#include "base/error_record.h"
#include "base/file_handle.h"
#include "base/run_record.h"


namespace {

void say(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void write_to(file_handle& file, const std::string& text) {
  if (file.stream != nullptr) std::fwrite(text.data(), 1, text.size(), file.stream);
}

// Console output that honours the global quiet switch.
void console(const std::string& text) { output_printf("%s", text.c_str()); }

// "%-14s" of a token, with the given lead.
std::string token_column(const std::string& lead, const std::string& token) {
  std::string s = lead + token;
  const std::size_t width = lead.size() + 14;
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s + " = ";
}

void improper_line(const std::string& line) {
  say("Error: Improperly formatted line in the replacement parameter file\nline:" + line + "\n");
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at pos into number; false when it would exceed the
// longest line (a wider field could never fit in a line).
bool read_field_number(std::string_view f, std::size_t& pos, std::size_t& number) {
  number = 0;
  while (pos < f.size() && is_digit(f[pos])) {
    number = number * 10 + static_cast<std::size_t>(f[pos] - '0');
    if (number > max_line_length) return false;
    ++pos;
  }
  return true;
}

// Conversion letters: the type they give and the flags they accept.
struct conversion_row {
  char letter;
  int value_type;
  bool length_l;       // an 'l' may stand before the letter
  const char* flags;   // flags the conversion accepts
};

constexpr conversion_row conversion_table[] = {
    {'d', replace_pair::int_value_type, true, "-+ 0"},
    {'i', replace_pair::int_value_type, true, "-+ 0"},
    {'f', replace_pair::double_value_type, true, "-+ #0"},
    {'e', replace_pair::double_value_type, true, "-+ #0"},
    {'g', replace_pair::double_value_type, true, "-+ #0"},
    {'s', replace_pair::text_value_type, false, "-"},
};

const conversion_row* find_conversion(char letter) {
  for (const conversion_row& row : conversion_table)
    if (row.letter == letter) return &row;
  return nullptr;
}

// Parses the conversion that starts after the '%' at pos; on success pos is
// past its letter.
bool parse_conversion(std::string_view f, std::size_t& pos, replace_pair& pair) {
  std::string flags;
  while (pos < f.size() && std::string_view("-+ #0").find(f[pos]) != std::string_view::npos)
    flags.push_back(f[pos++]);
  std::size_t width = 0, precision = 0;
  const std::size_t width_start = pos;
  if (!read_field_number(f, pos, width)) return false;
  const bool has_width = pos > width_start;
  bool has_precision = false;
  if (pos < f.size() && f[pos] == '.') {
    ++pos;
    has_precision = true;
    if (!read_field_number(f, pos, precision)) return false;
  }
  bool length_l = false;
  if (pos < f.size() && f[pos] == 'l') {
    length_l = true;
    ++pos;
  }
  if (pos >= f.size()) return false;
  const conversion_row* row = find_conversion(f[pos]);
  if (row == nullptr || (length_l && !row->length_l)) return false;
  for (char c : flags)
    if (std::string_view(row->flags).find(c) == std::string_view::npos) return false;
  ++pos;
  pair.value_type = row->value_type;
  // Rebuilt for the value as it is held: an int for d and i, a double for
  // f, e and g (the 'l' changes nothing there), a text for s.
  pair.conversion.assign(1, '%');
  pair.conversion += flags;
  if (has_width) pair.conversion += std::to_string(width);
  if (has_precision) {
    pair.conversion.push_back('.');
    pair.conversion += std::to_string(precision);
  }
  pair.conversion.push_back(row->letter == 'i' ? 'd' : row->letter);
  return true;
}

// Takes the next value off the line: a word that runs to the next white
// space (a comma is part of it, so "1,5" is one value, not two), or a text in
// double quotes. False when the line holds no further value.
bool take_value(std::string& line, std::string& value) {
  std::size_t at = 0;
  while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  if (at >= line.size()) return false;
  std::size_t end = at;
  if (line[at] == '"') {
    end = line.find('"', at + 1);
    value = line.substr(at + 1, (end == std::string::npos ? line.size() : end) - at - 1);
    end = end == std::string::npos ? line.size() : end + 1;
  } else {
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    value = line.substr(at, end - at);
  }
  line.erase(0, end);
  return true;
}

// Takes the pair's value off the line, whole: a whole number for "%d", a
// number for "%f", "%e" and "%g", a word for "%s". Why a value was refused
// is left in `why` (the value lacking, or its text and what it is not); false.
bool load_pair_value(replace_pair& pair, std::string& line, std::string& why) {
  std::string value;
  if (!take_value(line, value)) {
    why = "lacks the value of " + pair.token + " (format \"" + pair.format + "\")";
    return false;
  }
  bool read = true;
  switch (pair.value_type) {
    case replace_pair::int_value_type: read = whole_of(value, pair.int_value); break;
    case replace_pair::double_value_type: read = real_of(value, pair.double_value); break;
    default: pair.text_value = value; break;
  }
  if (!read)
    why = "the value " + quoted_value(value) + " of " + pair.token + " (format \"" + pair.format + "\") " +
          number_fault(value, pair.value_type == replace_pair::int_value_type);
  return read;
}

// Stops the set-up: the message has been printed.
void stop_setup() {
  error_record.set(own_message_code);
  error_record.stop = 1;
}

}  // namespace

bool parse_replace_format(std::string_view format, replace_pair& pair) {
  std::string literal;
  bool have_conversion = false;
  std::size_t pos = 0;
  while (pos < format.size()) {
    const char c = format[pos++];
    if (c != '%') {
      literal.push_back(c);
      continue;
    }
    if (pos < format.size() && format[pos] == '%') {
      literal.push_back('%');
      ++pos;
      continue;
    }
    if (have_conversion || !parse_conversion(format, pos, pair)) return false;
    have_conversion = true;
    pair.prefix = literal;
    literal.clear();
  }
  if (!have_conversion) return false;
  pair.suffix = literal;
  return true;
}

std::string format_replace_value(const replace_pair& pair) {
  // The conversion was rebuilt by parse_replace_format and matches the type
  // of the argument; the literal text never reaches the formatter.
  const char* conv = pair.conversion.c_str();
  int n = 0;
  switch (pair.value_type) {
    case replace_pair::int_value_type: n = std::snprintf(nullptr, 0, conv, pair.int_value); break;
    case replace_pair::double_value_type: n = std::snprintf(nullptr, 0, conv, pair.double_value); break;
    default: n = std::snprintf(nullptr, 0, conv, pair.text_value.c_str()); break;
  }
  std::string value;
  if (n > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    switch (pair.value_type) {
      case replace_pair::int_value_type: std::snprintf(buffer.data(), buffer.size(), conv, pair.int_value); break;
      case replace_pair::double_value_type:
        std::snprintf(buffer.data(), buffer.size(), conv, pair.double_value);
        break;
      default: std::snprintf(buffer.data(), buffer.size(), conv, pair.text_value.c_str()); break;
    }
    value.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  return pair.prefix + value + pair.suffix;
}

bool parse_replace_param(const std::string& line) {
  const std::size_t open = line.rfind('[');
  const std::size_t close = line.rfind(']');
  if (line.empty() || open == std::string::npos || close == std::string::npos || close < open) {
    improper_line(line);
    return false;
  }
  replace_pair pair;
  pair.token = line.substr(open, close - open + 1);
  std::string rest = line.substr(close + 1);
  next_token(rest, pair.format);
  if (!parse_replace_format(pair.format, pair)) {
    improper_line(line);
    say("---> The format must be a C-style format in quotes, such as \"%4.2lf\"\n");
    return false;
  }
  carryover().replace_list.push_back(std::move(pair));
  return true;
}

int listed_parameter_count(std::string_view path) {
  file_handle file;
  if (!open_file_handle(file, path, "r")) return -1;
  int count = 0;
  std::string line, token;
  while (read_line_raw(line, file) == 1 && nothing_after(line, false)) {
  }
  const bool read = next_whole(line, count, token) == 1 && nothing_after(line, false);
  close_file_handle(file);
  return read ? count : -1;
}

bool read_replace_params(std::string_view path) {
  free_replace_list();
  file_handle file;
  if (!open_file_handle(file, path, "r")) {
    say("Error: unable to open the replace parameter file.\n");
    return false;
  }
  // The number of parameters: the first line that is not blank, holding it alone.
  int count = 0;
  std::string line, token;
  int line_number = 0;
  while (read_line_raw(line, file) == 1 && (++line_number, nothing_after(line, false))) {
  }
  const int got = next_whole(line, count, token);
  if (got != 1 || !nothing_after(line, false)) {
    if (got == 0)
      say("Error: unable to read the number of parameters in the parameter list file\n");
    else
      say(reader_text(reader_msg::parameter_list_count,
                      {path, std::to_string(line_number), quoted_value(got < 0 ? token : line),
                       got < 0 ? number_fault(token, true) : "is followed by more"}));
    close_file_handle(file);
    stop_setup();
    return false;
  }
  // Blank lines before the first parameter are passed over.
  long first = std::ftell(file.stream);
  while (read_line_raw(line, file) == 1 && nothing_after(line, false)) first = std::ftell(file.stream);
  if (first >= 0) std::fseek(file.stream, first, SEEK_SET);
  for (int i = 0; i < count; ++i) {
    if (read_line_raw(line, file) == 0) {
      say("Error: unexpected end of parameter list file after " + std::to_string(i) +
          " parameters. Expecting " + std::to_string(count) + "\n");
      close_file_handle(file);
      return false;
    }
    parse_replace_param(line);  // a refused line still counts as one of the parameters
  }
  close_file_handle(file);
  return true;
}

bool read_replace_values(std::string_view path) {
  file_handle file;
  if (!open_file_handle(file, path, "r")) {
    say("Error: unable to open the value file " + std::string(path));
    return false;
  }
  std::string line;
  int lines_read = 0;
  bool found = false;
  if (carryover().replace_line_index >= 0) {
    while (lines_read <= carryover().replace_line_index && read_line_raw(line, file) == 1) ++lines_read;
    found = lines_read == carryover().replace_line_index + 1;
  }
  const std::string asked = std::to_string(carryover().replace_line_index + 1);
  if (!found) {
    // Count the rest, so the message can say how many lines there are.
    std::string spare;
    while (read_line_raw(spare, file) == 1) ++lines_read;
    say(reader_text(reader_msg::value_file_short, {path, std::to_string(lines_read), asked}));
    close_file_handle(file);
    stop_setup();
    return false;
  }
  for (replace_pair& pair : carryover().replace_list) {
    pair.int_value = 0;
    pair.double_value = 0.0;
    pair.text_value.clear();
    std::string why;
    if (!load_pair_value(pair, line, why)) {
      say(reader_text(reader_msg::value_file_value, {path, asked, why}));
      close_file_handle(file);
      stop_setup();
      return false;
    }
    pair.used = false;
  }
  if (!value_text(line).empty() && !carryover().replace_list.empty()) {
    say(reader_text(reader_msg::value_file_long,
                    {path, asked, std::to_string(carryover().replace_list.size()), value_text(line)}));
    close_file_handle(file);
    stop_setup();
    return false;
  }
  carryover().replace_count = 0;
  close_file_handle(file);
  carryover().replace_active = true;
  return true;
}

int replace_pair_at(std::string& line, std::size_t pos) {
  for (replace_pair& pair : carryover().replace_list) {
    if (pair.token.empty() || line.compare(pos, pair.token.size(), pair.token) != 0) continue;
    const std::string value = format_replace_value(pair);
    if (line.size() - pair.token.size() + value.size() > max_line_length) {
      say("Error: replacing " + pair.token + " would make the line longer than " +
          std::to_string(max_line_length) + " characters; the token is left in place\n");
      return -1;
    }
    line.replace(pos, pair.token.size(), value);
    ++carryover().replace_count;
    pair.used = true;
    return 1;
  }
  return 0;
}

void replace_pairs_in_line(std::string& line) {
  int made = 0;
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    if (line[pos] != '[') continue;
    if (made >= max_replacements_per_line) {
      say("Error: more than " + std::to_string(max_replacements_per_line) +
          " replacements in one line; the rest of the line is left as it is: " + line + "\n");
      return;
    }
    const int result = replace_pair_at(line, pos);
    if (result == 1) ++made;
    if (result == 0) say("Error: unable to match replace pair: " + line + "\n");
  }
}

void print_replace_values(file_handle& summary) {
  write_to(summary, "\nUsing replacement values:\n");
  console("\nUsing replacement values:\n");
  for (const replace_pair& pair : carryover().replace_list) {
    const std::string value = format_replace_value(pair) + "\n";
    write_to(summary, token_column("  ", pair.token) + value);
    console(token_column(" ", pair.token) + value);
  }
  write_to(summary, "\n");
  console("\n");
}

void print_replace_usage(file_handle& summary) {
  const std::string head = "\nTotal times a value was replaced: " + std::to_string(carryover().replace_count) +
                           "\n\n\nWas replacement value used?:\n";
  write_to(summary, head);
  console(head);
  for (const replace_pair& pair : carryover().replace_list) {
    const std::string used = pair.used ? "Yes\n" : "No\n";
    write_to(summary, token_column("  ", pair.token) + used);
    console(token_column(" ", pair.token) + used);
  }
  write_to(summary, "\n");
  console("\n");
  carryover().replace_count = 0;
}

void free_replace_list() { carryover().replace_list.clear(); }
