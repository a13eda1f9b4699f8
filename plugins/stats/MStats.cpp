#include "plugins/stats/MStats.h"

#include "nc/NcBlockReader.h"

using namespace ncinternal;

AxisRange GetAxisRange(std::string_view text, char axisLetter)
{
    const int k = (axisLetter & ~0x20) - 'X';
    if (k < 0 || k > 2)
        return AxisRange();
    LineReader lines(text);
    Line line;
    BlockReader reader;
    bool known = false;
    Decimal position;
    Decimal offset;  // the G52 offset in force
    Decimal initial;  // the drilling cycle's initial level and R plane
    bool initialKnown = false;
    Decimal rLevel;
    bool rKnown = false;
    bool found = false;
    bool allKnown = true;
    Decimal cycleStart;  // where a lathe cycle with a profile started: the tool comes back there
    bool cycleStartKnown = false;
    Decimal minimum;
    Decimal maximum;
    const auto reach = [&](const Decimal& at) {
        if (!found) {
            found = true;
            minimum = maximum = at;
        } else if (Compare(at, minimum) < 0) {
            minimum = at;
        } else if (Compare(at, maximum) > 0) {
            maximum = at;
        }
    };
    const char* const textEnd = text.data() + text.size();
    while (lines.Next(line)) {
        const char* const first = line.content.data();
        const char* const last = first + line.content.size();
        const Block& block = reader.Read(first, last, textEnd);
        // A doubt on this axis (a change of units, polar words, a mode outside the table): its
        // extent is not known.
        for (unsigned char d = 0; d < block.doubtCount; ++d)
            if (block.doubts[d].axes & (1u << k))
                allKnown = false;
        if (block.unknownBefore & (1u << k))
            known = false;
        if (block.profileCycle) {
            cycleStart = position;
            cycleStartKnown = known;
        }
        const bool cycleHere = block.cycle && block.cycleAxis == k;
        if (cycleHere && block.cycleStart) {
            initial = position;
            initialKnown = known;
            rKnown = false;
        }
        bool depthGiven = false;
        Decimal depth;
        for (const AxisWord& w : block.words) {
            if (w.axis != k)
                continue;
            const Word word = ReadWord(w.letter, last);
            if (word.kind == Word::NoValue)
                continue;
            // A value that cannot be read, or is past what can be shown, leaves the position unknown.
            if (word.kind == Word::Unreadable || !word.value.FitsDouble()) {
                if (w.role != Role::NoPosition && w.role != Role::ArcCentre && w.role != Role::SetPosition &&
                    w.role != Role::LocalOffset)
                    allKnown = false;  // the tool goes where the text does not tell
                if (w.role != Role::NoPosition && w.role != Role::ArcCentre)
                    known = false;
                continue;
            }
            switch (w.role) {
            case Role::Position:
                if (block.doubt == Doubt::LatheCycle) {
                    reach(word.value);  // a lathe cycle's end point; the tool comes back to its start
                    break;
                }
                position = word.value;
                known = true;
                reach(position);
                break;
            case Role::Move:
                if (known) {
                    position += word.value;
                    reach(position);
                    if (block.hole && block.repeats > 1) {
                        // Every hole of the repeats steps on by the same move.
                        Decimal steps = word.value;
                        for (int r = 1; r < block.repeats; ++r)
                            steps += word.value;
                        position += steps - word.value;
                        reach(position);
                    }
                } else {
                    allKnown = false;  // a move from where the text does not tell
                }
                break;
            case Role::Intermediate:
                if (!block.incremental)
                    reach(word.value);
                else if (known)
                    reach(position + word.value);
                else if (!word.value.IsZero())
                    allKnown = false;  // passed through a point the text does not give (zero: no move)
                break;
            case Role::SetPosition:
                position = word.value;  // where the tool stands, in the new frame: no position it moves to
                known = true;
                break;
            case Role::LocalOffset:
                if (known)
                    position += offset - word.value;
                offset = word.value;
                break;
            case Role::CycleR:
                rLevel = block.incremental ? initial + word.value : word.value;
                rKnown = !block.incremental || initialKnown;
                break;
            case Role::CycleDepth:
                depthGiven = true;
                depth = word.value;
                break;
            case Role::Unknown:
                known = false;
                allKnown = false;
                break;
            default:
                break;
            }
        }
        if (cycleHere && block.hole) {
            if (rKnown)
                reach(rLevel);
            if (depthGiven) {
                if (!block.incremental)
                    reach(depth);
                else if (rKnown)
                    reach(rLevel + depth);
                else
                    allKnown = false;
            }
            const bool toR = block.retractToR;
            if (block.repeats == 0)
                allKnown = false;  // a repeat count it cannot read
            if (!toR && rKnown && initialKnown && Compare(rLevel, initial) > 0) {
                known = false;  // G98 with R above the initial level: controls return to either
            } else if (toR ? rKnown : initialKnown) {
                position = toR ? rLevel : initial;
                known = true;
                reach(position);
            } else {
                known = false;
                allKnown = false;  // the tool returns to a level the text does not give
            }
        }
        if (block.unknownAfter & (1u << k))
            known = false;
        if (block.backAtCycleStart) {
            position = cycleStart;
            known = cycleStartKnown;
        }
    }
    AxisRange range;
    range.known = allKnown;
    if (found) {
        range.found = true;
        range.minimum = minimum.ToDouble();
        range.maximum = maximum.ToDouble();
        range.dimension = (maximum - minimum).ToDouble();
    }
    return range;
}
