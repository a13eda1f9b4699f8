#include "nc/NcWords.h"

namespace ncinternal {

namespace {

// The code of a G word without a fraction ("G01" is 1, "G92.0" is 92); -1 for "G91.1", a word
// without digits or one too long to be a code.
int GCode(const char* p, const char* last)
{
    int code = 0;
    int digits = 0;
    for (; p < last && IsDigit(*p); ++p) {
        if (++digits > 4)
            return -1;
        code = code * 10 + (*p - '0');
    }
    if (digits == 0)
        return -1;
    if (p < last && *p == '.') {
        for (++p; p < last && IsDigit(*p); ++p)
            if (*p != '0')
                return -1;
    }
    return code;
}

}  // namespace

void ApplyGWord(const char* p, const char* last, Modes& modes, BlockModes& block)
{
    switch (GCode(p, last)) {
    case 90:
        modes.incremental = false;
        break;
    case 91:
        modes.incremental = true;
        break;
    case 10:
    case 53:
    case 92:
        block.machine = true;
        break;
    case 0:
    case 1:
    case 80:
        modes.motion = Modes::Motion::Other;
        break;
    case 2:
    case 3:
        modes.motion = Modes::Motion::Arc;
        break;
    case 73:
    case 74:
    case 76:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
        modes.motion = Modes::Motion::Cycle;
        block.cycleWord = true;
        break;
    default:
        break;
    }
}

BlockModes ReadBlockModes(const char* first, const char* last, Modes& modes)
{
    static const WordTable noLetters("");
    std::vector<const char*> none;
    return ScanBlock(first, last, last, noLetters, modes, none);
}

}  // namespace ncinternal
