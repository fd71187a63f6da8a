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

// Longest line a replacement may make (read_line itself reads a line whole,
// however long it is, so a value far along a long line is never split off).
inline constexpr std::size_t max_line_length = 19999;

// True for the characters that separate tokens and numbers.
constexpr bool is_token_delimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == ',';
}

// Reads the next line, whole, and removes its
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

// Takes the next token, whole, off the front of text. A token that begins with a
// double quote runs to the next double quote (or the end of the text) and the
// quotes are not part of it. Returns 1 when a token was taken; 0 when the text
// holds only delimiters (text unchanged) or an empty quoted token (its two
// quotes become blanks, so the next call finds the value after them).
int next_token(std::string& text, std::string& token);

// The tokens left in text, taken as next_token takes them.
int count_tokens(std::string text);

// The number readers. A value is the next token (taken as next_token does,
// into `token`) and must read whole as a number of the kind asked for:
// next_real a finite decimal number (sign, digits, a decimal point, an
// exponent: "12", "-.25", "4E-2"), next_whole a whole number written as one
// (sign and digits) within the range of int. Text after the number ("3x",
// "10mm", "1day"), another kind of number ("3.9" or "2e9" for a whole value),
// "nan", "inf", a value beyond the type's range and a NUL byte inside the
// token are refused. Return 1 when the value was taken, 0 when no token is
// left (value unchanged), -1 when the token was taken but is no such number
// (value unchanged).
int next_real(std::string& text, double& value, std::string& token);
int next_whole(std::string& text, int& value, std::string& token);
// The same rules for one token already taken: true when all of it is the
// number (value set), false otherwise (value unchanged).
bool real_of(std::string_view token, double& value);
bool whole_of(std::string_view token, int& value);

// True when the text begins as a number does: an optional sign, an optional
// decimal point and a digit. Values that may be a number or a name use it to
// tell which was meant; a number must then read whole.
bool reads_as_number(std::string_view text);

// Why next_real (whole false) or next_whole (whole true) refused `token`, as
// the end of a sentence that begins with the token: "is not a number", "is not
// a whole number", or the range it lies outside.
std::string number_fault(std::string_view token, bool whole);

// The value a reader refused, as a message shows it: in double quotes, with
// control characters (a NUL byte among them) written as \xNN.
std::string quoted_value(std::string_view text);

// Values as written: the text without the delimiters around it. Messages
// about a value show it.
std::string value_text(std::string_view text);

// True when text holds nothing but delimiters and, when comments is set,
// a comment: from a '#' to the end of the line.
bool nothing_after(std::string_view text, bool comments);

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
