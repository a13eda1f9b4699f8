/*
 * Exact signed decimal numbers: a sign, a scale (how many digits follow the point) and a
 * magnitude. The magnitude is kept as an integer below 10^SmallDigits, or else as a shared string
 * of digits. FromDigits is where text, doubles and digit arithmetic become a value. It strips
 * leading zeros and never leaves zero negative. Sum brings both operands to the larger scale
 * before adding. Rounding, comparison and the writers work on that representation, and take 64-bit
 * shortcuts whenever the magnitude fits.
 */
#include "nc/NcDecimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace ncinternal {

namespace {

// Writes the digits of m (at least one) and returns the end.
char* WriteMagnitude(char* out, Magnitude m)
{
    // A magnitude of zero goes through to_chars and yields "0", so at least one digit is written.
    if (m <= UINT64_MAX)
        return std::to_chars(out, out + 20, static_cast<std::uint64_t>(m)).ptr;
    char reversed[40];
    int n = 0;
    while (m != 0) {
        reversed[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    while (n > 0)
        *out++ = reversed[--n];
    return out;
}

// Digit strings of equal length, most significant first.
std::string AddDigits(const std::string& a, const std::string& b)
{
    // The result is one digit longer, with the carry in front; a leading '0' there is stripped
    // later by FromDigits. Example: "95" + "07" gives "102".
    std::string sum(a.size() + 1, '0');
    int carry = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        const int d = (a[i] - '0') + (b[i] - '0') + carry;
        sum[i + 1] = static_cast<char>('0' + d % 10);
        carry = d / 10;
    }
    sum[0] = static_cast<char>('0' + carry);
    return sum;
}

// a - b for digit strings of equal length with a >= b.
std::string SubtractDigits(const std::string& a, const std::string& b)
{
    // The result keeps the input length, with zeros in front: "100" - "007" gives "093".
    std::string difference(a.size(), '0');
    int borrow = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
        int d = (a[i] - '0') - (b[i] - '0') - borrow;
        borrow = d < 0;
        difference[i] = static_cast<char>('0' + d + (borrow ? 10 : 0));
    }
    return difference;
}

}  // namespace

Decimal Decimal::FromDigits(bool negative, std::int32_t scale, std::string digits)
{
    // When every digit is zero, the value is zero with the scale kept and the sign left positive,
    // so no negative zero exists.
    const std::size_t nonZero = digits.find_first_not_of('0');
    Decimal d;
    d.scale_ = scale;
    if (nonZero == std::string::npos)
        return d;
    digits.erase(0, nonZero);
    d.negative_ = negative;
    // Fewer than SmallDigits digits fit the inline integer; longer strings are shared instead of
    // copied.
    if (digits.size() < static_cast<std::size_t>(SmallDigits)) {
        for (const char c : digits)
            d.small_ = d.small_ * 10 + static_cast<unsigned>(c - '0');
    } else {
        d.big_ = std::make_shared<const std::string>(std::move(digits));
    }
    return d;
}

std::optional<Decimal> Decimal::ReadLong(std::string_view text)
{
    // Read already checked the form: a sign, digits and at most one point.
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    const std::size_t point = text.find('.');
    std::string digits;
    digits.reserve(text.size());
    for (const char c : text)
        if (c != '.')
            digits.push_back(c);
    // Trailing zeros stay in the scale: "-12.50" gives digits 1250 and scale 5 - 2 - 1 = 2. "7."
    // gives scale 0.
    const auto scale = static_cast<std::int32_t>(point == std::string_view::npos ? 0 : text.size() - point - 1);
    return FromDigits(negative, scale, std::move(digits));
}

Decimal Decimal::FromDouble(double value)
{
    char text[64];
    // Scientific form is used so the digit count and the exponent can be read apart.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    // "-d.ddde-XX": the digits, then the power of ten of the first one.
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; p < result.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    int exponent = 0;
    if (p < result.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
    // Example: 0.0125 is written "1.25e-02", giving digits 125 and scale 3 - 1 + 2 = 4. For 1500,
    // "1.5e+03" gives scale -2, so two zeros are appended and the scale becomes 0.
    std::int32_t scale = static_cast<std::int32_t>(digits.size()) - 1 - exponent;
    if (scale < 0) {
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    return FromDigits(negative, scale, std::move(digits));
}

std::string Decimal::Digits() const
{
    if (big_)
        return *big_;
    char text[40];
    return std::string(text, WriteMagnitude(text, small_));
}

std::string Decimal::PaddedDigits() const
{
    std::string digits = Digits();
    // There is always at least one whole digit: 5 at scale 3 becomes "0005".
    const auto want = static_cast<std::size_t>(scale_) + 1;
    if (digits.size() < want)
        digits.insert(0, want - digits.size(), '0');
    return digits;
}

Decimal Decimal::Rescaled(std::int32_t scale) const
{
    // Callers in this file only raise the scale, so k is never negative here.
    const std::int32_t k = scale - scale_;
    if (k == 0)
        return *this;
    // The inline path is taken only when the product stays below 10^SmallDigits. Example: 1.5 (15,
    // scale 1) at scale 3 becomes 1500.
    if (!big_ && k < SmallDigits && small_ < Pow10[static_cast<std::size_t>(SmallDigits - k)]) {
        Decimal d = *this;
        d.small_ *= Pow10[static_cast<std::size_t>(k)];
        d.scale_ = scale;
        return d;
    }
    return FromDigits(negative_, scale, Digits().append(static_cast<std::size_t>(k), '0'));
}

Decimal Decimal::Sum(const Decimal& a, const Decimal& b)
{
    const std::int32_t scale = std::max(a.scale_, b.scale_);
    const Decimal x = a.Rescaled(scale);
    const Decimal y = b.Rescaled(scale);
    if (!x.big_ && !y.big_) {
        Decimal d;
        d.scale_ = scale;
        if (x.negative_ == y.negative_) {
            d.small_ = x.small_ + y.small_;  // below 2 * 10^37: no overflow
            d.negative_ = x.negative_;
            // A sum that reached 10^SmallDigits is moved to the digit-string form.
            if (d.small_ >= Pow10[SmallDigits])
                return Decimal::FromDigits(d.negative_, scale, d.Digits());
        } else if (x.small_ >= y.small_) {
            d.small_ = x.small_ - y.small_;
            // Equal magnitudes cancel to zero, which must not keep a negative sign.
            d.negative_ = x.negative_ && d.small_ != 0;
        } else {
            d.small_ = y.small_ - x.small_;
            d.negative_ = y.negative_;
        }
        return d;
    }
    std::string dx = x.Digits();
    std::string dy = y.Digits();
    const std::size_t n = std::max(dx.size(), dy.size());
    dx.insert(0, n - dx.size(), '0');
    dy.insert(0, n - dy.size(), '0');
    if (x.negative_ == y.negative_)
        return Decimal::FromDigits(x.negative_, scale, AddDigits(dx, dy));
    // Both strings have the same length here, so string order is numeric order.
    if (dx >= dy)
        return Decimal::FromDigits(x.negative_, scale, SubtractDigits(dx, dy));
    return Decimal::FromDigits(y.negative_, scale, SubtractDigits(dy, dx));
}

int Compare(const Decimal& a, const Decimal& b)
{
    const Decimal d = a - b;
    // The sign of a - b; zero for equal values, even when they differ in scale or form.
    return d.IsZero() ? 0 : d.negative_ ? -1 : 1;
}

Decimal Decimal::RoundedSlow(std::int32_t decimals) const
{
    // No digits are dropped, so the value is only padded to the wanted scale.
    if (scale_ <= decimals)
        return Rescaled(decimals);
    const std::int32_t k = scale_ - decimals;
    if (!big_) {
        Decimal d;
        d.scale_ = decimals;
        if (k >= SmallDigits + 1) {
            // The magnitude is below 10^37, less than half of 10^k: it rounds to zero.
            return d;
        }
        const Magnitude unit = Pow10[static_cast<std::size_t>(k)];
        if (small_ <= UINT64_MAX && unit <= UINT64_MAX) {
            const auto m = static_cast<std::uint64_t>(small_);
            const auto u = static_cast<std::uint64_t>(unit);
            // Halves round away from zero: 1.25 to one decimal is m = 125, u = 10, giving 12 plus
            // 1 because 5 >= 5, so 1.3. Likewise -1.25 becomes -1.3.
            d.small_ = m / u + (m % u >= u - u / 2 ? 1 : 0);
        } else {
            d.small_ = small_ / unit + (small_ % unit >= unit - unit / 2 ? 1 : 0);
        }
        // Something like -0.04 rounded to one decimal becomes 0 and loses its sign.
        d.negative_ = negative_ && d.small_ != 0;
        return d;
    }
    const std::string digits = PaddedDigits();
    // kept is at least 1, because the padded digits number at least scale_ + 1 and k is at most
    // scale_.
    const std::size_t kept = digits.size() - static_cast<std::size_t>(k);
    const bool up = digits[kept] >= '5';
    Decimal d = FromDigits(negative_, decimals, std::string(digits.data(), kept));
    if (up) {
        Decimal unit;
        unit.small_ = 1;
        unit.scale_ = decimals;
        unit.negative_ = negative_;
        // The unit carries the value's sign, so adding it grows the magnitude away from zero.
        d = d + unit;
    }
    return d;
}

double Decimal::ToDouble() const
{
    std::string text(MaxText(), '\0');
    text.resize(WriteShort(text.data(), false));
    // from_chars wants a digit before the point.
    const std::size_t point = text.find('.');
    // A shortened text such as ".5" or "-.5" becomes "0.5" or "-0.5".
    if (point != std::string::npos && (point == 0 || text[point - 1] == '-'))
        text.insert(point, 1, '0');
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::size_t Decimal::WriteShortSlow(char* out, bool keepPoint) const
{
    char* p = out;
    // Zero is written "0", with a trailing point when keepPoint is set.
    if (IsZero()) {
        *p++ = '0';
        if (keepPoint)
            *p++ = '.';
        return static_cast<std::size_t>(p - out);
    }
    if (negative_)
        *p++ = '-';
    if (!big_ && scale_ == 0) {
        p = WriteMagnitude(p, small_);
        if (keepPoint)
            *p++ = '.';
    } else if (!big_ && scale_ < SmallDigits + 2) {
        const Magnitude unit = Pow10[static_cast<std::size_t>(scale_)];
        Magnitude whole = 0;
        Magnitude fraction = 0;
        if (small_ <= UINT64_MAX && unit <= UINT64_MAX) {
            whole = static_cast<std::uint64_t>(small_) / static_cast<std::uint64_t>(unit);
            fraction = static_cast<std::uint64_t>(small_) % static_cast<std::uint64_t>(unit);
        } else {
            whole = small_ / unit;
            fraction = small_ % unit;
        }
        // A zero whole part is left out, so 0.05 is written ".05".
        if (whole != 0)
            p = WriteMagnitude(p, whole);
        if (fraction != 0) {
            *p++ = '.';
            // All scale_ fraction digits are filled from the right, so leading zeros appear:
            // fraction 5 at scale 2 gives "05".
            char* end = p + scale_;
            char* q = end;
            // The last digits in 64 bits: a 128-bit remainder is a call, not a multiplication.
            for (; fraction > UINT64_MAX; fraction /= 10)
                *--q = static_cast<char>('0' + static_cast<int>(fraction % 10));
            for (auto small = static_cast<std::uint64_t>(fraction); q > p; small /= 10)
                *--q = static_cast<char>('0' + small % 10);
            p = end;
            // Trailing zeros are trimmed. This stops at a non-zero digit because the fraction is
            // not zero: 12.500 gives "12.5".
            while (p[-1] == '0')
                --p;
        } else if (keepPoint) {
            *p++ = '.';
        }
    } else {
        const std::string digits = PaddedDigits();
        const std::size_t wholeDigits = digits.size() - static_cast<std::size_t>(scale_);
        std::size_t end = digits.size();
        while (end > wholeDigits && digits[end - 1] == '0')
            --end;
        // As in the inline path, a whole part that is only "0" is omitted.
        if (!(wholeDigits == 1 && digits[0] == '0')) {
            std::memcpy(p, digits.data(), wholeDigits);
            p += wholeDigits;
        }
        if (end > wholeDigits) {
            *p++ = '.';
            std::memcpy(p, digits.data() + wholeDigits, end - wholeDigits);
            p += end - wholeDigits;
        } else if (keepPoint) {
            *p++ = '.';
        }
    }
    return static_cast<std::size_t>(p - out);
}

std::size_t Decimal::WriteFixedSlow(char* out, std::int32_t decimals) const
{
    Decimal d = *this;
    // Rounds a copy, so the value itself is unchanged.
    d.RoundTo(decimals);
    char* p = out;
    if (d.negative_)
        *p++ = '-';
    // With fewer than 19 decimals, 10^decimals fits in 64 bits.
    if (!d.big_ && d.small_ <= UINT64_MAX && decimals < 19) {
        const auto unit = static_cast<std::uint64_t>(Pow10[static_cast<std::size_t>(decimals)]);
        const auto m = static_cast<std::uint64_t>(d.small_);
        // The whole part is always written, so 0.5 at two decimals gives "0.50". Example: 3.14159
        // at two decimals rounds to 314, and unit 100 gives "3" and "14".
        p = std::to_chars(p, p + 20, m / unit).ptr;
        if (decimals > 0) {
            *p++ = '.';
            std::uint64_t fraction = m % unit;
            // Fills exactly decimals digits from the right, padding with zeros.
            for (char* q = p + decimals; q > p;) {
                *--q = static_cast<char>('0' + fraction % 10);
                fraction /= 10;
            }
            p += decimals;
        }
        return static_cast<std::size_t>(p - out);
    }
    const std::string digits = d.PaddedDigits();
    // PaddedDigits guarantees at least one whole digit for the memcpy.
    const std::size_t wholeDigits = digits.size() - static_cast<std::size_t>(decimals);
    std::memcpy(p, digits.data(), wholeDigits);
    p += wholeDigits;
    if (decimals > 0) {
        *p++ = '.';
        std::memcpy(p, digits.data() + wholeDigits, static_cast<std::size_t>(decimals));
        p += decimals;
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace ncinternal
