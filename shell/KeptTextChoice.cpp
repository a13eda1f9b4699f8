#include "shell/KeptTextChoice.h"

#include "shell/DocumentTable.h"
#include "shell/MDIMain.h"
#include "shell/MEditCommands.h"
#include "shell/MEditor.h"
#include "shell/SaveMessages.h"

#include "platform/codemax/CodeMax.h"
#include "platform/desktop/Clipboard.h"
#include "platform/files/KeptSave.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/WaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QTextDocumentFragment>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

// The question's buttons, left to right.
const QString TextBeingSavedCaption = QStringLiteral("The text being saved");
const QString TextBeforeCaption = QStringLiteral("The text before that save");
const QString FileAsItIsCaption = QStringLiteral("The file as it is");

// Another link of the same file counts: it is the same text.
bool SameFile(const QString& one, const QString& other)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(one).constData(), &a) == 0 && ::stat(QFile::encodeName(other).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return QFileInfo(one).absoluteFilePath() == QFileInfo(other).absoluteFilePath();
}

// Each window showing the file as it was read reads it again, its caret on
// the line it was on. A window with changes of the user's keeps them: its
// next save asks, as the file changed.
void ReadAgainInWindowsOf(const QString& path)
{
    for (const QPointer<DocumentForm>& window : OpenDocumentWindows()) {
        if (window == nullptr || window->IsUntitled() || !SameFile(window->FilePath, path))
            continue;
        platform::CodeMax* text = window->Text1();
        const int slot = SlotOf(*window);
        if (text == nullptr || text->Modified()
            || (slot > 0 && slot <= DocumentSlotCount() && DocumentState[static_cast<size_t>(slot)].Modified))
            continue;
        const int line = text->GetSel(false).endLine;
        try {
            text->OpenFile(window->FilePath);
            const int kept = std::clamp(line, 0, text->LineCount() - 1);
            text->SetSel({kept, 0, kept, 0}, true);
        } catch (...) {
            ShowProgramError();
        }
    }
    // The line count and the caret's place of the active document.
    UpdateStatusBar();
}

QString CopiesOf(const platform::RecoveryOutcome& outcome)
{
    QStringList copies;
    for (const QString& copy : {outcome.newCopy, outcome.oldCopy})
        if (!copy.isEmpty())
            copies.append(copy);
    return copies.join(QStringLiteral(" and "));
}

// The characters placed in a path on screen: a zero-width space after each
// "/" lets a line break there, and a word joiner after each sign within a
// name ("-", ".", a blank) keeps the name whole, where the line breaking of
// the text would break it.
const QChar BreakHere(0x200B);
const QChar NoBreak(0x2060);

// How paths are shown in the question: each name whole on a line of the
// box, a name wider than the box can be cut in its middle.
class PathsOnScreen {
public:
    PathsOnScreen(const QFontMetrics& metrics, int room) : metrics_(metrics), room_(room) {}

    // A path that breaks only after a "/".
    QString Shown(const QString& path) const
    {
        QStringList names = path.split(u'/');
        for (QString& name : names) {
            if (metrics_.horizontalAdvance(name) > room_)
                name = metrics_.elidedText(name, Qt::ElideMiddle, room_);
            QString kept;
            for (QChar c : std::as_const(name)) {
                kept += c;
                if (!c.isLetterOrNumber())
                    kept += NoBreak;
            }
            name = kept;
        }
        return names.join(QString(u'/') + BreakHere).toHtmlEscaped();
    }
    // The width the longest name of the paths takes (at most the room there is).
    int Widest(const QStringList& paths) const
    {
        int widest = 0;
        for (const QString& path : paths)
            for (const QString& name : path.split(u'/', Qt::SkipEmptyParts))
                widest = std::max(widest, std::min(metrics_.horizontalAdvance(name), room_));
        return widest;
    }

private:
    QFontMetrics metrics_;
    int room_;
};

// The paths a message names, longest first, so that a path inside another
// is not taken apart.
QStringList PathsOf(const platform::RecoveryOutcome& found)
{
    QStringList paths{found.path, found.savedAs, found.newCopy, found.oldCopy, found.record};
    paths.removeAll(QString());
    paths.removeDuplicates();
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return paths;
}

// The message as rich text, its paths as PathsOnScreen shows them.
QString MessageWithPaths(const platform::RecoveryOutcome& found, const PathsOnScreen& screen)
{
    QString html = RecoveryMessage(found).toHtmlEscaped();
    const QStringList paths = PathsOf(found);
    // Marked first, then replaced: a path shown holds another's beginning.
    for (qsizetype i = 0; i < paths.size(); ++i)
        html.replace(paths[i].toHtmlEscaped(), QStringLiteral("\x01%1\x02").arg(i));
    for (qsizetype i = 0; i < paths.size(); ++i)
        html.replace(QStringLiteral("\x01%1\x02").arg(i), screen.Shown(paths[i]));
    return html;
}

// Asks which text the file is to hold: a kept text, or nothing for the file
// as it is (also Escape, closing the box and Enter, as it writes nothing).
// Each choice says what it writes; the two texts are written over the file.
std::optional<platform::KeptText> AskWhichText(const platform::RecoveryOutcome& found)
{
    QStringList choices;
    if (!found.newCopy.isEmpty())
        choices << QStringLiteral("<b>%1</b> writes the text that save was writing over the file.")
                       .arg(TextBeingSavedCaption);
    if (!found.oldCopy.isEmpty())
        choices << QStringLiteral("<b>%1</b> writes the text the file held before that save over the file.")
                       .arg(TextBeforeCaption);
    choices << QStringLiteral("<b>%1</b> writes nothing: the file stays as it is and the kept texts stay where "
                              "they are.")
                   .arg(FileAsItIsCaption);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Talvex Editor"), QString());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFontMetrics metrics = label != nullptr ? label->fontMetrics() : box.fontMetrics();
    // The box as wide as the screen less its icon and margins, at most.
    const int room = platform::AvailableScreenGeometry(MDIMain::Instance()).width() - 8 * metrics.height();
    const PathsOnScreen screen(metrics, std::max(room, 20 * metrics.averageCharWidth()));
    box.setText(QStringLiteral("<p>%1</p><p>%2</p><p>%3</p>")
                    .arg(MessageWithPaths(found, screen), QStringLiteral("Which text should the file hold?"),
                         choices.join(QStringLiteral("<br>"))));
    // Wide enough for each name on a line of its own.
    if (label != nullptr)
        label->setMinimumWidth(screen.Widest(PathsOf(found)) + metrics.averageCharWidth());
    box.setObjectName(QStringLiteral("KeptTextQuestion"));
    box.setTextFormat(Qt::RichText);
    // One role for all three: every desktop's button order shows them as listed.
    QPushButton* beingSaved = nullptr;
    QPushButton* before = nullptr;
    if (!found.newCopy.isEmpty())
        beingSaved = box.addButton(TextBeingSavedCaption, QMessageBox::ActionRole);
    if (!found.oldCopy.isEmpty())
        before = box.addButton(TextBeforeCaption, QMessageBox::ActionRole);
    QPushButton* asItIs = box.addButton(FileAsItIsCaption, QMessageBox::ActionRole);
    box.setDefaultButton(asItIs);
    box.setEscapeButton(asItIs);
    // Ctrl+C copies the words with every path whole and as it is: the box's
    // own copy would carry the marks that place its line breaks, and a path
    // pasted from it would name no file.
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box, [&found, &choices] {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("%1\n\nWhich text should the file hold?\n%2")
                          .arg(RecoveryMessage(found),
                               QTextDocumentFragment::fromHtml(choices.join(QStringLiteral("<br>"))).toPlainText()));
        platform::TheClipboard().setMimeData(data);
    });
    platform::ShowModal(box);
    const QAbstractButton* chosen = box.clickedButton();
    if (chosen != nullptr && chosen == beingSaved)
        return platform::KeptText::BeingSaved;
    if (chosen != nullptr && chosen == before)
        return platform::KeptText::Before;
    return std::nullopt;
}

void SayInStatusLine(const QString& text, const QString& path)
{
    if (MDIMain* main = MDIMain::Instance())
        main->ShowStatusMessage(text, path);
}

}  // namespace

void ChooseKeptText(const platform::RecoveryOutcome& outcome)
{
    // Read twice before the first question was answered (two windows, an
    // insert): the record may be settled by now.
    const platform::RecoveryOutcome found = platform::LookForKeptSaveUnreported(outcome.path);
    if (found.kind != platform::RecoveryOutcome::Kind::CutShort || found.record != outcome.record)
        return;
    if (found.newCopy.isEmpty() && found.oldCopy.isEmpty()) {
        // Nothing to offer: the message alone.
        platform::MsgBox(RecoveryMessage(found), platform::vbExclamation, QStringLiteral("Talvex Editor"));
        return;
    }
    const std::optional<platform::KeptText> chosen = AskWhichText(found);
    if (!chosen) {
        platform::KeptTrouble error;
        if (!platform::LeaveKeptSave(found, &error)) {
            SayInStatusLine(QStringLiteral("Nothing was written into %1; its kept texts could not be set aside.")
                                .arg(found.path),
                            found.path);
            platform::MsgBox(QStringLiteral("The kept texts of %1 could not be set aside (%2); the next open of the "
                                            "file asks again.")
                                 .arg(found.path, platform::WordsOf(error)),
                             platform::vbExclamation, QStringLiteral("Talvex Editor"));
            return;
        }
        SayInStatusLine(QStringLiteral("Nothing was written: %1 stays as it is.").arg(found.path), found.path);
        return;
    }
    const QString which = *chosen == platform::KeptText::BeingSaved ? QStringLiteral("the text being saved")
                                                                     : QStringLiteral("the text before that save");
    std::optional<platform::WaitCursor> wait(std::in_place);
    const platform::WriteOutcome written = platform::WriteKeptText(found, *chosen);
    if (!written) {
        wait.reset();
        SayInStatusLine(QStringLiteral("Writing %1 into %2 failed; the file is as it was.").arg(which, found.path),
                        found.path);
        platform::MsgBox(QStringLiteral("The chosen text could not be written into %1: %2. Nothing is lost: the "
                                        "kept texts stay in %3.")
                             .arg(found.path, written.error, CopiesOf(found)),
                         platform::vbExclamation, QStringLiteral("Talvex Editor"));
        return;
    }
    ReadAgainInWindowsOf(found.path);
    SayInStatusLine(QStringLiteral("Wrote %1 into %2.").arg(which, found.path), found.path);
}
