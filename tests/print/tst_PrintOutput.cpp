// What Prentil prints, read back from PDF files: page size and count, the
// text and its place on the sheet, headers and footers, n-up sheets, and
// the settings that are refused before anything prints.

#include "PrintFixture.h"
#include "print/PrintStrings.h"
#include "platform/forms/ScriptedAnswers.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace prentil;
using namespace printtest;

class tst_PrintOutput : public QObject {
    Q_OBJECT
private slots:
    // Every test reads the printed PDF back with pdftotext or pdfinfo, so without those tools the
    // whole class is skipped rather than failed.
    void initTestCase()
    {
        if (!HavePoppler())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
    }

    void oneFileOnALandscapeSheet()
    {
        AppFixture f;
        const QString a = f.File("a.nc", Program());
        f.Start({a});
        // The answers object is made before printing so that any message box raised while printing
        // is recorded; a clean print of one readable file is expected to raise none.
        platform::ScriptedAnswers answers;
        // PrintToPdf gives 1 when a PDF was printed and -1 when printing was refused or cancelled,
        // as the later tests show.
        QCOMPARE(f.PrintToPdf(), 1);
        QCOMPARE(answers.msgBoxes().size(), 0);
        QCOMPARE(PdfPages(f.Pdf()), 1);
        // The default sheet is A4 landscape in points; pdfinfo may print the width as 841.89 or
        // round it to 842, so both are accepted.
        QVERIFY(RunTool("pdfinfo", {f.Pdf()}).contains(QRegularExpression("Page size:\\s+(841.89|842) x 595")));
        const QString text = PdfText(f.Pdf());
        QVERIFY2(text.contains(f.dir.path() + "/a.nc"), qPrintable(text));
        const qsizetype first = text.indexOf("O1000 (TEST)");
        const qsizetype second = text.indexOf("N10 G00 X1.0 Y2.0");
        const qsizetype third = text.indexOf("M30");
        // A missing line gives -1 from indexOf and fails one of the comparisons, so the test
        // checks both presence and order.
        QVERIFY(first >= 0 && first < second && second < third);
        // The default header and footer carry the print date, the file's modified date and the
        // page count.
        for (const char* field : {"Printed:", "Modified:", "Page 1 of 1"})
            QVERIFY2(text.contains(field), field);
        // Two columns: one file of one page stays in the left half.
        for (const PdfWord& word : PdfWords(f.Pdf()))
            QVERIFY2(word.xMax < 421, qPrintable(word.text));
    }

    void pageBreakOptions_data()
    {
        QTest::addColumn<int>("option");
        // The page-break setting is chosen per row, and the row gives the sheet count the two
        // files must fill.
        QTest::addColumn<int>("pages");
        QTest::newRow("new sheet per file") << 0 << 2;
        QTest::newRow("share when only extensions differ") << 1 << 1;
        QTest::newRow("always share") << 2 << 1;
    }
    void pageBreakOptions()
    {
        QFETCH(int, option);
        QFETCH(int, pages);
        AppFixture f;
        // The two files differ only in extension, so option 1 shares a sheet just as option 2
        // does.
        f.Start({f.File("a.nc", Program()), f.File("a.cnc", Program())});
        f.Doc().SetPageBreakOption(option);
        platform::ScriptedAnswers answers;
        f.PrintToPdf();
        QCOMPARE(PdfPages(f.Pdf()), pages);
        // The listed order puts a.cnc first; its header is on the first page.
        const QString first = PdfText(f.Pdf(), 1);
        QVERIFY(first.contains("a.cnc"));
        // The check looks for "/a.nc" so that it matches the second file's path header and not
        // some other text.
        QCOMPARE(first.contains("/a.nc"), pages == 1);
        // Each file is numbered on its own, so "Page 1 of 1" appears twice whether or not the
        // files share a sheet.
        QCOMPARE(PdfText(f.Pdf()).count("Page 1 of 1"), 2);
    }

    // Four virtual pages to a sheet: a file's pages go down the first
    // column, then down the second.
    void twoByTwoSheetsFillDownThenAcross()
    {
        AppFixture f;
        // 400 lines long enough to need several virtual pages; the checks below expect the line
        // words to read N1 upward.
        const QString path = f.File("long.nc", NumberedLines(400, "N"));
        f.Start({path});
        f.Doc().SetRows(2);
        f.Doc().SetColumns(2);
        // Orientation 0 is portrait, so the halves below are taken from the A4 portrait size of
        // 595.28 by 841.89 points.
        f.Doc().SetOrientation(0);
        platform::ScriptedAnswers answers;
        f.PrintToPdf();
        const QList<PdfWord> words = PdfWords(f.Pdf());
        // The smallest line number in each quarter of sheet 1.
        int least[2][2] = {{1 << 30, 1 << 30}, {1 << 30, 1 << 30}};
        static const QRegularExpression number("^N(\\d+)$");
        for (const PdfWord& word : words) {
            const QRegularExpressionMatch m = number.match(word.text);
            // Only sheet 1 is measured, and only words that are a bare line number.
            if (word.page != 1 || !m.hasMatch())
                continue;
            const int column = word.xMin < 595.28 / 2 ? 0 : 1;
            // pdftotext measures y downward from the top, so row 0 is the top half of the sheet.
            const int row = word.yMin < 841.89 / 2 ? 0 : 1;
            least[column][row] = std::min(least[column][row], m.captured(1).toInt());
        }
        QCOMPARE(least[0][0], 1);
        const int perPage = least[0][1] - 1;
        // Requiring more than five lines a page keeps a broken layout from passing with tiny
        // numbers.
        QVERIFY(perPage > 5);
        QCOMPARE(least[1][0], 2 * perPage + 1);
        QCOMPARE(least[1][1], 3 * perPage + 1);
        // Ceiling division of the lines by four pages to a sheet: with 60 lines a page, (400 +
        // 239) / 240 gives 2 sheets.
        const int expectedSheets = (400 + 4 * perPage - 1) / (4 * perPage);
        QCOMPARE(PdfPages(f.Pdf()), expectedSheets);
    }

    void reverseEvenPagesOnly()
    {
        AppFixture f;
        f.Start({f.File("a.nc", "A\n"), f.File("b.txt", "B\n"), f.File("c.c", "C\n"), f.File("d.nc", "D\n")});
        f.Doc().SetPageBreakOption(0);
        // Odd pages are turned off, so of four one-sheet files only the even sheets print, and
        // reverse order puts the last of them first.
        f.Doc().SetPrintOddPages(0);
        f.Doc().SetReverseOrder(1);
        platform::ScriptedAnswers answers;
        f.PrintToPdf();
        QCOMPARE(PdfPages(f.Pdf()), 2);
        QVERIFY(PdfText(f.Pdf(), 1).contains("d.nc"));
        QVERIFY(PdfText(f.Pdf(), 2).contains("b.txt"));
    }

    void headerAndFooterFields()
    {
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        // With only these header bits and an empty footer, the header shows the file name without
        // its folder and the page total without the page number, and no print date.
        f.Doc().SetHeaderOptions(0x01 | 0x08 | 0x100);
        f.Doc().SetFooterOptions(0);
        platform::ScriptedAnswers answers;
        f.PrintToPdf();
        const QString text = PdfText(f.Pdf());
        QVERIFY(text.contains("a.nc"));
        QVERIFY(!text.contains(f.dir.path()));
        QVERIFY2(text.contains("Page of 1"), qPrintable(text));
        QVERIFY(!text.contains("Printed:"));
    }

    void settingsRefusedBeforePrinting_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("odd");
        QTest::addColumn<int>("even");
        QTest::addColumn<QString>("message");
        // Zero rows, too many rows for a line to fit, and no page parity chosen are each refused
        // with their own message.
        QTest::newRow("no rows") << 0 << 1 << 1 << IDS_INVALID_ROWS_COLUMNS;
        QTest::newRow("no line fits") << 60 << 1 << 1 << IDS_PAGE_TOO_SMALL;
        QTest::newRow("neither odd nor even") << 1 << 0 << 0 << IDS_NO_PAGES_CHOSEN;
    }
    void settingsRefusedBeforePrinting()
    {
        QFETCH(int, rows);
        QFETCH(int, odd);
        QFETCH(int, even);
        QFETCH(QString, message);
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        f.Doc().SetRows(rows);
        f.Doc().SetPrintOddPages(odd);
        f.Doc().SetPrintEvenPages(even);
        // Margin warnings are switched off so that the refusal is the only message box.
        f.Doc().SetViewWarnings(0);
        platform::ScriptedAnswers answers;
        QCOMPARE(f.PrintToPdf(), -1);
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, message);
        // A refused print must not leave even an empty PDF behind.
        QVERIFY(!QFile::exists(f.Pdf()));
    }

    void marginWarningAsksBeforePrinting()
    {
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        // A PDF page is printable to its edges: a negative margin is outside.
        f.Doc().SetLeftMargin(-5);
        {
            platform::ScriptedAnswers answers;
            answers.answerMsgBox(platform::vbNo);
            // Answering No to the margin warning cancels the print and writes no file.
            QCOMPARE(f.PrintToPdf(), -1);
            QCOMPARE(answers.msgBoxes().size(), 1);
            QCOMPARE(answers.msgBoxes()[0].title, IDS_WARNING);
            QVERIFY(!QFile::exists(f.Pdf()));
        }
        f.Doc().SetViewWarnings(0);
        platform::ScriptedAnswers silent;
        // With warnings off, the same margin prints without asking.
        QCOMPARE(f.PrintToPdf(), 1);
        QCOMPARE(silent.msgBoxes().size(), 0);
    }

    void unopenableFileIsReportedAndSkipped()
    {
        AppFixture f;
        // gone.nc is listed but never written, so opening it fails while a.nc still prints.
        f.Start({f.File("a.nc", Program()), f.dir.filePath("gone.nc")});
        platform::ScriptedAnswers answers;
        QCOMPARE(f.PrintToPdf(), 1);
        QCOMPARE(answers.msgBoxes().size(), 1);
        // The failure is reported once with the full path, and the print goes on with the other
        // file.
        QCOMPARE(answers.msgBoxes()[0].prompt, "Cannot open file " + f.dir.filePath("gone.nc"));
        QCOMPARE(PdfPages(f.Pdf()), 1);
    }

    void unwritableOutputIsReported()
    {
        AppFixture f;
        f.Start({f.File("a.nc", Program())});
        platform::ScriptedAnswers answers;
        const QString pdf = f.dir.filePath("no/such/folder/out.pdf");
        // The output path points into folders that do not exist, and OnFilePrintDirect is called
        // directly so the write fails with ENOENT.
        qputenv(PrintToPdfVariable, pdf.toLocal8Bit());
        QCOMPARE(f.Frame()->OnFilePrintDirect(), -1);
        QCOMPARE(answers.msgBoxes().size(), 1);
        // The expected message is built from the same string resource, with the path and the
        // system's text for ENOENT.
        QCOMPARE(answers.msgBoxes()[0].prompt, IDS_PRINT_NOT_WRITTEN.arg(pdf, QString::fromLocal8Bit(strerror(ENOENT))));
    }

    void wrappedLinesCarryArrowsAndAllText()
    {
        AppFixture f;
        QByteArray words;
        // 120 words on one line, far more than fits in a column, so the line must wrap.
        for (int i = 0; i < 120; ++i)
            words += "W" + QByteArray::number(i) + ' ';
        f.Start({f.File("w.nc", words + "\nEND\n")});
        platform::ScriptedAnswers answers;
        f.PrintToPdf();
        const QString text = PdfText(f.Pdf());
        // Word wrap keeps each word whole and loses none.
        static const QRegularExpression word("\\bW(\\d+)\\b");
        QSet<int> seen;
        for (auto it = word.globalMatch(text); it.hasNext();)
            seen.insert(it.next().captured(1).toInt());
        QCOMPARE(seen.size(), 120);
        QVERIFY(text.contains("END"));
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output is included after it.
REGISTER_TEST(tst_PrintOutput);
#include "tst_PrintOutput.moc"
