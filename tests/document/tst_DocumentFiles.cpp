// A document window's file against the world outside: a file the user may
// not write, a file another program changed after it was read, and a file
// too large for the memory, through the commands and keys the user uses.

#include "DocumentFixture.h"
#include "DocumentTestHelpers.h"
#include "platform/desktop/Clipboard.h"
#include "platform/files/MemoryRoom.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/KeptSave.h"
#include "platform/forms/WaitCursor.h"
#include "shell/MRecentFiles.h"
#include "shell/SaveMessages.h"
#include "support/CutShortCases.h"
#include "support/DesktopFont.h"
#include "support/SmallDisk.h"
#include "support/TestRegistry.h"
#include "support/Unprivileged.h"

#include "platform/desktop/Clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

using document_test::OpenFile;

namespace {

const QString ProgramError = QStringLiteral("Talvex Editor Program Error.");

struct stat StatusOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Sets a file's modification time (nanoseconds since 1970).
bool SetModified(const QString& path, qint64 ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

qint64 ModifiedNs(const QString& path)
{
    const struct stat st = StatusOf(path);
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The keyboard in the window's text, as after a click into it.
bool FocusText(frmNotePad& window)
{
    window.Text1()->SetFocus();
    return QTest::qWaitFor([&] { return window.Text1()->isAncestorOf(QApplication::focusWidget()); });
}

void PressCtrlS() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); }

// What the question about a cut-short save showed.
struct Asked {
    QString title;
    QString prompt;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // as seen, left to right
    QString focused;      // the button Enter would press
    bool waitPointer = false;
    bool closed = false;  // the answer closed the box
    QString said;         // the prompt as the user reads it
    QStringList lines;    // the prompt's lines, as laid out in the box
    QString copied;       // what Ctrl+C in the box put on the clipboard
};

// The lines of a label's text as it lays them out at its width; a line
// that another of its paragraph follows ends in "\n".
QStringList LaidOutLines(const QLabel& label)
{
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    if (Qt::mightBeRichText(label.text()) || label.textFormat() == Qt::RichText)
        document.setHtml(label.text());
    else
        document.setPlainText(label.text());
    document.setTextWidth(label.contentsRect().width() - 2 * label.margin());
    document.size();  // lays it out
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines << block.text().mid(line.textStart(), line.textLength()).remove(QChar(0x200B)).remove(QChar(0x2060))
                         + (i + 1 < layout->lineCount() ? QStringLiteral("\n") : QString());
        }
    }
    return lines;
}

// The lines broken elsewhere than after a "/", a blank or a line break of
// the text: in a word or a name.
QStringList BrokenInAWord(const QStringList& lines)
{
    QStringList broken;
    for (const QString& line : lines)
        if (line.endsWith(u'\n') && !line.endsWith(QStringLiteral("/\n")) && !line.endsWith(QStringLiteral(" \n"))
            && !line.endsWith(QString(QChar(QChar::LineSeparator)) + u'\n'))
            broken << line;
    return broken;
}

// Answers the question about a cut-short save as the user would: presses
// the button with that caption, or Escape when it is empty. What the box
// showed goes to `asked`; `before` runs first (the user's last moves).
platform::ScriptedAnswers::ModalScript Answer(const QString& caption, QList<Asked>& asked,
                                              std::function<void()> before = {})
{
    return [caption, &asked, before](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box == nullptr)
            return;
        box->show();
        QList<QAbstractButton*> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        Asked seen{box->windowTitle(), box->text(), box->icon(), {}, QString(), platform::IsWaitCursor(), false, {}, {}, {}};
        seen.said = QTextDocumentFragment::fromHtml(box->text()).toPlainText().remove(QChar(0x200B)).remove(QChar(0x2060));
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.lines = LaidOutLines(*label);
        for (QAbstractButton* button : buttons)
            seen.buttons.append(button->text());
        if (QPushButton* enter = box->defaultButton())
            seen.focused = enter->text();
        box->activateWindow();
        if (QTest::qWaitForWindowActive(box)) {
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            if (const QMimeData* data = platform::TheClipboard().mimeData())
                seen.copied = data->text();
        }
        asked.append(seen);
        if (before)
            before();
        if (caption.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        for (QAbstractButton* button : buttons)
            if (!caption.isEmpty() && button->text() == caption)
                button->click();
        asked.last().closed = !box->isVisible();
    };
}

const QString BeingSaved = QStringLiteral("The text being saved");
const QString Before = QStringLiteral("The text before that save");
const QString AsItIs = QStringLiteral("The file as it is");

}  // namespace

class TestDocumentFiles : public QObject {
    Q_OBJECT
private slots:
    // The texts checked are the suite's.
    void initTestCase() { SayFileTroublesInSuiteWords(); }
    // "Pelmar /f ro.nc" on a read-only program of the user's own in a folder
    // of theirs, a character changed, Ctrl+S: it was replaced (a new inode,
    // still 0444) without a word.
    void saveOverAReadOnlyFileIsRefused()
    {
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("ro.nc"));
        QVERIFY(WriteFileBytes(path, "O1000\r\nN10 G00 X1.\r\nM30\r\n"));
        QVERIFY(AsUnprivilegedUser::GiveToUser(folder.path()));
        QVERIFY(AsUnprivilegedUser::GiveToUser(path));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const ino_t inode = StatusOf(path).st_ino;
        QVERIFY(OpenFileInWindow(path, false));
        frmNotePad* window = fixture.Active();
        QVERIFY(FocusText(*window));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        QVERIFY(DocumentState[1].Modified);

        platform::ScriptedAnswers answers;
        {
            AsUnprivilegedUser user;
            REQUIRE_UNPRIVILEGED(user);
            PressCtrlS();
        }
        QCOMPARE(FileBytes(path), QByteArray("O1000\r\nN10 G00 X1.\r\nM30\r\n"));
        QCOMPARE(StatusOf(path).st_ino, inode);
        QCOMPARE(int(StatusOf(path).st_mode & 07777), 0444);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, ProgramError);
        QCOMPARE(answers.msgBoxes()[0].prompt,
                 QStringLiteral("Cannot write %1: Permission denied (the file %1 may not be written)").arg(path));
        QVERIFY(DocumentState[1].Modified);
        QVERIFY(window->Text1()->Modified());
    }

    // A save in place cut short (Pelmar killed, the power lost) left the
    // program part new, part old. Opening it reads it as it is and asks
    // which text it is to hold, saying what each choice writes; either text
    // is written by a normal save and the window shows it, unmodified, its
    // caret on its line, and the status line says what was written; the file
    // as it is (also Escape) keeps both texts and is not asked about again.
    // Seen at 12 pt, with a long name: the paths break only between names.
    void cutShortSaveIsSettledThroughTheQuestion_data()
    {
        QTest::addColumn<QString>("answer");  // a button's caption, or "" for Escape
        QTest::addColumn<bool>("rewritten");  // another program wrote the file after the cut
        QTest::addColumn<QString>("holds");   // "new", "old" or "as it is"
        QTest::addColumn<int>("caretLine");   // where the user put the caret before answering
        QTest::newRow("the text being saved") << BeingSaved << false << "new" << 3;
        QTest::newRow("the text before that save") << Before << false << "old" << 3;
        QTest::newRow("the file as it is") << AsItIs << false << "as it is" << 3;
        QTest::newRow("Escape") << QString() << false << "as it is" << 3;
        QTest::newRow("changed since, the text before that save") << Before << true << "old" << 0;
        QTest::newRow("changed since, the file as it is") << AsItIs << true << "as it is" << 0;
    }
    void cutShortSaveIsSettledThroughTheQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, rewritten);
        QFETCH(QString, holds);
        QFETCH(int, caretLine);
        const DesktopFontSize font(12);
        cut_short::KeptFolders folders;
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        cut_short::Case left;
        const QString name = QStringLiteral("fourth-axis-finishing-pass-of-the-turbine-housing-op20.nc");
        QVERIFY(left.Leave(fixture.Path(name), int(rewritten ? cut_short::Left::Rewritten : cut_short::Left::Torn)));
        const auto& [path, old, next, theirs, torn, found, said] = left;
        const QStringList keptBefore = folders.Kept();

        platform::ScriptedAnswers answers;
        QList<Asked> asked;
        frmNotePad* window = nullptr;
        answers.scriptModal(Answer(answer, asked, [&] {
            window = fixture.Active();
            if (caretLine > 0)
                window->Text1()->SetSel({caretLine, 2, caretLine, 2}, true);
        }));
        QVERIFY(OpenFileInWindow(path, false));
        QTRY_COMPARE(asked.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QCOMPARE(asked[0].title, QStringLiteral("Talvex Editor"));
        const QString read = asked[0].said;
        // What happened, naming the file and both copies: a name wider than
        // the box (the copies' at 12 pt on this screen) is cut in its middle.
        QVERIFY2(read.startsWith(QStringLiteral("A save of %1 on ").arg(path)), qPrintable(read));
        QVERIFY2(read.contains(QStringLiteral(" may be part old, part new: ")), qPrintable(read));
        for (const QString& copy : {found.newCopy, found.oldCopy})
            QVERIFY2(read.contains(QFileInfo(copy).path() + u'/') && read.contains(QFileInfo(copy).fileName().right(24)),
                     qPrintable(read));
        // A question, and what each answer writes: the two texts go over the file.
        QVERIFY2(read.contains(QStringLiteral("\nWhich text should the file hold?\n")), qPrintable(read));
        QVERIFY2(read.contains(BeingSaved + QStringLiteral(" writes the text that save was writing over the file.")),
                 qPrintable(read));
        QVERIFY2(read.contains(Before + QStringLiteral(" writes the text the file held before that save over the file.")),
                 qPrintable(read));
        QVERIFY2(read.contains(AsItIs + QStringLiteral(" writes nothing")), qPrintable(read));
        // The long paths wrap, each only after a "/".
        QVERIFY2(asked[0].lines.filter(QStringLiteral("/\n")).size() >= 2, qPrintable(asked[0].lines.join(u'|')));
        QVERIFY2(BrokenInAWord(asked[0].lines).isEmpty(), qPrintable(BrokenInAWord(asked[0].lines).join(u'|')));
        QVERIFY2(read.contains(QStringLiteral("/fourth-axis-finishing-pass-of-the-turbine-housing-op20.nc on ")),
                 qPrintable(read));
        // Copied, each path is whole and as it is, to be pasted where a path is wanted.
        for (const QString& copy : {path, found.newCopy, found.oldCopy})
            QVERIFY2(asked[0].copied.contains(copy), qPrintable(asked[0].copied));
        QVERIFY2(asked[0].copied.contains(QStringLiteral("\nWhich text should the file hold?\n")),
                 qPrintable(asked[0].copied));
        QCOMPARE(asked[0].icon, QMessageBox::Warning);
        QCOMPARE(asked[0].buttons, (QStringList{BeingSaved, Before, AsItIs}));
        // Enter changes nothing: either text would drop what the file holds.
        QCOMPARE(asked[0].focused, AsItIs);
        QVERIFY(!asked[0].waitPointer);
        QVERIFY(asked[0].closed);

        const QByteArray expected = holds == QLatin1String("new") ? next : holds == QLatin1String("old") ? old : torn;
        QCOMPARE(FileBytes(path), expected);
        QVERIFY(window != nullptr);
        QCOMPARE(window->Text1()->Text(), QString::fromLatin1(expected));
        QVERIFY(!window->Text1()->Modified());
        QVERIFY(!DocumentState[1].Modified);
        QCOMPARE(window->Text1()->GetSel(false).endLine, caretLine);
        QCOMPARE(fixture.main->lblTotalLines->text(),
                 QStringLiteral("Total Lines: %1").arg(QString::fromLatin1(expected).count(u'\n') + 1));
        // The user types on in the document.
        QTRY_VERIFY(window->Text1()->isAncestorOf(QApplication::focusWidget()));
        // The status line says what the file holds now.
        const QString done = holds == QLatin1String("new")   ? QStringLiteral("Wrote the text being saved into %1.")
                             : holds == QLatin1String("old") ? QStringLiteral("Wrote the text before that save into %1.")
                                                             : QStringLiteral("Nothing was written: %1 stays as it is.");
        QCOMPARE(fixture.main->lblMessage->toolTip(), done.arg(path));
        QVERIFY(fixture.main->lblMessage->isVisible());
        QVERIFY(fixture.main->lblMessage->width() > fixture.main->lblTotalLines->width());
        // Cut in the middle where it does not fit: what was done stays in sight.
        QVERIFY2(fixture.main->lblMessage->text().startsWith(done.left(done.indexOf(u'%'))),
                 qPrintable(fixture.main->lblMessage->text()));
        if (holds == QLatin1String("as it is")) {
            QCOMPARE(folders.Kept(), keptBefore);
            QCOMPARE(FileBytes(found.newCopy), next);
            QCOMPARE(FileBytes(found.oldCopy), old);
        } else {
            QCOMPARE(folders.Kept(), QStringList());
        }

        // The next open asks nothing, whatever was chosen.
        QVERIFY(UnloadDocument(*window, vbFormCode, false));
        QVERIFY(OpenFileInWindow(path, false));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QCOMPARE(FileBytes(path), expected);
    }

    // The chosen text cannot be written (the disk is full): the file stays
    // as it was, the window too, and the message says why and where both
    // texts are kept.
    void chosenTextThatCannotBeWrittenLosesNothing()
    {
        SmallDisk disk(256 * 1024);
        REQUIRE_SMALL_DISK(disk);
        cut_short::KeptFolders folders;
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        cut_short::Case left;
        // Longer than the file: written in place, it needs room the disk has not.
        left.next += cut_short::Program("3.5");
        QVERIFY(left.Leave(disk.path(QStringLiteral("torn.nc")), int(cut_short::Left::Torn)));
        const auto& [path, old, next, theirs, torn, found, toSay] = left;

        platform::ScriptedAnswers answers;
        QList<Asked> asked;
        answers.scriptModal(Answer(BeingSaved, asked, [&] { disk.fillLeaving(0); }));
        QVERIFY(OpenFileInWindow(path, false));
        QTRY_COMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(asked.size(), 1);
        const QString said = answers.msgBoxes()[0].prompt;
        QVERIFY2(said.contains(path) && said.contains(QStringLiteral("No space left on device"))
                     && said.contains(found.newCopy) && said.contains(found.oldCopy),
                 qPrintable(said));
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbExclamation);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor"));
        QCOMPARE(fixture.main->lblMessage->toolTip(),
                 QStringLiteral("Writing the text being saved into %1 failed; the file is as it was.").arg(path));
        QCOMPARE(FileBytes(path), torn);
        QCOMPARE(fixture.Active()->Text1()->Text(), QString::fromLatin1(torn));
        QCOMPARE(FileBytes(found.newCopy), next);
        QCOMPARE(FileBytes(found.oldCopy), old);
        // Nothing was settled: the next open asks again.
        QCOMPARE(platform::LookForKeptSaveUnreported(path).kind, platform::RecoveryOutcome::Kind::CutShort);
    }

    // A file named at start is read before the main window shows: the
    // question waits for it, so that it is asked over the editor.
    void questionWaitsForTheMainWindow()
    {
        cut_short::KeptFolders folders;
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        cut_short::Case left;
        QVERIFY(left.Leave(fixture.Path(QStringLiteral("torn.nc")), int(cut_short::Left::Torn)));
        fixture.main->hide();
        platform::ScriptedAnswers answers;
        QList<Asked> asked;
        bool mainShown = false;
        answers.scriptModal(Answer(AsItIs, asked, [&] { mainShown = fixture.main->isVisible(); }));
        QVERIFY(OpenFileInWindow(left.path, false));
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(asked.size(), 0);
        fixture.main->show();
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(mainShown);
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // A file opened in two windows before the question was answered is
    // asked about once: the second question would be about a settled save.
    void fileOpenedTwiceIsAskedAboutOnce()
    {
        cut_short::KeptFolders folders;
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        cut_short::Case left;
        QVERIFY(left.Leave(fixture.Path(QStringLiteral("torn.nc")), int(cut_short::Left::Torn)));
        const QString path = left.path;
        const QByteArray old = left.old;
        platform::ScriptedAnswers answers;
        QList<Asked> asked;
        answers.scriptModal(Answer(Before, asked));
        QVERIFY(OpenFileInWindow(path, false));
        QVERIFY(OpenFileInWindow(path, false));
        QTRY_COMPARE(asked.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QCOMPARE(FileBytes(path), old);
        // Both windows show the text chosen.
        QCOMPARE(fixture.Window(1)->Text1()->Text(), QString::fromLatin1(old));
        QCOMPARE(fixture.Window(2)->Text1()->Text(), QString::fromLatin1(old));
    }

    // Another file now has the name of a file whose save was cut short (the
    // torn one moved away): it opens as it is, and a warning names both kept
    // texts; nothing is offered to write, as they are another file's.
    void newFileAtTheNameOfACutShortSaveIsOnlySaid()
    {
        cut_short::KeptFolders folders;
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        cut_short::Case left;
        QVERIFY(left.Leave(fixture.Path(QStringLiteral("torn.nc")), int(cut_short::Left::Torn)));
        const QString path = left.path;
        const platform::RecoveryOutcome found = left.found;
        QVERIFY(QFile::remove(path));
        const QByteArray fresh("O3000\r\nN10 G00 X9.\r\nM30\r\n");
        QVERIFY(WriteFileBytes(path, fresh));
        const QStringList kept = folders.Kept();
        platform::ScriptedAnswers answers;
        QVERIFY(OpenFileInWindow(path, false));
        QTRY_COMPARE(answers.msgBoxes().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.modals().size(), 0);
        const QString said = answers.msgBoxes()[0].prompt;
        QVERIFY2(said.contains(found.newCopy) && said.contains(found.oldCopy), qPrintable(said));
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbExclamation);
        QCOMPARE(FileBytes(path), fresh);
        QCOMPARE(fixture.Active()->Text1()->Text(), QString::fromLatin1(fresh));
        QCOMPARE(folders.Kept(), kept);
    }

    // A save in place that finished but was killed before its kept texts
    // went: the file holds the text saved, and nothing is said.
    void finishedSaveSaysNothing()
    {
        cut_short::KeptFolders folders;
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        cut_short::Case left;
        QVERIFY(left.Leave(fixture.Path(QStringLiteral("saved.nc")), int(cut_short::Left::Finished)));
        platform::ScriptedAnswers answers;
        QVERIFY(OpenFileInWindow(left.path, false));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answers.modals().size(), 0);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QCOMPARE(FileBytes(left.path), left.next);
        QCOMPARE(folders.Kept(), QStringList());
    }

    // A CAM post-processor wrote the program again after it was opened (or
    // saved): the next save overwrote its work without a question.
    void fileChangedByAnotherProgramIsOverwrittenOnlyWhenAsked_data()
    {
        QTest::addColumn<QByteArray>("theirs");  // what the other program wrote; empty: nothing
        QTest::addColumn<bool>("sameTime");      // it gave the file its old modification time back
        QTest::addColumn<int>("answer");         // to the question; 0: none is asked
        QTest::addColumn<bool>("close");         // saved by the close question, not by Ctrl+S
        const QByteArray rewritten("O1000\r\nN10 G00 X1.\r\nN20 G01 Z-2.\r\nM30\r\n");
        QTest::newRow("unchanged: no question") << QByteArray() << false << 0 << false;
        QTest::newRow("rewritten, No") << rewritten << false << platform::vbNo << false;
        QTest::newRow("rewritten, Yes") << rewritten << false << platform::vbYes << false;
        QTest::newRow("same size, later time") << QByteArray("%O1000\r\nN10 G00 X2.\r\n") << false << platform::vbNo
                                               << false;
        QTest::newRow("other size, same time") << rewritten << true << platform::vbNo << false;
        // Rewritten in place with its old size and time (a post-processor that
        // sets the time back): only the status-change time tells.
        QTest::newRow("same size, same time") << QByteArray("%O1000\r\nN10 G00 X2.\r\n") << true << platform::vbNo
                                              << false;
        QTest::newRow("closing, No") << rewritten << false << platform::vbNo << true;
    }
    void fileChangedByAnotherProgramIsOverwrittenOnlyWhenAsked()
    {
        QFETCH(QByteArray, theirs);
        QFETCH(bool, sameTime);
        QFETCH(int, answer);
        QFETCH(bool, close);
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        frmNotePad* window = OpenFile(fixture, QStringLiteral("post.nc"), "O1000\r\nN10 G00 X1.\r\n");
        QVERIFY(window != nullptr);
        const QString path = fixture.Path(QStringLiteral("post.nc"));
        QVERIFY(FocusText(*window));
        platform::ScriptedAnswers answers;
        // Saved once: what was saved is what the next save compares with.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Percent);
        PressCtrlS();
        QCOMPARE(FileBytes(path), QByteArray("%O1000\r\nN10 G00 X1.\r\n"));
        QCOMPARE(answers.msgBoxes().size(), 0);

        if (!theirs.isEmpty()) {
            const qint64 before = ModifiedNs(path);
            QVERIFY(WriteFileBytes(path, theirs));
            QVERIFY(SetModified(path, sameTime ? before : before + qint64(2000000000)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Percent);
        const QByteArray ours("%%O1000\r\nN10 G00 X1.\r\n");
        if (close) {
            answers.answerMsgBox(platform::vbYes);  // Do you want to save the changes?
            answers.answerMsgBox(answer);
            window->mnuFClose_Click();
        } else {
            if (answer != 0)
                answers.answerMsgBox(answer);
            PressCtrlS();
        }
        const QString question = path + QStringLiteral(" was changed by another program after it was opened or "
                                                       "last saved here.\r\n\r\nDo you want to overwrite it? The "
                                                       "other program's changes will be lost.");
        if (answer == 0) {
            QCOMPARE(answers.msgBoxes().size(), 0);
        } else {
            QCOMPARE(answers.msgBoxes().size(), close ? 2 : 1);
            QCOMPARE(answers.msgBoxes().last().prompt, question);
            QCOMPARE(answers.msgBoxes().last().style,
                     platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2);
        }
        QCOMPARE(answers.pendingCount(), 0);
        if (answer == platform::vbNo) {
            // Nothing saved: their file stays, the document keeps its changes and its window.
            QCOMPARE(FileBytes(path), theirs);
            QVERIFY(DocumentState[1].Modified);
            QVERIFY(window->Text1()->Modified());
            QCOMPARE(OpenDocumentCount(), 1);
        } else {
            QCOMPARE(FileBytes(path), ours);
            QVERIFY(!DocumentState[1].Modified);
        }
    }

    // "Pelmar /f" on a 5 GB file took 10.5 GB of memory and went on reading;
    // running out would take every open document's changes with it. The
    // file is refused before a byte is read, by its size, also by Insert File.
    void fileTooLargeForTheMemoryIsRefusedBeforeReading()
    {
        DocumentFixture fixture;
        frmNotePad* first = OpenFile(fixture, QStringLiteral("a.nc"), "N10 G00\r\n");
        QVERIFY(first != nullptr);
        first->Text1()->AddText(QStringLiteral("(UNSAVED)"));
        const QString big = fixture.Path(QStringLiteral("BIG.NC"));
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(6) << 30));  // sparse: no disk is used
        }
        platform::SetAvailableMemoryForTests(qint64(8) << 30);
        platform::ScriptedAnswers answers;
        const bool opened = OpenFileInWindow(big, false);
        answers.scriptModal(ChooseFiles(fixture.Folder(), {"BIG.NC"}));
        first->mnuInsertFile_Click();
        platform::SetAvailableMemoryForTests(-1);

        QVERIFY(!opened);
        QCOMPARE(answers.msgBoxes().size(), 2);
        for (const auto& box : answers.msgBoxes()) {
            QCOMPARE(box.title, ProgramError);
            QVERIFY2(box.prompt.startsWith(QStringLiteral("The file %1 is too large to be read: it has "
                                                          "6,442,450,944 bytes (6.0 GB)")
                                               .arg(big)),
                     qPrintable(box.prompt));
            QVERIFY2(box.prompt.contains(QStringLiteral("8.0 GB is available")), qPrintable(box.prompt));
        }
        QCOMPARE(OpenDocumentCount(), 1);
        QCOMPARE(first->Text1()->Text(), QStringLiteral("(UNSAVED)N10 G00\r\n"));
        QVERIFY(DocumentState[1].Modified);
    }

    // Every way Pelmar reads a file asks about a cut-short save of it, once,
    // after the read and with the normal pointer; the file is read as it is.
    void everyWayOfOpeningAsksAboutACutShortSave_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("rewritten");
        for (const char* way : {"File > Open", "/f", "hand-over", "recent file", "drop", "Insert File"})
            QTest::newRow(way) << QString::fromLatin1(way) << false;
        QTest::newRow("File > Open, changed since") << QStringLiteral("File > Open") << true;
        QTest::newRow("Insert File, changed since") << QStringLiteral("Insert File") << true;
    }
    void everyWayOfOpeningAsksAboutACutShortSave()
    {
        QFETCH(QString, way);
        QFETCH(bool, rewritten);
        cut_short::KeptFolders folders;
        DocumentFixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(fixture.main.get()));
        if (way == QLatin1String("Insert File"))
            fixture.main->mnuNew_Click();
        cut_short::Case left;
        QVERIFY(left.Leave(fixture.Path(QStringLiteral("torn.nc")), int(rewritten ? cut_short::Left::Rewritten
                                                                                   : cut_short::Left::Torn)));
        const auto& [path, old, next, theirs, now, found, said] = left;

        platform::ScriptedAnswers answers;
        QList<Asked> asked;
        // The dialog that chooses the file comes first, the question after the read.
        const bool chosen = way == QLatin1String("File > Open") || way == QLatin1String("Insert File");
        if (chosen)
            answers.scriptModal(ChooseFiles(fixture.Folder(), {"torn.nc"}));
        answers.scriptModal(Answer(AsItIs, asked));
        if (way == QLatin1String("File > Open")) {
            fixture.main->mnuOpen->trigger();
        } else if (way == QLatin1String("/f")) {
            fixture.main->ApplyCommandLine(QStringLiteral("/f ") + path);
        } else if (way == QLatin1String("hand-over")) {
            fixture.main->TakeHandedOverCommand({QStringLiteral("/f"), path});
        } else if (way == QLatin1String("recent file")) {
            UpdateRecentFiles(path);
            fixture.main->mnuRecentFile[1]->trigger();
        } else if (way == QLatin1String("drop")) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(fixture.main.get(), &enter);
            QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(fixture.main.get(), &drop);
        } else {
            fixture.Active()->mnuInsertFile->trigger();
        }
        QTRY_COMPARE(asked.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QVERIFY2(asked[0].said.contains(path), qPrintable(asked[0].prompt));
        QVERIFY2(asked[0].said.contains(found.newCopy) && asked[0].said.contains(found.oldCopy),
                 qPrintable(asked[0].said));
        QCOMPARE(asked[0].icon, QMessageBox::Warning);
        QVERIFY(!asked[0].waitPointer);
        QCOMPARE(answers.pendingCount(), 0);
        QCOMPARE(FileBytes(path), now);
        // The document holds the file as it is (inserted: among the text).
        const QString text = fixture.Active()->Text1()->Text();
        const bool inserted = way == QLatin1String("Insert File");
        QVERIFY2(inserted ? text.contains(QString::fromLatin1(now)) : text == QString::fromLatin1(now),
                 qPrintable(text.left(200)));
        QCOMPARE(FileBytes(found.oldCopy), old);
        QCOMPARE(FileBytes(found.newCopy), next);
    }
};

REGISTER_TEST(TestDocumentFiles);
#include "tst_DocumentFiles.moc"
