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

// The block number at the start of a line that numbering writes over, and so exactly what
// numbering writes in front of a line: an N, any blanks and its digits (with digitsAlone also
// digits without an N), and then one blank. Its length; 0 when the line starts with none. What
// follows stays, blanks and tabs included, so that numbering a numbered text again gives it back.
std::size_t LeadingBlockNumberLength(std::string_view line, bool digitsAlone);

// Whether a blank goes between the number text and the rest of the line: the number text ends
// without one and the rest starts with a blank, which the next numbering would take as the
// number's own, or with a digit, which would read as part of the number ("N010" + "5").
bool NeedsNumberSeparator(std::string_view numberText, std::string_view rest);

}  // namespace ncinternal
