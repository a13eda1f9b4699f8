#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// Why a text procedure refused to change the program.
enum class NcErrorKind {
    ProgramError,      // Insert Spaces met a character that is neither an address, a value nor a comment
    UnreadableValue,   // a coordinate value that is not a decimal number ("X-", "X1,5", "X1.2.3")
    NumberOutOfRange,  // a block number would leave the 32-bit range
    UnknownCode,       // a value in a block whose G code the reader does not know
    AmbiguousCycle,    // a value of G73, G74 or G76 with no plane written: a mill's or a lathe's cycle
    LatheCycle,        // a lathe cycle's end point, which the conversions do not convert
    CycleRWithoutDepth,  // a cycle's R plane changed without its depth, which the other mode reads from R
    UnitsChange,       // G20 or G21 changes the units after positions were written (Shift Address: one unit)
    RepeatCount,       // L or K above 1 in a drilling cycle: the conversions cannot write each hole
    PolarWord,         // polar coordinates ("@", "^", G16, G12.1): X and Y are no plain positions
    CyclePlane,        // a drilling cycle under G18: along Y (RS274/NGC) or along Z (a lathe)
    WorkSystemOpen,    // G10 L20 on a system that may be the one in force (none written before it)
    SubprogramFrame,   // a subprogram's position and a G92 that may run in either order
    SubprogramModes,   // a value after a call whose distance mode, plane or units the call leaves open
    ArcStartFixed,     // an arc's end moves with the shift and its start does not (or by another amount)
    LocalOffsetAfterSet,  // G52 after a G92 whose frame carries the shift: LinuxCNC's replaces it, Fanuc's adds
};

struct NcError {
    NcErrorKind kind;
    std::int64_t line;  // counted from 1 within the text the procedure was given
    std::string word;   // the word refused, as written ("X1,5"); empty where none is named
    std::string block;  // the line that holds it, without its break

    friend bool operator==(const NcError&, const NcError&) = default;
};

// The new text, or the error that stopped the procedure. On an error the caller writes nothing.
struct NcResult {
    std::string text;
    std::optional<NcError> error;

    bool ok() const { return !error.has_value(); }

    static NcResult Ok(std::string text) { return NcResult{std::move(text), std::nullopt}; }
    static NcResult Fail(NcErrorKind kind, std::int64_t line)
    {
        return NcResult{std::string(), NcError{kind, line, {}, {}}};
    }
    static NcResult Fail(NcErrorKind kind, std::int64_t line, std::string word, std::string block)
    {
        return NcResult{std::string(), NcError{kind, line, std::move(word), std::move(block)}};
    }
};

// Hands the text of a result back once it has been written: the next procedure on this thread
// writes its result into that memory, already mapped, instead of fresh memory.
void ReuseResultText(std::string&& text);

// The text of the message Insert Spaces shows for a program error. The number is written with a
// leading blank, so two blanks stand before it, as users of the program know it.
inline std::string ProgramErrorText(std::int64_t line)
{
    // Built by appending: g++ 12 at -O3 warns (wrongly) on a chain of string sums here.
    std::string text = "Program error at line #  ";
    text += std::to_string(line);
    return text;
}
