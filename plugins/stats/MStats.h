#pragma once

#include <string_view>

// The range scanners of the statistics plug-in: the smallest and largest position of one axis
// (X, Y or Z) that an NC program reaches.
struct AxisRange {
    bool found = false;     // false: the program has no position on this axis
    double minimum = 0.0;
    double maximum = 0.0;
    double dimension = 0.0;  // maximum - minimum, taken exactly before it is rounded to a double

    // The program's extent along the axis.
    double Dimension() const { return dimension; }
};

// Reads the program as the NC commands read it (one reader of words for all of them): the axis
// letter in either case where it starts a word (not the X of "FMAX" or "IX+10"), with blanks
// allowed before its number ("X 10"), outside comments and named parameters. A value under G91
// is a move, added exactly to the position before it (a move before any position is known is
// left out); values of blocks with G53, G10 or G92 are machine positions or settings and do not
// count. A word whose value cannot be read ("X- 1", "X#1", "Z1,5") leaves the position unknown
// until the next position.
AxisRange GetAxisRange(std::string_view text, char axis);

inline AxisRange GetXRange(std::string_view text) { return GetAxisRange(text, 'X'); }
inline AxisRange GetYRange(std::string_view text) { return GetAxisRange(text, 'Y'); }
inline AxisRange GetZRange(std::string_view text) { return GetAxisRange(text, 'Z'); }
