// Reads numbers separated by white space off a line, one after the other,
// as the C scanner reads "%d" and "%lf": a value ends where its number ends,
// so "12.5" read as an int gives 12 and leaves ".5" for the next value.
#pragma once

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

class number_scanner {
 public:
  explicit number_scanner(const std::string& line) : pos_(line.c_str()) {}
  bool next_int(int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(pos_, &end, 10);
    if (end == pos_ || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    pos_ = end;
    return true;
  }
  bool next_double(double& value) {
    char* end = nullptr;
    const double v = std::strtod(pos_, &end);
    if (end == pos_ || !std::isfinite(v)) return false;
    value = v;
    pos_ = end;
    return true;
  }

 // Where the next value is looked for.
  const char* position() const { return pos_; }

 private:
  const char* pos_;
};
