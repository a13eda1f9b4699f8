// The window: the file list and its order, dropped and added files, the
// print commands through their dialogs, the preview, the settings commands,
// the window placement, and "/p" run as a program.

#include "PrintFixture.h"
#include "print/AboutDialog.h"
#include "print/PaperPage.h"
#include "print/PrintProfile.h"
#include "print/PrintStrings.h"
#include "platform/forms/ScriptedAnswers.h"
#include "support/CutShortCases.h"
#include "support/SmallDisk.h"
#include "support/TestRegistry.h"
#include "support/ToolbarLook.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QScreen>
#include <QTimer>

using namespace prentil;
using namespace printtest;

namespace {

// Builds one MIME payload holding the paths as local-file URLs and sends a drag-enter and then a
// drop to the target, both at (10, 10) with the copy action, the order a real drag uses. Both
// events are sent synchronously, so the stack-held data outlives them.
void Drop(QWidget* target, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Runs each modal dialog through its own exec(); script works the dialog
// once it is up.
class RealModal {
public:
    // Unlike ScriptedAnswers, which answers a dialog without running it, this handler really runs
    // each dialog's exec(). The script is queued with a zero timer on the dialog, so it fires
    // inside exec()'s own event loop once the dialog is up. The handler returns exec()'s result.
    explicit RealModal(std::function<void(QDialog&)> script)
    {
        previous_ = platform::SetModalHandler([script = std::move(script)](QDialog& dialog) {
            // The dialog is the timer's context, so a dialog destroyed before the queued call
            // drops it instead of calling into a dead object.
            QTimer::singleShot(0, &dialog, [&dialog, script] { script(dialog); });
            return dialog.exec();
        });
    }
    // Puts back the handler that was active before, so the real-exec behaviour ends with this
    // object's scope.
    ~RealModal() { platform::SetModalHandler(previous_); }
    // Not copyable: each copy would restore the previous handler again on destruction.
    RealModal(const RealModal&) = delete;
    RealModal& operator=(const RealModal&) = delete;

private:
    platform::ModalHandler previous_;
};

QString Prentil()
{
    // The executable's folder comes only from TALVEX_BUILD_BIN; with the variable unset the path
    // is just "/Prentil".
    return qEnvironmentVariable("TALVEX_BUILD_BIN") + QStringLiteral("/Prentil");
}

// Starts Prentil with its printouts going to `pdf` and a registry of its own
// in `dir`.
void StartPrentil(QProcess& process, const QTemporaryDir& dir, const QString& pdf, const QStringList& arguments)
{
    // A copy of the whole system environment plus two overrides, so the child finds everything
    // else as this process does.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(PrintToPdfVariable, pdf);
    // The registry lives in a folder under the temporary directory, so the child neither reads nor
    // changes the settings of the user or of other tests.
    env.insert("TALVEX_REGISTRY_DIR", dir.filePath("registry"));
    process.setProcessEnvironment(env);
    // The working folder is the temporary directory, so a name given without a folder, as in the
    // "name without folder" row, is looked for there.
    process.setWorkingDirectory(dir.path());
    // Only starts the process; callers wait with waitForFinished and then read the exit code and
    // error output.
    process.start(Prentil(), arguments);
}

}  // namespace

// Each test builds its own AppFixture and starts the window itself, so no window, file or setting
// carries over from one test to the next.
class tst_CMainFrame : public QObject {
    Q_OBJECT
private slots:
    void menusAndTabs()
    {
        AppFixture f;
        f.Start();
        QStringList tabs;
        for (int i = 0; i < f.View()->tabControl->count(); ++i)
            tabs << f.View()->tabControl->tabText(i);
        QCOMPARE(tabs, (QStringList{"FILES", "Paper", "Page", "Header/Footer", "Font", "File ext."}));
        QCOMPARE(f.View()->tabControl->tabPosition(), QTabWidget::South);
        // Add is Ctrl+O and Preview is Ctrl+W; a changed shortcut fails here.
        QCOMPARE(f.Frame()->Action(ID_FILE_ADD)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(f.Frame()->Action(ID_FILE_PRINT_PREVIEW)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        QCOMPARE(f.Frame()->Action(ID_FILE_PRINT_SETUP)->statusTip(),
                 QStringLiteral("Change the printer and printing options"));
        QCOMPARE(f.Frame()->windowTitle(), QStringLiteral("Prentil"));
        QCOMPARE(f.Files()->Count(), 0);
    }

    void droppedFilesAreSortedAndRemoved()
    {
        AppFixture f;
        f.Start();
        // Dropped in the order B, A.txt, A.cnc, the names are shown by name: "A.cnc" sorts before
        // "A.txt" because 'c' < 't'.
        Drop(f.Frame(), {f.File("B.c", "b"), f.File("A.txt", "a"), f.File("A.cnc", "a")});
        QCOMPARE(f.Files()->ShownNames(), (QStringList{"A.cnc", "A.txt", "B.c"}));
        f.Files()->lstFiles->item(0)->setSelected(true);
        f.Files()->lstFiles->item(2)->setSelected(true);
        // The Delete key goes to the widget with the focus, so the list must have it for the key
        // to remove the selected rows.
        f.Files()->lstFiles->setFocus();
        QTest::keyClick(f.Files()->lstFiles, Qt::Key_Delete);
        // Rows 0 and 2 (A.cnc and B.c) are gone, so only the selected rows are removed.
        QCOMPARE(f.Files()->ShownNames(), QStringList{"A.txt"});
    }

    void addFilesThroughTheOpenDialog()
    {
        AppFixture f;
        const QString one = f.File("one.nc", "1");
        const QString two = f.File("two.nc", "2");
        f.Start();
        f.Files()->lstFiles->setFocus();
        platform::ScriptedAnswers answers;
        answers.scriptModal([&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            // The open dialog must allow several existing files, otherwise the two-name selection
            // below would pick at most one.
            QCOMPARE(files.fileMode(), QFileDialog::ExistingFiles);
            files.setDirectory(f.dir.path());
            // Both names are selected in one string, each in quotes, as a user would type them.
            files.selectFile(QStringLiteral("\"one.nc\" \"two.nc\""));
            dialog.accept();
        });
        f.Frame()->Action(ID_FILE_ADD)->trigger();
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(f.Files()->ShownNames(), (QStringList{"one.nc", "two.nc"}));
        // After the dialog closes, the focus goes back to where it was before the command.
        QCOMPARE(QApplication::focusWidget(), f.Files()->lstFiles);
    }

    void printThroughThePrintDialog()
    {
        if (!HavePoppler())
            QSKIP("poppler-utils are not installed");
        AppFixture f;
        f.Start({f.File("a.nc", Program()), f.File("b.nc", Program())});
        // Page break option 0 is set so the two programs can share a sheet. With only b.nc
        // selected, the printout is checked for one page.
        f.Doc().SetPageBreakOption(0);
        f.app->Printer().setOutputFormat(QPrinter::PdfFormat);
        f.app->Printer().setOutputFileName(f.Pdf());
        f.Files()->lstFiles->item(1)->setSelected(true);
        f.Files()->lstFiles->setFocus();
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) {
            // The dialog shown must be a QPrintDialog; OK is found through its button box, so the
            // test does not depend on the button's label.
            QVERIFY(qobject_cast<QPrintDialog*>(&dialog) != nullptr);
            auto* box = dialog.findChild<QDialogButtonBox*>();
            QVERIFY(box != nullptr);
            QPushButton* ok = box->button(QDialogButtonBox::Ok);
            QVERIFY(ok != nullptr);
            ok->click();
        });
        f.Frame()->Action(ID_FILE_PRINT_SELECTED)->trigger();
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals()[0].result, int(QDialog::Accepted));
        QCOMPARE(PdfPages(f.Pdf()), 1);
        QVERIFY(PdfText(f.Pdf()).contains("b.nc"));
        // Only the selected file is printed: the unselected a.nc's name is not in the PDF text.
        QVERIFY(!PdfText(f.Pdf()).contains("a.nc"));
        QCOMPARE(QApplication::focusWidget(), f.Files()->lstFiles);
    }

    void printSelectedWithNothingSelectedPrintsNothing()
    {
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        f.app->Printer().setOutputFormat(QPrinter::PdfFormat);
        f.app->Printer().setOutputFileName(f.Pdf());
        platform::ScriptedAnswers answers;
        // OK is scripted in case a dialog comes up, yet with no row selected the command returns 0
        // and writes no PDF.
        answers.scriptModal([](QDialog& dialog) {
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(f.Frame()->OnFilePrintSelected(), 0);
        QVERIFY(!QFile::exists(f.Pdf()));
    }

    void cancelledPrintDialogPrintsNothing()
    {
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        f.app->Printer().setOutputFormat(QPrinter::PdfFormat);
        f.app->Printer().setOutputFileName(f.Pdf());
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) {
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        });
        // A cancelled print dialog makes OnFilePrint return -1, and no PDF file is created.
        QCOMPARE(f.Frame()->OnFilePrint(), -1);
        QVERIFY(!QFile::exists(f.Pdf()));
    }

    void previewShowsTheSheets()
    {
        AppFixture f;
        f.Start({f.File("a.nc", Program()), f.File("b.nc", Program()), f.File("c.nc", Program())});
        f.Doc().SetPageBreakOption(0);
        f.Files()->lstFiles->setFocus();
        platform::ScriptedAnswers answers;
        int pages = -1;
        answers.scriptModal([&](QDialog& dialog) {
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            QVERIFY(widget != nullptr);
            // Lets the preview lay out its pages before the count is read; read earlier, pageCount
            // could fall short.
            QApplication::processEvents();
            pages = widget->pageCount();
        });
        // The command's return value equals the page count the preview widget shows: 3 for three
        // files.
        QCOMPARE(f.Frame()->OnFilePrintPreview(), 3);
        QCOMPARE(pages, 3);
        // The modal is recorded by class name, so this checks that a QPrintPreviewDialog, not some
        // other dialog, was shown.
        QCOMPARE(answers.modals()[0].className, QStringLiteral("QPrintPreviewDialog"));
        QCOMPARE(QApplication::focusWidget(), f.Files()->lstFiles);
    }

    // Settings that printing refuses open no preview after the message.
    void refusedSettingsOpenNoPreview_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("answer");
        // Each row makes one setting invalid, names the message expected and the button pressed. A
        // rows value of 0, both page parities off, or a negative left margin each stop the
        // preview.
        QTest::newRow("no rows") << "rows" << IDS_INVALID_ROWS_COLUMNS << int(platform::vbOK);
        QTest::newRow("neither odd nor even") << "pages" << IDS_NO_PAGES_CHOSEN << int(platform::vbOK);
        // The margin warning is the only row answered with No; the other two messages are only
        // acknowledged with OK.
        QTest::newRow("margin warning answered No") << "margin" << IDS_MARGIN_WARNING << int(platform::vbNo);
    }
    void refusedSettingsOpenNoPreview()
    {
        QFETCH(QString, setting);
        QFETCH(QString, message);
        QFETCH(int, answer);
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        if (setting == "rows")
            f.Doc().SetRows(0);
        else if (setting == "pages")
            f.Doc().SetPrintOddPages(0), f.Doc().SetPrintEvenPages(0);
        else
            f.Doc().SetLeftMargin(-5);
        f.Files()->lstFiles->setFocus();
        platform::ScriptedAnswers answers;
        answers.answerMsgBox(answer);
        // -1 with no modal recorded: the preview dialog never opened after the message.
        QCOMPARE(f.Frame()->OnFilePrintPreview(), -1);
        QCOMPARE(answers.modals().size(), 0);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, message);
        QCOMPARE(QApplication::focusWidget(), f.Files()->lstFiles);
    }

    // The first preview is 200 pixels larger each way than the window (as
    // far as the screen has room); later ones come back where the last was left.
    void previewComesBackWhereItWasLeft()
    {
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        const QRect area = f.Frame()->screen()->availableGeometry();
        // The window is placed at (10, 20) inside the available area at its smallest size, so the
        // area has room for a preview 200 pixels taller.
        f.Frame()->setGeometry(QRect(area.topLeft() + QPoint(10, 20), f.Frame()->minimumSizeHint()));
        const QSize frame = f.Frame()->size();
        QVERIFY(frame.height() + 200 < area.height());
        platform::ScriptedAnswers answers;
        QRect first;
        answers.scriptModal([&](QDialog& dialog) {
            first = dialog.geometry();
            // The first preview is moved and resized before it closes. The second script, queued
            // next, reads where the second preview opens.
            dialog.setGeometry(30, 40, 500, 450);
        });
        QRect second;
        answers.scriptModal([&](QDialog& dialog) { second = dialog.geometry(); });
        f.Frame()->OnFilePrintPreview();
        f.Frame()->OnFilePreviewSelected();
        // Only the height must be exactly 200 pixels larger; the width is only required to exceed
        // the window's, because the screen can cap it.
        QCOMPARE(first.height(), frame.height() + 200);
        QVERIFY(first.width() > frame.width());
        QVERIFY(area.contains(first));
        // The selected-files preview opens at the exact rectangle the first preview was left at,
        // so both preview commands share one stored placement.
        QCOMPARE(second, QRect(30, 40, 500, 450));
    }

    // Print Setup opens with the stored orientation (landscape by default);
    // OK takes back only what the user changed in it. The dialog runs for
    // real: it hands its page to the printer only when its exec() ends.
    void printSetupOpensWithTheStoredOrientation_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("orientation");
        // Orientation 1 is landscape and 0 is portrait. OK without a change keeps the stored 1.
        QTest::newRow("OK without a change keeps landscape") << QString() << 1;
        QTest::newRow("portrait chosen") << "portrait" << 0;
    }
    void printSetupOpensWithTheStoredOrientation()
    {
        QFETCH(QString, click);
        QFETCH(int, orientation);
        AppFixture f;
        f.Start();
        f.app->Printer().setOutputFormat(QPrinter::PdfFormat);
        f.app->Printer().setOutputFileName(f.Pdf());
        QCOMPARE(f.Doc().Orientation(), 1);
        f.View()->tabControl->setCurrentWidget(f.View()->paperPage);
        f.View()->paperPage->chkOdd->setFocus();
        bool openedLandscape = false;
        int runs = 0;
        // A real exec() is needed here: the dialog hands its page to the printer only when exec()
        // ends, and ScriptedAnswers would skip that.
        const RealModal real([&](QDialog& dialog) {
            ++runs;
            auto* landscape = dialog.findChild<QRadioButton*>(QStringLiteral("landscape"));
            QVERIFY(landscape != nullptr);
            openedLandscape = landscape->isChecked();
            if (!click.isEmpty()) {
                auto* radio = dialog.findChild<QRadioButton*>(click);
                radio->setFocus();
                // Space on the focused radio button checks it as a user would.
                QTest::keyClick(radio, Qt::Key_Space);
            }
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        f.Frame()->Action(ID_FILE_PRINT_SETUP)->trigger();
        // Exactly one dialog ran for the one Print Setup command.
        QCOMPARE(runs, 1);
        QVERIFY(openedLandscape);
        QCOMPARE(f.Doc().Orientation(), orientation);
        // The shown page follows at once, and Save writes what the page shows.
        QCOMPARE(f.View()->paperPage->optLandscape->isChecked(), orientation == 1);
        f.Frame()->Action(ID_EDIT_SAVE_SETTINGS)->trigger();
        QCOMPARE(GetProfileInt("Misc settings", "Orientation", -1), orientation);
        // The focus goes back to the control that had it before the dialog, here a check box on
        // the Paper tab.
        QCOMPARE(QApplication::focusWidget(), f.View()->paperPage->chkOdd);
    }

    // The Print dialog gets the printer with the stored orientation; a run
    // through it without a change prints landscape and stores no portrait.
    void printDialogKeepsTheStoredOrientation_data()
    {
        QTest::addColumn<bool>("changeToPortrait");
        QTest::addColumn<int>("orientation");
        QTest::newRow("OK without a change") << false << 1;
        QTest::newRow("portrait chosen in the dialog") << true << 0;
    }
    void printDialogKeepsTheStoredOrientation()
    {
        if (!HavePoppler())
            QSKIP("poppler-utils are not installed");
        QFETCH(bool, changeToPortrait);
        QFETCH(int, orientation);
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        f.app->Printer().setOutputFormat(QPrinter::PdfFormat);
        f.app->Printer().setOutputFileName(f.Pdf());
        platform::ScriptedAnswers answers;
        QPageLayout::Orientation opened = QPageLayout::Portrait;
        answers.scriptModal([&](QDialog& dialog) {
            // The dialog is given the application's printer. Its orientation when the dialog opens
            // shows what was stored, and a change made on it is what the document takes back.
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            opened = printer->pageLayout().orientation();
            if (changeToPortrait)
                printer->setPageOrientation(QPageLayout::Portrait);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        // One sheet printed (a single short file) gives the return value 1.
        QCOMPARE(f.Frame()->OnFilePrint(), 1);
        QCOMPARE(opened, QPageLayout::Landscape);
        QCOMPARE(f.Doc().Orientation(), orientation);
        // The page size read by pdfinfo is wide for landscape and tall for portrait. The long side
        // may read 841.89 or 842 points, so both are accepted.
        const QString size = orientation == 1 ? "(841.89|842) x 595" : "595.* x (841.89|842)";
        QVERIFY(RunTool("pdfinfo", {f.Pdf()}).contains(QRegularExpression("Page size:\\s+" + size)));
    }

    void messageOfAPrintGivesTheFocusBack()
    {
        AppFixture f;
        // The file named was never created, so printing it fails with a message.
        f.Start({f.dir.filePath("gone.nc")});
        f.Files()->lstFiles->setFocus();
        // Direct printing goes to this PDF and needs no real printer. The variable stays set in
        // this process afterwards.
        qputenv(PrintToPdfVariable, f.Pdf().toLocal8Bit());
        platform::ScriptedAnswers answers;
        // Nothing printed gives 0, and the single failure message is shown before the focus
        // returns to the list.
        QCOMPARE(f.Frame()->OnFilePrintDirect(), 0);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(QApplication::focusWidget(), f.Files()->lstFiles);
    }

    void noPrinterIsReported()
    {
        // Runs only on a machine with no default printer; direct printing there returns -1 with
        // the no-printer message.
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this machine has a default printer");
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        platform::ScriptedAnswers answers;
        QCOMPARE(f.Frame()->OnFilePrintDirect(), -1);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, IDS_NO_PRINTER);
    }

    void saveRestoreAndWarnings()
    {
        AppFixture f;
        f.Start();
        f.Doc().SetTopMargin(33);
        f.Frame()->Action(ID_EDIT_SAVE_SETTINGS)->trigger();
        // The top margin is stored as text with its unit, "33mm", not as a number.
        QCOMPARE(GetProfileString("Misc settings", "Top Margin", {}), QStringLiteral("33mm"));
        QVERIFY(f.Frame()->Action(ID_VIEW_WARNINGS)->isChecked());
        f.Frame()->Action(ID_VIEW_WARNINGS)->trigger();
        QCOMPARE(f.Doc().ViewWarnings(), 0);
        QVERIFY(!f.Frame()->Action(ID_VIEW_WARNINGS)->isChecked());
        f.Frame()->Action(ID_EDIT_RESTORE_SETTINGS)->trigger();
        // Restore goes back to the built-in values (a top margin of 20 and warnings shown) instead
        // of the stored 33.
        QCOMPARE(f.Doc().TopMargin(), 20.0);
        QCOMPARE(f.Doc().ViewWarnings(), 1);
        QVERIFY(f.Frame()->Action(ID_VIEW_WARNINGS)->isChecked());
        // Restore also removes the stored value, so the read falls back to the default given,
        // "none".
        QCOMPARE(GetProfileString("Misc settings", "Top Margin", "none"), QStringLiteral("none"));
    }

    // The toolbar's images read on the desktop's palette, light or dark.
    void toolbarImagesReadOnAnyPalette_data()
    {
        toolbarlook::PaletteRows();
    }
    void toolbarImagesReadOnAnyPalette()
    {
        QFETCH(QPalette, palette);
        // The desktop palette for the row is set for as long as this object lives, before the
        // window is created, so the toolbar is drawn with it.
        const toolbarlook::ApplicationPalette desktop(palette);
        AppFixture f;
        f.Start();
        // The toolbar is measured only once the window is exposed, so its buttons have been
        // painted.
        QVERIFY(QTest::qWaitForWindowExposed(f.Frame()));
        auto* toolbar = f.Frame()->findChild<QToolBar*>(QStringLiteral("Toolbar"));
        QVERIFY(toolbar != nullptr);
        const std::vector<toolbarlook::ButtonLook> looks = toolbarlook::Measure(*toolbar);
        // Six toolbar buttons are expected; any change in their number fails here before the
        // readability check.
        QCOMPARE(looks.size(), size_t(6));
        const QStringList faults = toolbarlook::Unreadable(looks);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void aboutClosesWithOk()
    {
        AppFixture f;
        f.Start();
        f.Files()->lstFiles->setFocus();
        platform::ScriptedAnswers answers;
        QString text;
        answers.scriptModal([&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("About Prentil"));
            for (QLabel* label : dialog.findChildren<QLabel*>())
                text += label->text();
            // Closed through the dialog's own OK button, so the recorded result is Accepted.
            static_cast<AboutDialog&>(dialog).buttons->button(QDialogButtonBox::Ok)->click();
        });
        f.Frame()->Action(ID_APP_ABOUT)->trigger();
        QVERIFY(text.contains("Prentil Version 1.0"));
        QCOMPARE(answers.modals()[0].result, int(QDialog::Accepted));
        QCOMPARE(QApplication::focusWidget(), f.Files()->lstFiles);
    }

    void placementIsKeptAcrossRuns()
    {
        {
            AppFixture f;
            f.Start();
            f.Frame()->setGeometry(40, 50, 740, 600);
            f.Frame()->close();
            // The right edge is stored as left plus width: 40 + 740 = 780, not QRect::right(),
            // which would give 779.
            QCOMPARE(GetProfileInt("Window placement", "normal.left", -1), 40);
            QCOMPARE(GetProfileInt("Window placement", "normal.right", -1), 780);
            // A second application in the same registry, started with no files, reads the stored
            // placement back as the same position and size.
            CTxtPrintApp again;
            again.InitInstance({});
            QCOMPARE(again.Frame()->geometry().size(), QSize(740, 600));
            QCOMPARE(again.Frame()->geometry().topLeft(), QPoint(40, 50));
        }
    }

    // "/p" prints without a window; what cannot print is said on the error
    // output. A name without a folder is found in the working folder, and
    // the header shows that folder.
    void printFlagRunsWithoutWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("printed");
        // "{dir}" in the arguments, the expected error and the printed texts is replaced with the
        // temporary folder. "O1000 (TEST)" is a line of the program printed.
        QTest::newRow("a file prints, a missing one is reported")
            << QStringList{"/p", "{dir}/a.nc", "{dir}/missing.nc"} << 0 << "Cannot open file {dir}/missing.nc"
            << QStringList{"O1000 (TEST)"};
        QTest::newRow("nothing printable fails")
            << QStringList{"/p", "{dir}/missing.nc"} << 1 << "Cannot open file {dir}/missing.nc" << QStringList{};
        // "/p" alone prints nothing and exits with 1 and the no-files message.
        QTest::newRow("no file given") << QStringList{"/p"} << 1 << IDS_NO_FILES_GIVEN << QStringList{};
        // No error is expected, and the printed header must show the full path in the working
        // folder.
        QTest::newRow("name without folder") << QStringList{"/p", "a.nc"} << 0 << QString()
                                             << QStringList{"{dir}/a.nc", "O1000 (TEST)"};
    }
    void printFlagRunsWithoutWindow()
    {
        if (!HavePoppler())
            QSKIP("poppler-utils are not installed");
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(QStringList, printed);
        QTemporaryDir dir;
        WriteBytes(dir.filePath("a.nc"), Program());
        const QString pdf = dir.filePath("out.pdf");
        for (QString& argument : arguments)
            argument.replace("{dir}", dir.path());
        QProcess process;
        StartPrentil(process, dir, pdf, arguments);
        // One minute at most for the child to print and exit; a timeout fails instead of hanging.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), exitCode);
        const QString stderrText = QString::fromLocal8Bit(process.readAllStandardError());
        if (error.isEmpty())
            QVERIFY2(!stderrText.contains("Prentil:"), qPrintable(stderrText));
        else
            QVERIFY2(stderrText.contains(error.replace("{dir}", dir.path())), qPrintable(stderrText));
        // A PDF exists exactly when something is expected to be printed; rows that print nothing
        // must leave no file.
        QCOMPARE(QFile::exists(pdf), !printed.isEmpty());
        if (printed.isEmpty())
            return;
        QCOMPARE(PdfPages(pdf), 1);
        const QString text = PdfText(pdf);
        for (QString expected : printed)
            QVERIFY2(text.contains(expected.replace("{dir}", dir.path())), qPrintable(text));
        // The folder is not joined twice into the header, as in "{dir}/a.nc/a.nc".
        QVERIFY(!text.contains("a.nc/a.nc"));
    }

    // A file a save in place left cut short (or changed since) prints as it
    // is, and a warning says so once the print is over, naming both kept
    // texts; Prentil never writes the file. A finished save says nothing.
    void cutShortSaveOfAPrintedFileIsSaid_data() { cut_short::AddLeftRows(); }
    void cutShortSaveOfAPrintedFileIsSaid()
    {
        QFETCH(int, left);
        cut_short::KeptFolders folders;
        AppFixture f;
        cut_short::Case torn;
        // Leaves the file as a save in place would have left it, with the row's amount left;
        // torn.said tells whether a warning is due.
        QVERIFY(torn.Leave(f.dir.filePath("torn.nc"), left));
        f.Start({torn.path});
        platform::ScriptedAnswers answers;
        QVERIFY(f.PrintToPdf() > 0);
        if (torn.said)
            QTRY_COMPARE(answers.msgBoxes().size(), 1);
        // One more round of events, then the exact count, so a second warning would be caught too.
        QCoreApplication::processEvents();
        QCOMPARE(answers.msgBoxes().size(), torn.said ? 1 : 0);
        // The Fault helper compares the message and the files with the case; an empty text means
        // all matched.
        const QString fault = torn.Fault(folders, torn.said ? answers.msgBoxes()[0].prompt : QString());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (torn.said)
            QCOMPARE(answers.msgBoxes()[0].style, platform::vbExclamation);
    }

    // A printout the disk cannot hold, from the window's Print or from "/p":
    // said with its cause ("/p" fails), a file printed before stays as it
    // was, and none is left where there was none.
    void printIntoAFullDisk_data()
    {
        QTest::addColumn<bool>("fromWindow");
        QTest::addColumn<QByteArray>("earlier");
        QTest::newRow("/p, no file before") << false << QByteArray();
        QTest::newRow("/p over an earlier printout") << false << QByteArray("%PDF-1.4 earlier printout");
        QTest::newRow("window, no file before") << true << QByteArray();
        QTest::newRow("window over an earlier printout") << true << QByteArray("%PDF-1.4 earlier printout");
    }
    void printIntoAFullDisk()
    {
        QFETCH(bool, fromWindow);
        QFETCH(QByteArray, earlier);
        // A 32 KiB disk is filled to leave 2048 bytes, after the earlier printout, if any, is
        // written.
        SmallDisk disk(32 * 1024);
        REQUIRE_SMALL_DISK(disk);
        const QString pdf = disk.path("out.pdf");
        if (!earlier.isEmpty())
            QVERIFY(WriteBytes(pdf, earlier));
        disk.fillLeaving(2048);
        // The expected message names the file and the system's text for ENOSPC, the no-space
        // error.
        const QString said = IDS_PRINT_NOT_WRITTEN.arg(pdf, QString::fromLocal8Bit(strerror(ENOSPC)));
        if (fromWindow) {
            AppFixture f;
            f.Start({f.File("a.nc", Program())});
            f.app->Printer().setOutputFormat(QPrinter::PdfFormat);
            f.app->Printer().setOutputFileName(pdf);
            platform::ScriptedAnswers answers;
            answers.scriptModal([](QDialog& dialog) {
                // The print dialog asks before it lets an existing file be replaced: Yes.
                QTimer replace;
                QObject::connect(&replace, &QTimer::timeout, [] {
                    for (QWidget* window : QApplication::topLevelWidgets())
                        if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible())
                            box->button(QMessageBox::Yes)->click();
                });
                replace.start(10);
                dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
            f.Frame()->Action(ID_FILE_PRINT)->trigger();
            QCOMPARE(answers.modals().size(), 1);
            QCOMPARE(answers.modals()[0].result, int(QDialog::Accepted));
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].prompt, said);
            // The failed print leaves the printer's output file unchanged, so the next print goes
            // to the same place.
            QCOMPARE(f.app->Printer().outputFileName(), pdf);  // where the next print goes
        } else {
            QTemporaryDir dir;
            WriteBytes(dir.filePath("a.nc"), Program());
            QProcess process;
            StartPrentil(process, dir, pdf, {"/p", dir.filePath("a.nc")});
            QVERIFY(process.waitForFinished(60000));
            // From the command line, a printout that could not be written makes the run fail with
            // exit code 1.
            QCOMPARE(process.exitCode(), 1);
            const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
            QVERIFY2(errors.contains("Prentil: " + said), qPrintable(errors));
        }
        QStringList left{".filler"};
        if (!earlier.isEmpty()) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), earlier);
            left.append("out.pdf");
        }
        // Hidden files are listed too, so a half-written or temporary printout left next to the
        // filler would fail the comparison.
        QCOMPARE(QDir(QFileInfo(pdf).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
    }

    // With "/p" there is no window: the message is one line on the error
    // output, and the file prints as it is.
    void cutShortSaveIsSaidOnTheTerminalWithPrintFlag_data() { cut_short::AddLeftRows(); }
    void cutShortSaveIsSaidOnTheTerminalWithPrintFlag()
    {
        if (!HavePoppler())
            QSKIP("poppler-utils are not installed");
        QFETCH(int, left);
        QTemporaryDir dir;
        cut_short::KeptFolders folders;
        cut_short::Case torn;
        QVERIFY(torn.Leave(dir.filePath("torn.nc"), left));
        const QString pdf = dir.filePath("out.pdf");
        QProcess process;
        StartPrentil(process, dir, pdf, {"/p", torn.path});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        // Only lines with the "Prentil: " prefix that name the torn file count as the warning;
        // other error output is ignored.
        const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).split('\n');
        QStringList said;
        for (const QString& line : lines)
            if (line.startsWith("Prentil: ") && line.contains(torn.path))
                said.append(line);
        QVERIFY2(said.size() == (torn.said ? 1 : 0), qPrintable(lines.join('\n')));
        const QString fault = torn.Fault(folders, said.isEmpty() ? QString() : said[0]);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Printed as the file is: its last line is there.
        const QString printed = PdfText(pdf);
        // The last nonblank line of the file as it is now must appear in the PDF: it is printed as
        // found, not as it was before the save.
        const QString last = QString::fromLatin1(torn.now.trimmed().split('\n').last().trimmed());
        QVERIFY2(printed.contains(last), qPrintable(last + " not in " + printed));
    }

    // Names given without a folder in the window's command line get it too.
    void relativeNamesGetTheWorkingFolder()
    {
        AppFixture f;
        f.File("A.NC", Program());
        const QString previous = QDir::currentPath();
        // The working folder is changed only around Start, so names without a folder are resolved
        // there. It is put back before the checks.
        QDir::setCurrent(f.dir.path());
        f.Start({"A.NC", "./sub/../B.NC"});
        QDir::setCurrent(previous);
        const std::vector<PrintJob*> jobs = f.Files()->AllJobs();
        QCOMPARE(jobs.size(), std::size_t(2));
        QCOMPARE(jobs[0]->FullPath(), f.dir.filePath("A.NC"));
        QCOMPARE(jobs[0]->Folder(), f.dir.path());
        // "./sub/../B.NC" is resolved to the working folder's B.NC, though neither "sub" nor B.NC
        // exists, and it is listed under its plain name.
        QCOMPARE(jobs[1]->FullPath(), f.dir.filePath("B.NC"));
        QCOMPARE(f.Files()->ShownNames(), (QStringList{"A.NC", "B.NC"}));
    }
};

// Adds this class to the suite's test list.
REGISTER_TEST(tst_CMainFrame);
#include "tst_CMainFrame.moc"
