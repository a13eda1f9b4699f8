#pragma once

// How the NC value commands read words (the block reader, NcBlockReader, gives them their
// roles): which letter starts a word and what value it has.
//
// - A letter starts a word when no letter stands right before it: the X of "IX+10", "FMAX5" and
//   "max" is part of a longer word, the X of "G1X10" and "N10X5" starts one. Upper and lower
//   case are the same address.
// - Comments ("(" to ")" or the line end, ";" to the line end) and named parameters ("#<x1>")
//   hold no words.
// - A value is read exactly, blanks between the letter and the number allowed ("X 10"). A letter
//   with no number after it ("X Y", "X (NOTE)") has no value; one whose value is no decimal
//   number ("X - 5", "X#1", "X[#1+2]", "X=10", "X1,5") is unreadable: the position it leaves
//   is unknown, so the commands refuse the program rather than guess.

#include "nc/NcDecimal.h"
#include "nc/NcText.h"

#include <array>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ncinternal {

// The bytes a scan of a block stops at.
class WordTable {
public:
    enum Kind : unsigned char { Plain, Letter, GWord, Comment, Parameter, MWord, OWord, OtherLetter };

    // `letters`: the address letters of interest, in capitals; their lower case is added. G, M and
    // O words are always stopped at: they tell what the block's other words mean. `others`: more
    // letters (and "@", "^") to stop at, told apart as OtherLetter.
    explicit WordTable(std::string_view letters, std::string_view others = {})
    {
        for (const char c : others) {
            kind_[static_cast<unsigned char>(c)] = OtherLetter;
            if (c >= 'A' && c <= 'Z')
                kind_[static_cast<unsigned char>(c - 'A' + 'a')] = OtherLetter;
            folded_[foldedCount_++] = static_cast<char>(c | 0x20);
        }
        kind_['G'] = kind_['g'] = GWord;
        folded_[foldedCount_++] = 'g';
        kind_['M'] = kind_['m'] = MWord;
        folded_[foldedCount_++] = 'm';
        kind_['O'] = kind_['o'] = OWord;
        folded_[foldedCount_++] = 'o';
        for (const char c : letters) {
            kind_[static_cast<unsigned char>(c)] = Letter;
            kind_[static_cast<unsigned char>(c - 'A' + 'a')] = Letter;
            folded_[foldedCount_++] = static_cast<char>(c - 'A' + 'a');
        }
        kind_['('] = kind_[';'] = Comment;
        kind_['#'] = Parameter;
#if defined(__SSE2__)
        // Letters next to each other in the alphabet ("ABC", "UVWXYZ") are tested as one range: a
        // test each would cost the scan of every sixteen bytes.
        std::array<bool, 256> in{};
        for (int k = 0; k < foldedCount_; ++k)
            in[static_cast<unsigned char>(folded_[static_cast<std::size_t>(k)])] = true;
        for (int c = 0; c < 256; ++c) {
            if (!in[static_cast<std::size_t>(c)])
                continue;
            int high = c;
            while (high + 1 < 256 && in[static_cast<std::size_t>(high + 1)])
                ++high;
            if (high == c) {
                vectors_[singleCount_++] = _mm_set1_epi8(static_cast<char>(c));
            } else {
                rangeLow_[rangeCount_] = _mm_set1_epi8(static_cast<char>(c));
                rangeSpan_[rangeCount_++] = _mm_set1_epi8(static_cast<char>(high - c));
            }
            c = high;
        }
        vectors_[singleCount_] = vectors_[0];  // a pair for each step of the scan: a letter twice does no harm
#endif
    }

    Kind operator[](char c) const { return static_cast<Kind>(kind_[static_cast<unsigned char>(c)]); }

    // The letters in lower case: a byte with 0x20 set is one of them when it is a letter of
    // the table in either case.
    const char* Folded() const { return folded_.data(); }
    int FoldedCount() const { return foldedCount_; }

#if defined(__SSE2__)
    // Each folded letter that stands alone in all sixteen bytes, made once rather than for every
    // sixteen bytes read; and the runs of letters, as their first and their length less one.
    const __m128i* SingleVectors() const { return vectors_; }
    int SingleCount() const { return singleCount_; }
    const __m128i* RangeLows() const { return rangeLow_; }
    const __m128i* RangeSpans() const { return rangeSpan_; }
    int RangeCount() const { return rangeCount_; }
#endif

private:
    std::array<unsigned char, 256> kind_{};
    std::array<char, 32> folded_{};
    int foldedCount_ = 0;
#if defined(__SSE2__)
    __m128i vectors_[33]{};
    __m128i rangeLow_[16]{};
    __m128i rangeSpan_[16]{};
    int singleCount_ = 0;
    int rangeCount_ = 0;
#endif
};

// A letter starts a word when no letter stands right before it.
inline bool StartsWord(const char* letter, const char* first) { return letter == first || !IsLetter(letter[-1]); }

// Where the named parameter "#<name>" that starts at `hash` ends (just past its ">", or the line
// end); `hash` itself when no "<" follows the "#".
inline const char* NamedParameterEnd(const char* hash, const char* last)
{
    if (hash + 1 >= last || hash[1] != '<')
        return hash;
    const auto* close = static_cast<const char*>(std::memchr(hash + 2, '>', static_cast<std::size_t>(last - hash - 2)));
    return close ? close + 1 : last;
}

// Reads the line [first, last) (the bytes up to `end` may be read) in one pass and hands `on`
// every byte the table does not call plain that lies outside comments and named parameters:
// `on(p, kind)` for a letter of the table, a G, M or O word; comments and "#<name>" are passed
// over here. `on` returns where the scan goes on (p + 1, or past a name it read). Inlined where it
// is used, so that what `on` keeps from word to word stays in registers.
template <class OnWord>
inline __attribute__((always_inline)) void ScanLine(const char* first, const char* last, const char* end,
                                                    const WordTable& table, OnWord&& on)
{
    // Inlined into the scan loop: a call for every word costs more than the word.
    const auto handle = [&](const char* p) __attribute__((always_inline)) -> const char* {
        const WordTable::Kind kind = table[*p];
        switch (kind) {
        case WordTable::Plain:
            return p + 1;
        case WordTable::Comment:
            return CommentEnd(p, last);
        case WordTable::Parameter: {
            const char* after = NamedParameterEnd(p, last);
            return after == p ? p + 1 : after;
        }
        default:
            return StartsWord(p, first) ? on(p, kind) : p + 1;
        }
    };
    const char* p = first;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a mask of the bytes that may matter (the table's letters in either
    // case, "(", ";" and "#"), each then handled on its own; most bytes are passed untested.
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i open = _mm_set1_epi8('(');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i hash = _mm_set1_epi8('#');
    const __m128i* const letters = table.SingleVectors();
    const int letterCount = table.SingleCount();
    const __m128i* const lows = table.RangeLows();
    const __m128i* const spans = table.RangeSpans();
    const int rangeCount = table.RangeCount();
    while (p < last && end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i folded = _mm_or_si128(bytes, caseBit);
        __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(folded, open),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, semicolon), _mm_cmpeq_epi8(bytes, hash)));
        const auto pair = [&](int k) __attribute__((always_inline)) {
            hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(folded, letters[k]),
                                                   _mm_cmpeq_epi8(folded, letters[k + 1])));
        };
        // The first five pairs unrolled: a loop's count and branch per pair cost as much as the pair.
        for (int k = 10; k < letterCount; k += 2)
            pair(k);
        switch ((letterCount + 1) / 2) {
        default: pair(8); [[fallthrough]];
        case 4: pair(6); [[fallthrough]];
        case 3: pair(4); [[fallthrough]];
        case 2: pair(2); [[fallthrough]];
        case 1: pair(0); [[fallthrough]];
        case 0: break;
        }
        for (int k = 0; k < rangeCount; ++k) {
            // In the run when the distance from its first letter, unsigned, is at most its length.
            const __m128i distance = _mm_sub_epi8(folded, lows[k]);
            hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(distance, spans[k]), distance));
        }
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (last - p < 16)
            mask &= (1u << (last - p)) - 1;
        const char* next = p + 16;
        while (mask != 0) {
            const char* q = p + __builtin_ctz(mask);
            mask &= mask - 1;
            const char* after = handle(q);
            if (after > q + 1) {
                next = after;  // past a comment or a name: the rest of this chunk is read from there
                break;
            }
        }
        p = next;
    }
#else
    (void)end;
#endif
    while (p < last)
        p = table[*p] == WordTable::Plain ? p + 1 : handle(p);
}

struct Word {
    enum Kind : unsigned char { NoValue, Number, Unreadable };
    Kind kind = NoValue;
    const char* valueStart = nullptr;  // the value's text, after any blanks behind the letter
    const char* valueEnd = nullptr;
    bool point = false;  // the value is written with a decimal point
    Decimal value;       // for a Number
};

// A Word whose value is kept as read, for a caller that mostly adds in 64 bits without a Decimal:
// a Number of at most 19 digits is digits * 10^-scale, negative when `negative`; a longer one
// (`wide`) is the Decimal its text reads as.
struct WordDigits {
    using Kind = Word::Kind;
    Kind kind = Word::NoValue;
    const char* valueStart = nullptr;
    const char* valueEnd = nullptr;
    bool point = false;
    bool wide = false;
    bool negative = false;
    std::int32_t scale = 0;
    std::uint64_t digits = 0;
};

// The characters of a value: + , - . / and digits.
inline bool IsValueChar(char c) { return c >= '+' && c <= '9'; }

namespace detail {

// ReadWord; `Fenced` when the byte at `last` may be read and is a line break (the line is not the
// text's last one without a break): the loops over blanks and digits then stop at it unchecked.
template <bool Fenced, class Result>
inline Result ReadWordIn(const char* letter, const char* last)
{
    Result word;
    const char* p = letter + 1;
    while ((Fenced || p < last) && (*p == ' ' || *p == '\t'))
        ++p;
    const char* const start = p;
    bool negative = false;
    if ((Fenced || p < last) && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // The common form, digits with at most one point, in tight loops first; the loop after them
    // reads whatever else the value's text holds.
    std::uint64_t digits = 0;
    const char* const digitsStart = p;
    for (; (Fenced || p < last) && IsDigit(*p); ++p)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    const char* point = nullptr;
    if ((Fenced || p < last) && *p == '.') {
        point = p;
        for (++p; (Fenced || p < last) && IsDigit(*p); ++p)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    // Digits read, leading zeros too: up to 19 of them fit in 64 bits.
    int count = static_cast<int>(p - digitsStart) - (point ? 1 : 0);
    bool malformed = false;  // a second sign or point, a comma, a slash
    for (; p < last; ++p) {
        const auto d = static_cast<unsigned>(*p - '0');
        if (d <= 9) {
            digits = digits * 10 + d;
            ++count;
        } else if (*p == '.' && !point) {
            point = p;
        } else if (*p == ',') {
            // "X50,Y0": a comma before a letter, a blank or the line end separates two words.
            const char next = p + 1 < last ? p[1] : '\n';
            if (IsLetter(next) || next == ' ' || next == '\t' || next == '\r' || next == '\n')
                break;
            malformed = true;
        } else if (IsValueChar(*p)) {
            malformed = true;
        } else {
            break;
        }
    }
    word.valueStart = start;
    word.valueEnd = p;
    // An expression, a parameter or an assignment where the number should be.
    const bool expression = (Fenced || p < last) && (*p == '#' || *p == '[' || *p == '=');
    if (p == start && !expression) {
        word.valueStart = word.valueEnd = letter + 1;  // a letter alone: its blanks are no value
        return word;
    }
    if (expression || malformed || count == 0) {
        word.kind = Word::Unreadable;
        return word;
    }
    word.kind = Word::Number;
    word.point = point != nullptr;
    const auto scale = static_cast<std::int32_t>(point ? p - point - 1 : 0);
    if constexpr (std::is_same_v<Result, Word>) {
        if (count > 19)
            word.value = Decimal::ReadChecked(std::string_view(start, static_cast<std::size_t>(p - start)));
        else
            word.value.Set(digits, scale, negative);
    } else {
        word.wide = count > 19;
        word.negative = negative;
        word.scale = scale;
        word.digits = digits;
    }
    return word;
}

}  // namespace detail

// The value of the word whose letter stands at `letter` and starts a word: the value's text is
// taken and read in one pass.
inline Word ReadWord(const char* letter, const char* last) { return detail::ReadWordIn<false, Word>(letter, last); }

// The same, for a line of a text that ends at `end`: a line with a break after it is read without
// a check of its end for every byte.
inline Word ReadWord(const char* letter, const char* last, const char* end)
{
    return last < end ? detail::ReadWordIn<true, Word>(letter, last) : detail::ReadWordIn<false, Word>(letter, last);
}

// ReadWord into a WordDigits.
inline WordDigits ReadWordDigits(const char* letter, const char* last, const char* end)
{
    return last < end ? detail::ReadWordIn<true, WordDigits>(letter, last)
                      : detail::ReadWordIn<false, WordDigits>(letter, last);
}

}  // namespace ncinternal
