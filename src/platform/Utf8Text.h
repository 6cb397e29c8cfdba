#pragma once

#include <cstddef>
#include <string_view>

// The offset of the first byte that does not start a well-formed UTF-8 sequence (overlong
// forms, surrogates and values past U+10FFFF included), or npos when the whole text is valid.
std::size_t InvalidUtf8Offset(std::string_view text);
