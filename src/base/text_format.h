#pragma once
// printf-style formatting into a string, of any length: the one helper every
// message of the program is built with.

#include <cstdarg>
#include <string>

std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same from a va_list (left unread: the caller still owns and ends it).
std::string format_text_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
