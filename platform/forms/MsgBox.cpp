#include "platform/forms/MsgBox.h"

#include "platform/forms/FocusReturn.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex handlerMutex;
MsgBoxHandler msgBoxHandler;
InputBoxHandler inputBoxHandler;

QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon icon(int style)
{
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The result Escape gives: Cancel when present, OK on a lone OK button;
// a box without either cannot be escaped.
int escapeResult(const QList<int>& buttons)
{
    if (buttons.contains(vbCancel))
        return vbCancel;
    if (buttons == QList<int>{vbOK})
        return vbOK;
    return 0;
}

QString boxTitle(const QString& title)
{
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// The text as the box shows it: a path in it may end a line only after one
// of its "/" (not the first), never inside a name (at a hyphen); invisible
// marks tell the line breaking so.
QString BreakPathsAtFolders(const QString& text)
{
    // Paths are the words that start with "/", "~/", "./" or "../" (after
    // an opening bracket or quote) or hold two "/" at least.
    static const QRegularExpression word(QStringLiteral("\\S+"));
    static const QRegularExpression pathStart(QStringLiteral("^[(\\[\"'\u201C\u2018]*(~?/|\\.\\.?/)"));
    QString out;
    out.reserve(text.size() + text.size() / 4);
    qsizetype done = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString token = m.captured();
        out += QStringView(text).mid(done, m.capturedStart() - done);
        done = m.capturedEnd();
        const QRegularExpressionMatch start = pathStart.match(token);
        if (!start.hasMatch() && token.count(QLatin1Char('/')) < 2) {
            out += token;
            continue;
        }
        // The first "/" stays with the folder after it; the others may end
        // a line; a hyphen or any other mark never does.
        const qsizetype firstSlash = token.indexOf(QLatin1Char('/'));
        for (qsizetype i = 0; i < token.size(); ++i) {
            const QChar c = token[i];
            out += c;
            if (i + 1 == token.size())
                break;
            if (c == QLatin1Char('/') && i != firstSlash)
                out += QChar(0x200B);  // zero-width space: a break may come here
            else if (!c.isLetterOrNumber())
                out += QChar(0x2060);  // word joiner: never here
        }
    }
    out += QStringView(text).mid(done);
    return out;
}

// The width a window manager's title bar needs to show the title whole:
// the text in a bold title font, and an icon and three buttons beside it
// (Qt allows 50 pixels, too few for the frames of common window managers);
// never more than the screen.
int titleBarWidth(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 8;
    const int wanted = metrics.horizontalAdvance(title) + 4 * button + 3 * metrics.height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::min(wanted, screen->availableSize().width() * 9 / 10) : wanted;
}

int realMsgBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(icon(style), boxTitle(title), BreakPathsAtFolders(prompt));
    const QList<int> buttons = MsgBoxButtons(style);
    const int defaultResult = MsgBoxDefaultResult(style);
    const int escape = escapeResult(buttons);
    for (int result : buttons) {
        QPushButton* button = box.addButton(standardButton(result));
        if (result == defaultResult)
            box.setDefaultButton(button);
        if (result == escape)
            box.setEscapeButton(button);
    }
    // Never narrower than its title: a short message under a long title has
    // the title cut by the window frame. The box sizes itself to its layout
    // whenever that changes, so the width goes into the layout.
    if (auto* buttonRow = box.findChild<QDialogButtonBox*>()) {
        const QMargins margins = box.layout() ? box.layout()->contentsMargins() : QMargins();
        buttonRow->setMinimumWidth(titleBarWidth(box.windowTitle()) - margins.left() - margins.right());
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (int result : buttons) {
        if (standardButton(result) == clicked)
            return result;
    }
    return escape != 0 ? escape : defaultResult;
}

QString realInputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, boxTitle(title), prompt, QLineEdit::Normal,
                                               defaultText, &ok);
    return ok ? text : QString();
}

}  // namespace

QList<int> MsgBoxButtons(int style)
{
    switch (style & 0x0F) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int MsgBoxDefaultResult(int style)
{
    const QList<int> buttons = MsgBoxButtons(style);
    const int index = (style & 0x300) >> 8;
    return index < buttons.size() ? buttons.at(index) : buttons.first();
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    const FocusReturn focusBack;
    MsgBoxHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = msgBoxHandler;
    }
    return handler ? handler(prompt, style, title) : realMsgBox(prompt, style, title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    const FocusReturn focusBack;
    InputBoxHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = inputBoxHandler;
    }
    return handler ? handler(prompt, title, defaultText) : realInputBox(prompt, title, defaultText);
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler)
{
    std::lock_guard lock(handlerMutex);
    return std::exchange(msgBoxHandler, std::move(handler));
}

InputBoxHandler SetInputBoxHandler(InputBoxHandler handler)
{
    std::lock_guard lock(handlerMutex);
    return std::exchange(inputBoxHandler, std::move(handler));
}

}  // namespace platform
