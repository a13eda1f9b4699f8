/*
 * Exercises the shell's small forms and helpers: the file-existence check, the program-error box,
 * form centring, the non-modal working window, the tip-of-the-day form, and the common-dialog
 * object's filter translation and modal runs. Tests that touch files build a ShellFixture, whose
 * program folder is where frmTip finds TIPOFDAY.TXT. A ScriptedAnswers object records each message
 * box and modal dialog shown while it lives. It hands each modal to the next callback queued with
 * scriptModal, in queue order, so a test can both drive a dialog and check what was shown.
 */
#include "ShellFixture.h"
#include "support/TestRegistry.h"
#include "platform/forms/Error.h"
#include "platform/forms/ScriptedAnswers.h"
#include "shell/CommonDialogObject.h"
#include "shell/MDIMain.h"
#include "shell/basFileDialogs.h"
#include "shell/frmMsg.h"
#include "shell/frmTip.h"
#include "support/DesktopFont.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using platform::ScriptedAnswers;

class TestForms : public QObject {
    Q_OBJECT
private slots:
    // FileExists is true only for a file that is there: the empty path, a blank one, the folder
    // with or without a trailing slash, a missing name and drive-style paths all give false.
    void fileExists()
    {
        ShellFixture fixture;
        const QString file = fixture.ProgramPath(QStringLiteral("part.nc"));
        ShellFixture::WriteBytes(file, "G0 X0\r\n");
        QVERIFY(FileExists(file));
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(QStringLiteral("   ")));
        QVERIFY(!FileExists(fixture.ProgramFolder() + QLatin1Char('/')));
        QVERIFY(!FileExists(fixture.ProgramFolder()));                        // a folder
        QVERIFY(!FileExists(fixture.ProgramPath(QStringLiteral("none.nc"))));
        QVERIFY(!FileExists(QStringLiteral("A:")));
        QVERIFY(!FileExists(QStringLiteral("C:\\")));
    }

    void programErrorBox()
    {
        ScriptedAnswers answers;
        // ShowProgramError takes no argument and is called inside catch (...), so it works from
        // the exception being handled: a platform::Error gives its description as the prompt, a
        // standard exception its what() text, each in one critical box.
        try {
            throw platform::Error(9, QStringLiteral("Subscript out of range"));
        } catch (...) {
            ShowProgramError();
        }
        try {
            throw std::runtime_error("plain failure");
        } catch (...) {
            ShowProgramError();
        }
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("Subscript out of range"));
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbCritical);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        QCOMPARE(answers.msgBoxes()[1].prompt, QStringLiteral("plain failure"));
    }

    void centerForm()
    {
        QWidget reference;
        reference.setGeometry(100, 100, 600, 400);
        QWidget form;
        form.resize(200, 100);
        CenterForm(reference, form);
        // The form's centre meets the reference's: x = 100 + (600 - 200) / 2 = 300, y = 100 + (400
        // - 100) / 2 = 250.
        QCOMPARE(form.pos(), QPoint(100 + (600 - 200) / 2, 100 + (400 - 100) / 2));

        // Taller and wider than the reference at the screen's corner: top and left 0.
        reference.setGeometry(0, 0, 300, 200);
        form.resize(500, 400);
        CenterForm(reference, form);
        // Plain centring would give (300 - 500) / 2 = -100 and (200 - 400) / 2 = -100, so the
        // position is held at 0 on both axes rather than going negative.
        QCOMPARE(form.pos(), QPoint(0, 0));
    }

    void workingWindow()
    {
        ShellFixture fixture;
        MDIMain main;
        main.setGeometry(50, 50, 700, 500);
        main.show();
        // frmMsg is driven through its statics: Show loads and shows the window, Loaded returns
        // it, and after Unload Loaded gives null; the main window is shown first because the
        // working window is centred on its frame.
        frmMsg::Show();
        frmMsg* window = frmMsg::Loaded();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Talvex Editor"));
        QCOMPARE(window->lblMsg->text(), QStringLiteral("Working..."));
        const QPoint centre = main.frameGeometry().center();
        // Within the width of a window frame, which is only known once shown.
        QVERIFY(qAbs(window->frameGeometry().center().x() - centre.x()) <= 4);
        QVERIFY(qAbs(window->frameGeometry().center().y() - centre.y()) <= 4);
        frmMsg::Unload();
        QVERIFY(frmMsg::Loaded() == nullptr);
        frmMsg::Unload();   // a second unload is harmless
    }

    void tipOfTheDay()
    {
        ShellFixture fixture;
        const QString tips = fixture.ProgramPath(QStringLiteral("TIPOFDAY.TXT"));

        // No file: the label tells how to make one.
        {
            // frmTip reads TIPOFDAY.TXT from the program folder while it is built, so each block
            // writes the file first and then makes a new form.
            frmTip tip;
            QCOMPARE(tip.windowTitle(), QStringLiteral("Tip of the Day"));
            QCOMPARE(tip.Label1->text(), QStringLiteral("Did you know..."));
            QCOMPARE(tip.lblTipText->text(),
                     QStringLiteral("That the Tip of Day file was not found? \r\n\r\nCreate a text file named "
                                    "TIPOFDAY.TXT using NotePad with 1 tip per line. Then place it in the same "
                                    "directory as the application. "));
        }
        // One tip: shown every time.
        ShellFixture::WriteBytes(tips, "Only tip\r\n");
        {
            frmTip tip;
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(tip.lblTipText->text(), QStringLiteral("Only tip"));
                tip.cmdNextTip->click();
            }
        }
        // An empty file loads but shows nothing.
        ShellFixture::WriteBytes(tips, "");
        {
            frmTip tip;
            const QString before = tip.lblTipText->text();
            // LoadTips reports true for a file that opens even when it holds no lines; with
            // nothing to show, the label keeps the text the constructor left and CurrentTip stays
            // at 1.
            QVERIFY(tip.LoadTips(tips));
            QCOMPARE(tip.Tips().size(), 0);
            QCOMPARE(tip.lblTipText->text(), before);
            QCOMPARE(tip.CurrentTip, 1);
        }
        // Every tip comes up, lines without CR too, empty lines count.
        ShellFixture::WriteBytes(tips, "first\r\n\r\nthird\nfourth");
        {
            frmTip tip;
            // Lines break at CRLF or at a bare LF, an empty line is a tip of its own, and the last
            // line needs no terminator and leaves no empty tip after it.
            QCOMPARE(tip.Tips(), (QStringList{"first", "", "third", "fourth"}));
            QSet<int> seen;
            // The order Next Tip goes in is not pinned down here, so the test asks only that
            // CurrentTip, counted from 1, stays within 1 to 4 and that 200 clicks reach all four.
            for (int i = 0; i < 200; ++i) {
                tip.cmdNextTip->click();
                QVERIFY(tip.CurrentTip >= 1 && tip.CurrentTip <= 4);
                seen.insert(tip.CurrentTip);
            }
            QCOMPARE(seen.size(), 4);
        }
    }

    // Every tip of the shipped file shows whole at the desktop's font sizes,
    // though Next Tip never resizes the window; a tip longer than any sensible
    // one scrolls, in a window that still fits the screen.
    void tipShownWhole_data()
    {
        QTest::addColumn<int>("points");  // the desktop's font size (0: as it is)
        QTest::addColumn<bool>("overlong");
        for (const int points : {0, 11, 12})
            QTest::addRow("%d pt", points) << points << false;
        QTest::newRow("12 pt, with an overlong tip") << 12 << true;
    }
    void tipShownWhole()
    {
        QFETCH(int, points);
        QFETCH(bool, overlong);
        ShellFixture fixture;
        const QString tips = fixture.ProgramPath(QStringLiteral("TIPOFDAY.TXT"));
        // The shipped tip file comes from the source tree named by TALVEX_SOURCE_DIR; if the
        // variable is unset or the file absent, the copy fails and the row stops here.
        QVERIFY(QFile::copy(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/resources/TIPOFDAY.TXT"), tips));
        if (overlong) {
            QFile file(tips);
            QVERIFY(file.open(QIODevice::Append));
            // The extra line is appended last: 150 copies of a 17-character phrase, 2550
            // characters, so it is the final tip.
            file.write(QByteArray("Spindle and feed ").repeated(150) + "\r\n");
        }
        // Held for the rest of the row, so the form below is built and laid out at that font size.
        DesktopFontSize font(points);
        frmTip tip;
        tip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tip));
        // Recorded once the window is exposed; every tip must then show at this same size.
        const QSize size = tip.size();
        for (int n = 1; n <= tip.Tips().size(); ++n) {
            tip.CurrentTip = n;
            tip.DisplayCurrentTip();
            QCoreApplication::processEvents();
            QCOMPARE(tip.size(), size);
            // The part of the label on show, and the height its text needs.
            const int shown = tip.lblTipText->visibleRegion().boundingRect().height();
            const int needed = tip.lblTipText->heightForWidth(tip.lblTipText->width());
            const QString what = QStringLiteral("tip %1 needs %2 px, shows %3: %4")
                                     .arg(n)
                                     .arg(needed)
                                     .arg(shown)
                                     .arg(tip.lblTipText->text().left(40));
            QScrollBar* bar = nullptr;
            for (QScrollBar* each : tip.findChildren<QScrollBar*>())
                if (each->isVisible())
                    bar = each;
            if (overlong && n == tip.Tips().size()) {
                // The whole text is laid out, to be scrolled through.
                QVERIFY2(bar != nullptr && bar->maximum() > 0, qPrintable(what));
                // The label keeps the full height its text needs inside the scrolled area, while
                // the frame stays within the screen's available geometry.
                QVERIFY2(tip.lblTipText->height() >= needed, qPrintable(what));
                QVERIFY(tip.screen()->availableGeometry().contains(tip.frameGeometry()));
            } else {
                QVERIFY2(needed <= shown, qPrintable(what));
                QVERIFY2(bar == nullptr, qPrintable(what));
            }
        }
    }

    void tipCheckBoxLastsForTheRun()
    {
        ShellFixture fixture;
        ShowTipsAtStartup = false;
        {
            frmTip tip;
            QVERIFY(!tip.chkLoadTipsAtStartup->isChecked());
            // ShowTipsAtStartup is shared state: clicking the box sets it at once, before OK is
            // pressed, and the next form built reads it back as checked, so it is put back to
            // false at the end for the tests that follow.
            tip.chkLoadTipsAtStartup->click();
            QVERIFY(ShowTipsAtStartup);
            tip.cmdOK->click();
            QCOMPARE(tip.result(), int(QDialog::Accepted));
        }
        frmTip again;
        QVERIFY(again.chkLoadTipsAtStartup->isChecked());
        ShowTipsAtStartup = false;
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Each description|pattern pair becomes one name filter: the description's own bracketed
        // list is dropped, a space goes before the new one, each pattern is joined by its
        // upper-case form, semicolons become spaces, *.* becomes *, a description with no pattern
        // gets (*), and an empty string gives no filters; NC (*.nc;*.tap)|*.nc;*.tap gives NC
        // (*.nc *.NC *.tap *.TAP).
        QTest::newRow("save as") << "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"
                                 << QStringList{"Text Files (*.txt *.TXT)", "All Files (*)"};
        QTest::newRow("no pattern list in description") << "Bolt|*.blt" << QStringList{"Bolt (*.blt *.BLT)"};
        QTest::newRow("description glued to patterns") << "APTCL Files(*.apt)|*.apt"
                                                        << QStringList{"APTCL Files (*.apt *.APT)"};
        QTest::newRow("several patterns") << "NC (*.nc;*.tap)|*.nc;*.tap"
                                          << QStringList{"NC (*.nc *.NC *.tap *.TAP)"};
        QTest::newRow("odd part count") << "Text|*.txt|Lonely" << QStringList{"Text (*.txt *.TXT)", "Lonely (*)"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(CommonDialogObject::NameFilters(filter), expected);
    }

    void dialogOkGivesPathAndFilter()
    {
        ShellFixture fixture;
        const QString file = fixture.ProgramPath(QStringLiteral("PART.NC"));
        ShellFixture::WriteBytes(file, "%\r\n");
        ScriptedAnswers answers;
        QString titleSeen;
        QString filterSeen;
        answers.scriptModal([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            titleSeen = files.windowTitle();
            filterSeen = files.selectedNameFilter();
            // nameFilters() counts from 0, so at(4) is the fifth pair, NC Code, which FilterIndex
            // reports back as 5 after OK; FilterIndex(6) had opened the dialog on the sixth, All
            // Files, seen here as filterSeen.
            files.selectNameFilter(files.nameFilters().at(4));
            files.selectFile(file);
            dialog.accept();   // the file dialog's own accept
        });
        CommonDialogObject dialog;
        dialog.DialogTitle(QStringLiteral("File Insert Open"));
        dialog.CancelError(true);
        dialog.Flags(0x1800);
        dialog.InitDir(fixture.ProgramFolder());
        dialog.Filter(QStringLiteral("APTCL Files(*.apt)|*.apt|Backup Files(*.bak)|*.bak|List Files (*.lst)|*.lst|"
                                     "Okuma Files (*.min)|*.min|NC Code(*.nc)|*.nc|All Files (*.*)|*.*"));
        dialog.FilterIndex(6);
        dialog.ShowOpen();
        QCOMPARE(titleSeen, QStringLiteral("File Insert Open"));
        QCOMPARE(filterSeen, QStringLiteral("All Files (*)"));
        QCOMPARE(dialog.FileName(), file);
        QCOMPARE(dialog.FilterIndex(), 5);
        QCOMPARE(dialog.Flags() & CommonDialogObject::cdlOFNReadOnly, 0);
    }

    void dialogCancel()
    {
        ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) { dialog.reject(); });
        answers.scriptModal([](QDialog& dialog) { dialog.reject(); });
        CommonDialogObject dialog;
        dialog.FileName(QStringLiteral("Editor4.cnc"));
        dialog.Filter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
        dialog.FilterIndex(2);
        dialog.CancelError(true);
        // With CancelError on, a rejected save dialog throws platform::Error numbered 20001
        // instead of returning.
        try {
            dialog.ShowSave();
            QFAIL("Cancel raised nothing");
        } catch (const platform::Error& error) {
            QCOMPARE(error.number(), 20001);
        }
        dialog.CancelError(false);
        dialog.FileName(QStringLiteral("Editor4.cnc"));
        // With CancelError off, the same cancel returns normally and clears FileName, which had
        // been set before the dialog ran.
        dialog.ShowSave();
        QCOMPARE(dialog.FileName(), QString());
        QCOMPARE(answers.modals().size(), 2);
    }

    void printerSetupGoesThroughTheModalRunner()
    {
        ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) { dialog.accept(); });
        answers.scriptModal([](QDialog& dialog) { dialog.reject(); });
        CommonDialogObject dialog;
        dialog.CancelError(true);
        // The first queued callback accepts, so this call returns; the second rejects, so the next
        // call throws cdlCancel.
        dialog.ShowPrinter();
        bool cancelled = false;
        try {
            dialog.ShowPrinter();
        } catch (const platform::Error& error) {
            cancelled = error.number() == CommonDialogObject::cdlCancel;
        }
        QVERIFY(cancelled);
        QCOMPARE(answers.modals().size(), 2);
        // The modal runner records the class of each dialog, showing that printer setup ran a
        // QPrintDialog through it.
        QCOMPARE(answers.modals()[0].className, QStringLiteral("QPrintDialog"));
    }
};

REGISTER_TEST(TestForms);
#include "tst_Forms.moc"
