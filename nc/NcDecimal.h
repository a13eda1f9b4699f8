#pragma once

// Exact decimal values for the NC commands that add and subtract coordinates. A coordinate
// written in a program is a decimal, and a control reads it as one: adding in binary floating
// point writes noise ("-.0731339999999996") and lets roundings add up over a long program.
// Values of any length are held exactly; the common ones (fewer than 37 digits) in 128 bits,
// longer ones as a digit string.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ncinternal {

using Magnitude = unsigned __int128;

// Digits of a magnitude held in 128 bits: below 10^37, so that a sum of two still fits.
inline constexpr int SmallDigits = 37;

class Decimal {
public:
    Decimal() = default;

    // An optional sign, digits with at most one point, at least one digit, nothing else
    // ("10", "-2.5", "10.", "+.5"); any length.
    static std::optional<Decimal> Read(std::string_view text);
    // The shortest decimal that reads back as `value` (a finite double typed in a dialog).
    static Decimal FromDouble(double value);

    bool IsZero() const { return big_.empty() && small_ == 0; }
    bool Negative() const { return negative_; }
    // Digits after the point, trailing zeros included.
    std::int32_t Scale() const { return scale_; }
    // The value rounded to `decimals` digits after the point, a half away from zero.
    Decimal Rounded(std::int32_t decimals) const;
    // Within the range of a double (below 1e308).
    bool FitsDouble() const
    {
        return big_.empty() || static_cast<std::int64_t>(big_.size()) - scale_ <= 308;
    }
    // The nearest double, for what is shown rather than written into a program.
    double ToDouble() const;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a) { return a.Negated(); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + b.Negated(); }
    // Compares values: 1.50 == 1.5.
    friend int Compare(const Decimal& a, const Decimal& b);

    // Longest text either writer below writes for this value.
    std::size_t MaxText() const;
    // The form of a shifted value: "-" for a negative value and no "+", no zero before the point,
    // no trailing zeros, a whole value without a point unless `keepPoint` ("X2."); never "-0".
    std::size_t WriteShort(char* out, bool keepPoint) const;
    // Rounded to exactly `decimals` digits after the point, a half away from zero, at least one
    // before it: "5.5000", "-0.0100", "0.0000" (never "-0.0000").
    std::size_t WriteFixed(char* out, std::int32_t decimals) const;

private:
    Decimal Negated() const
    {
        Decimal d = *this;
        d.negative_ = !IsZero() && !negative_;
        return d;
    }
    // This value written with `scale` digits after the point (not fewer than it has).
    Decimal Rescaled(std::int32_t scale) const;
    std::string Digits() const;  // of the magnitude, without leading zeros ("0" for zero)
    static Decimal FromDigits(bool negative, std::int32_t scale, std::string digits);
    // The digits of the magnitude padded with zeros in front to at least scale_ + 1 of them.
    std::string PaddedDigits() const;

    bool negative_ = false;  // never for zero
    std::int32_t scale_ = 0;
    Magnitude small_ = 0;  // the magnitude while big_ is empty
    std::string big_;      // the magnitude's digits when it has SmallDigits or more
};

}  // namespace ncinternal
