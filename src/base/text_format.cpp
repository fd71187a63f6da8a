#include "base/text_format.h"

#include <cstdio>

// Formats into a stack buffer first and allocates by the measured length only when the text does
// not fit.
std::string format_text_v(const char* format, va_list args) {
  char small[512];
  va_list first;
  va_copy(first, args);
  const int n = std::vsnprintf(small, sizeof small, format, first);
  va_end(first);
  std::string text;
  if (n < 0) return text;
  if (static_cast<std::size_t>(n) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(n));
    return text;
  }
  // One more for the null vsnprintf writes, cut off afterwards: a text of 512 characters needs 513
  // bytes.
  text.resize(static_cast<std::size_t>(n) + 1);
  va_list again;
  va_copy(again, args);
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  return text;
}
