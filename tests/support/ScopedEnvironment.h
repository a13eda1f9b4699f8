#pragma once
// Environment variables a test sets (or unsets) for a while: each is put
// back as it was, set or not, when the object goes.

#include <QByteArray>
#include <QtGlobal>

#include <utility>
#include <vector>

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first.constData());
            else
                qputenv(it->first.constData(), it->second);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void Set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name) { saved_.emplace_back(QByteArray(name), qgetenv(name)); }

    std::vector<std::pair<QByteArray, QByteArray>> saved_;
};
