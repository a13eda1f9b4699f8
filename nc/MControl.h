#pragma once

// The NC text procedures: each takes the whole text of a program and returns the new text,
// in one pass. Lines end with CR LF or LF and each line keeps its own break. The procedures
// show nothing and change no program-wide state; the command around them writes the result
// back with one replacement (one undo step), or writes nothing when they report an error.

#include "nc/NcResult.h"
#include "nc/NumberingSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Removes every block number: a capital N outside comments that begins a block number (not
// preceded by a letter, and followed, after any blanks, by a digit) goes with the digits and
// blanks that follow it. "NEXT", "SIN[30]" and "END1" stay whole. A comment runs from "(" to the
// next ")", across lines; an unclosed "(" makes the rest of the text a comment.
std::string RemoveBlockNumbers(std::string_view text);

// Removes the old block numbers, then numbers every line that is not a skip line, starting at
// Startnumber, stepping by Increment and starting again after RestartNum. The result is the
// final text: no "%" line is added to it. The number at a line's start goes with one blank after
// it, and nothing else: blanks and tabs that lead a line stay after the new number, with a blank
// between them (and before a digit), so numbering a numbered text again gives the same text.
NcResult InsertBlockNumbers(std::string_view text, const NumberingSettings& settings);

// Removes every empty line at once; the text keeps its final line break.
std::string RemoveBlankLines(std::string_view text);

// Removes the blanks of every line that is not a skip line, up to its first "(".
std::string RemoveSpaces(std::string_view text, const NumberingSettings& settings);

// Writes every block with one blank between its words. A character that is neither an address,
// a value nor a comment is a program error at its line; then nothing is to be written.
NcResult InsertSpaces(std::string_view text, const NumberingSettings& settings);

enum class AxisConversion { ToIncremental, ToAbsolute };

// Why a conversion asks before it writes.
enum class ConversionQuestion {
    PositionNotKnown,  // a value counts from a position the text does not give
    UnitsChange,       // G20 or G21 after positions: a position has no exact value in the other unit
    OtherAxis,         // A, B or C moved: its value changes meaning once G90 and G91 are swapped
    LatheUW,           // U, V or W moved: a lathe's move of X, Y or Z, or an axis of its own
    Frame,             // G51, G51.1 or G68: a centre the conversion leaves as written
    ReturnLevel,       // G98 with R above the initial level: controls return to either
    UnknownCode,       // a G code outside the reader's table, or a mode a block-delete line may set
    MachineCoordinates,  // G53 under G90: refused under G91, where the conversion to incremental puts it
    SubprogramModes,   // a value after a call or at a body's start, whose G90/G91 or plane the call leaves open
    LocalOffset,       // G52 with the offset before it open: LinuxCNC's sets G92's offset, Fanuc's adds one
};

// What a conversion kept as written because the text does not give the position it counts
// from, or leaves a meaning open: the first such line (counted from 1), its word, its block and
// why. The command asks about it before it writes the result.
struct ConversionNotes {
    std::optional<std::int64_t> line;
    std::string word;
    std::string block;
    ConversionQuestion reason = ConversionQuestion::PositionNotKnown;
};

// Converts the values of the given axis letters (X, Y, Z, read in either case and written back
// in the case they had) between absolute positions and incremental moves, all axes in one pass,
// acting on each word's role as the block reader gives it (NcBlockReader).
// - Toward incremental a position becomes the move from the position the moves written so far
//   reach, rounded to the nearest ten-thousandth, a half away from zero: every block of the result
//   lies within half a unit of the fourth decimal of the original. A value under G91 is a move
//   already and stays as written.
// - Toward absolute a move is added exactly to the position, which is written rounded to four
//   decimals. Blocks under a written G90 hold positions and stay; before any G90 or G91 is written
//   every value is taken as a move (the command runs on programs that hold G91).
// - The first value of an axis is kept as written and becomes its position. Where the text does
//   not give the position a value counts from (after G28, G30, G53, G31, a call, a change of the
//   work coordinate system or of the units, M2 or M30, a block-delete line, a G code the reader
//   does not know), the value is kept as written and `notes` names the first such line; so does
//   a block that moves A, B, C, U, V or W, a G51 or G68 centre, a G98 return whose R lies
//   above the initial level, and (to incremental) G53, which RS274/NGC refuses under G91.
//   Every line is read, skip lines too: they stay as written and the
//   axes they give leave their position not known.
// - Repeat counts (L, K above 1), polar words ("@", "^", G16), lathe cycles with a profile and
//   drilling cycles under G18 refuse the text at their line.
// - G92 (and G10 L20) give the current point its value and G52 moves the frame: their words stay,
//   the position follows them. Dwells, settings (G10), macro arguments (G65, G66), machine
//   coordinates (G53) and arc centres stay as written.
// - A mill drilling cycle's R and depth are written in the other mode by the cycle's rule (under
//   G91 R counts from the initial level, the depth from R) and the next block counts from the
//   cycle's return level (G98: the initial level, G99: the R plane). A cycle whose plane leaves its
//   meaning open (G73, G74, G76 without G17 or G18 written), a lathe cycle's end point, and an R
//   changed without its depth refuse the text at their line.
// Comments, named parameters ("#<x1>") and skip lines stay as they are; a letter right after
// another letter ("IX+10", "FMAX5") is no axis word. A comma followed by a letter, a blank or the
// line end ends a value ("X50,Y0"). Blanks between a letter and its number are read past and kept
// ("X 10"). A value that is not a decimal number ("X1,5", "X-", "X - 5", "X#1", "X[#1+2]",
// "X=10") is an error at its line, and then nothing is to be written.
NcResult ConvertAxes(std::string_view text, const NumberingSettings& settings, AxisConversion direction,
                     std::string_view axes = "XYZ", ConversionNotes* notes = nullptr);

inline NcResult XToIncremental(std::string_view text, const NumberingSettings& settings)
{
    return ConvertAxes(text, settings, AxisConversion::ToIncremental, "X");
}
inline NcResult YToIncremental(std::string_view text, const NumberingSettings& settings)
{
    return ConvertAxes(text, settings, AxisConversion::ToIncremental, "Y");
}
inline NcResult ZToIncremental(std::string_view text, const NumberingSettings& settings)
{
    return ConvertAxes(text, settings, AxisConversion::ToIncremental, "Z");
}
inline NcResult XToAbsolute(std::string_view text, const NumberingSettings& settings)
{
    return ConvertAxes(text, settings, AxisConversion::ToAbsolute, "X");
}
inline NcResult YToAbsolute(std::string_view text, const NumberingSettings& settings)
{
    return ConvertAxes(text, settings, AxisConversion::ToAbsolute, "Y");
}
inline NcResult ZToAbsolute(std::string_view text, const NumberingSettings& settings)
{
    return ConvertAxes(text, settings, AxisConversion::ToAbsolute, "Z");
}

// Marking lines: every line of `lines` (whole lines, as taken from the document) becomes
// prefix + line + suffix and keeps its own break; a last line without a break gets none. An
// empty line is marked too ("/", "()"); nothing follows a final line break.
std::string MarkLines(std::string_view lines, std::string_view prefix, std::string_view suffix);

// Remove Comments: every "(" and ")" goes; the words they enclosed stay where they were.
std::string RemoveCommentBrackets(std::string_view text);

// The letter each axis becomes in the axis switch.
struct AxisMap {
    char X = 'X';
    char Y = 'Y';
    char Z = 'Z';

    // Every axis goes to its own letter among X, Y and Z.
    bool IsPermutation() const;
    bool IsIdentity() const { return X == 'X' && Y == 'Y' && Z == 'Z'; }
};

// Switch XYZ: every capital X, Y and Z outside comments becomes the letter the map gives it, in
// one pass; comments ("(" to ")" or the line end, ";" to the line end) and every other character,
// "?" and the lower-case letters among them, stay as they are.
std::string SwitchAxes(std::string_view text, const AxisMap& map);
