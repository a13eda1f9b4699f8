#pragma once

// The one reader of NC words for the commands that read coordinate values (Shift Address, both
// conversions, the statistics) and for the syntax check where it reads words: which letter
// starts a word, what value it has, and what the G words of a block make of its values.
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
#include <vector>

namespace ncinternal {

// What is in force from block to block.
struct Modes {
    enum class Motion : unsigned char { Other, Arc, Cycle };
    bool incremental = false;  // G91 until G90
    Motion motion = Motion::Other;
};

// What the G words of one block make of its values.
struct BlockModes {
    bool incremental = false;  // the values are moves (G91 in force, also when the block sets it)
    bool machine = false;      // G53, G10 or G92: machine positions or settings, not program positions
    bool cycle = false;        // a drilling cycle in force: R is its plane, Z its depth
    bool cycleWord = false;    // the block starts a drilling cycle
};

// Applies the G word whose digits start at `p` to the modes and the block.
void ApplyGWord(const char* p, const char* last, Modes& modes, BlockModes& block);

// The bytes a scan of a block stops at.
class WordTable {
public:
    enum Kind : unsigned char { Plain, Letter, GWord, Comment, Parameter, Break };

    // `letters`: the address letters of interest, in capitals; their lower case is added.
    explicit WordTable(std::string_view letters)
    {
        kind_['G'] = kind_['g'] = GWord;
        for (const char c : letters) {
            kind_[static_cast<unsigned char>(c)] = Letter;
            kind_[static_cast<unsigned char>(c - 'A' + 'a')] = Letter;
        }
        kind_['('] = kind_[';'] = Comment;
        kind_['#'] = Parameter;
        kind_['\r'] = kind_['\n'] = Break;
    }

    Kind operator[](char c) const { return static_cast<Kind>(kind_[static_cast<unsigned char>(c)]); }

private:
    std::array<unsigned char, 256> kind_{};
};

// Reads the block (the line [first, last), followed by its line break when `lineBreakFollows`) in one pass: its G words update `modes`, and `words`
// gets the letters of the table that start a word, in order, outside comments and named
// parameters. G91 and G90 take effect for the whole block they stand in ("G28 G91 Z0" is a
// move); G73, G74, G76 and G81 to G89 start a drilling cycle that lasts until G80 or another
// motion word (G0 to G3). "G91.1" is not G91.
inline BlockModes ScanBlock(const char* first, const char* last, bool lineBreakFollows, const WordTable& table,
                            Modes& modes, std::vector<const char*>& words)
{
    BlockModes block;
    words.clear();
    const char* p = first;
    // Most bytes are of no interest: passed in a tight loop. A line break after the line stops
    // it, so that it tests nothing else; the text's last line may have none.
    const bool broken = lineBreakFollows;
    while (p < last) {
        if (broken) {
            while (table[*p] == WordTable::Plain)
                ++p;
        } else {
            while (table[*p] == WordTable::Plain)
                if (++p == last)
                    break;
        }
        if (p >= last)
            break;
        switch (table[*p]) {
        case WordTable::Plain:
        case WordTable::Break:  // a lone carriage return within the line
            ++p;
            break;
        case WordTable::Letter:
            if (p == first || !IsLetter(p[-1]))
                words.push_back(p);
            ++p;
            break;
        case WordTable::GWord:
            if (p == first || !IsLetter(p[-1]))
                ApplyGWord(p + 1, last, modes, block);
            ++p;
            break;
        case WordTable::Comment:
            p = CommentEnd(p, last);
            break;
        case WordTable::Parameter:
            if (p + 1 < last && p[1] == '<') {
                const auto* close = static_cast<const char*>(std::memchr(p + 2, '>', static_cast<std::size_t>(last - p - 2)));
                p = close ? close + 1 : last;
            } else {
                ++p;
            }
            break;
        }
    }
    block.incremental = modes.incremental;
    block.cycle = modes.motion == Modes::Motion::Cycle;
    return block;
}

struct Word {
    enum Kind : unsigned char { NoValue, Number, Unreadable };
    Kind kind = NoValue;
    const char* valueStart = nullptr;  // the value's text, after any blanks behind the letter
    const char* valueEnd = nullptr;
    Decimal value;  // for a Number
};

// The characters of a value: + , - . / and digits.
inline bool IsValueChar(char c) { return c >= '+' && c <= '9'; }

// The value of the word whose letter stands at `letter` and starts a word: the value's text is
// taken and read in one pass.
inline Word ReadWord(const char* letter, const char* last)
{
    Word word;
    const char* p = letter + 1;
    while (p < last && (*p == ' ' || *p == '\t'))
        ++p;
    const char* const start = p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t digits = 0;
    int significant = 0;
    bool digit = false;
    bool malformed = false;  // a second sign or point, a comma, a slash
    const char* point = nullptr;
    for (; p < last; ++p) {
        const auto d = static_cast<unsigned>(*p - '0');
        if (d <= 9) {
            digit = true;
            if ((significant > 0 || d != 0) && ++significant <= 19)
                digits = digits * 10 + d;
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
    const bool expression = p < last && (*p == '#' || *p == '[' || *p == '=');
    if (p == start && !expression) {
        word.valueStart = word.valueEnd = letter + 1;  // a letter alone: its blanks are no value
        return word;
    }
    if (expression || malformed || !digit) {
        word.kind = Word::Unreadable;
        return word;
    }
    word.kind = Word::Number;
    if (significant > 19)
        word.value = Decimal::ReadChecked(std::string_view(start, static_cast<std::size_t>(p - start)));
    else
        word.value = Decimal::Of(digits, static_cast<std::int32_t>(point ? p - point - 1 : 0), negative);
    return word;
}

// Reads the G words of the line [first, last) and updates `modes`, as ScanBlock does.
BlockModes ReadBlockModes(const char* first, const char* last, Modes& modes);

}  // namespace ncinternal
