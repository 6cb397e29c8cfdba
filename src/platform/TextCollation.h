#pragma once

// The order of texts in sorts and filter comparisons, character by character: ASCII without
// regard to case, then the Chinese characters in the order Chinese users expect (the zh
// collation: pinyin), then every other character by its case-folded code point. Texts that
// compare equal differ at most in case.

#include <string>
#include <string_view>

// Three-way comparison of two UTF-8 texts.
int CompareText(std::string_view a, std::string_view b);

// Appends a key of the text whose byte order (memcmp, shorter first) is CompareText's order.
void AppendCollationKey(std::string_view text, std::string &key);
