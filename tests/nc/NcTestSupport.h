#pragma once

#include "nc/MControl.h"
#include "nc/NumberingSettings.h"
#include "nc/ShiftAddresses.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

Q_DECLARE_METATYPE(NumberingSettings)
Q_DECLARE_METATYPE(AxisShift)
Q_DECLARE_METATYPE(AxisConversion)

inline std::string_view View(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline QByteArray Bytes(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

inline NumberingSettings SkipOnly(std::initializer_list<const char*> entries)
{
    NumberingSettings settings;
    settings.SkipChars.assign(entries.begin(), entries.end());
    return settings;
}
