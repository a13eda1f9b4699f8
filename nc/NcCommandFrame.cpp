/*
 * Runs the NC editor's text commands on the active document. Most commands build a Frame that says
 * how the command behaves in the interface and pass a procedure to RunWholeText. RunWholeText
 * reads the document's bytes once through CommandText, runs the procedure over them, may ask a
 * question, writes the result back as one replacement and then sets the caret and focus. Target
 * holds guarded pointers, so a window closed mid-command makes Text1 throw instead of writing
 * elsewhere. CommandScope takes down the wait pointer, the Working window and BulkEditRunning on
 * every path. Selection commands and CheckSyntax use CommandText and CommandScope without the
 * frame.
 */
#include "nc/NcCommandFrame.h"

#include "nc/MControl.h"
#include "nc/NcResult.h"
#include "nc/RenumberText.h"
#include "nc/ReplaceAll.h"
#include "nc/ShiftAddresses.h"
#include "nc/SyntaxCheck.h"
#include "nc/frmChangeValue.h"
#include "nc/frmNumPopup.h"
#include "nc/frmShiftAddress.h"
#include "nc/frmSwitchXYZ.h"
#include "platform/codemax/CodeMax.h"
#include "platform/codemax/CodeMaxCommands.h"
#include "platform/forms/Error.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/WaitCursor.h"
#include "shell/CommandLine.h"
#include "shell/DocumentForm.h"
#include "shell/DocumentTable.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"
#include "shell/MIni.h"
#include "shell/frmMsg.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QTime>

#include <algorithm>
#include <functional>
#include <memory>
#include <limits>
#include <optional>
#include <string_view>

namespace Cmd = platform::CodeMaxCmd;

namespace {

const QString Title = QStringLiteral("Talvex Editor");

// ---------------------------------------------------------------- the target document

// The active document as it was when the command started. The pointers go null if the window
// goes meanwhile; the command then fails rather than write into another document.
class Target {
public:
    // Empty when there is no active form or it has no editor. Callers then return quietly, or
    // throw in the command-line variants.
    static std::optional<Target> Active()
    {
        DocumentForm* form = ActiveDocumentForm();
        platform::CodeMax* text = form != nullptr ? form->Text1() : nullptr;
        if (text == nullptr)
            return std::nullopt;
        return Target(form, text);
    }

    // The active document when it has more than one line: the commands that
    // guard so leave a one-line document alone.
    static std::optional<Target> ActiveWithSeveralLines()
    {
        std::optional<Target> target = Active();
        if (target && target->Text1().LineCount() < 2)
            return std::nullopt;
        return target;
    }

    // Throws error 91 once the editor is destroyed. Inside RunWholeText this lands in the
    // catch-all, so a command whose window closes ends on its failure path and never writes into
    // another document.
    platform::CodeMax& Text1() const
    {
        if (text_.isNull())
            throw platform::Error(91, QStringLiteral("The document was closed while the command ran."));
        return *text_;
    }

    // Changes nothing when the form is gone, its slot lies outside 1 to DocumentSlotCount, or the
    // slot is marked Free. DocumentState is indexed by the slot number itself.
    void MarkModified() const
    {
        if (form_.isNull())
            return;
        const int slot = SlotOf(*form_);
        if (slot >= 1 && slot <= DocumentSlotCount() && !DocumentState[static_cast<std::size_t>(slot)].Free)
            DocumentState[static_cast<std::size_t>(slot)].Modified = true;
    }

private:
    Target(DocumentForm* form, platform::CodeMax* text) : form_(form), text_(text) {}

    // QPointer turns null when its QObject is destroyed. That is what lets Text1 and MarkModified
    // notice a closed window.
    QPointer<DocumentForm> form_;
    QPointer<platform::CodeMax> text_;
};

// ---------------------------------------------------------------- the frame

// What a running command has put up, taken down again on every path: the wait pointer, the
// "Working..." window and BulkEditRunning.
class CommandScope {
public:
    // bulkEdit_ records that this scope set BulkEditRunning, so EndBulkEdit clears only a flag
    // this scope raised.
    CommandScope(bool waitPointer, bool bulkEdit)
    {
        if (waitPointer)
            wait_.emplace();
        if (bulkEdit) {
            BulkEditRunning = true;
            bulkEdit_ = true;
        }
    }
    ~CommandScope() { Stop(); }
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

    // Shows "Working..." and lets it paint.
    void ShowWorking()
    {
        frmMsg::Show();
        working_ = true;
        // Runs pending events so the window paints before the long procedure blocks the thread.
        platform::DoEventsHoldingInput();
    }
    void UnloadWorking()
    {
        // Does nothing when no window is up, so it can follow Stop or be called twice.
        if (!working_)
            return;
        frmMsg::Unload();
        working_ = false;
        platform::DoEventsHoldingInput();
    }
    void EndBulkEdit()
    {
        if (bulkEdit_)
            BulkEditRunning = false;
        bulkEdit_ = false;
    }
    void DefaultPointer() { wait_.reset(); }

    // A command that stops takes everything down before it shows its message.
    void Stop()
    {
        if (working_)
            frmMsg::Unload();
        working_ = false;
        EndBulkEdit();
        DefaultPointer();
    }

private:
    // Engaged only for frames with waitPointer. Resetting it ends the wait pointer.
    std::optional<platform::WaitCursor> wait_;
    bool working_ = false;
    bool bulkEdit_ = false;
};

enum class Working {
    None,
    // BeforeGoTo shows the window before the caret moves. AfterGoTo shows it after the go-to. None
    // shows no window at all.
    BeforeGoTo,  // shown before the caret goes to the first line
    AfterGoTo,
};

enum class OnFailure {
    Silent,
    ProgramError,  // the program-error box with the failure's description
    Message,       // the command's own message
    Throw,         // the caller reports it
};

using Procedure = std::function<NcResult(std::string_view)>;

// How one command runs the whole-text frame.
struct Frame {
    bool waitPointer = true;
    // While the command runs, BulkEditRunning is true. It is cleared before the slot is marked
    // Modified.
    bool bulkEdit = false;
    Working working = Working::AfterGoTo;
    bool setTextChanged = true;   // TextChanged = True after the write-back
    bool markModified = false;    // the slot's Modified = True after the write-back
    bool caretAndFocus = true;    // caret to the first line and focus to the text at the end
    bool goToFirstLine = true;    // the caret goes to the first line before the text is read
    bool keepCaret = false;       // the caret is put back where it was before the command
    bool skipUnchanged = false;   // a text the procedure left as it was is not written (no undo step)
    OnFailure onFailure = OnFailure::Silent;
    QString message;              // for OnFailure::Message
    // Applies only in the catch-all path. A refused text goes through `refusal` instead and leaves
    // TextChanged untouched.
    bool clearTextChangedOnFailure = false;
    // The message for a text the procedure refused: nothing has been written.
    std::function<QString(const NcError&)> refusal;
    // NcError lines count from 1. The caret goes to line - 1, clamped to the document.
    bool caretToRefusal = false;  // after a refusal the caret goes to the refused line
    // A question asked once the procedure has its result and before anything is written (none when
    // empty); Cancel writes nothing.
    std::function<QString()> question;
};

// True when the bytes break a line with a CR alone, which the procedures read as an ordinary
// character.
bool HasLoneCr(std::string_view bytes)
{
    // Each CR must be followed by LF. For "A\rB" the CR at 1 is followed by 'B', which gives true.
    // For "A\r\n" it gives false. A CR as the last byte also counts as lone.
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos; at = bytes.find('\r', at + 1)) {
        if (at + 1 == bytes.size() || bytes[at + 1] != '\n')
            return true;
    }
    return false;
}

// The text a command reads and writes back. The procedures read the document's own bytes in
// place, so a large program is copied once, on its way back: each line keeps its own break and
// nothing is converted either way. The view holds until the write-back; nothing edits the document
// or lets events run meanwhile. A document that also breaks lines with a CR alone is read with CR
// LF breaks instead, and comes back in its main style.
class CommandText {
public:
    // The whole document, or the range.
    CommandText(const platform::CodeMax& text, std::optional<platform::CodeMaxRange> range) : range_(range)
    {
        // The view points into the control's own storage. It stays valid only while nothing edits
        // the document, which is why it is taken after the last event loop runs.
        view_ = range ? text.DocumentView(*range) : text.DocumentView();
        if (HasLoneCr(view_)) {
            // On the converted path the text is rebuilt as a QString with CR LF between lines and
            // held in bytes_. The view then points into that copy, so the procedure sees one break
            // style.
            converted_ = true;
            const QString program = range ? ProgramText(text, *range) : text.Text();
            const QByteArray utf8 = program.toUtf8();
            bytes_.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            view_ = bytes_;
        }
    }
    // No copies: after conversion the view points into this object's own bytes_, and a copy would
    // point into the original.
    CommandText(const CommandText&) = delete;
    CommandText& operator=(const CommandText&) = delete;

    std::string_view View() const { return view_; }

    // One replacement of what was read.
    void Write(platform::CodeMax& text, const std::string& result) const
    {
        // The common path replaces exactly the bytes that were read, the range or the whole
        // document, with the result's bytes. Each line keeps its own break.
        if (!converted_) {
            if (range_)
                text.ReplaceDocumentBytes(result, *range_);
            else
                text.ReplaceDocumentBytes(result);
            return;
        }
        // The converted text goes back as a QString over the same range. Without a range it goes
        // from 0:0 to the end of the last line, so the control writes its own line breaks.
        const int last = text.LineCount() - 1;
        text.ReplaceText(QString::fromUtf8(result.data(), static_cast<qsizetype>(result.size())),
                         range_.value_or(platform::CodeMaxRange{0, 0, last, text.GetLineLength(last)}));
    }

private:
    static QString ProgramText(const platform::CodeMax& text, const platform::CodeMaxRange& range)
    {
        QString lines;
        for (int line = range.startLine; line <= range.endLine; ++line) {
            if (line > range.startLine)
                lines += QStringLiteral("\r\n");
            QString content = text.GetLine(line);
            if (line == range.endLine)
                content.truncate(range.endCol);
            lines += line == range.startLine ? content.mid(range.startCol) : content;
        }
        return lines;
    }

    std::optional<platform::CodeMaxRange> range_;
    std::string_view view_;
    std::string bytes_;  // only for a document read with CR LF breaks
    bool converted_ = false;
};

// Puts the caret where it stood, or as near as the new text allows.
void PutCaretBack(platform::CodeMax& text, const platform::CodeMaxRange& caret)
{
    const int line = std::min(caret.endLine, text.LineCount() - 1);
    const int column = std::min(caret.endCol, text.GetLineLength(line));
    text.SetSel(platform::CodeMaxRange{line, column, line, column}, false);
}

void ReportFailure(const Frame& frame)
{
    // Must be called from inside a catch block: the Throw case rethrows the exception being
    // handled with a bare `throw`.
    switch (frame.onFailure) {
    case OnFailure::Silent:
        break;
    case OnFailure::ProgramError:
        ShowProgramError();
        break;
    case OnFailure::Message:
        platform::MsgBox(frame.message, platform::vbCritical, Title);
        break;
    case OnFailure::Throw:
        throw;
    }
}

// The text of the document goes through the procedure once and comes back with one
// replacement. A text the procedure refuses is not written at all.
void RunWholeText(const Target& target, const Frame& frame, const Procedure& procedure)
{
    // The scope is declared outside the try, so its destructor takes everything down even when
    // ReportFailure rethrows.
    CommandScope scope(frame.waitPointer, frame.bulkEdit);
    try {
        if (frame.working == Working::BeforeGoTo)
            scope.ShowWorking();
        // The caret is read before the go-to moves it, so keepCaret can put it back where the user
        // left it.
        const platform::CodeMaxRange caret = target.Text1().GetSel(false);
        if (frame.goToFirstLine)
            target.Text1().ExecuteCmd(Cmd::GotoLine, 0);
        if (frame.working == Working::AfterGoTo)
            scope.ShowWorking();

        platform::CodeMax& text = target.Text1();
        // Read after ShowWorking has run its events, so the view sees the text as the procedure
        // will.
        const CommandText before(text, std::nullopt);
        NcResult result = procedure(before.View());
        // Refusal path. Stop comes first so the message does not appear over "Working...". Nothing
        // has been written, so the document stays as it was.
        if (!result.ok()) {
            scope.Stop();
            const QString message = frame.refusal ? frame.refusal(*result.error) : QString();
            if (frame.onFailure == OnFailure::Throw)
                throw platform::Error(5, message);
            if (frame.onFailure == OnFailure::ProgramError)
                ShowProgramError(message);
            else if (!message.isEmpty())
                platform::MsgBox(message, platform::vbCritical, Title);
            if (frame.caretToRefusal) {
                platform::CodeMax& control = target.Text1();
                const auto line = std::clamp<std::int64_t>(result.error->line - 1, 0, control.LineCount() - 1);
                control.ExecuteCmd(Cmd::GotoLine, static_cast<int>(line));
                control.SetFocus();
            }
            return;
        }
        // Asked only after the procedure, so the question can read what the procedure recorded
        // (the conversion notes). Any answer but OK stops with nothing written.
        if (const QString prompt = frame.question ? frame.question() : QString(); !prompt.isEmpty()) {
            scope.UnloadWorking();
            const int answer = platform::MsgBox(
                prompt, platform::vbOKCancel | platform::vbQuestion | platform::vbDefaultButton2, Title);
            if (answer != platform::vbOK) {
                scope.Stop();
                return;
            }
        }
        // A byte-equal result is not written, so the command leaves no undo step.
        if (frame.skipUnchanged && result.text == before.View()) {
            scope.Stop();
            return;
        }
        // The only write of the command: one replacement, so one undo step undoes it.
        before.Write(text, result.text);
        // After this, result.text is moved-from and must not be read.
        ReuseResultText(std::move(result.text));
        if (frame.keepCaret)
            PutCaretBack(text, caret);

        // The flag, the Working window and the bulk flag change only after the write succeeded.
        // MarkModified then runs with BulkEditRunning already false.
        if (frame.setTextChanged)
            TextChanged = true;
        scope.UnloadWorking();
        scope.EndBulkEdit();
        if (frame.markModified)
            target.MarkModified();
        if (frame.caretAndFocus) {
            platform::CodeMax& control = target.Text1();
            control.ExecuteCmd(Cmd::GotoLine, 0);
            control.SetFocus();
        }
        scope.DefaultPointer();
    } catch (...) {
        scope.Stop();
        if (frame.clearTextChangedOnFailure)
            TextChanged = false;
        ReportFailure(frame);
    }
}

// Refusal text for the numbering commands. The line number comes from NcError, counting from 1.
QString OutOfRangeText(const NcError& error)
{
    return QStringLiteral("The block number for line %1 is outside the range of numbers. "
                          "The program was left unchanged.")
        .arg(error.line);
}

// Why a value command refused the program, in one wording for all of them: the command, the
// line, its block and the word.
QString ValueRefusalText(const QString& command, const NcError& error)
{
    const QString word = QString::fromStdString(error.word);
    QString reason;
    switch (error.kind) {
    case NcErrorKind::UnknownCode:
        reason = QStringLiteral("%1 is a G code it does not know, so what the block's coordinates mean is not known")
                     .arg(word);
        break;
    case NcErrorKind::AmbiguousCycle:
        reason = QStringLiteral("%1 may be a mill's drilling cycle with an R plane or a lathe's cycle, and no G17 "
                                "or G18 before it says which")
                     .arg(word);
        break;
    case NcErrorKind::LatheCycle:
        reason = QStringLiteral("%1 is a lathe's cycle, whose end points it does not convert").arg(word);
        break;
    case NcErrorKind::CycleRWithoutDepth:
        reason = QStringLiteral("%1 changes the cycle's R plane without its depth, which the other mode counts "
                                "from R")
                     .arg(word);
        break;
    case NcErrorKind::UnitsChange:
        reason = QStringLiteral("%1 changes the units after positions were written, and the shift has one unit")
                     .arg(word);
        break;
    case NcErrorKind::RepeatCount:
        reason = QStringLiteral("%1 repeats the cycle's holes, and each hole cannot be written in the other mode")
                     .arg(word);
        break;
    case NcErrorKind::PolarWord:
        reason = QStringLiteral("%1 gives polar coordinates, a distance and an angle, not X and Y").arg(word);
        break;
    case NcErrorKind::SubprogramFrame:
        reason = QStringLiteral("%1 and a subprogram's position on its axis may run in either order (a G92 or G10 "
                                "L20 sets the axis's frame), and the shift cannot be written for both")
                     .arg(word);
        break;
    case NcErrorKind::SubprogramModes:
        reason = QStringLiteral("%1 follows a subprogram call (or starts its body), which may leave another distance "
                                "mode, plane or unit in force than the text says; write G90 or G91, the plane and "
                                "G20 or G21 again after the call")
                     .arg(word);
        break;
    case NcErrorKind::WorkSystemOpen:
        reason = QStringLiteral("%1 is set by G10 L20 on a work system that may be the one in force (none is written "
                                "before it), where it sets the current point")
                     .arg(word);
        break;
    case NcErrorKind::ArcStartFixed:
        reason = QStringLiteral("%1 ends an arc whose start the shift does not move with it (the tool stands at a "
                                "place of the machine or a point set by G92), so the shifted arc has no centre")
                     .arg(word);
        break;
    case NcErrorKind::LocalOffsetAfterSet:
        reason = QStringLiteral("%1 follows a G92 on its axis: LinuxCNC's G52 replaces G92's offset, which carries "
                                "the shift, and Fanuc's adds to it, so the positions after it move in one and stay "
                                "in the other")
                     .arg(word);
        break;
    case NcErrorKind::CyclePlane:
        reason = QStringLiteral("%1 is a drilling cycle under G18, which RS274/NGC drills along Y and a lathe "
                                "along Z")
                     .arg(word);
        break;
    default:
        reason = QStringLiteral("the value of %1 is not one decimal number").arg(word);
        break;
    }
    return QStringLiteral("%1 cannot change line %2, \"%3\": %4. The program was left unchanged.")
        .arg(command)
        .arg(error.line)
        .arg(QString::fromStdString(error.block), reason);
}

// Shows the numbering popup; false when it was cancelled. DialogCancelled is read and cleared.
bool AskStartAndIncrement()
{
    // Counts as cancelled when the dialog was not accepted or DialogCancelled is set. The flag is
    // cleared either way, so the next dialog starts clear.
    frmNumPopup popup(MDIMain::Instance());
    const bool accepted = platform::ShowModal(popup) == QDialog::Accepted;
    const bool cancelled = DialogCancelled || !accepted;
    DialogCancelled = false;
    return !cancelled;
}

// The menu's numbering frame. NumberBlocksForCommandLine starts from it and turns off marking and
// TextChanged clearing, and rethrows failures.
Frame InsertBlockNumbersFrame()
{
    Frame frame;
    frame.bulkEdit = true;
    frame.markModified = true;
    frame.onFailure = OnFailure::ProgramError;
    frame.clearTextChangedOnFailure = true;
    frame.refusal = OutOfRangeText;
    return frame;
}

void NumberWholeText(const Target& target, const Frame& frame)
{
    const NumberingSettings settings = CurrentNumberingSettings();
    // The settings are captured by reference. That is safe because RunWholeText runs the lambda
    // before returning.
    RunWholeText(target, frame, [&settings](std::string_view text) { return InsertBlockNumbers(text, settings); });
}

void NumberSelectedLines(const Target& target)
{
    // Uses its own wait pointer rather than a Frame: no go-to, no Working window, no focus change.
    // Every failure, a refusal included, ends in the one generic message.
    std::optional<platform::WaitCursor> wait(std::in_place);
    try {
        platform::CodeMax& text = target.Text1();
        // The selection as it is now, start before end.
        const platform::CodeMaxRange selection = text.GetSel(true);
        // Asked start before end. An empty selection numbers nothing.
        if (selection.IsEmpty())
            return;
        // The selected lines, whole; the last one without its line break.
        const CommandText lines(
            text, platform::CodeMaxRange{selection.startLine, 0, selection.endLine, text.GetLineLength(selection.endLine)});
        NcResult result = NumberHighLightText(lines.View(), CurrentNumberingSettings());
        if (!result.ok())
            throw platform::Error(6, OutOfRangeText(*result.error));
        lines.Write(text, result.text);
        ReuseResultText(std::move(result.text));
    } catch (...) {
        // The pointer is restored before the message box, so the box is not shown under a wait
        // pointer.
        wait.reset();
        platform::MsgBox(QStringLiteral("Error numbering highlighted lines."), platform::vbCritical, Title);
    }
}

QString ConversionName(AxisConversion direction)
{
    return direction == AxisConversion::ToIncremental ? QStringLiteral("Convert to Incremental")
                                                      : QStringLiteral("Convert to Absolute");
}

// Where the text does not give the position a value counts from, the conversion keeps the value
// as written: the user says whether to write such a result. Empty when there is nothing to ask.
QString UnknownPositionQuestion(AxisConversion direction, const ConversionNotes& notes)
{
    if (!notes.line)
        return QString();
    QString why;
    switch (notes.reason) {
    case ConversionQuestion::PositionNotKnown:
        why = QStringLiteral("the text does not tell where the tool is before %1 (after G28, G30, G53, a call, a "
                             "change of coordinate system or a G code it does not know). Such values are kept as "
                             "written.");
        break;
    case ConversionQuestion::UnitsChange:
        why = QStringLiteral("%1 changes the units after positions were written: a position has no exact value in "
                             "the other unit. The values after it are kept as written until a position is given.");
        break;
    case ConversionQuestion::OtherAxis:
        why = QStringLiteral("%1 moves an axis the command does not convert: its value means something else once G90 "
                             "and G91 are swapped. It is kept as written.");
        break;
    case ConversionQuestion::LatheUW:
        why = QStringLiteral("%1 is a lathe's move of X or Z on some controls and an axis of its own on others. It is "
                             "kept as written, and the axis it may move is not known after it.");
        break;
    case ConversionQuestion::Frame:
        why = QStringLiteral("%1 scales, mirrors or turns the positions about a centre, which is kept as written.");
        break;
    case ConversionQuestion::ReturnLevel:
        why = QStringLiteral("the cycle returns under G98 with %1 above its initial level: some controls return to "
                             "R, others to the initial level. The values after it are kept as written.");
        break;
    case ConversionQuestion::MachineCoordinates:
        why = QStringLiteral("%1 moves in machine coordinates, which RS274/NGC refuses under G91: the block does not "
                             "run once G90 is replaced by G91.");
        break;
    case ConversionQuestion::SubprogramModes:
        why = QStringLiteral("%1 follows a subprogram call (or starts a subprogram's body), which may leave G90 or "
                             "G91 and the plane other than the text before it says. Such values are kept as written "
                             "until G90 or G91 and the plane are written again.");
        break;
    case ConversionQuestion::LocalOffset:
        why = QStringLiteral("%1 sets G92's offset on LinuxCNC, which the control keeps from the program before, and "
                             "adds a local offset on Fanuc's controls: where the tool is after it is not known. The "
                             "values after it are kept as written until a position is given.");
        break;
    case ConversionQuestion::UnknownCode:
        why = QStringLiteral("%1 is a code it does not know, or a mode a block-delete line may set, so what the "
                             "values after it mean is not known. They are kept as written.");
        break;
    }
    return QStringLiteral("%1: at line %2, \"%3\", %4 Convert the program anyway?")
        .arg(ConversionName(direction))
        .arg(*notes.line)
        .arg(QString::fromStdString(notes.block), why.arg(QString::fromStdString(notes.word)));
}

// Both conversions: X, Y and Z in one pass, written once; a question first where the text does
// not give the position some values count from.
void ConvertWholeText(const Target& target, AxisConversion direction)
{
    // The notes are shared between the question and the procedure. The procedure fills them while
    // it runs, and the question reads them once the result is ready, before anything is written.
    Frame frame;
    frame.waitPointer = false;
    frame.setTextChanged = false;
    frame.caretAndFocus = false;
    frame.caretToRefusal = true;
    frame.refusal = [direction](const NcError& error) { return ValueRefusalText(ConversionName(direction), error); };
    auto notes = std::make_shared<ConversionNotes>();
    frame.question = [notes, direction] { return UnknownPositionQuestion(direction, *notes); };
    const NumberingSettings settings = CurrentNumberingSettings();
    RunWholeText(target, frame, [&settings, direction, notes](std::string_view text) {
        // Only X, Y and Z are converted, in one pass over the text.
        return ConvertAxes(text, settings, direction, "XYZ", notes.get());
    });
}

// Looks for "G91" as written, whatever the user's last Find options, and bookmarks the lines
// that hold it. Not finding it raises the control's not-found event, whose handling clears
// SearchingG91.
void SearchG91(platform::CodeMax& text)
{
    // Starts at the top and clears every bookmark, so only the lines holding "G91" are marked
    // afterwards.
    text.ExecuteCmd(Cmd::GotoLine, 0);
    text.ExecuteCmd(Cmd::BookmarkClearAll);
    text.SetFindText(QStringLiteral("G91"));
    const bool matchCase = text.FindMatchCase();
    const bool wholeWord = text.FindWholeWord();
    const bool regExp = text.FindRegExp();
    // Case matters and no regular expression is used. Whole word is off, so "G91" is also marked
    // inside "G91.1", while "g91" is not marked.
    text.SetFindMatchCase(true);
    text.SetFindWholeWord(false);
    text.SetFindRegExp(false);
    // The user's Find options come back when the function ends, even if FindMarkAll throws.
    struct Restore {
        platform::CodeMax& text;
        bool matchCase, wholeWord, regExp;
        ~Restore()
        {
            text.SetFindMatchCase(matchCase);
            text.SetFindWholeWord(wholeWord);
            text.SetFindRegExp(regExp);
        }
    } restore{text, matchCase, wholeWord, regExp};
    text.ExecuteCmd(Cmd::FindMarkAll);
}

}  // namespace

// Copies the editor's numbering globals into the procedure's settings. The 16-bit fields are
// clamped: an N of 40000 becomes 32767.
NumberingSettings CurrentNumberingSettings()
{
    const auto to16 = [](int value) {
        return static_cast<std::int16_t>(
            std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    };
    NumberingSettings settings;
    settings.Startnumber = Startnumber;
    settings.Increment = Increment;
    settings.RestartNum = RestartNum;
    settings.N = to16(N);
    settings.Space = to16(Space);
    settings.BlankLines = to16(BlankLines);
    settings.SkipChars.clear();
    // Only the first CharNumber skip strings are taken, and never more than the list holds. A zero
    // or negative count takes none.
    const qsizetype count = std::min<qsizetype>(CharNumber, SkipChars.size());
    for (qsizetype i = 0; i < count; ++i)
        settings.SkipChars.push_back(SkipChars[i].toStdString());
    return settings;
}

void InsertBlockNumbersCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    bool selection = false;
    try {
        // A closed editor here ends the command silently.
        selection = !target->Text1().GetSel(true).IsEmpty();
    } catch (...) {
        return;
    }
    if (selection) {
        // The popup's values serve this run only.
        struct Keep {
            int start = Startnumber;
            int increment = Increment;
            ~Keep()
            {
                Startnumber = start;
                Increment = increment;
            }
        } keep;
        if (AskStartAndIncrement())
            NumberSelectedLines(*target);
        return;
    }
    // Without a selection, the popup appears only when NumPopup is 1, and its values stay for
    // later runs.
    if (NumPopup == 1 && !AskStartAndIncrement())
        return;
    NumberWholeText(*target, InsertBlockNumbersFrame());
}

void NumberHighLight()
{
    if (const std::optional<Target> target = Target::Active())
        NumberSelectedLines(*target);
}

void RemoveBlockNumbersCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    Frame frame;
    frame.bulkEdit = true;
    frame.markModified = true;
    frame.onFailure = OnFailure::ProgramError;
    frame.clearTextChangedOnFailure = true;
    // The procedure cannot refuse. Only an exception reaches the program-error box, with
    // TextChanged cleared.
    RunWholeText(*target, frame, [](std::string_view text) { return NcResult::Ok(RemoveBlockNumbers(text)); });
}

void RemoveLeadingZerosCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    Frame frame;
    // The window shows before the caret moves, and TextChanged is left as it was.
    frame.working = Working::BeforeGoTo;
    frame.setTextChanged = false;
    frame.markModified = true;
    RunWholeText(*target, frame, [](std::string_view text) { return NcResult::Ok(RemoveLeadingZeros(text)); });
}

void InsertSpacesCommand()
{
    // A one-line document is left alone. A refusal shows the program-error text for its line.
    const std::optional<Target> target = Target::ActiveWithSeveralLines();
    if (!target)
        return;
    Frame frame;
    frame.working = Working::BeforeGoTo;
    frame.markModified = true;
    frame.onFailure = OnFailure::Message;
    frame.message = QStringLiteral("An error was encountered while inserting spaces");
    frame.clearTextChangedOnFailure = true;
    frame.refusal = [](const NcError& error) { return QString::fromStdString(ProgramErrorText(error.line)); };
    const NumberingSettings settings = CurrentNumberingSettings();
    RunWholeText(*target, frame, [&settings](std::string_view text) { return InsertSpaces(text, settings); });
}

void RemoveSpacesCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    Frame frame;
    // Failures show the command's own message and clear TextChanged. The procedure itself never
    // refuses.
    frame.working = Working::BeforeGoTo;
    frame.markModified = true;
    frame.onFailure = OnFailure::Message;
    frame.message = QStringLiteral("Error removing spaces.");
    frame.clearTextChangedOnFailure = true;
    const NumberingSettings settings = CurrentNumberingSettings();
    RunWholeText(*target, frame,
                 [&settings](std::string_view text) { return NcResult::Ok(RemoveSpaces(text, settings)); });
}

void RemoveBlankLinesCommand()
{
    const std::optional<Target> target = Target::ActiveWithSeveralLines();
    if (!target)
        return;
    Frame frame;
    // All other settings are the defaults: no wait pointer, silent failure, and the slot is not
    // marked Modified.
    frame.waitPointer = false;
    RunWholeText(*target, frame, [](std::string_view text) { return NcResult::Ok(RemoveBlankLines(text)); });
}

void DoIncremental()
{
    const std::optional<Target> target = Target::ActiveWithSeveralLines();
    if (!target)
        return;
    // Unlike DoAbsolute, there is no G91 search first: any document of two or more lines is
    // converted.
    ConvertWholeText(*target, AxisConversion::ToIncremental);
}

void DoAbsolute()
{
    const std::optional<Target> target = Target::Active();
    // SearchingG91 is reset on every exit, after the conversion as well.
    struct EndSearch {
        ~EndSearch() { SearchingG91 = false; }
    } endSearch;
    try {
        if (!target || target->Text1().LineCount() == 1)
            return;
        // Set before the search, so the control's not-found handling can see that this search is
        // the G91 one and clear it.
        SearchingG91 = true;
        SearchG91(target->Text1());
    } catch (...) {
        return;
    }
    // The not-found handling has reported and cleared the flag: there is nothing to convert.
    if (!SearchingG91)
        return;
    ConvertWholeText(*target, AxisConversion::ToAbsolute);
}

// For the command line: failures and refusals are rethrown to the caller instead of shown. The
// slot is not marked Modified.
void NumberBlocksForCommandLine()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        throw platform::Error(91, QStringLiteral("No document is open."));
    Frame frame = InsertBlockNumbersFrame();
    frame.markModified = false;
    frame.onFailure = OnFailure::Throw;
    frame.clearTextChangedOnFailure = false;
    NumberWholeText(*target, frame);
}

void RemoveSpacesForCommandLine()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        throw platform::Error(91, QStringLiteral("No document is open."));
    Frame frame;
    frame.working = Working::BeforeGoTo;
    frame.onFailure = OnFailure::Throw;
    const NumberingSettings settings = CurrentNumberingSettings();
    RunWholeText(*target, frame,
                 [&settings](std::string_view text) { return NcResult::Ok(RemoveSpaces(text, settings)); });
}

// The command line reaches these two commands only through the hooks, so they must be installed
// before its switches are run.
void InstallNcCommandHooks()
{
    NumberBlocksSwitchHook = NumberBlocksForCommandLine;
    RemoveSpacesSwitchHook = RemoveSpacesForCommandLine;
}

// ---------------------------------------------------------------- marks, switch, change, shift, check

namespace {

// Gives the document's editor the focus back after a dialog or a message.
void FocusBack(const Target& target)
{
    // A closed editor is ignored: there is nothing left to focus.
    try {
        target.Text1().SetFocus();
    } catch (...) {
    }
}

// Lines first to last, whole, with the break of the last one when another line follows it.
platform::CodeMaxRange WholeLines(const platform::CodeMax& text, int first, int last)
{
    if (last + 1 < text.LineCount())
        return platform::CodeMaxRange{first, 0, last + 1, 0};
    return platform::CodeMaxRange{first, 0, last, text.GetLineLength(last)};
}

// Text the user typed, in the document's own encoding; none when a Latin-1 document cannot hold it.
std::optional<std::string> DocumentEncoded(const platform::CodeMax& text, const QString& typed)
{
    // A Latin-1 document cannot hold any character above 0xFF. "€" gives none, while "é" is stored
    // as one byte.
    if (text.IsUtf8())
        return typed.toStdString();
    for (const QChar c : typed)
        if (c.unicode() > 0xFF)
            return std::nullopt;
    const QByteArray latin1 = typed.toLatin1();
    return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

// The selected lines, whole, or every line without a selection, each marked, as one edit.
void MarkSelectedLines(const Target& target, std::string_view prefix, std::string_view suffix,
                       bool caretToFirstLine)
{
    // With no selection, every line from 0 to the last is marked.
    std::optional<platform::WaitCursor> wait(std::in_place);
    try {
        platform::CodeMax& text = target.Text1();
        const platform::CodeMaxRange selection = text.GetSel(true);
        int first = 0;
        int last = text.LineCount() - 1;
        if (!selection.IsEmpty()) {
            first = selection.startLine;
            last = selection.endLine;
        }
        const CommandText lines(text, WholeLines(text, first, last));
        std::string marked = MarkLines(lines.View(), prefix, suffix);
        // A text that marking left unchanged is not written, so it leaves no undo step. The buffer
        // is still handed to ReuseResultText.
        if (marked != lines.View())
            lines.Write(text, marked);
        ReuseResultText(std::move(marked));
        if (caretToFirstLine)
            text.ExecuteCmd(Cmd::GotoLine, 0);
    } catch (...) {
        wait.reset();
        ShowProgramError();
    }
}

// A replace-all command: the whole text through the procedure, one edit when it changed
// something; the caret stays where it was.
Frame ReplaceAllFrame()
{
    // Quiet and in place: no pointer, no window, no go-to and no focus change. The caret returns
    // near where it was, and an unchanged text is not written.
    Frame frame;
    frame.waitPointer = false;
    frame.working = Working::None;
    frame.goToFirstLine = false;
    frame.keepCaret = true;
    frame.skipUnchanged = true;
    frame.caretAndFocus = false;
    return frame;
}

// Takes a plain function pointer. The lambdas passed in capture nothing, so they convert to it.
void RemoveEverywhere(Frame frame, std::string (*procedure)(std::string_view))
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    RunWholeText(*target, frame, [procedure](std::string_view text) { return NcResult::Ok(procedure(text)); });
}

char AxisLetter(qint16 value)
{
    // 0, 1 and 2 give 'X', 'Y' and 'Z'. Any other value gives '?'.
    return value >= 0 && value <= 2 ? static_cast<char>('X' + value) : '?';
}

}  // namespace

// The time, a blank and the date in the locale's short formats, inside round brackets. Every
// whitespace character, including a narrow no-break space, becomes an ASCII blank.
QString TimeDateStamp(const QDateTime& when, const QLocale& locale)
{
    QString stamp = QStringLiteral("(") + locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(" ") +
                    locale.toString(when.date(), QLocale::ShortFormat) + QStringLiteral(")");
    // Some locales put a narrow no-break space before "AM"/"PM": a program holds plain blanks.
    for (QChar& c : stamp)
        if (c.isSpace())
            c = QLatin1Char(' ');
    return stamp;
}

void InsertBlockSkipsCommand()
{
    if (const std::optional<Target> target = Target::Active())
        MarkSelectedLines(*target, "/", "", true);
}

void InsertCommentsCommand()
{
    // Each line goes between round brackets. The caret stays where the edit left it.
    if (const std::optional<Target> target = Target::Active())
        MarkSelectedLines(*target, "(", ")", false);
}

void InsertEndOfBlocksCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    QString answer = platform::InputBox(QStringLiteral("Enter End of Block Character"), Title, QString());
    // The blanks at both ends go; a tab or another character is the user's.
    while (answer.startsWith(QLatin1Char(' ')))
        answer.remove(0, 1);
    while (answer.endsWith(QLatin1Char(' ')))
        answer.chop(1);
    try {
        platform::CodeMax& text = target->Text1();
        if (answer.isEmpty()) {
            text.ExecuteCmd(Cmd::GotoLine, 0);
            text.SetFocus();
            return;
        }
        const std::optional<std::string> suffix = DocumentEncoded(text, answer);
        if (!suffix) {
            platform::MsgBox(QStringLiteral("The end of block text holds characters that this document cannot "
                                            "hold. The program was left unchanged."),
                             platform::vbCritical, Title);
            FocusBack(*target);
            return;
        }
        // The suffix is in the document's encoding, so the bytes written match the document's own
        // bytes.
        MarkSelectedLines(*target, "", *suffix, true);
    } catch (...) {
    }
    FocusBack(*target);
}

void InsertTimeDateCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    try {
        // The stamp goes in through SetSelText, at the selection. Any failure is ignored.
        target->Text1().SetSelText(TimeDateStamp(QDateTime::currentDateTime(), QLocale::system()));
    } catch (...) {
    }
}

void RemoveBlockSkipsCommand()
{
    // The in-place replace frame, with the slot marked Modified after a write.
    Frame frame = ReplaceAllFrame();
    frame.markModified = true;
    // Every "/" in the text goes, wherever it stands on a line.
    RemoveEverywhere(frame, [](std::string_view text) { return ReplaceAll(text, "/", ""); });
}

void RemoveCommentsCommand()
{
    Frame frame = ReplaceAllFrame();
    frame.markModified = true;
    // RemoveCommentBrackets runs over the whole text. A text it leaves unchanged is not written.
    RemoveEverywhere(frame, RemoveCommentBrackets);
}

void RemoveEndOfBlocksCommand()
{
    Frame frame = ReplaceAllFrame();
    frame.markModified = true;
    // Every "$" in the text goes, wherever it stands on a line.
    RemoveEverywhere(frame, [](std::string_view text) { return ReplaceAll(text, "$", ""); });
}

void SwitchXYZCommand(qint16& xSwitchValue, qint16& ySwitchValue, qint16& zSwitchValue)
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    bool cancelled = true;
    {
        // The dialog writes the chosen axes through these pointers into the caller's variables.
        // They keep their new values even when the edit is refused below.
        frmSwitchXYZ dialog(SwitchValues{&xSwitchValue, &ySwitchValue, &zSwitchValue}, MDIMain::Instance());
        const bool accepted = platform::ShowModal(dialog) == QDialog::Accepted;
        cancelled = DialogCancelled || !accepted;
        DialogCancelled = false;
    }
    FocusBack(*target);
    if (cancelled)
        return;
    // Each of X, Y and Z is mapped to the letter chosen for it. A mapping that sends two axes to
    // one letter is refused with a message.
    const AxisMap map{AxisLetter(xSwitchValue), AxisLetter(ySwitchValue), AxisLetter(zSwitchValue)};
    if (!map.IsPermutation()) {
        platform::MsgBox(QStringLiteral("Must have different axis"), platform::vbCritical, Title);
        FocusBack(*target);
        return;
    }
    // The identity map would change nothing, so no edit is made.
    if (map.IsIdentity())
        return;
    RunWholeText(*target, ReplaceAllFrame(),
                 [map](std::string_view text) { return NcResult::Ok(SwitchAxes(text, map)); });
}

void ChangeValueCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    {
        // The dialog is destroyed before focus goes back, so focus returns to the editor and not
        // to a closing window.
        frmChangeValue dialog(MDIMain::Instance());
        platform::ShowModal(dialog);
    }
    FocusBack(*target);
}

void ChangeValue(const QString& find, const QString& change)
{
    const std::optional<Target> target = Target::Active();
    // An empty find or change value does nothing.
    if (!target || find.isEmpty() || change.isEmpty())
        return;
    std::optional<std::string> findBytes;
    std::optional<std::string> changeBytes;
    try {
        findBytes = DocumentEncoded(target->Text1(), find);
        changeBytes = DocumentEncoded(target->Text1(), change);
    } catch (...) {
        return;
    }
    // A find value a Latin-1 document cannot encode cannot appear in it, so there is nothing to
    // replace.
    if (!findBytes)
        return;  // the document cannot hold it, so it holds no such value
    if (!changeBytes) {
        platform::MsgBox(QStringLiteral("The new value holds characters that this document cannot hold. "
                                        "The program was left unchanged."),
                         platform::vbCritical, Title);
        return;
    }
    // The lambda captures by reference. That is safe because RunWholeText calls it before
    // returning.
    RunWholeText(*target, ReplaceAllFrame(), [&](std::string_view text) {
        return NcResult::Ok(ReplaceAll(text, *findBytes, *changeBytes));
    });
}

void ShiftAddressCommand()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    bool accepted = false;
    {
        frmShiftAddress dialog(MDIMain::Instance());
        accepted = platform::ShowModal(dialog) == QDialog::Accepted;
    }
    FocusBack(*target);
    if (!accepted)
        return;
    // The offsets are read from the globals after the dialog was accepted. A shift of zero on all
    // three axes writes nothing.
    const AxisShift shift{XShiftValue, YShiftValue, ZShiftValue};
    if (shift.X == 0 && shift.Y == 0 && shift.Z == 0)
        return;
    Frame frame;
    frame.working = Working::None;
    frame.caretAndFocus = false;
    frame.skipUnchanged = true;
    frame.refusal = [](const NcError& error) { return ValueRefusalText(QStringLiteral("Shift Address"), error); };
    // A refusal puts the caret on the refused line. Focus returns to the text afterwards either
    // way.
    frame.caretToRefusal = true;
    RunWholeText(*target, frame, [shift](std::string_view text) { return ShiftAddresses(text, shift); });
    FocusBack(*target);
}

void CheckSyntax()
{
    const std::optional<Target> target = Target::Active();
    if (!target)
        return;
    // Only the Working window is used here: no wait pointer and no bulk flag.
    CommandScope scope(false, false);
    try {
        platform::CodeMax& text = target->Text1();
        text.ExecuteCmd(Cmd::GotoLine, 0);
        scope.ShowWorking();
        // The check reads the text through CommandText, so a document with lone CR breaks is
        // checked with CR LF breaks.
        const std::optional<SyntaxFault> fault = FindSyntaxFault(CommandText(target->Text1(), std::nullopt).View());
        scope.UnloadWorking();
        if (!fault) {
            platform::MsgBox(QStringLiteral("No syntax errors found."), platform::vbOKOnly, Title);
            FocusBack(*target);
            return;
        }
        // Comment-bracket faults get the exclamation icon. Every other fault gets a plain box.
        const int style = fault->kind == SyntaxFaultKind::CommentBrackets ? platform::vbExclamation : platform::vbOKOnly;
        platform::MsgBox(QString::fromStdString(SyntaxFaultMessage(*fault)), style, Title);
        platform::CodeMax& control = target->Text1();
        control.SetFocus();
        // The fault's line is clamped to the last line before the caret goes there and the line is
        // highlighted.
        const int line = static_cast<int>(std::min<std::int64_t>(fault->line, control.LineCount() - 1));
        control.ExecuteCmd(Cmd::GotoLine, line);
        control.SetHighlightedLine(line);
    } catch (...) {
        scope.Stop();
        ShowProgramError();
    }
}
