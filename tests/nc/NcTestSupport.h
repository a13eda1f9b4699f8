/*
 * Helpers shared by the NC tests. The metatype declarations let the settings, shift, conversion
 * and error-kind types be held in QVariant for Qt test data. View and Bytes move text between
 * QByteArray and standard strings, and MillionthsOf reads a decimal into exact integer millionths.
 * SkipOnly builds numbering settings whose only change is the skip list.
 */
#pragma once

#include "nc/MControl.h"
#include "nc/NumberingSettings.h"
#include "nc/ShiftAddresses.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

Q_DECLARE_METATYPE(NumberingSettings)
Q_DECLARE_METATYPE(AxisShift)
Q_DECLARE_METATYPE(AxisConversion)
Q_DECLARE_METATYPE(NcErrorKind)

inline std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// A value in millionths, exactly (decimals past the sixth are dropped).
inline std::int64_t MillionthsOf(std::string_view text)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int decimals = -1;
    for (const char c : text) {
        if (c == '.') {
            decimals = 0;
        } else if (decimals < 0) {
            whole = whole * 10 + (c - '0');
        } else if (decimals < 6) {
            fraction = fraction * 10 + (c - '0');
            ++decimals;
        }
    }
    // Scales the fraction to six digits: "-1.5" reads whole 1 and fraction 5 with one decimal, is
    // multiplied five times to 500000, and gives -1500000.
    for (int k = decimals < 0 ? 0 : decimals; k < 6; ++k)
        fraction *= 10;
    const std::int64_t value = whole * 1000000 + fraction;
    return negative ? -value : value;
}

inline NumberingSettings SkipOnly(std::initializer_list<const char*> entries)
{
    NumberingSettings settings;
    settings.SkipChars.assign(entries.begin(), entries.end());
    return settings;
}
