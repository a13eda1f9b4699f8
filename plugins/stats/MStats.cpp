#include "plugins/stats/MStats.h"

#include "nc/NcWords.h"

using namespace ncinternal;

AxisRange GetAxisRange(std::string_view text, char axis)
{
    const WordTable table(std::string_view(&axis, 1));
    LineReader lines(text);
    Line line;
    Modes modes;
    bool known = false;
    Decimal position;
    bool found = false;
    Decimal minimum;
    Decimal maximum;
    std::vector<const char*> letters;  // where the block's address letters stand
    const char* const textEnd = text.data() + text.size();
    while (lines.Next(line)) {
        const char* const first = line.content.data();
        const char* const last = first + line.content.size();
        const BlockModes block = ScanBlock(first, last, textEnd, table, modes, letters);
        for (const char* p : letters) {
            const Word word = ReadWord(p, last);
            if (word.kind == Word::NoValue || block.machine)
                continue;
            // A value that cannot be read, or is past what can be shown, leaves the position unknown.
            if (word.kind == Word::Unreadable || !word.value.FitsDouble()) {
                known = false;
                continue;
            }
            if (block.incremental) {
                if (!known)
                    continue;
                position += word.value;
            } else {
                position = word.value;
                known = true;
            }
            if (!found) {
                found = true;
                minimum = maximum = position;
            } else if (Compare(position, minimum) < 0) {
                minimum = position;
            } else if (Compare(position, maximum) > 0) {
                maximum = position;
            }
        }
    }
    AxisRange range;
    if (found) {
        range.found = true;
        range.minimum = minimum.ToDouble();
        range.maximum = maximum.ToDouble();
        range.dimension = (maximum - minimum).ToDouble();
    }
    return range;
}
