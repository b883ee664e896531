// printf-style formatting into a std::string, so that no message can overflow a buffer.
#pragma once
#include <string>

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string FormatText(const char* format, ...);
