// Line and token readers shared by every text input of TORVA.
//
// A reader takes a line with read_line and then calls the token routines on
// that line repeatedly; each call removes what it consumed from the front of
// the text, so the text always starts with what is still unread.
//
// Delimiters of tokens and numbers: blank, tab, newline and comma; a run of
// them of any length separates two values. A carriage return is no delimiter,
// but read_line removes one that ends a line, so a file saved with
// carriage-return/newline line ends reads like its newline-only twin.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct file_handle;

// Longest line read at once; a longer line comes back in pieces.
inline constexpr std::size_t max_line_length = 19999;
// Longest token. A longer token is cut to its first 255 characters; the rest
// of it is dropped from the text together with the part that was kept.
inline constexpr std::size_t max_token_length = 255;

// True for the characters that separate tokens and numbers.
constexpr bool is_token_delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == ',';
}

// Reads the next line (at most max_line_length characters) and removes its
// line end: a newline, a carriage return and newline, or a carriage return at
// the end of the file. A carriage return inside the line stays. Applies the
// replacement pairs when replacement is active. Returns 1 when a line was
// read, 0 at end of file (or when the handle is not open).
int read_line(std::string& line, file_handle& file);
// read_line without the replacement pairs, for the files that define them.
int read_line_raw(std::string& line, file_handle& file);

// Characters left in the open stream from its current position on; -1 when
// the stream cannot tell. A reader checks a count it is given against it
// before it reserves room for that many values.
long long characters_left(std::FILE* stream);

// Removes the first n characters of text (all of them when n is the length or
// more). Returns 0, or -1 when the text is empty (it stays empty).
int drop_chars(std::string& text, std::size_t n);

// Removes a leading double quote, then a trailing one, when present.
void strip_quotes(std::string& text);

// Takes the next token off the front of text. A token that begins with a
// double quote runs to the next double quote (or the end of the text) and the
// quotes are not part of it. Returns 1 when a token was taken; 0 when the text
// holds only delimiters (text unchanged) or an empty quoted token (its two
// quotes become blanks, so the next call finds the value after them).
int next_token(std::string& text, std::string& token);

// Takes the next value off the front of text and converts its leading number
// (sign, digits, decimal point, exponent); the rest of the token is ignored
// and a token without a leading number reads as 0 but still counts as taken.
// Returns 1 when a value was taken, 0 when none is left (value 0, text
// unchanged).
int next_double(std::string& text, double& value);

// As next_double for an integer (optional sign and decimal digits): "12.7"
// reads as 12. Values beyond the range of int are clamped to it.
int next_int(std::string& text, int& value);

// Strict forms of next_double and next_int, for values a typing error must
// not turn into another value: the next token (taken as next_token does,
// into `token`) must read whole as a finite number, and for next_whole also
// as a whole number within the range of int ("12", "12.0" and "1e3" are
// whole; "1.9", "12abc" and "1e10" are not). Return 1 when the value was
// taken, 0 when no token is left (value unchanged), -1 when the token was
// taken but is no such number (value unchanged).
int next_real(std::string& text, double& value, std::string& token);
int next_whole(std::string& text, int& value, std::string& token);

// Position of the first character of the line's second word, words being
// separated by blanks, tabs and newlines (commas do not separate here). A line
// without a second word gives the position of its last character; an empty
// line gives 0.
std::size_t second_word(const std::string& line);

// Appends the words of text to words: runs of characters other than white
// space (blank, tab, newline, carriage return, vertical tab, form feed).
void append_words(std::string_view text, std::vector<std::string>& words);

// True when the first tokens of a and b (taken as next_token does) are equal,
// ignoring case; two texts without any token match each other.
bool keyword_match(std::string_view a, std::string_view b);
