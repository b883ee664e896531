// Texts: printf-style formatting into a std::string, so that no message can overflow a buffer, and
// the program's reading of its texts as UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string FormatText(const char* format, ...);

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of text, or 0 when there is
// none: empty text, a stray continuation byte, an overlong form, a surrogate, a code point past
// U+10FFFF, or a sequence cut short. Every text the program holds is UTF-8; this is how its
// plain C++ code walks one.
size_t Utf8SequenceLength(std::string_view text);
