#include "shell/KeptTextChoice.h"

#include "shell/DocumentTable.h"
#include "shell/MEditCommands.h"
#include "shell/MEditor.h"

#include "platform/codemax/CodeMax.h"
#include "platform/files/KeptSave.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/RecoveryMessages.h"
#include "platform/forms/WaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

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

}  // namespace

void ChooseKeptText(const platform::RecoveryOutcome& outcome)
{
    // Read twice before the first question was answered (two windows, an
    // insert): the record may be settled by now.
    const platform::RecoveryOutcome found = platform::LookForKeptSaveUnreported(outcome.path);
    if (found.kind != platform::RecoveryOutcome::Kind::CutShort || found.record != outcome.record)
        return;
    const std::optional<platform::KeptText> chosen = platform::AskKeptText(found);
    if (!chosen) {
        QString error;
        if (!platform::LeaveKeptSave(found, &error))
            platform::MsgBox(QStringLiteral("The kept texts of %1 could not be set aside (%2); the next open of the "
                                            "file asks again.")
                                 .arg(found.path, error),
                             platform::vbExclamation);
        return;
    }
    std::optional<platform::WaitCursor> wait(std::in_place);
    const platform::WriteOutcome written = platform::WriteKeptText(found, *chosen);
    if (!written) {
        wait.reset();
        platform::MsgBox(QStringLiteral("The chosen text could not be written into %1: %2. Nothing is lost: the "
                                        "kept texts stay in %3.")
                             .arg(found.path, written.error, CopiesOf(found)),
                         platform::vbExclamation);
        return;
    }
    ReadAgainInWindowsOf(found.path);
}
