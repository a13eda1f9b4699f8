#include "nc/MControl.h"

#include "nc/NcNumber.h"
#include "nc/NcText.h"
#include "nc/NcBlockReader.h"
#include "nc/SkipSet.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace ncinternal;

namespace {

// A capital N begins a block number when blanks and then a digit follow it.
bool BeginsBlockNumber(const char* p, const char* last)
{
    while (p < last && *p == ' ')
        ++p;
    return p < last && IsDigit(*p);
}

const char* FindChar(const char* p, const char* last, char c)
{
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(last - p)));
}

char* Copy(const char* first, const char* last, char* out)
{
    const auto n = static_cast<std::size_t>(last - first);
    std::memcpy(out, first, n);
    return out + n;
}

// Copies [first, last) into out without its block numbers and returns the end of what it wrote.
// `first` is the start of the text or of a line; `inComment` carries a comment that is still open
// at `last` into the next call. What it writes holds no block number outside comments, so that
// stripping it again changes nothing.
char* StripBlockNumbers(const char* first, const char* last, char* out, bool& inComment)
{
    char* const outFirst = out;
    const char* p = first;
    if (inComment) {
        const char* close = FindChar(p, last, ')');
        if (!close)
            return Copy(p, last, out);
        out = Copy(p, close + 1, out);
        p = close + 1;
        inComment = false;
    }
    while (p < last) {
        const char c = *p;
        if (c == '(') {
            const char* close = FindChar(p + 1, last, ')');
            if (!close) {
                inComment = true;
                return Copy(p, last, out);
            }
            out = Copy(p, close + 1, out);
            p = close + 1;
        } else if (c == 'N' && (p == first || !IsLetter(p[-1])) && BeginsBlockNumber(p + 1, last)) {
            // The blanks between the N and its digits, the digits, and the blanks after them;
            // never digits after such a blank: they are the block's own text ("N020 5").
            ++p;
            while (p < last && *p == ' ')
                ++p;
            for (;;) {
                while (p < last && IsDigit(*p))
                    ++p;
                while (p < last && *p == ' ')
                    ++p;
                if (p == last || !IsDigit(*p))
                    break;
                // An N kept as a word just before ("N N2 1") would now begin the number "N 1":
                // it goes too, with these digits.
                char* q = out;
                while (q > outFirst && q[-1] == ' ')
                    --q;
                if (q == outFirst || q[-1] != 'N' || (q - 1 > outFirst && IsLetter(q[-2])))
                    break;
                out = q - 1;
            }
        } else {
            *out++ = c;
            ++p;
        }
    }
    return out;
}

// Writes the line without the blanks before its first "(", unless it is a skip line; returns
// the end of what it wrote. out has room for the whole line.
char* RemoveSpacesOfLine(std::string_view line, const SkipSet& skip, char* out)
{
    const char* p = line.data();
    const char* last = p + line.size();
    if (p == last || skip.Contains(*p))
        return Copy(p, last, out);
    const char* paren = FindChar(p, last, '(');
    const char* packedEnd = paren ? paren : last;
    for (; p < packedEnd; ++p) {
        *out = *p;
        out += (*p != ' ');
    }
    return Copy(packedEnd, last, out);
}

// The characters of a value after an address, for Insert Spaces: + , - . and digits; by table,
// one look-up for each byte of every value.
constexpr std::array<bool, 256> WordValueChars = [] {
    std::array<bool, 256> chars{};
    for (const char c : std::string_view("+,-.0123456789"))
        chars[static_cast<unsigned char>(c)] = true;
    return chars;
}();

bool IsWordValueChar(char c)
{
    return WordValueChars[static_cast<unsigned char>(c)];
}


// The question a conversion asks for a doubt of the reader.
ConversionQuestion QuestionOf(Doubt doubt)
{
    switch (doubt) {
    case Doubt::UnitsChange: return ConversionQuestion::UnitsChange;
    case Doubt::OtherAxis: return ConversionQuestion::OtherAxis;
    case Doubt::LatheUW: return ConversionQuestion::LatheUW;
    case Doubt::Frame: return ConversionQuestion::Frame;
    case Doubt::UnknownCode: return ConversionQuestion::UnknownCode;
    case Doubt::MachineCoordinates: return ConversionQuestion::MachineCoordinates;
    case Doubt::LocalOffsetOpen: return ConversionQuestion::LocalOffset;
    case Doubt::ModesAfterCall: return ConversionQuestion::SubprogramModes;
    default: return ConversionQuestion::PositionNotKnown;
    }
}

}  // namespace

std::string RemoveBlockNumbers(std::string_view text)
{
    TextWriter out(text.size());
    bool inComment = false;
    out.SetPos(StripBlockNumbers(text.data(), text.data() + text.size(), out.Pos(), inComment));
    return out.Finish();
}

NcResult InsertBlockNumbers(std::string_view text, const NumberingSettings& settings)
{
    const SkipSet skip = SkipSet::FromSkipChars(settings.SkipChars);
    const bool numberEmptyLines = settings.BlankLines != 0;
    TextWriter out(text.size() + CountLines(text) * 6);
    LineReader lines(text);
    Line line;
    bool inComment = false;
    std::int64_t number = settings.Startnumber;
    std::int64_t lineNumber = 0;
    while (lines.Next(line)) {
        ++lineNumber;
        out.Ensure(line.content.size() + line.lineBreak.size() + MaxBlockNumberText + 1);
        char* start = out.Pos();
        // The number at the line's start goes with exactly the one blank numbering writes after
        // it, even in a comment carried over from an earlier line (numbering put it there):
        // blanks and tabs that lead the line's own text stay.
        // Every number in a row there ("N 7N2" in a comment carried over): one left behind would be
        // taken away by the next numbering, and numbering twice would differ from numbering once.
        std::size_t oldNumber = 0;
        for (std::size_t n; (n = LeadingBlockNumberLength(line.content.substr(oldNumber), false)) > 0;)
            oldNumber += n;
        char* end = StripBlockNumbers(line.content.data() + oldNumber, line.content.data() + line.content.size(),
                                      start, inComment);
        const auto length = static_cast<std::size_t>(end - start);
        // A last line that held only a block number is gone, not an empty line to number.
        const bool skipLine = length == 0 ? (!numberEmptyLines || line.lineBreak.empty()) : skip.Contains(*start);
        if (!skipLine) {
            if (number < INT32_MIN || number > INT32_MAX)
                return NcResult::Fail(NcErrorKind::NumberOutOfRange, lineNumber);
            char numberText[MaxBlockNumberText + 1];
            std::size_t k = WriteBlockNumberText(numberText, number, settings);
            if (settings.N == 1 && NeedsNumberSeparator(std::string_view(numberText, k), std::string_view(start, length)))
                numberText[k++] = ' ';
            if (k > 0) {
                std::memmove(start + k, start, length);
                std::memcpy(start, numberText, k);
                end += k;
            }
            number += settings.Increment;
            if (number > settings.RestartNum)
                number = settings.Startnumber;
        }
        out.SetPos(end);
        out.Put(line.lineBreak);
    }
    return NcResult::Ok(out.Finish());
}

std::string RemoveBlankLines(std::string_view text)
{
    TextWriter out(text.size());
    LineReader lines(text);
    Line line;
    while (lines.Next(line)) {
        if (line.content.empty())
            continue;
        out.Ensure(line.content.size() + line.lineBreak.size());
        out.Put(line.content);
        out.Put(line.lineBreak);
    }
    return out.Finish();
}

std::string RemoveSpaces(std::string_view text, const NumberingSettings& settings)
{
    const SkipSet skip = SkipSet::FromSkipChars(settings.SkipChars);
    TextWriter out(text.size());
    LineReader lines(text);
    Line line;
    while (lines.Next(line)) {
        out.Ensure(line.content.size() + line.lineBreak.size());
        out.SetPos(RemoveSpacesOfLine(line.content, skip, out.Pos()));
        out.Put(line.lineBreak);
    }
    return out.Finish();
}

NcResult InsertSpaces(std::string_view text, const NumberingSettings& settings)
{
    const SkipSet skip = SkipSet::FromSkipChars(settings.SkipChars);
    TextWriter out(text.size() + text.size() / 4);
    std::string packed;  // the line as Remove Spaces leaves it
    LineReader lines(text);
    Line line;
    std::int64_t lineNumber = 0;
    while (lines.Next(line)) {
        ++lineNumber;
        if (packed.size() < line.content.size())
            packed.resize(line.content.size());
        const char* first = packed.data();
        const char* last = RemoveSpacesOfLine(line.content, skip, packed.data());
        const auto n = static_cast<std::size_t>(last - first);
        // Every character may get one blank after it.
        out.Ensure(2 * n + line.lineBreak.size());
        if (n == 0 || skip.Contains(*first)) {
            out.Put(std::string_view(first, n));
            out.Put(line.lineBreak);
            continue;
        }
        const char* p = first;
        while (p < last) {
            const char c = *p;
            if (IsLetter(c) || c == '/') {
                // The word is found first and copied whole: a byte put at a time through the
                // writer costs a store of its position for each.
                const char* word = p++;
                while (p < last && IsWordValueChar(*p))
                    ++p;
                out.Put(std::string_view(word, static_cast<std::size_t>(p - word)));
                if (p < last)
                    out.Put(' ');
            } else if (c == '(' || c == ')') {
                out.Put(std::string_view(p, static_cast<std::size_t>(last - p)));
                break;
            } else {
                return NcResult::Fail(NcErrorKind::ProgramError, lineNumber);
            }
        }
        out.Put(line.lineBreak);
    }
    return NcResult::Ok(out.Finish());
}

namespace {

// ConvertAxes in one direction: each compiled for its own, without the other's code in its loop.
// One pass over the lines; the reader gives each word its role, the converter carries the values.
template <bool toIncremental>
class AxisConverter {
public:
    AxisConverter(std::string_view text, const NumberingSettings& settings, std::string_view axes,
                  ConversionNotes* notes)
        : text_(text), textEnd_(text.data() + text.size()), notes_(notes),
          skip_(SkipSet::FromSkipChars(settings.SkipChars)),
          // Positions written with four decimals grow more than moves do: room for that up front
          // saves a copy of the whole text.
          out_(text.size() + text.size() / (toIncremental ? 4 : 2), TextWriter::InStretches())
    {
        for (const char c : axes)
            if ((c & ~0x20) >= 'X' && (c & ~0x20) <= 'Z')
                axis_[(c & ~0x20) - 'X'].active = true;
    }

    NcResult Run();

private:
    // Where the program written so far has taken each axis, exactly. Toward incremental each move
    // is taken from here, not from the position read: the rounding of one move to four decimals
    // is then made good by the next, and every block stays within half a unit of the fourth
    // decimal of its position in the original. Toward absolute the moves add up exactly and
    // each position is rounded only where it is written.
    // While every value so far fits, toward absolute the position is kept as a 64-bit count of
    // 10^-FastScale units (`fast`): the common move is then one addition and no Decimal is built.
    struct Axis {
        bool active = false;  // converted by this run
        bool known = false;   // the text gives the position
        bool seen = false;    // it gave one at some block before
        bool fast = false;
        std::int64_t units = 0;
        Decimal position;
        Decimal offset;       // the G52 offset in force
    };
    static constexpr std::int32_t FastScale = 6;
    static constexpr std::size_t MaxFast = 20;  // "-", at most 13 digits, the point and four decimals

    // A word the text is refused at, with why; none where `word` is null.
    struct Refusal {
        NcErrorKind kind = NcErrorKind::UnknownCode;
        const char* word = nullptr;
    };

    // A mill cycle's R plane and depth as the block writes them.
    struct CycleValues {
        bool here = false;  // a cycle on a converted axis
        Decimal rOut, depthOut;
        bool writeR = false, writeDepth = false;
        const char* rLetter = nullptr;
        const char* depthLetter = nullptr;
    };

    // The value of `word` in units of 10^-FastScale, when it has at most FastScale decimals and fits.
    static bool ToUnits(const WordDigits& word, std::int64_t& units)
    {
        if (word.wide || word.scale > FastScale)
            return false;
        std::uint64_t m;
        const auto unit = static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(FastScale - word.scale)]);
        if (__builtin_mul_overflow(word.digits, unit, &m) || m > static_cast<std::uint64_t>(INT64_MAX))
            return false;
        units = word.negative ? -static_cast<std::int64_t>(m) : static_cast<std::int64_t>(m);
        return true;
    }
    static Decimal ToDecimal(const WordDigits& word)
    {
        const auto n = static_cast<std::size_t>(word.valueEnd - word.valueStart);
        return word.wide ? Decimal::ReadChecked(std::string_view(word.valueStart, n))
                         : Decimal::Of(word.digits, word.scale, word.negative);
    }
    // The position of an axis as a Decimal; the axis leaves its 64-bit count.
    static Decimal& Slow(Axis& a)
    {
        if (a.fast) {
            a.fast = false;
            a.position = Decimal::Of(a.units < 0 ? 0 - static_cast<std::uint64_t>(a.units)
                                                 : static_cast<std::uint64_t>(a.units),
                                     FastScale, a.units < 0);
        }
        return a.position;
    }
    // The axis is at the value of `word`, as the text gives it.
    static void PlaceAt(Axis& a, const WordDigits& word)
    {
        a.known = a.seen = true;
        a.fast = !toIncremental && ToUnits(word, a.units);
        if (!a.fast)
            a.position = ToDecimal(word);
    }
    static void PlaceAtDecimal(Axis& a, const Decimal& d, bool known)
    {
        a.fast = false;
        a.position = d;
        a.known = known;
        a.seen = a.seen || known;
    }
    // Copies the span since the last value, short as a rule: sixteen bytes whole when they may be
    // read and written, of which the position then keeps only the span.
    char* PutGap(char* o, const char* from, const char* to) const
    {
        const auto gap = static_cast<std::size_t>(to - from);
        if (gap <= 16 && textEnd_ - from >= 16)
            std::memcpy(o, from, 16);
        else
            std::memcpy(o, from, gap);
        return o + gap;
    }

    void Note(const char* letter, ConversionQuestion reason = ConversionQuestion::PositionNotKnown);
    void SkipLine(const Block& block);
    Refusal Doubts(const Block& block);
    Refusal CycleWords(const Block& block);
    void CycleR(const Block& block, const WordDigits& r, bool convert);
    Refusal ConvertWord(const Block& block, const AxisWord& w);
    void WriteValue(const WordDigits& word, const Decimal& result);
    void WriteMove(Axis& a, const WordDigits& word, bool intermediate);
    void HoleEnd(const Block& block);

    std::string_view text_;
    const char* const textEnd_;
    ConversionNotes* notes_;
    const SkipSet skip_;
    TextWriter out_;
    Axis axis_[3];
    Decimal value_;  // the value read, kept for the next: it is mostly set in place

    // The drilling cycle in force: its initial level and R plane, where the written program takes the tool.
    Decimal initial_;
    bool initialKnown_ = false;
    Decimal rLevel_;
    bool rKnown_ = false;
    WordDigits cycleWords_[2];  // the block's R and depth, read before the words are written
    CycleValues cycle_;

    // The line being converted.
    std::int64_t lineNumber_ = 0;
    const char* first_ = nullptr;
    const char* last_ = nullptr;
    const char* copied_ = nullptr;  // the text up to here is written
    std::size_t room_ = 0;          // what the rest of the line may need: its break and its fast values
};

template <bool toIncremental>
NcResult AxisConverter<toIncremental>::Run()
{
    LineReader lines(text_);
    Line line;
    BlockReader reader;
    while (lines.Next(line)) {
        ++lineNumber_;
        first_ = line.content.data();
        last_ = first_ + line.content.size();
        out_.Ensure(line.content.size() + line.lineBreak.size());
        // Every line is read: a skip line's codes still act.
        const Block& block = reader.Read(first_, last_, textEnd_);
        if (first_ == last_ || skip_.Contains(*first_)) {
            SkipLine(block);
            out_.Put(line.content);
            out_.Put(line.lineBreak);
            continue;
        }
        Refusal refusal = Doubts(block);
        // Room for every value of the block written by the fast path, at most MaxFast each, and
        // for the sixteen bytes it copies at a time.
        room_ = line.lineBreak.size() + block.words.size() * MaxFast + 16;
        out_.Ensure(line.content.size() + room_);
        if (!refusal.word)
            refusal = CycleWords(block);
        copied_ = first_;
        for (const AxisWord* w = block.words.begin(); !refusal.word && w != block.words.end(); ++w)
            refusal = ConvertWord(block, *w);
        if (refusal.word)
            return Refuse(refusal.kind, lineNumber_, refusal.word, first_, last_);
        HoleEnd(block);
        for (int k = 0; k < 3; ++k)
            if (block.unknownAfter & (1u << k))
                axis_[k].known = false;
        out_.Put(std::string_view(copied_, static_cast<std::size_t>(last_ - copied_)));
        out_.Put(line.lineBreak);
    }
    return NcResult::Ok(out_.Finish());
}

// Where the text does not give the position a value counts from, the value stays as written; the
// command asks about the first such line before it writes anything.
template <bool toIncremental>
void AxisConverter<toIncremental>::Note(const char* letter, ConversionQuestion reason)
{
    if (notes_ && !notes_->line) {
        NcResult r = Refuse(NcErrorKind::UnknownCode, lineNumber_, letter, first_, last_);
        notes_->line = lineNumber_;
        notes_->word = std::move(r.error->word);
        notes_->block = std::move(r.error->block);
        notes_->reason = reason;
    }
}

// A skip line stays as written, and what it gives its axes is then not known.
template <bool toIncremental>
void AxisConverter<toIncremental>::SkipLine(const Block& block)
{
    for (const AxisWord& w : block.words)
        if (w.role != Role::NoPosition && w.role != Role::ArcCentre)
            axis_[w.axis].known = false;
    for (int k = 0; k < 3; ++k)
        if ((block.unknownAfter | block.unknownBefore) & (1u << k))
            axis_[k].known = false;
}

// The block's doubts, by the reader's rules: a refusal, or a question before the result; then the
// frame the block changes before its own words.
template <bool toIncremental>
typename AxisConverter<toIncremental>::Refusal AxisConverter<toIncremental>::Doubts(const Block& block)
{
    for (unsigned char d = 0; d < block.doubtCount; ++d) {
        const BlockDoubt& doubt = block.doubts[d];
        const DoubtRule rule = RuleOf(doubt.doubt);
        const Action action = toIncremental ? rule.incremental : rule.absolute;
        if (action == Action::Refuse)
            return {rule.kind, doubt.word};
        if (action == Action::Ask)
            Note(doubt.word, QuestionOf(doubt.doubt));
    }
    for (int k = 0; k < 3; ++k)
        if (block.unknownBefore & (1u << k))
            axis_[k].known = false;
    // A body starts where it is called, not at the program's start: its first values count from a
    // position the text does not give.
    if (block.body > 0)
        for (Axis& a : axis_)
            a.seen = true;
    return {};
}

// A mill cycle's R plane and depth, converted by the cycle's rule: under G91 R counts from the
// initial level and the depth from R.
template <bool toIncremental>
typename AxisConverter<toIncremental>::Refusal AxisConverter<toIncremental>::CycleWords(const Block& block)
{
    const int c = block.cycleAxis;
    cycle_.here = block.cycle && axis_[c].active;
    cycle_.writeR = cycle_.writeDepth = false;
    cycle_.rLetter = cycle_.depthLetter = nullptr;
    if (!cycle_.here)
        return {};
    if (block.cycleStart) {
        initialKnown_ = axis_[c].known;
        if (initialKnown_)
            initial_ = Slow(axis_[c]);
        rKnown_ = false;
    }
    const WordDigits* r = nullptr;
    const WordDigits* depth = nullptr;
    // The first R and depth with a value are the cycle's; a repeated one stays as written.
    for (const AxisWord& w : block.words) {
        if (w.role != Role::CycleR && w.role != Role::CycleDepth)
            continue;
        const bool isR = w.role == Role::CycleR;
        const WordDigits d = ReadWordDigits(w.letter, last_, textEnd_);
        if (d.kind == Word::Unreadable)
            return {NcErrorKind::UnreadableValue, w.letter};
        if (d.kind == Word::NoValue || (isR ? r : depth))
            continue;
        cycleWords_[isR ? 0 : 1] = d;
        (isR ? r : depth) = &cycleWords_[isR ? 0 : 1];
        (isR ? cycle_.rLetter : cycle_.depthLetter) = w.letter;
    }
    if (r && !depth && block.hole)
        return {NcErrorKind::CycleRWithoutDepth, cycle_.rLetter};
    const bool sourceMoves = block.incremental || (!toIncremental && !block.distanceWritten);
    const bool convert = toIncremental ? !block.incremental : sourceMoves;
    if (r)
        CycleR(block, *r, convert);
    if (depth && convert) {
        if (!rKnown_) {
            Note(cycle_.depthLetter);
        } else {
            cycle_.depthOut = toIncremental ? ToDecimal(*depth) - rLevel_ : rLevel_ + ToDecimal(*depth);
            cycle_.depthOut.RoundTo(4);
            cycle_.writeDepth = true;
        }
    }
    return {};
}

template <bool toIncremental>
void AxisConverter<toIncremental>::CycleR(const Block& block, const WordDigits& r, bool convert)
{
    const Decimal v = ToDecimal(r);
    if (!convert) {
        // As written: a plane (G90) or a distance from the initial level (G91).
        rLevel_ = block.incremental ? initial_ + v : v;
        rKnown_ = !block.incremental || initialKnown_;
    } else if (!initialKnown_) {
        Note(cycle_.rLetter);
        rLevel_ = v;
        rKnown_ = false;
    } else if (toIncremental) {
        cycle_.rOut = v - initial_;
        cycle_.rOut.RoundTo(4);
        rLevel_ = initial_ + cycle_.rOut;
        rKnown_ = cycle_.writeR = true;
    } else {
        rLevel_ = initial_ + v;
        cycle_.rOut = rLevel_;
        cycle_.rOut.RoundTo(4);
        rKnown_ = cycle_.writeR = true;
    }
}

// One word by its role: kept, followed, or written in the other mode.
template <bool toIncremental>
inline __attribute__((always_inline)) typename AxisConverter<toIncremental>::Refusal
AxisConverter<toIncremental>::ConvertWord(const Block& block, const AxisWord& w)
{
    Axis& a = axis_[w.axis];
    if (!a.active)
        return {};
    const char* const p = w.letter;
    if (w.role == Role::CycleR || w.role == Role::CycleDepth) {
        const bool isR = w.role == Role::CycleR;
        if (cycle_.here && w.letter == (isR ? cycle_.rLetter : cycle_.depthLetter) &&
            (isR ? cycle_.writeR : cycle_.writeDepth))
            WriteValue(cycleWords_[isR ? 0 : 1], isR ? cycle_.rOut : cycle_.depthOut);
        return {};
    }
    const WordDigits word = ReadWordDigits(p, last_, textEnd_);
    if (word.kind == Word::Unreadable)
        return {NcErrorKind::UnreadableValue, p};
    if (word.kind == Word::NoValue)
        return {};
    if (block.doubt != Doubt::None &&
        (toIncremental ? RuleOf(block.doubt).incremental : RuleOf(block.doubt).absolute) == Action::Refuse)
        return {RefusalKind(block.doubt), block.doubtWord};
    Role role = w.role;
    if (role == Role::Intermediate)
        role = block.incremental ? Role::Move : Role::Position;
    if (!toIncremental && role == Role::Position && !block.distanceWritten)
        role = Role::Move;  // no G90 written: the program is taken as written under G91
    switch (role) {
    case Role::Unknown:
        Note(block.doubtWord ? block.doubtWord : p, QuestionOf(block.doubt));
        return {};
    case Role::SetPosition:
        PlaceAt(a, word);
        return {};
    case Role::LocalOffset: {
        const Decimal offset = ToDecimal(word);
        if (a.known)
            PlaceAtDecimal(a, Slow(a) + a.offset - offset, true);
        a.offset = offset;
        return {};
    }
    case Role::Position:
        if (toIncremental && a.known)
            break;
        if (toIncremental && !a.known && a.seen)
            Note(p);
        if (w.role == Role::Position)
            PlaceAt(a, word);
        return {};
    case Role::Move:
        if (!toIncremental && a.known)
            break;
        if (toIncremental) {
            if (a.known)
                Slow(a) += ToDecimal(word);  // a move already: written as it stands
            return {};
        }
        // The first value of an axis is kept as written; a move before it leads from nowhere the
        // text gives. An intermediate point is passed, not stayed at.
        if (a.seen)
            Note(p);
        else if (w.role != Role::Intermediate)
            PlaceAt(a, word);
        return {};
    default:
        return {};  // arc centres, dwells, settings, arguments, machine coordinates
    }
    WriteMove(a, word, w.role == Role::Intermediate);
    return {};
}

template <bool toIncremental>
inline __attribute__((always_inline)) void AxisConverter<toIncremental>::WriteValue(const WordDigits& word,
                                                                                   const Decimal& result)
{
    out_.Ensure(static_cast<std::size_t>(word.valueStart - copied_) + result.MaxText() +
                static_cast<std::size_t>(last_ - word.valueEnd) + room_);
    char* o = PutGap(out_.Pos(), copied_, word.valueStart);
    out_.SetPos(o + result.WriteFixed(o, 4));
    copied_ = word.valueEnd;
}

// The value in the other mode, from where the axis is; an intermediate point is passed, not stayed at.
template <bool toIncremental>
inline __attribute__((always_inline)) void AxisConverter<toIncremental>::WriteMove(Axis& a, const WordDigits& word,
                                                                                  bool intermediate)
{
    if (a.fast && !intermediate) {
        std::int64_t move;
        std::int64_t sum;
        if (ToUnits(word, move) && !__builtin_add_overflow(a.units, move, &sum)) {
            a.units = sum;
            // Rounded to four decimals, a half away from zero, as RoundTo does.
            const bool negative = a.units < 0;
            const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(a.units)
                                             : static_cast<std::uint64_t>(a.units);
            constexpr std::uint64_t unit = 100;  // 10^(FastScale - 4)
            const std::uint64_t r = m / unit + (m % unit >= unit / 2 ? 1 : 0);
            char* o = PutGap(out_.Pos(), copied_, word.valueStart);
            if (negative && r != 0)
                *o++ = '-';
            o = std::to_chars(o, o + 20, r / 10000).ptr;
            o[0] = '.';
            WriteDigitsBefore(o + 5, r % 10000, 4);
            out_.SetPos(o + 5);
            copied_ = word.valueEnd;
            return;
        }
    }
    Decimal& position = Slow(a);
    if (word.wide)
        value_ = ToDecimal(word);
    else
        value_.Set(word.digits, word.scale, word.negative);
    Decimal& result = value_;  // what is written in place of the value read
    if (!toIncremental) {
        result += position;
        if (!intermediate)
            position = result;
        result.RoundTo(4);
    } else {
        result -= position;
        result.RoundTo(4);
        if (!intermediate)
            position += result;
    }
    WriteValue(word, result);
}

// The cycle's hole ends at its return level. Under G98 with R above the initial level RS274/NGC
// returns to R and some controls to the initial level: the user is asked.
template <bool toIncremental>
void AxisConverter<toIncremental>::HoleEnd(const Block& block)
{
    if (!cycle_.here || !block.hole)
        return;
    Axis& a = axis_[block.cycleAxis];
    const bool toR = block.retractToR;
    if (!toR && rKnown_ && initialKnown_ && Compare(rLevel_, initial_) > 0) {
        Note(cycle_.rLetter ? cycle_.rLetter : block.words.begin()->letter, ConversionQuestion::ReturnLevel);
        a.known = false;
    } else if (toR ? rKnown_ : initialKnown_) {
        PlaceAtDecimal(a, toR ? rLevel_ : initial_, true);
    } else {
        a.known = false;
    }
}

}  // namespace

NcResult ConvertAxes(std::string_view text, const NumberingSettings& settings, AxisConversion direction,
                     std::string_view axes, ConversionNotes* notes)
{
    if (notes)
        *notes = ConversionNotes();
    return direction == AxisConversion::ToIncremental
               ? AxisConverter<true>(text, settings, axes, notes).Run()
               : AxisConverter<false>(text, settings, axes, notes).Run();
}

std::string MarkLines(std::string_view lines, std::string_view prefix, std::string_view suffix)
{
    const std::size_t extra = prefix.size() + suffix.size();
    if (suffix.empty()) {
        // Only a prefix: each line goes whole, with its break, behind it.
        TextWriter out(lines.size() + lines.size() / 16 * extra);
        const char* p = lines.data();
        const char* const last = p + lines.size();
        while (p < last) {
            const char* lf = FindChar(p, last, '\n');
            const char* end = lf ? lf + 1 : last;
            out.Ensure(extra + static_cast<std::size_t>(end - p));
            out.Put(prefix);
            out.Put(std::string_view(p, static_cast<std::size_t>(end - p)));
            p = end;
        }
        return out.Finish();
    }
    TextWriter out(lines.size() + lines.size() / 16 * extra);
    LineReader reader(lines);
    Line line;
    while (reader.Next(line)) {
        out.Ensure(extra + line.content.size() + line.lineBreak.size());
        out.Put(prefix);
        out.Put(line.content);
        out.Put(suffix);
        out.Put(line.lineBreak);
    }
    return out.Finish();
}

std::string RemoveCommentBrackets(std::string_view text)
{
    TextWriter out(text.size());
    const char* p = text.data();
    const char* const last = p + text.size();
    // The next "(" and the next ")" at or after p, found once each.
    const char* open = FindChar(p, last, '(');
    const char* close = FindChar(p, last, ')');
    while (open || close) {
        const char* bracket = !close || (open && open < close) ? open : close;
        out.Put(std::string_view(p, static_cast<std::size_t>(bracket - p)));
        p = bracket + 1;
        if (bracket == open)
            open = FindChar(p, last, '(');
        else
            close = FindChar(p, last, ')');
    }
    out.Put(std::string_view(p, static_cast<std::size_t>(last - p)));
    return out.Finish();
}

bool AxisMap::IsPermutation() const
{
    const auto isAxis = [](char c) { return c == 'X' || c == 'Y' || c == 'Z'; };
    return isAxis(X) && isAxis(Y) && isAxis(Z) && X != Y && Y != Z && X != Z;
}

std::string SwitchAxes(std::string_view text, const AxisMap& map)
{
    TextWriter out(text.size());
    char* p = out.Pos();
    const char x = map.X;
    const char y = map.Y;
    const char z = map.Z;
    const char* const first = text.data();
    const char* const last = first + text.size();
    const char* from = first;
    // The next "(" and the next ";" at or after `from`, each found once by memchr.
    const char* open = FindChar(first, last, '(');
    const char* semicolon = FindChar(first, last, ';');
    while (from < last) {
        // Up to the next comment the letters change; selects rather than a table, so that the
        // compiler can do many bytes at a time.
        if (open && open < from)
            open = FindChar(from, last, '(');
        if (semicolon && semicolon < from)
            semicolon = FindChar(from, last, ';');
        const char* to = !open ? (semicolon ? semicolon : last) : !semicolon ? open : std::min(open, semicolon);
        const auto n = static_cast<std::size_t>(to - from);
        for (std::size_t i = 0; i < n; ++i) {
            const char c = from[i];
            p[i] = c == 'X' ? x : c == 'Y' ? y : c == 'Z' ? z : c;
        }
        p += n;
        if (to == last)
            break;
        const char* end = CommentEnd(to, last);
        std::memcpy(p, to, static_cast<std::size_t>(end - to));
        p += end - to;
        from = end;
    }
    out.SetPos(p);
    return out.Finish();
}
