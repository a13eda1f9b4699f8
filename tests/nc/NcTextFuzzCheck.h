#pragma once
// What the NC text procedures must keep on any program text. The first bytes
// of an input choose the shift, the axis map and the numbering options; the
// rest is the program. Shared by the fuzz target and the suite's replay test.

#include "nc/MControl.h"
#include "nc/RenumberText.h"
#include "nc/ShiftAddresses.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ncfuzz {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "NC text procedures: %s\n", what);
        std::abort();
    }
}

// A shift by -d undoes a shift by +d exactly, values of any length included, on the text a
// shift by +d wrote (the first shift writes every value of the shifted axes in the one form the
// shift writes: "X010" comes back as "X10", so the input itself need not return). Text the shift
// refuses is left out.
inline void CheckShift(std::string_view text, const AxisShift& plus)
{
    const NcResult shifted = ShiftAddresses(text, plus);
    if (!shifted.ok())
        return;
    const AxisShift minus{-plus.X, -plus.Y, -plus.Z};
    const NcResult back = ShiftAddresses(shifted.text, minus);
    Require(back.ok(), "a shift refuses what a shift wrote");
    const NcResult again = ShiftAddresses(back.text, plus);
    Require(again.ok(), "a shift refuses what a shift wrote");
    Require(again.text == shifted.text, "a shift by -d and then +d changes the text");
}

// An axis switch followed by its inverse gives back any text whatever.
inline void CheckSwitch(std::string_view text, const AxisMap& map)
{
    if (!map.IsPermutation())
        return;
    AxisMap inverse;
    const auto setInverse = [&inverse](char from, char to) {
        (to == 'X' ? inverse.X : to == 'Y' ? inverse.Y : inverse.Z) = from;
    };
    setInverse('X', map.X);
    setInverse('Y', map.Y);
    setInverse('Z', map.Z);
    Require(SwitchAxes(SwitchAxes(text, map), inverse) == std::string(text), "an axis switch and its inverse change the text");
}

// Numbering a second time gives what numbering once gave, for the whole text and for the text
// as selected lines, on any program where no carriage return stands apart from a line feed (the
// command reads such a document with CR LF breaks before numbering sees it), with numbers that
// carry the letter N (without it the whole text's numbering recognises no number again).
inline bool NumberingIsStable(std::string_view text, const NumberingSettings& settings)
{
    for (std::size_t i = text.find('\r'); i != std::string_view::npos; i = text.find('\r', i + 1))
        if (i + 1 == text.size() || text[i + 1] != '\n')
            return false;
    return settings.N == 1;
}

inline void CheckNumbering(std::string_view text, const NumberingSettings& settings)
{
    if (!NumberingIsStable(text, settings))
        return;
    const NcResult once = InsertBlockNumbers(text, settings);
    if (once.ok()) {
        const NcResult twice = InsertBlockNumbers(once.text, settings);
        Require(twice.ok(), "numbering refuses what numbering wrote");
        Require(twice.text == once.text, "numbering twice differs from numbering once");
    }
    const NcResult selected = NumberHighLightText(text, settings);
    if (selected.ok()) {
        const NcResult again = NumberHighLightText(selected.text, settings);
        Require(again.ok(), "numbering selected lines refuses what it wrote");
        Require(again.text == selected.text, "numbering selected lines twice differs from numbering them once");
    }
}

// Input: 4 bytes of shift in ten-thousandths (signed, little-endian), 1 byte of axes to shift,
// 1 byte of axis map, 1 byte of numbering options, then the program.
inline void CheckInput(const char* data, std::size_t size)
{
    if (size < 7)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const auto raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
                                               | static_cast<std::uint32_t>(bytes[2]) << 16
                                               | static_cast<std::uint32_t>(bytes[3]) << 24);
    const double d = static_cast<double>(raw) / 10000.0;
    const unsigned axes = bytes[4];
    const std::string_view text(data + 7, size - 7);

    CheckShift(text, AxisShift{(axes & 1) ? d : 0, (axes & 2) ? d : 0, (axes & 4) ? -d : 0});

    // Both conversions read any text to its end, asking or refusing where the text leaves a
    // position open; what they write they read again.
    for (AxisConversion direction : {AxisConversion::ToIncremental, AxisConversion::ToAbsolute}) {
        ConversionNotes notes;
        const NcResult converted = ConvertAxes(text, NumberingSettings(), direction, "XYZ", &notes);
        if (converted.ok())
            Require(ConvertAxes(converted.text, NumberingSettings(), direction).ok(),
                    "a conversion refuses what a conversion wrote");
        else
            Require(converted.error->line >= 1, "a refusal without its line");
    }

    static constexpr const char* maps[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX", "XXZ", "ZZZ"};
    const char* m = maps[bytes[5] % 8];
    CheckSwitch(text, AxisMap{m[0], m[1], m[2]});

    NumberingSettings settings;
    const unsigned options = bytes[6];
    settings.Space = static_cast<std::int16_t>(options & 1);
    settings.BlankLines = static_cast<std::int16_t>((options >> 1) & 1);
    settings.Increment = 1 + static_cast<std::int32_t>((options >> 2) & 7) * 5;
    settings.RestartNum = (options & 0x20) ? 50 : 9999;
    if (options & 0x40)
        settings.SkipChars = {"%", "(", "O", "N", "G"};
    CheckNumbering(text, settings);
}

}  // namespace ncfuzz
