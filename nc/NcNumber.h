#pragma once

// Reading and writing numbers in NC text, in one place: always "." as the decimal point,
// whatever the user's locale, and never an exponent (E is an NC address).

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct NumberingSettings;

namespace ncinternal {

// Longest block-number text: "N", "00", a 64-bit number with its sign, a blank.
inline constexpr std::size_t MaxBlockNumberText = 1 + 2 + 20 + 1;

// Writes the block-number text for n into out (N005, N010, N100 and so on, after the N and
// Space options) and returns its length; 0 for a combination of options that writes none.
std::size_t WriteBlockNumberText(char* out, std::int64_t n, const NumberingSettings& settings);

}  // namespace ncinternal
