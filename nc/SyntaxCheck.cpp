#include "nc/SyntaxCheck.h"

#include "nc/NcWords.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace ncinternal;

namespace {

// The valid two-digit codes, by their number.
constexpr std::array<bool, 100> TwoDigitCodes(std::initializer_list<std::pair<int, int>> spans)
{
    std::array<bool, 100> valid{};
    for (const auto& [from, to] : spans)
        for (int code = from; code <= to; ++code)
            valid[static_cast<std::size_t>(code)] = true;
    return valid;
}

constexpr std::array<bool, 100> TwoDigitG = TwoDigitCodes({{0, 5},
                                                           {9, 13},
                                                           {15, 23},
                                                           {27, 34},
                                                           {36, 37},
                                                           {39, 61},
                                                           {64, 87},
                                                           {89, 92},
                                                           {94, 99}});

constexpr std::array<bool, 100> TwoDigitM = TwoDigitCodes({{0, 9},
                                                           {12, 12},
                                                           {19, 26},
                                                           {28, 30},
                                                           {41, 42},
                                                           {53, 53},
                                                           {58, 58},
                                                           {60, 62},
                                                           {66, 67},
                                                           {85, 86},
                                                           {97, 99}});

int TwoDigitNumber(std::string_view digits)
{
    return (digits[0] - '0') * 10 + (digits[1] - '0');
}

// A faulty word is reported with at most this many digits.
constexpr std::size_t ReportedDigits = 40;

SyntaxFault Fault(SyntaxFaultKind kind, std::int64_t line, char letter, std::string_view digits)
{
    std::string word(1, letter);
    if (digits.size() > ReportedDigits)
        word.append(digits.substr(0, ReportedDigits)).append("...");
    else
        word.append(digits);
    return SyntaxFault{kind, line, std::move(word)};
}

}  // namespace

bool IsValidGCode(std::string_view digits)
{
    if (digits.size() == 1)
        return digits[0] <= '4';
    return digits.size() == 2 && TwoDigitG[static_cast<std::size_t>(TwoDigitNumber(digits))];
}

bool IsValidMCode(std::string_view digits)
{
    if (digits.size() == 1)
        return true;
    if (digits.size() == 2)
        return TwoDigitM[static_cast<std::size_t>(TwoDigitNumber(digits))];
    return digits == "900" || digits == "901";
}

namespace {

// The bytes the check stops at: line ends, comment and parameter marks, G and M in either case.
constexpr std::array<bool, 256> StopBytes = [] {
    std::array<bool, 256> stops{};
    for (const char c : std::string_view("\n();#GgMm"))
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

// The first stop byte in [p, last), or `last`.
const char* NextStop(const char* p, const char* last)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time: most bytes of a program are none of the stops.
    const __m128i lineEnd = _mm_set1_epi8('\n');
    const __m128i open = _mm_set1_epi8('(');
    const __m128i close = _mm_set1_epi8(')');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i g = _mm_set1_epi8('g');
    const __m128i m = _mm_set1_epi8('m');
    for (; last - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i folded = _mm_or_si128(bytes, caseBit);
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, lineEnd), _mm_cmpeq_epi8(bytes, semicolon));
        const __m128i brackets = _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close));
        const __m128i marks = _mm_or_si128(ends, brackets);
        const __m128i letters = _mm_or_si128(_mm_cmpeq_epi8(folded, g), _mm_cmpeq_epi8(folded, m));
        const auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(marks, letters), _mm_cmpeq_epi8(bytes, hash))));
        if (mask != 0)
            return p + __builtin_ctz(mask);
    }
#endif
    while (p < last && !StopBytes[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

// What one line has shown so far.
struct LineFaults {
    bool opening = false;
    bool closing = false;
    const char* badG = nullptr;  // the digits of the first faulty G word
    std::size_t badGSize = 0;
    const char* badM = nullptr;
    std::size_t badMSize = 0;

    bool Any() const { return opening != closing || badG || badM; }
};

}  // namespace

std::optional<SyntaxFault> FindSyntaxFault(std::string_view text)
{
    // One pass over the whole text rather than line by line: the line ends are stops of the same
    // scan that finds the words. A line holding "%" is passed, which matters only for a line
    // with a fault, so "%" is looked for only then.
    const char* const first = text.data();
    const char* const last = first + text.size();
    const char* lineStart = first;
    std::int64_t index = 0;
    LineFaults line;
    const char* p = first;
    for (;;) {
        p = NextStop(p, last);
        if (p == last || *p == '\n') {
            const auto size = static_cast<std::size_t>(p - lineStart);
            if (line.Any() && !std::memchr(lineStart, '%', size)) {
                if (line.opening != line.closing)
                    return SyntaxFault{SyntaxFaultKind::CommentBrackets, index, std::string()};
                if (line.badG)
                    return Fault(SyntaxFaultKind::GCode, index, 'G', std::string_view(line.badG, line.badGSize));
                return Fault(SyntaxFaultKind::MCode, index, 'M', std::string_view(line.badM, line.badMSize));
            }
            if (p == last)
                return std::nullopt;
            line = LineFaults();
            lineStart = ++p;
            ++index;
            continue;
        }
        switch (*p) {
        case ';': {
            // The rest of the line is a comment.
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p)));
            p = lf ? lf : last;
            break;
        }
        case '(':
            line.opening = true;
            p = CommentEnd(p, last);  // past its ")", or at the line end
            if (p[-1] == ')')
                line.closing = true;
            break;
        case ')':
            line.closing = true;
            ++p;
            break;
        case '#':
            // A named parameter ("#<g5>") holds no words: it ends at its ">" or the line end.
            if (last - p >= 2 && p[1] == '<') {
                p += 2;
                while (p < last && *p != '>' && *p != '\n')
                    ++p;
                if (p < last && *p == '>')
                    ++p;
            } else {
                ++p;
            }
            break;
        default: {
            // G or M. The G of "SIGN" or "MSG" is part of a longer word, as the NC commands read it.
            const bool starts = StartsWord(p, first);
            const bool isG = (*p & ~0x20) == 'G';
            const char* digits = ++p;
            if (!starts)
                break;
            while (p < last && IsDigit(*p))
                ++p;
            const std::string_view code(digits, static_cast<std::size_t>(p - digits));
            if (isG && !line.badG && !IsValidGCode(code)) {
                line.badG = digits;
                line.badGSize = code.size();
            } else if (!isG && !line.badM && !IsValidMCode(code)) {
                line.badM = digits;
                line.badMSize = code.size();
            }
            break;
        }
        }
    }
}

std::string SyntaxFaultMessage(const SyntaxFault& fault)
{
    switch (fault.kind) {
    case SyntaxFaultKind::CommentBrackets:
        return "Missed matched comment brackets.";
    case SyntaxFaultKind::GCode:
        return "Invalid GCode Number " + fault.word;
    case SyntaxFaultKind::MCode:
        return "Invalid MCode Number " + fault.word;
    }
    return std::string();
}
