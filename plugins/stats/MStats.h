#pragma once

#include <string_view>

// The range scanners of the statistics plug-in: the smallest and largest position of one axis
// (X, Y or Z) that an NC program reaches.
struct AxisRange {
    bool found = false;     // false: the program has no position on this axis
    bool known = true;      // false: somewhere the text does not tell where the tool goes on this axis
    double minimum = 0.0;
    double maximum = 0.0;
    double dimension = 0.0;  // maximum - minimum, taken exactly before it is rounded to a double

    // The program's extent along the axis.
    double Dimension() const { return dimension; }
};

// Reads the program with the block reader the NC commands share (NcBlockReader) and counts the
// positions the machine reaches: positions, moves added exactly to the position before, G28 and
// G30 intermediate points, a drilling cycle's R plane, bottom and return level (under G91 R from
// the initial level, the bottom from R). G92 and G10 L20 set the current point and G52 moves the
// frame, uncounted; dwells, settings, macro arguments and machine coordinates do not count. A
// move from a place the text does not give (after G53, G28, G30, a call, a word whose value
// cannot be read, a G code the reader does not know) makes the extents not known, and so do a
// change of units after positions, polar words, scaling and rotation. Every hole of a repeat count
// is counted; after a lathe cycle's profile the tool is back at the cycle's start.
AxisRange GetAxisRange(std::string_view text, char axis);

inline AxisRange GetXRange(std::string_view text) { return GetAxisRange(text, 'X'); }
inline AxisRange GetYRange(std::string_view text) { return GetAxisRange(text, 'Y'); }
inline AxisRange GetZRange(std::string_view text) { return GetAxisRange(text, 'Z'); }
