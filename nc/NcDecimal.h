#pragma once

// Exact decimal values for the NC commands that add and subtract coordinates. A coordinate
// written in a program is a decimal, and a control reads it as one: adding in binary floating
// point writes noise ("-.0731339999999996") and lets roundings add up over a long program.
// Values of any length are held exactly; the common ones (fewer than 37 digits) in 128 bits,
// longer ones as a digit string.

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ncinternal {

using Magnitude = unsigned __int128;

// Digits of a magnitude held in 128 bits: below 10^37, so that a sum of two still fits.
inline constexpr int SmallDigits = 37;

inline constexpr std::array<Magnitude, 39> Pow10 = [] {
    std::array<Magnitude, 39> p{};
    p[0] = 1;
    for (std::size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 10;
    return p;
}();

// Writes the last `count` digits of `value`, leading zeros included, so that they end at `end`:
// two at a time, and in 32 bits while they fit, which takes the fewest and cheapest divisions.
template <class Unsigned>
void WriteDigitPairsBefore(char* end, Unsigned value, int count)
{
    static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    for (; count >= 2; count -= 2) {
        const auto pair = static_cast<std::size_t>(value % 100);
        value /= 100;
        end -= 2;
        end[0] = Pairs[2 * pair];
        end[1] = Pairs[2 * pair + 1];
    }
    if (count > 0)
        end[-1] = static_cast<char>('0' + value % 10);
}

inline void WriteDigitsBefore(char* end, std::uint64_t value, int count)
{
    if (count <= 9)
        WriteDigitPairsBefore(end, static_cast<std::uint32_t>(value), count);
    else
        WriteDigitPairsBefore(end, value, count);
}

// The digits of `value`, at least one, and the end of what it wrote.
inline char* WriteDigits(char* out, std::uint64_t value)
{
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    // The count from the bit length (log10 2 is about 1233 / 4096) and one comparison.
    const int guess = ((64 - __builtin_clzll(value)) * 1233) >> 12;
    const int count = guess + (value >= static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(guess)]) ? 1 : 0);
    WriteDigitsBefore(out + count, value, count);
    return out + count;
}

class Decimal {
public:
    Decimal() = default;

    // An optional sign, digits with at most one point, at least one digit, nothing else
    // ("10", "-2.5", "10.", "+.5"); any length.
    static std::optional<Decimal> Read(std::string_view text)
    {
        // Most values: fewer than 20 significant digits, read in 64 bits here.
        const char* p = text.data();
        const char* last = p + text.size();
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '+' || *p == '-'))
            ++p;
        std::uint64_t value = 0;
        int significant = 0;
        bool digit = false;
        const char* point = nullptr;
        for (; p < last; ++p) {
            const auto d = static_cast<unsigned>(*p - '0');
            if (d <= 9) {
                digit = true;
                if ((significant > 0 || d != 0) && ++significant <= 19)
                    value = value * 10 + d;
            } else if (*p == '.' && !point) {
                point = p;
            } else {
                return std::nullopt;
            }
        }
        if (!digit)
            return std::nullopt;
        if (significant > 19)
            return ReadLong(text);
        return Of(value, static_cast<std::int32_t>(point ? last - point - 1 : 0), negative);
    }
    // The value digits * 10^-scale, negative when `negative` and not zero.
    static Decimal Of(std::uint64_t digits, std::int32_t scale, bool negative)
    {
        Decimal d;
        d.small_ = digits;
        d.scale_ = scale;
        d.negative_ = negative && digits != 0;
        return d;
    }
    // Becomes digits * 10^-scale in place (a word's value is read into the Decimal it has).
    void Set(std::uint64_t digits, std::int32_t scale, bool negative)
    {
        if (big_)
            big_.reset();
        small_ = digits;
        scale_ = scale;
        negative_ = negative && digits != 0;
    }
    // What Read reads of text it has checked for the form already, of any length.
    static Decimal ReadChecked(std::string_view text) { return *ReadLong(text); }
    // The shortest decimal that reads back as `value` (a finite double typed in a dialog).
    static Decimal FromDouble(double value);

    bool IsZero() const { return !big_ && small_ == 0; }
    // digits * 10^-scale, negative when `negative`, when the magnitude fits in 64 bits.
    bool Fits64(std::uint64_t& digits, std::int32_t& scale, bool& negative) const
    {
        if (big_ || small_ > UINT64_MAX)
            return false;
        digits = static_cast<std::uint64_t>(small_);
        scale = scale_;
        negative = negative_;
        return true;
    }
    // Rounds to `decimals` digits after the point, a half away from zero (or writes zeros up to
    // them).
    void RoundTo(std::int32_t decimals)
    {
        const std::int32_t k = scale_ - decimals;
        if (k == 0)
            return;
        std::uint64_t m;
        if (big_ || k < -18 || k > 19 || small_ > UINT64_MAX ||
            (k < 0 && __builtin_mul_overflow(static_cast<std::uint64_t>(small_),
                                             static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(-k)]), &m))) {
            *this = RoundedSlow(decimals);
            return;
        }
        scale_ = decimals;
        if (k < 0) {
            small_ = m;  // zeros written up to the decimals: within 64 bits, so well below 10^37
            return;
        }
        m = static_cast<std::uint64_t>(small_);
        const auto unit = static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(k)]);
        small_ = m / unit + (m % unit >= unit - unit / 2 ? 1 : 0);
        negative_ = negative_ && small_ != 0;
    }
    // Within the range of a double (below 1e308).
    bool FitsDouble() const
    {
        return !big_ || static_cast<std::int64_t>(big_->size()) - scale_ <= 308;
    }
    // The nearest double, for what is shown rather than written into a program.
    double ToDouble() const;

    friend Decimal operator+(const Decimal& a, const Decimal& b)
    {
        Decimal d;
        if (!a.big_ && !b.big_ && AddSmall(a, b, b.negative_, d))
            return d;
        return Sum(a, b);
    }
    Decimal& operator+=(const Decimal& b)
    {
        if (big_ || b.big_ || !AddSmall(*this, b, b.negative_, *this))
            *this = Sum(*this, b);
        return *this;
    }
    Decimal& operator-=(const Decimal& b)
    {
        if (big_ || b.big_ || !AddSmall(*this, b, !b.negative_, *this))
            *this = Sum(*this, b.Negated());
        return *this;
    }
    friend Decimal operator-(const Decimal& a) { return a.Negated(); }
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + b.Negated(); }
    // Compares values: 1.50 == 1.5.
    friend int Compare(const Decimal& a, const Decimal& b);

    // Longest text either writer below writes for this value.
    std::size_t MaxText() const { return (big_ ? big_->size() : 39) + static_cast<std::size_t>(scale_) + 4; }
    // The form of a shifted value: "-" for a negative value and no "+", no zero before the point,
    // no trailing zeros, a whole value without a point unless `keepPoint` ("X2."); never "-0".
    std::size_t WriteShort(char* out, bool keepPoint) const
    {
        if (big_ || small_ > UINT64_MAX || scale_ > 19 || small_ == 0)
            return WriteShortSlow(out, keepPoint);
        return WriteShort(out, static_cast<std::uint64_t>(small_), scale_, negative_, keepPoint);
    }
    // WriteShort of the value m * 10^-scale (negative when `negative`), m not zero, scale at most 19.
    static std::size_t WriteShort(char* out, std::uint64_t m, std::int32_t scale, bool negative, bool keepPoint)
    {
        std::uint64_t whole;
        std::uint64_t fraction;
        // The common scales with constant divisors, which the compiler multiplies by.
        switch (scale) {
        case 0: whole = m; fraction = 0; break;
        case 1: whole = m / 10; fraction = m % 10; break;
        case 2: whole = m / 100; fraction = m % 100; break;
        case 3: whole = m / 1000; fraction = m % 1000; break;
        case 4: whole = m / 10000; fraction = m % 10000; break;
        case 5: whole = m / 100000; fraction = m % 100000; break;
        case 6: whole = m / 1000000; fraction = m % 1000000; break;
        default: {
            const auto unit = static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(scale)]);
            whole = m / unit;
            fraction = m % unit;
        }
        }
        char* p = out;
        if (negative)
            *p++ = '-';
        if (whole != 0)
            p = std::to_chars(p, p + 20, whole).ptr;  // short as a rule: cheaper than counting first
        if (fraction == 0) {
            if (keepPoint)
                *p++ = '.';
            return static_cast<std::size_t>(p - out);
        }
        *p++ = '.';
        char* end = p + scale;
        WriteDigitsBefore(end, fraction, scale);
        while (end[-1] == '0')
            --end;
        return static_cast<std::size_t>(end - out);
    }
    // Rounded to exactly `decimals` digits after the point, a half away from zero, at least one
    // before it: "5.5000", "-0.0100", "0.0000" (never "-0.0000").
    std::size_t WriteFixed(char* out, std::int32_t decimals) const
    {
        if (big_ || scale_ != decimals || small_ > UINT64_MAX || decimals >= 19)
            return WriteFixedSlow(out, decimals);
        char* p = out;
        if (negative_)
            *p++ = '-';
        // Four decimals, as the conversions write, with a constant divisor the compiler multiplies by.
        const auto unit = decimals == 4 ? std::uint64_t{10000}
                                        : static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(decimals)]);
        const auto m = static_cast<std::uint64_t>(small_);
        p = WriteDigits(p, decimals == 4 ? m / 10000 : m / unit);
        if (decimals == 4) {
            p[0] = '.';
            WriteDigitsBefore(p + 5, m % 10000, 4);
            p += 5;
        } else if (decimals > 0) {
            *p++ = '.';
            WriteDigitsBefore(p + decimals, m % unit, decimals);
            p += decimals;
        }
        return static_cast<std::size_t>(p - out);
    }

private:
    static std::optional<Decimal> ReadLong(std::string_view text);
    static Decimal Sum(const Decimal& a, const Decimal& b);
    Decimal RoundedSlow(std::int32_t decimals) const;
    std::size_t WriteFixedSlow(char* out, std::int32_t decimals) const;
    std::size_t WriteShortSlow(char* out, bool keepPoint) const;

    // a + b, b taken as negative when `bNegative` (a - b when that is b's sign turned), while
    // both magnitudes are held in 128 bits and the sum is too; false, and `sum` untouched,
    // otherwise. `sum` may be `a` or `b`.
    static bool AddSmall(const Decimal& a, const Decimal& b, bool bNegative, Decimal& sum)
    {
        const std::int32_t k = a.scale_ - b.scale_;
        const std::int32_t scale = k > 0 ? a.scale_ : b.scale_;
        // Most values and sums fit in 64 bits, whose arithmetic is cheaper than 128-bit.
        if (a.small_ <= UINT64_MAX && b.small_ <= UINT64_MAX && k >= -19 && k <= 19) {
            auto x = static_cast<std::uint64_t>(a.small_);
            auto y = static_cast<std::uint64_t>(b.small_);
            if (k > 0 ? !__builtin_mul_overflow(y, static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(k)]), &y)
                      : !__builtin_mul_overflow(x, static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(-k)]), &x)) {
                if (Combine(x, y, a.negative_, bNegative, scale, std::uint64_t(UINT64_MAX), sum))
                    return true;
                return AddWide(a, b, bNegative, sum);
            }
        }
        return AddWide(a, b, bNegative, sum);
    }
    // AddSmall in 128 bits.
    static bool AddWide(const Decimal& a, const Decimal& b, bool bNegative, Decimal& sum)
    {
        Magnitude x = a.small_;
        Magnitude y = b.small_;
        const std::int32_t k = a.scale_ - b.scale_;
        if (k > 0) {
            if (k >= SmallDigits || y >= Pow10[static_cast<std::size_t>(SmallDigits - k)])
                return false;
            y *= Pow10[static_cast<std::size_t>(k)];
        } else if (k < 0) {
            if (-k >= SmallDigits || x >= Pow10[static_cast<std::size_t>(SmallDigits + k)])
                return false;
            x *= Pow10[static_cast<std::size_t>(-k)];
        }
        const std::int32_t scale = k > 0 ? a.scale_ : b.scale_;
        return Combine(x, y, a.negative_, bNegative, scale, Magnitude(Pow10[SmallDigits] - 1), sum);
    }
    // sum = (x, negative when xNegative) + (y, negative when yNegative), both at `scale`; false,
    // and `sum` untouched, when the magnitude would pass `most`.
    template <typename T>
    static bool Combine(T x, T y, bool xNegative, bool yNegative, std::int32_t scale, T most, Decimal& sum)
    {
        T m;
        bool negative;
        if (xNegative == yNegative) {
            if (__builtin_add_overflow(x, y, &m) || m > most)
                return false;
            negative = xNegative;
        } else if (x >= y) {
            m = x - y;
            negative = xNegative && m != 0;
        } else {
            m = y - x;
            negative = yNegative;
        }
        sum.small_ = m;
        sum.scale_ = scale;
        sum.negative_ = negative;
        return true;
    }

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
    Magnitude small_ = 0;  // the magnitude while there is no big_
    // The magnitude's digits when it has SmallDigits or more; shared, so that copies stay cheap.
    std::shared_ptr<const std::string> big_;
};

}  // namespace ncinternal
