#pragma once
// Keys and clicks as the user gives them, through the X server (xdotool's
// XTEST): they go to whatever window the server finds under the pointer or
// with the keyboard, stacking and all, not to a widget the test names. Only
// on a real X server, and only with xdotool installed (RealInputMissing says
// why not, for QSKIP).

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

namespace realinput {

// Why real input cannot be given here, or "" when it can.
inline QString RealInputMissing()
{
    if (qEnvironmentVariableIsSet("TALVEX_NO_XVFB"))
        return QStringLiteral("Xvfb is not installed: real keys and clicks need an X server");
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("no X server: real keys and clicks need one (run under Xvfb)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("xdotool is not installed (package xdotool): real keys and clicks need it");
    return QString();
}

// Skips the test function it stands in, saying why, where real input cannot be given.
#define SKIP_WITHOUT_REAL_INPUT()                                    \
    do {                                                             \
        const QString missingInput = realinput::RealInputMissing(); \
        if (!missingInput.isEmpty())                                 \
            QSKIP(qPrintable(missingInput));                         \
    } while (false)

// Runs xdotool with the arguments, then lets the application take what the
// server sends it.
inline bool Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool done = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (!done)
        tool.kill();
    QTest::qWait(50);  // the events come back from the server
    QCoreApplication::processEvents();
    return done;
}

// A click of the left button at a point of the screen.
inline bool ClickAt(const QPoint& global)
{
    return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// Keys as xdotool names them ("ctrl+F6", "Return"), one after the other.
inline bool Keys(const QStringList& keys)
{
    return Xdotool(QStringList{QStringLiteral("key")} + keys);
}

// Text typed key by key.
inline bool Type(const QString& text)
{
    return Xdotool({QStringLiteral("type"), text});
}

}  // namespace realinput
