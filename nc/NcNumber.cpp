/*
 * Writes and recognizes the block number at the start of an NC line. WriteBlockNumberText builds
 * the text numbering puts in front of a line, and LeadingBlockNumberLength measures an earlier
 * number so that it can be written over. NeedsNumberSeparator decides whether a blank must follow,
 * so that a later pass finds the same boundary.
 */
#include "nc/NcNumber.h"

#include "nc/NumberingSettings.h"

#include <charconv>

namespace ncinternal {

std::size_t WriteBlockNumberText(char* out, std::int64_t n, const NumberingSettings& settings)
{
    const bool letter = settings.N == 1;
    // Any N or Space value other than 0 or 1 writes nothing and returns 0.
    if ((settings.N != 0 && settings.N != 1) || (settings.Space != 0 && settings.Space != 1))
        return 0;
    char* p = out;
    if (letter)
        *p++ = 'N';
    // At least three digits: the padding counts on the number's value, so -5 gets "00-5".
    if (n < 10) {
        *p++ = '0';
        *p++ = '0';
    } else if (n < 100) {
        *p++ = '0';
    }
    // For example, n = 7 with N = 1 and Space = 1 gives "N007 ", length 5.
    p = std::to_chars(p, out + MaxBlockNumberText, n).ptr;
    if (settings.Space == 1)
        *p++ = ' ';
    return static_cast<std::size_t>(p - out);
}

std::size_t LeadingBlockNumberLength(std::string_view line, bool digitsAlone)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    if (!line.empty() && line[0] == 'N') {
        i = 1;
        while (i < line.size() && line[i] == ' ')
            ++i;
        // NEXT or N alone is a word, not a block number.
        if (i == line.size() || !digit(line[i]))
            return 0;
    } else if (!digitsAlone || line.empty() || !digit(line[0])) {
        return 0;
    }
    while (i < line.size() && digit(line[i]))
        ++i;
    // Only one blank is taken, so any further blanks stay with the rest of the line.
    if (i < line.size() && line[i] == ' ')
        ++i;
    return i;
}

bool NeedsNumberSeparator(std::string_view numberText, std::string_view rest)
{
    return !numberText.empty() && numberText.back() != ' ' && !rest.empty() &&
           (rest[0] == ' ' || (rest[0] >= '0' && rest[0] <= '9'));
}

}  // namespace ncinternal
