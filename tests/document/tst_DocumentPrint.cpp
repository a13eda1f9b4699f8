// Printing: the quick print's line cutting, and the print dialog printing
// the current file or the selection to PDF, read back with pdftotext; the
// user's clipboard is never touched.

#include "DocumentFixture.h"
#include "DocumentTestHelpers.h"

#include "document/frmPrint.h"
#include "shell/CommonDialogObject.h"
#include "shell/MPrinting.h"
#include "support/SmallDisk.h"

#include <QClipboard>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMultiMap>
#include <QRegularExpression>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

using document_test::OpenFile;
using document_test::SaveShortcutReachesTheText;

namespace {

// Runs pdftotext with -layout and "-" as the output, so the text arrives on standard output. A run
// that takes longer than 30 seconds gives an empty string, which callers then see as no lines at
// all.
QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The non-empty lines of a PDF's text, blanks around them dropped.
QStringList PdfLines(const QString& pdf)
{
    QStringList lines;
    // The output is split on '\n' only. trimmed() also strips the form feed pdftotext puts at a
    // page end, so a line holding only that is dropped too.
    for (const QString& line : PdfText(pdf).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines;
}

// Where pdftotext -bbox finds each word on the first page, in points.
QMultiMap<QString, QRectF> PdfWordBoxes(const QString& pdf)
{
    QProcess process;
    // -bbox writes an HTML page with one <word> element per word and its box. -f 1 -l 1 limits it
    // to the first page.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), pdf, QStringLiteral("-")});
    QMultiMap<QString, QRectF> boxes;
    // On a timeout the map is empty, so the caller's contains() check fails and reports the
    // missing word.
    if (!process.waitForFinished(30000))
        return boxes;
    // Static, so the pattern is compiled once. It needs the attributes in the order xMin, yMin,
    // xMax, yMax, and it captures the word text unescaped, as pdftotext wrote it.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // Keyed by the word text, so repeated words keep every box. value() later returns only the
        // most recently inserted one.
        boxes.insert(m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())));
    }
    return boxes;
}

// The first page of a PDF as pdftoppm draws it, at the given dots per inch.
QImage PdfPage(const QString& pdf, int dpi)
{
    // The PNG is written next to the PDF, in the test's own directory.
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess process;
    // -singlefile makes pdftoppm write prefix + ".png" with no page-number suffix, which is the
    // name read back below. -r sets the dots per inch that Ink must scale by.
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    // A failed or non-zero run gives a null image, which the caller checks with isNull().
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QImage();
    // Converted to RGB32 so every pixelColor() read sees the same pixel format.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The darkest and the lightest pixel drawn inside a word's box.
struct InkOfWord {
    // Starting at the opposite extremes means an empty box leaves darkest white and lightest
    // black, and that fails both ink checks rather than passing them.
    QColor darkest = Qt::white;
    QColor lightest = Qt::black;
};

InkOfWord Ink(const QImage& page, const QRectF& points, int dpi)
{
    // PDF points are 1/72 inch. At 150 dpi the scale is about 2.083, so a box from (36,72) to
    // (42,80) points becomes pixels (75,150)–(87.5,166.7). toAlignedRect widens that to x 75..87
    // and y 150..166, and the & clips it to the page.
    const double scale = dpi / 72.0;
    const QRect box = QRectF(points.topLeft() * scale, points.bottomRight() * scale).toAlignedRect() & page.rect();
    InkOfWord ink;
    // The loops run to right() and bottom() inclusive, which for QRect are the last pixel inside.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Pixels are compared by qGray brightness, but the whole colour is kept, so the
            // keyword check can look at the darkest pixel's hue.
            if (qGray(c.rgb()) < qGray(ink.darkest.rgb()))
                ink.darkest = c;
            if (qGray(c.rgb()) > qGray(ink.lightest.rgb()))
                ink.lightest = c;
        }
    return ink;
}

// Six CR LF lines. With zero-based line indexes, the selection tests' expected output is the lines
// at indexes 2 and 3 (N10 and N20).
const QByteArray PrintedProgram = "%\r\nO1001\r\nN10 G00 X1 Y2\r\nN20 G01 Z-3 F200\r\nN30 M30\r\n%\r\n";

// Each test builds its own session: a shown main window with part.nc open, focus in its text, and
// the application printer pointed at a PDF file.
struct PrintSession {
    DocumentFixture fixture;
    frmNotePad* window = nullptr;
    bool active = false;
    QString pdf;
    PrintSession()
    {
        fixture.main->show();
        active = QTest::qWaitForWindowActive(fixture.main.get());
        window = OpenFile(fixture, QStringLiteral("part.nc"), PrintedProgram);
        window->Text1()->SetFocus();
        pdf = fixture.Path(QStringLiteral("out.pdf"));
        // With the printer writing PDF to out.pdf, an accepted print lands in s.pdf. The tests use
        // QFile::exists(s.pdf) to tell whether anything was printed.
        ApplicationPrinter().setOutputFormat(QPrinter::PdfFormat);
        ApplicationPrinter().setOutputFileName(pdf);
    }
};

void PressPrinterDialog(QDialog& dialog, QDialogButtonBox::StandardButton button)
{
    // If this QVERIFY fails, it returns from this helper only and records the failure; the caller
    // goes on.
    QVERIFY(qobject_cast<QPrintDialog*>(&dialog) != nullptr);
    dialog.findChild<QDialogButtonBox*>()->button(button)->click();
}

// The file dialog of a quick print to a file: what its name box proposed,
// then the name typed where the keyboard is and Enter pressed (an empty
// name: Escape).
platform::ScriptedAnswers::ModalScript TypeFileName(const QString& path, QString* proposed = nullptr)
{
    // path is captured by value, proposed as a pointer. The caller's QString must live until the
    // scripted dialog has run, which the tests ensure by reading it after trigger().
    return [path, proposed](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        QVERIFY(files != nullptr);
        QCOMPARE(files->windowTitle(), QStringLiteral("Print To File"));
        // "fileNameEdit" is the name box of Qt's widget-based file dialog.
        auto* nameBox = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (proposed != nullptr)
            *proposed = nameBox->text();
        // The dialog is activated and the test waits for focus in the name box, so the keys go
        // where a user's typing would.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_COMPARE(QApplication::focusWidget(), nameBox);
        QWidget* keyboard = nameBox;
        // An empty path stands for dismissing the file dialog, so no file is chosen.
        if (path.isEmpty()) {
            QTest::keyClick(keyboard, Qt::Key_Escape);
            return;
        }
        // Ctrl+A selects the proposed name, so the typed path replaces it instead of being
        // appended to it.
        QTest::keyClick(keyboard, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(keyboard, path);
        QTest::keyClick(keyboard, Qt::Key_Return);
    };
}

// The print dialog with "Selected Text" and OK.
void PrintTheSelection(QDialog& dialog)
{
    // A reference dynamic_cast throws if the dialog is not a frmPrint, so a wrong dialog fails
    // loudly.
    auto& print = dynamic_cast<frmPrint&>(dialog);
    // With text selected, "Selected Text" is expected to be chosen already. cmdButton[0] is the
    // button the tests use to print.
    QVERIFY(print.chkSelect->isChecked());
    print.cmdButton[0]->click();
}

}  // namespace

class TestDocumentPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QSKIP here skips every test function, including quickPrintLines, which reads no PDF.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void quickPrintLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString a80(80, QLatin1Char('a'));
        QTest::newRow("80 characters: one line") << a80 << QStringList{a80};
        QTest::newRow("81 without blanks: 80 and 1") << a80 + "b" << QStringList{a80, "b"};
        // 74 x's, a blank at the 75th character, then 25 y's is 100 characters. The cut falls
        // after that blank, and the blank stays at the end of the first line.
        const QString blankAt75 = QString(74, QLatin1Char('x')) + " " + QString(25, QLatin1Char('y'));
        QTest::newRow("last blank at 75") << blankAt75
                                          << QStringList{QString(74, QLatin1Char('x')) + " ", QString(25, QLatin1Char('y'))};
        // 40 x's, a blank, and 43 y's is 84 characters, so the CR LF starts at the 85th. That
        // break lies past 80 and does not cut there; the cut comes at the blank, and the CR LF
        // then ends "yyy…" before "z".
        const QString crAt85 = QString(40, QLatin1Char('x')) + " " + QString(43, QLatin1Char('y')) + "\r\n" + "z";
        QTest::newRow("break past 80 is no cut")
            << crAt85 << QStringList{QString(40, QLatin1Char('x')) + " ", QString(43, QLatin1Char('y')), "z"};
        // "abc" ends at its CR LF. The 90 q's that follow have no blank, so they are cut hard into
        // 80 and 10.
        QTest::newRow("CR LF in the first 80") << "abc\r\n" + QString(90, QLatin1Char('q'))
                                               << QStringList{"abc", QString(80, QLatin1Char('q')), "qqqqqqqqqq"};
        QTest::newRow("LF lines") << "N10\nN20\nN30" << QStringList{"N10", "N20", "N30"};
        QTest::newRow("lone CR keeps the next character") << "N10\rN20\r\nN30\r\n" << QStringList{"N10", "N20", "N30"};
        QTest::newRow("empty lines stay") << "A\r\n\r\nB" << QStringList{"A", "", "B"};
        // A trailing LF yields no empty last line.
        QTest::newRow("long text with LF breaks")
            << QString(60, QLatin1Char('a')) + "\n" + QString(60, QLatin1Char('b')) + "\n"
            << QStringList{QString(60, QLatin1Char('a')), QString(60, QLatin1Char('b'))};
    }

    void quickPrintLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(QuickPrintLines(text), lines);
    }

    void printSelectedText()
    {
        PrintSession s;
        // The clipboard is set before printing and compared after, to show that printing the
        // selection does not go through it.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept on the clipboard"));
        s.window->Text1()->SetSel({2, 0, 4, 0}, false);
        platform::ScriptedAnswers answers;
        bool selectionOffered = false;
        answers.scriptModal([&](QDialog& dialog) {
            auto& print = dynamic_cast<frmPrint&>(dialog);
            QCOMPARE(print.windowTitle(), QStringLiteral("Print"));
            selectionOffered = print.chkSelect->isEnabled() && print.chkSelect->isChecked();
            print.cmdButton[0]->click();
        });
        // The printer writes a file: the quick print asks which.
        const QString selection = s.fixture.Path(QStringLiteral("selection.pdf"));
        answers.scriptModal(TypeFileName(selection));
        s.window->mnuFilePrint->trigger();
        QVERIFY(selectionOffered);
        // Two modals, print dialog then file dialog, so no printer dialog came.
        QCOMPARE(answers.modals().size(), 2);
        QCOMPARE(PdfLines(selection), (QStringList{"N10 G00 X1 Y2", "N20 G01 Z-3 F200"}));
        // The selection went only to the chosen file; out.pdf was never created.
        QVERIFY(!QFile::exists(s.pdf));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept on the clipboard"));
        QVERIFY(answers.msgBoxes().isEmpty());
        // QTRY waits until, after the dialogs, the Save shortcut reaches the text again.
        QTRY_VERIFY(SaveShortcutReachesTheText(*s.window));
    }

    void printCurrentFile()
    {
        PrintSession s;
        platform::ScriptedAnswers answers;
        bool onlyCurrent = false;
        answers.scriptModal([&](QDialog& dialog) {
            auto& print = dynamic_cast<frmPrint&>(dialog);
            // With nothing selected, "Selected Text" is expected to be disabled and "Current File"
            // chosen.
            onlyCurrent = !print.chkSelect->isEnabled() && print.chkCurrent->isChecked();
            print.cmdButton[0]->click();
        });
        answers.scriptModal([](QDialog& dialog) { PressPrinterDialog(dialog, QDialogButtonBox::Ok); });
        s.window->mnuFilePrint->trigger();
        QVERIFY(onlyCurrent);
        QCOMPARE(answers.modals().size(), 2);
        QCOMPARE(PdfLines(s.pdf), (QStringList{"%", "O1001", "N10 G00 X1 Y2", "N20 G01 Z-3 F200", "N30 M30", "%"}));
        QTRY_VERIFY(SaveShortcutReachesTheText(*s.window));
    }

    // With line numbers shown, the printed numbers are dark on the white
    // paper (the screen's are light on a dark margin), and the coloured
    // words keep their colours.
    void printedLineNumbersAreReadable()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        PrintSession s;
        // The default colours are restored first, so colour changes made by other tests do not
        // change what is printed.
        for (int i = 0; i < ColorItemsUsed; ++i)
            ColorItems[static_cast<size_t>(i)] = DefaultColorItems[static_cast<size_t>(i)];
        ApplyColorItems(*s.window->Text1());
        s.window->mnuLineNumbers->trigger();
        QVERIFY(s.window->Text1()->LineNumbering());
        // As the screen shows them: light numbers, blue keywords.
        QCOMPARE(s.window->Text1()->GetColor(26), qint64(0xFFFFFF));
        QCOMPARE(s.window->Text1()->GetColor(8), qint64(0xFF0000));
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) { dynamic_cast<frmPrint&>(dialog).cmdButton[0]->click(); });
        answers.scriptModal([](QDialog& dialog) { PressPrinterDialog(dialog, QDialogButtonBox::Ok); });
        s.window->mnuFilePrint->trigger();
        QCOMPARE(answers.modals().size(), 2);

        const QMultiMap<QString, QRectF> words = PdfWordBoxes(s.pdf);
        // The same dpi must be used for rendering and for Ink's scaling, or the boxes miss their
        // words.
        const int dpi = 150;
        const QImage page = PdfPage(s.pdf, dpi);
        QVERIFY(!page.isNull());
        // The line numbers of the six-line program. Each is looked up as its own word in the PDF.
        for (const char* number : {"1", "3", "6"}) {
            QVERIFY2(words.contains(QLatin1String(number)), number);
            const InkOfWord ink = Ink(page, words.value(QLatin1String(number)), dpi);
            // Darkest below 96 shows dark ink, and lightest above 240 shows white paper inside the
            // same box, not a filled margin.
            QVERIFY2(qGray(ink.darkest.rgb()) < 96, qPrintable(ink.darkest.name()));
            QVERIFY2(qGray(ink.lightest.rgb()) > 240, qPrintable(ink.lightest.name()));
        }
        QVERIFY(words.contains(QStringLiteral("G00")));
        const QColor keyword = Ink(page, words.value(QStringLiteral("G00")), dpi).darkest;
        // The darkest pixel of "G00" must be clearly blue: high blue with low red and green.
        QVERIFY2(keyword.blue() > 160 && keyword.red() < 96 && keyword.green() < 96, qPrintable(keyword.name()));
    }

    // After the whole program went to a file, printing a selection asks where
    // it goes, proposing that file, and replaces it only after the question
    // a save asks; Cancel prints nothing.
    void selectionNeverReplacesTheLastPrintUnasked()
    {
        PrintSession s;
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) { dynamic_cast<frmPrint&>(dialog).cmdButton[0]->click(); });
        answers.scriptModal([](QDialog& dialog) { PressPrinterDialog(dialog, QDialogButtonBox::Ok); });
        s.window->mnuFilePrint->trigger();
        // The first printout's bytes, kept to prove that declining the question leaves the file
        // unchanged.
        const QByteArray wholeProgram = FileBytes(s.pdf);
        QCOMPARE(PdfLines(s.pdf).size(), 6);

        s.window->Text1()->SetSel({2, 0, 4, 0}, false);
        QString proposed;
        answers.scriptModal(PrintTheSelection);
        answers.scriptModal(TypeFileName(s.pdf, &proposed));
        // Answering No to the replace question brings the file dialog back, and it is then
        // dismissed with Escape.
        answers.answerMsgBox(platform::vbNo);  // keep it: the dialog again
        answers.scriptModal(TypeFileName(QString()));
        s.window->mnuFilePrint->trigger();
        // The name box proposes the last printout's file name.
        QCOMPARE(proposed, QStringLiteral("out.pdf"));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("out.pdf already exists.\nDo you want to replace it?"));
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Print To File"));
        // The count is cumulative: 2 from the first print, then the print dialog, the file dialog
        // and the file dialog again, making 5.
        QCOMPARE(answers.modals().size(), 5);
        QCOMPARE(FileBytes(s.pdf), wholeProgram);

        answers.scriptModal(PrintTheSelection);
        answers.scriptModal(TypeFileName(s.pdf));
        answers.answerMsgBox(platform::vbYes);
        s.window->mnuFilePrint->trigger();
        // The count is cumulative: the earlier No plus this Yes.
        QCOMPARE(answers.msgBoxes().size(), 2);
        QCOMPARE(PdfLines(s.pdf), (QStringList{"N10 G00 X1 Y2", "N20 G01 Z-3 F200"}));
        QTRY_VERIFY(SaveShortcutReachesTheText(*s.window));
    }

    // A printout the disk cannot hold, of the whole program or of the
    // selection, is said with its cause; a file printed before stays as it
    // was, and none is left where there was none.
    void printIntoAFullDisk_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<QByteArray>("earlier");
        QTest::newRow("current file, no file before") << false << QByteArray();
        QTest::newRow("selection over an earlier printout") << true << QByteArray("%PDF-1.4 earlier printout");
    }
    void printIntoAFullDisk()
    {
        QFETCH(bool, selection);
        QFETCH(QByteArray, earlier);
        SmallDisk disk(32 * 1024);
        REQUIRE_SMALL_DISK(disk);
        const QString pdf = disk.path(QStringLiteral("out.pdf"));
        // The earlier printout is written before the disk is filled, so it fits.
        if (!earlier.isEmpty())
            QVERIFY(WriteFileBytes(pdf, earlier));
        // Only 2048 bytes stay free, too few for the printout.
        disk.fillLeaving(2048);
        PrintSession s;
        // Set after PrintSession, whose constructor pointed the printer at the fixture's out.pdf.
        ApplicationPrinter().setOutputFileName(pdf);
        platform::ScriptedAnswers answers;
        if (selection) {
            s.window->Text1()->SetSel({2, 0, 4, 0}, false);
            answers.scriptModal(PrintTheSelection);
            answers.scriptModal(TypeFileName(pdf));
            answers.answerMsgBox(platform::vbYes);  // replace the earlier one
        } else {
            answers.scriptModal([](QDialog& dialog) { dynamic_cast<frmPrint&>(dialog).cmdButton[0]->click(); });
            answers.scriptModal([](QDialog& dialog) { PressPrinterDialog(dialog, QDialogButtonBox::Ok); });
        }
        s.window->mnuFilePrint->trigger();
        QVERIFY(!answers.msgBoxes().isEmpty());
        // The message carries the path and the C library's text for ENOSPC, as strerror gives it.
        QCOMPARE(answers.msgBoxes().last().prompt, QStringLiteral("The printout could not be written to %1: %2.")
                                                       .arg(pdf, QString::fromLocal8Bit(strerror(ENOSPC))));
        QCOMPARE(answers.msgBoxes().last().style, platform::vbExclamation);
        // ".filler" is expected in the listing. QDir::Hidden is needed for a dot name to be
        // listed, and name order puts it before "out.pdf".
        QStringList left{QStringLiteral(".filler")};
        if (!earlier.isEmpty()) {
            QCOMPARE(FileBytes(pdf), earlier);
            left.append(QStringLiteral("out.pdf"));
        }
        QCOMPARE(QDir(QFileInfo(pdf).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
        QTRY_VERIFY(SaveShortcutReachesTheText(*s.window));
    }

    // The whole program printed to a file that is there already: the print
    // dialog asks before replacing it, and No keeps it.
    void currentFileAsksBeforeReplacingAFile()
    {
        PrintSession s;
        QVERIFY(WriteFileBytes(s.pdf, "kept"));
        platform::ScriptedAnswers answers;
        QString question;
        answers.scriptModal([](QDialog& dialog) { dynamic_cast<frmPrint&>(dialog).cmdButton[0]->click(); });
        answers.scriptModal([&question](QDialog& dialog) {
            // The replace question appears while the OK click is still being handled, so a timer
            // firing every 10 ms inside that nested loop finds the visible QMessageBox and answers
            // No.
            QTimer answerBox;
            QObject::connect(&answerBox, &QTimer::timeout, [&question] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (auto* box = qobject_cast<QMessageBox*>(window); box != nullptr && box->isVisible()) {
                        question = box->text();
                        box->button(QMessageBox::No)->click();
                    }
            });
            answerBox.start(10);
            PressPrinterDialog(dialog, QDialogButtonBox::Ok);
            answerBox.stop();
            // If No left the printer dialog open, Cancel closes it so that trigger() can return.
            if (dialog.isVisible())
                PressPrinterDialog(dialog, QDialogButtonBox::Cancel);
        });
        s.window->mnuFilePrint->trigger();
        QVERIFY2(question.contains(QLatin1String("already exists")), qPrintable(question));
        QCOMPARE(FileBytes(s.pdf), QByteArray("kept"));
    }

    // The selection went before OK: it says so, prints nothing and stays open.
    void selectionGoneBeforeOk()
    {
        PrintSession s;
        // A one-line selection, so "Selected Text" is offered when the dialog opens.
        s.window->Text1()->SetSel({2, 0, 3, 0}, false);
        platform::ScriptedAnswers answers;
        bool stayedOpen = false;
        answers.scriptModal([&](QDialog& dialog) {
            auto& print = dynamic_cast<frmPrint&>(dialog);
            bool closed = false;
            // finished is emitted only if the dialog closes, so `closed` staying false shows it
            // stayed open.
            QObject::connect(&print, &QDialog::finished, &print, [&closed] { closed = true; });
            // The selection is collapsed to an empty range while the dialog is up, before OK is
            // pressed.
            s.window->Text1()->SetSel({2, 0, 2, 0}, false);
            print.cmdButton[0]->click();
            stayedOpen = !closed;
            // Cancel closes the dialog so that trigger() returns.
            print.cmdButton[1]->click();
        });
        s.window->mnuFilePrint->trigger();
        QVERIFY(stayedOpen);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("There is no text selected to print."));
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Quick Print Error"));
        QVERIFY(!QFile::exists(s.pdf));
        QTRY_VERIFY(SaveShortcutReachesTheText(*s.window));
    }

    void cancelPrintsNothing()
    {
        PrintSession s;
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) { dynamic_cast<frmPrint&>(dialog).cmdButton[1]->click(); });
        // The first trigger is cancelled at the print dialog: one modal.
        s.window->mnuFilePrint->trigger();
        // Current File with the printer dialog cancelled.
        answers.scriptModal([](QDialog& dialog) { dynamic_cast<frmPrint&>(dialog).cmdButton[0]->click(); });
        answers.scriptModal([](QDialog& dialog) { PressPrinterDialog(dialog, QDialogButtonBox::Cancel); });
        s.window->mnuFilePrint->trigger();
        // 1 from the first trigger plus the print dialog and the printer dialog from the second,
        // making 3.
        QCOMPARE(answers.modals().size(), 3);
        QVERIFY(!QFile::exists(s.pdf));
        QTRY_VERIFY(SaveShortcutReachesTheText(*s.window));
    }

    // Enter on the focused Cancel cancels: nothing is printed, no printer
    // dialog comes.
    void enterOnCancelCancels()
    {
        PrintSession s;
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) {
            auto& print = dynamic_cast<frmPrint&>(dialog);
            // Focus is moved to Cancel so that Return goes to it, not to a default button.
            print.cmdButton[1]->setFocus();
            QCOMPARE(print.focusWidget(), print.cmdButton[1]);
            QTest::keyClick(print.cmdButton[1], Qt::Key_Return);
        });
        s.window->mnuFilePrint->trigger();
        QCOMPARE(answers.modals().size(), 1);
        // The single recorded modal ended rejected, and no printer dialog followed.
        QCOMPARE(answers.modals()[0].result, int(QDialog::Rejected));
        QVERIFY(!QFile::exists(s.pdf));
    }

    // Setup shows the printer set-up, then the dialog comes back, no longer modal.
    void setupBringsTheDialogBackModeless()
    {
        PrintSession s;
        platform::ScriptedAnswers answers;
        // A QPointer becomes null when the dialog is deleted, which the last check relies on.
        QPointer<frmPrint> print;
        answers.scriptModal([&](QDialog& dialog) {
            print = dynamic_cast<frmPrint*>(&dialog);
            // cmdButton[2] is the button that opens the printer set-up.
            print->cmdButton[2]->click();
        });
        answers.scriptModal([](QDialog& dialog) { PressPrinterDialog(dialog, QDialogButtonBox::Cancel); });
        s.window->mnuFilePrint->trigger();
        QCOMPARE(answers.modals().size(), 2);
        // The dialog comes back only after trigger() has returned, so the test waits for it to be
        // visible.
        QTRY_VERIFY(print != nullptr && print->isVisible());
        QVERIFY(!print->isModal());
        QCOMPARE(print->windowModality(), Qt::NonModal);
        // Current File from the modeless dialog opens the printer dialog as a third modal.
        print->cmdButton[0]->click();  // Current File
        QCOMPARE(answers.modals().size(), 3);
        // After printing, the modeless dialog is deleted, and the QPointer turns null.
        QTRY_VERIFY(print == nullptr);
    }

    void printSetupMenu()
    {
        PrintSession s;
        platform::ScriptedAnswers answers;
        answers.scriptModal([](QDialog& dialog) { PressPrinterDialog(dialog, QDialogButtonBox::Cancel); });
        QVERIFY(s.window->mnuFilePrintSetup->isEnabled() && s.window->mnuFilePrint->isEnabled());
        // Print Setup shows only the printer dialog, a single modal, which is cancelled.
        s.window->mnuFilePrintSetup->trigger();
        QCOMPARE(answers.modals().size(), 1);
        QTRY_VERIFY(SaveShortcutReachesTheText(*s.window));
    }
};

REGISTER_TEST(TestDocumentPrint);
#include "tst_DocumentPrint.moc"
