/*
 * Finds the folder the Open and Save dialogs start in, checks that the editor runs, and passes the
 * editor's close requests to the window. GetDefaultDir tries two registry keys through
 * ReadDefaultDir before falling back to the program folder, and writes the shared
 * CompareDefaultDir. EditorIsRunning searches window titles through FindWindowPart and
 * TitleMatches where windows can be listed; otherwise it uses the editor's single-instance
 * channel.
 */
#include "compare/MCompare.h"

#include "platform/desktop/CloseRequest.h"
#include "platform/desktop/ForeignWindows.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ProgramFolder.h"
#include "shell/MEditor.h"
#include "shell/MIni.h"
#include "shell/cRegistry.h"

#include <QDataStream>
#include <QIODevice>
#include <QTimer>
#include <QWidget>

namespace {

// Read only when the editor's own key gives no usable DefaultDir.
const QString OlderSettingsKey = QStringLiteral("Software\\Corvane Software Development Inc.\\KroEditorV3");

// The key's "DefaultDir", or nothing when the key or the value is missing.
std::optional<QString> ReadDefaultDir(platform::HKEY root, const QString& key)
{
    cRegistry registry;
    registry.ClassKey(root);
    registry.SectionKey(key);
    if (!registry.KeyExists())
        return std::nullopt;
    registry.ValueKey(QStringLiteral("DefaultDir"));
    registry.ValueType(platform::REG_SZ);
    registry.Default(QString());
    const QString folder = registry.Value().toString();
    // A key that exists but holds an empty DefaultDir counts as missing, so the caller moves on to
    // the next source.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

}  // namespace

void GetDefaultDir(platform::HKEY root)
{
    // On a registry failure the message is shown and CompareDefaultDir keeps the value it had
    // before the call.
    try {
        if (const std::optional<QString> own = ReadDefaultDir(root, EditorOptionsKey))
            CompareDefaultDir = *own;
        else if (const std::optional<QString> older = ReadDefaultDir(root, OlderSettingsKey))
            CompareDefaultDir = *older;
        else
            CompareDefaultDir = platform::ProgramFolder();
    } catch (...) {
        platform::MsgBox(QStringLiteral("Error accessing the registry"), platform::vbCritical,
                         QStringLiteral("Corvane Editor"));
    }
}

bool TitleMatches(const QString& title, const QString& text, int method, bool caseSensitive)
{
    if (title.isEmpty())
        return false;
    // Upper-casing both sides gives case-insensitive matching; an empty text matches every
    // non-empty title under TitleStartsWith and TitleContains.
    const QString t = caseSensitive ? title : title.toUpper();
    const QString s = caseSensitive ? text : text.toUpper();
    switch (method) {
    case TitleStartsWith: return t.startsWith(s);
    case TitleContains: return t.contains(s);
    case TitleEquals: return t == s;
    default: return false;
    }
}

quint64 FindWindowPart(const QString& text, int method, bool caseSensitive)
{
    platform::ForeignWindows& windows = platform::Windows();
    // The scan stops at the first match, so only that window is activated.
    for (const platform::ForeignWindow& window : windows.TopLevelWindows()) {
        if (TitleMatches(window.title, text, method, caseSensitive)) {
            windows.Activate(window.id);
            return window.id;
        }
    }
    return 0;
}

bool EditorIsRunning()
{
    if (platform::Windows().CanList())
        return FindWindowPart(QStringLiteral("Talvex Editor"), TitleContains, false) != 0;
    const platform::SingleInstance editor(ProgramName, platform::ProgramFolder());
    if (!editor.anotherIsRunning())
        return false;
    // An empty command: the editor only comes to the front.
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << QStringList();
    // True once another instance is found, whatever the send itself returns.
    editor.sendToRunning(message, 2000);
    return true;
}

std::unique_ptr<platform::CloseRequestListener> ListenForCloseRequests(QWidget& window)
{
    // The callback holds the window by reference, so the returned listener must be destroyed
    // before the window; close() reports whether closeEvent accepted.
    auto listener = std::make_unique<platform::CloseRequestListener>([&window] { return window.close(); });
    if (!listener->isListening()) {
        const QString why = listener->errorString();
        // The zero-delay timer holds the message until the event loop runs, and with the window as
        // context it is dropped if the window goes first.
        QTimer::singleShot(0, &window, [why] {
            platform::MsgBox(QStringLiteral("Talvex Compare cannot take the editor's requests to close (%1). "
                                            "Save your changes here before you close the editor.")
                                 .arg(why),
                             platform::vbExclamation, QStringLiteral("Talvex Compare"));
        });
    }
    return listener;
}
