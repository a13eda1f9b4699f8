/*
 * Drives the file dialogs and moves documents between disk and document windows. The open and save
 * dialogs are Qt's non-native QFileDialog, while Save As and Insert go through CommonDialogObject.
 * The multi-file open packs its result into one NUL-separated string, which OpenFiles unpacks and
 * passes file by file to OpenFileInWindow. OpenFileInWindow takes a document slot, a window and
 * its text control, and gives them back if loading fails. Saving runs through one helper that asks
 * before overwriting a file changed elsewhere. Only after a successful write does it update the
 * caption, DocumentPaths and FilePath.
 */
#include "shell/basFileDialogs.h"

#include "platform/codemax/CodeMax.h"
#include "platform/forms/Error.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/RecoveryMessages.h"
#include "shell/SaveMessages.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/WaitCursor.h"
#include "shell/CommonDialogObject.h"
#include "shell/DocumentForm.h"
#include "shell/DocumentTable.h"
#include "shell/KeptTextChoice.h"
#include "shell/MDIMain.h"
#include "shell/MEditCommands.h"
#include "shell/MEditor.h"
#include "shell/MIni.h"
#include "shell/MRecentFiles.h"
#include "shell/mStrings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <optional>

namespace {

// Separator of the multi-file result built by ShowOpenFilesDialog and split again by OpenFiles.
const QChar Nul(u'\0');

QWidget* MainWindow()
{
    return MDIMain::Instance();
}

// The 1-based filterIndex is clamped into range, then made 0-based. With three filters, 0 and 1
// select the first and 5 selects the third. When the filter string yields no filters, the dialog
// keeps its own default.
void SetFilters(QFileDialog& dialog, const QString& filter, int filterIndex)
{
    const QStringList filters = CommonDialogObject::NameFilters(filter);
    if (filters.isEmpty())
        return;
    dialog.setNameFilters(filters);
    const qsizetype index = std::clamp<qsizetype>(filterIndex, 1, filters.size()) - 1;
    dialog.selectNameFilter(filters[index]);
}

// Refuses before any window is made what the editing control cannot load.
void CheckReadable(const QString& path)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.exists())
        throw platform::Error(53, QStringLiteral("File not found: %1").arg(path));
    if (!info.isFile() || !info.isReadable())
        throw platform::Error(75, QStringLiteral("The file %1 cannot be read.").arg(path));
}

// A file another program wrote after the document read or saved it (a
// post-processor writing it again) is overwritten only when the user says so.
bool MayOverwrite(DocumentForm& window, const QString& path)
{
    const platform::CodeMax* text = window.Text1();
    const QString full = QFileInfo(path).absoluteFilePath();
    // With no text control, or a file unchanged on disk, the save goes ahead without asking.
    if (text == nullptr || !text->FileChangedOnDisk(full))
        return true;
    // The second button (No) is the default, so pressing Enter keeps the other program's file.
    return platform::MsgBox(QStringLiteral("%1 was changed by another program after it was opened or last saved "
                                           "here.\r\n\r\nDo you want to overwrite it? The other program's changes "
                                           "will be lost.")
                                .arg(full),
                            platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2)
           == platform::vbYes;
}

bool Save(DocumentForm& window, const QString& path, bool asNew)
{
    if (!MayOverwrite(window, path))
        return false;
    // The wait cursor is held in an optional so each catch can drop it before its message box
    // appears.
    std::optional<platform::WaitCursor> wait(std::in_place);
    try {
        platform::CodeMax* text = window.Text1();
        if (text == nullptr)
            throw platform::Error(91, QStringLiteral("The document has no text to save."));
        const QString full = QFileInfo(path).absoluteFilePath();
        text->SaveFile(full, true);
        // Shown as named: O1000.NC and o1000.nc are two files here.
        window.Caption(asNew ? GetFileTitle(full) : full);
        // DocumentPaths is written only for a window whose slot lies in 1..MaxDocuments. A window
        // without a valid slot still saves and keeps its path.
        const int slot = SlotOf(window);
        if (slot >= 1 && slot <= MaxDocuments)
            DocumentPaths[static_cast<size_t>(slot - 1)] = full;
        // FilePath changes only here, after SaveFile returned, so a failed save leaves the
        // window's file as it was.
        window.FilePath = full;
        return true;
    } catch (const platform::Error& e) {
        wait.reset();
        // ErrSaveGivenUp comes from the user pressing Give Up in the wait window. That choice gets
        // an informational note instead of the program-error box.
        if (e.is(platform::ErrSaveGivenUp))
            platform::MsgBox(QStringLiteral("%1 was not saved, as you chose: nothing was written to it.")
                                 .arg(QFileInfo(path).absoluteFilePath()),
                             platform::vbInformation);
        else
            ShowProgramError();
        return false;
    } catch (...) {
        wait.reset();
        ShowProgramError();
        return false;
    }
}

}  // namespace

// Loops until the user accepts a path or cancels. Qt's own overwrite prompt is turned off, so only
// SaveFileDialog mode asks, through ConfirmReplace, and only for an existing file. Answering no
// reopens the dialog with the same name selected. SaveFileDialogNoPrompt never asks.
QString ShowFileDialog(QWidget* owner, const QString& title, const QString& filter, int filterIndex,
                       const QString& proposedName, const QString& initialFolder,
                       const QString& defaultExt, int mode)
{
    const QString folder = initialFolder.isEmpty() ? QDir::currentPath() : initialFolder;
    QFileDialog dialog(owner, title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FitFileDialog(dialog);
    const bool save = mode == SaveFileDialog || mode == SaveFileDialogNoPrompt;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save modes and OpenFileDialogCreate accept a name that does not exist yet; the other modes
    // accept only existing files.
    dialog.setFileMode(save || mode == OpenFileDialogCreate ? QFileDialog::AnyFile
                                                            : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    SetFilters(dialog, filter, filterIndex);
    // A name typed into an open dialog is the file's whole name: NC programs
    // are often called "O1000", with no extension.
    if (save && !defaultExt.isEmpty())
        dialog.setDefaultSuffix(defaultExt);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    for (;;) {
        if (platform::ShowModal(dialog) != QDialog::Accepted)
            return QString();
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty())
            return QString();
        // Only the first selected file is used, with surrounding blanks removed.
        const QString path = chosen.first().trimmed();
        if (mode != SaveFileDialog || !QFileInfo(path).isFile() || CommonDialogObject::ConfirmReplace(path, title))
            return path;
        dialog.selectFile(path);
    }
}

// Blank selections are dropped, and the rest become absolute paths. For several files, the shared
// folder starts as the first file's folder and climbs until it contains every file. For example,
// /a/b/x.nc and /a/c/y.nc give "/a", NUL, "b/x.nc", NUL, "c/y.nc", NUL.
QString ShowOpenFilesDialog(QWidget* owner, const QString& title, const QString& filter,
                            int filterIndex, const QString& proposedName, const QString& defaultExt)
{
    const QString folder = DefaultDir.isEmpty() ? QDir::currentPath() : DefaultDir;
    QFileDialog dialog(owner, title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    FitFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    SetFilters(dialog, filter, filterIndex);
    // No default extension: the typed name is opened as it stands.
    Q_UNUSED(defaultExt);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (platform::ShowModal(dialog) != QDialog::Accepted)
        return QString();
    QStringList files;
    for (const QString& file : dialog.selectedFiles())
        if (!file.trimmed().isEmpty())
            files.append(QFileInfo(file).absoluteFilePath());
    if (files.isEmpty())
        return QString();
    if (files.size() == 1)
        return files.first();
    // The folder all the files are in, then each file's name within it.
    QString common = QFileInfo(files.first()).absolutePath();
    const auto inside = [](const QString& folder, const QString& file) {
        // The trailing slash keeps a folder from matching a sibling that shares its prefix; /a/b
        // does not contain /a/bc/z.nc.
        return file.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
    };
    for (const QString& file : std::as_const(files))
        while (!inside(common, file) && QDir(common).cdUp())
            common = QFileInfo(common).absolutePath();
    QString result = common + Nul;
    for (const QString& file : std::as_const(files))
        result += QDir(common).relativeFilePath(file) + Nul;
    return result;
}

void OpenFiles()
{
    try {
        const QString result = ShowOpenFilesDialog(
            MainWindow(), QStringLiteral("Open File(s)"),
            DefaultExt.trimmed() + QStringLiteral("|All Files (*.*)|*.*"), 0, QString(),
            QStringLiteral("txt"));
        // An empty result counts as a cancel and only sets DialogCancelled.
        if (result.isEmpty()) {
            DialogCancelled = true;
            return;
        }
        platform::DoEvents();
        QString list = result;
        // Trailing NULs are removed before splitting, so the list has no empty last item.
        while (list.endsWith(Nul))
            list.chop(1);
        const QStringList items = SplitToArray(list, QString(Nul));
        // A single item is a full path; with several, the first item is the folder and the rest
        // are names inside it.
        if (items.size() == 1) {
            if (OpenFileInWindow(items.first(), false))
                UpdateRecentFiles(items.first());
        } else if (items.size() > 1) {
            const QDir folder(items.first());
            for (qsizetype i = 1; i < items.size(); ++i) {
                const QString path = folder.filePath(items[i]);
                if (OpenFileInWindow(path, false)) {
                    // Events run between files so each new window is drawn before the next load.
                    platform::DoEvents();
                    UpdateRecentFiles(path);
                }
            }
            if (MDIMain* main = MDIMain::Instance())
                main->Arrange(vbTileVertical);
        }
        platform::SetWaitCursor(false);
    } catch (...) {
        // Any failure here resets the cursor and shows one generic message. Each file's own load
        // failures are already reported inside OpenFileInWindow.
        platform::SetWaitCursor(false);
        platform::MsgBox(QStringLiteral("An error ocurred trying to open file."), platform::vbCritical,
                         QStringLiteral("Talvex Editor Error"));
    }
}

bool OpenFileInWindow(const QString& path, bool flag)
{
    // The slot stays 0 when the failure comes before a slot is taken, so the cleanup gives nothing
    // back.
    int slot = 0;
    QString previousPath;
    QPointer<DocumentForm> window;
    // Reading a long program takes a while, whoever asked for it (a drop,
    // "/f", a recent file).
    std::optional<platform::WaitCursor> wait(std::in_place);
    try {
        CheckReadable(path);
        const QString full = QFileInfo(path).absoluteFilePath();
        const QString title = GetFileTitle(full);
        slot = FindFreeDocumentIndex();
        // The slot's old DocumentPaths entry is kept so a failure can restore it.
        previousPath = DocumentPaths[static_cast<size_t>(slot - 1)];
        DocumentPaths[static_cast<size_t>(slot - 1)] = title;
        window = DocumentWindow(slot);
        // An existing window for the slot is reused; otherwise a new one is made.
        if (window == nullptr)
            window = CreateDocumentWindow(slot);
        MDIMain::Instance()->ShowDocument(window);
        platform::CodeMax* text = window->Text1();
        if (text == nullptr)
            throw platform::Error(91, QStringLiteral("The document window has no text."));
        // A save of it cut short (the program killed, the power lost) is
        // read as it is; the main window's reporter asks the user which
        // text it is to hold once the load is over.
        text->OpenFile(full);
        text->SetReadOnly(flag);
        // Tag holds the slot number as text.
        window->Tag = QString::number(slot);
        window->FilePath = full;
        window->Caption(title);
        UpdateStatusBar();
        return true;
    } catch (...) {
        // The message is read with the normal pointer, which stays after it.
        wait.reset();
        platform::SetWaitCursor(false);
        ShowProgramError();
        if (slot > 0) {
            // Give back what was taken: the window (which releases its slot) or the slot.
            if (window) {
                // Tag is set again so the unload finds the slot this window took.
                window->Tag = QString::number(slot);
                UnloadDocument(*window, vbFormCode, false);
            }
            // The slot is freed here only if the unload left it taken.
            if (slot <= DocumentSlotCount() && !DocumentState[static_cast<size_t>(slot)].Free)
                FreeDocumentIndex(slot);
            DocumentPaths[static_cast<size_t>(slot - 1)] = previousPath;
        }
        return false;
    }
}

// Remembers whether the wait cursor was on, shows the normal pointer while asking or warning, then
// restores the cursor as it was.
void ShowRecoveryOutcome(const platform::RecoveryOutcome& outcome)
{
    // Read with the normal pointer, also when a long command runs the
    // events meanwhile; that command's pointer comes back after it.
    const bool waiting = platform::IsWaitCursor();
    platform::SetWaitCursor(false);
    if (outcome.kind == platform::RecoveryOutcome::Kind::CutShort)
        ChooseKeptText(outcome);
    else
        ShowRecoveryMessage(outcome, QStringLiteral("Talvex Editor"));
    platform::SetWaitCursor(waiting);
}

// A path that starts with "Untitled", or any path while DisplayPath is nonzero, comes back whole.
// Otherwise the text after the last '/' is returned, so "C:/nc/O1000.NC" gives "O1000.NC". A path
// without '/' comes back unchanged.
QString GetFileTitle(const QString& path)
{
    if (path.startsWith(QLatin1String("Untitled")) || DisplayPath != 0)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// Returns true for a cancel and false when a name was chosen. An untitled caption such as
// "Untitled:3" loses its first nine characters, which gives the proposal "Editor3.cnc". Filter 2
// is All Files.
bool GetSaveAsFileName(QString& path, DocumentForm* window)
{
    path.clear();
    DocumentForm* form = window != nullptr ? window : ActiveDocumentForm();
    QString proposal;
    if (form != nullptr)
        proposal = form->IsUntitled()
                       ? QStringLiteral("Editor") + form->Caption().mid(9) + QStringLiteral(".cnc")
                       : form->FilePath;
    const QString filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    CommonDialogObject dialog;
    dialog.DialogTitle(QStringLiteral("Save As"));
    dialog.CancelError(true);
    dialog.OwnerWindow(MainWindow());
    dialog.FileName(proposal);
    dialog.Flags(CommonDialogObject::cdlOFNOverwritePrompt | CommonDialogObject::cdlOFNHideReadOnly
                 | CommonDialogObject::cdlOFNCreatePrompt);
    dialog.InitDir(DefaultDir);
    dialog.Filter(filter);
    dialog.FilterIndex(2);
    // With CancelError on, a cancel arrives as an exception.
    try {
        dialog.ShowSave();
    } catch (...) {
        // Cancel, or a dialog that failed: no file was chosen.
        path.clear();
        DialogCancelled = true;
        return true;
    }
    path = dialog.FileName();
    if (path.isEmpty()) {
        DialogCancelled = true;
        return true;
    }
    return false;
}

// Both wrappers call the same Save helper; the flag only picks the caption, the full path here and
// the file title for Save As.
bool SaveDocument(DocumentForm& window, const QString& path)
{
    return Save(window, path, false);
}

bool SaveDocumentAs(DocumentForm& window, const QString& path)
{
    return Save(window, path, true);
}

QString InsertFileDialog()
{
    CommonDialogObject dialog;
    dialog.DialogTitle(QStringLiteral("File Insert Open"));
    dialog.CancelError(true);
    dialog.OwnerWindow(MainWindow());
    dialog.Flags(CommonDialogObject::cdlOFNPathMustExist | CommonDialogObject::cdlOFNFileMustExist);
    dialog.InitDir(DefaultDir);
    dialog.Filter(QStringLiteral(
        "APTCL Files(*.apt)|*.apt|Backup Files(*.bak)|*.bak|List Files (*.lst)|*.lst|"
        "Okuma Files (*.min)|*.min|NC Code(*.nc)|*.nc|Surfcam NC Code (*.ncc)|*.ncc|"
        "Gibbs NC Code (*.ncf)|*.ncf|Mastercam Toolpaths (*.nci)|*.nci|NWD Files (*.nwd)|*.nwd|"
        "Rich Text Format (*.rtf)|*.rtf|GZero Files (*.t)|*.t|Tape Files (*.tap)|*.tap|"
        "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    // Index 14 is the last filter, All Files.
    dialog.FilterIndex(14);
    try {
        dialog.ShowOpen();
        return dialog.FileName();
    } catch (...) {
        // The focus is restored on a best-effort basis; a failure there is ignored, and the cancel
        // still returns "".
        try {
            ActiveText1().SetFocus();
        } catch (...) {
        }
        return QString();
    }
}

bool FileExists(const QString& path)
{
    const QString trimmed = path.trimmed();
    // Only the emptiness test uses the trimmed text; the separator and ":" endings are checked on
    // the path as given. So "C:" and "nc/" are false.
    if (trimmed.isEmpty() || path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))
        || path.endsWith(QLatin1Char(':')))
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}
