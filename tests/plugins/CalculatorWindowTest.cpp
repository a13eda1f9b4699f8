// The three calculator windows, started as the host starts them and driven
// with keys and clicks.

#include "PluginFolder.h"

#include "platform/com/CallByName.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Regsvr.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/forms/Screen.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include "support/TestRegistry.h"
#include "support/WindowFits.h"

using namespace platform;

namespace {

// Starts each of three calculator plug-ins by its ProgID, the same way a host does, and drives the
// modal window it opens with simulated keys and clicks. CalculatorOf maps a ProgID to the object
// names of its window, its two input boxes and its result box. Box and Button look those controls
// up by name in the live dialog. Start creates the plug-in from the folder built in initTestCase,
// scripts the modal before calling PluginStart, and runs each test's drive lambda inside that
// modal. The lambda records what it saw into locals, and the test checks them after PluginStart
// returns.
struct Calculator {
    QString progId;
    QString window;
    QString first;
    QString second;
    QString result;
};

// Any ProgID other than Sfm.Main and Tornel.Main gets the frmIPM names, so Avanco.Main depends on
// the fall-through; another calculator would need its own branch here.
Calculator CalculatorOf(const QString& progId)
{
    if (progId == u"Sfm.Main")
        return {progId, QStringLiteral("frmSfm"), QStringLiteral("txtDia"), QStringLiteral("txtRpm"), QStringLiteral("txtSfm")};
    if (progId == u"Tornel.Main")
        return {progId, QStringLiteral("frmRPM"), QStringLiteral("txtSFM"), QStringLiteral("txtDia2"), QStringLiteral("txtRPMResult")};
    return {progId, QStringLiteral("frmIPM"), QStringLiteral("txtIPR"), QStringLiteral("txtRPM2"), QStringLiteral("txtIPMResults")};
}

// Finds a line edit by object name anywhere under the window; the names come from the Calculator
// fields.
QLineEdit* Box(QDialog& window, const QString& name) { return window.findChild<QLineEdit*>(name); }
// Buttons are named cmdBut0, cmdBut1 and cmdBut2; as these tests use them, 0 is OK and closes the
// window after a result, 1 cancels and 2 is Calculate.
QPushButton* Button(QDialog& window, int index)
{
    return window.findChild<QPushButton*>(QStringLiteral("cmdBut%1").arg(index));
}

}  // namespace

// Holds the plug-in folder for the whole run; every test function starts a plug-in afresh through
// Start and checks afterwards what its drive lambda recorded.
class CalculatorWindowTest : public QObject {
    Q_OBJECT

    // Starts the plug-in; `drive` works its window, which is active and has
    // had its first activation. Returns what PluginStart returned.
    QString Start(const QString& progId, ScriptedAnswers& answers, const std::function<void(QDialog&)>& drive)
    {
        // The object lives only until Start returns, so it is released after PluginStart has come
        // back and its window is gone.
        const std::unique_ptr<QObject> plugin = CreateObject(progId, m_folder->Plugins());
        // The script must be in place before PluginStart is called, because that call shows the
        // window modally and does not return until it closes; the lambda runs while the window is
        // up.
        answers.scriptModal([&](QDialog& window) {
            // Activating the window and waiting for it makes later key events and focus checks in
            // drive land on this window rather than wherever focus was before.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // A failing QVERIFY or QCOMPARE inside drive returns from the lambda only; the failure
            // is still recorded, and the caller's later checks see whatever was captured up to
            // that point.
            drive(window);
        });
        // PluginStart is invoked by name as a method and its result returned as text; the tests
        // expect "0" after OK and after cancel alike.
        return CallByName(plugin.get(), QStringLiteral("PluginStart"), VbMethod).toString();
    }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<PluginFolder>();
        // Checking the folder first stops the suite here when it could not be built, instead of
        // failing every test later.
        QVERIFY(m_folder->IsValid());
        // Each library must register with RegsvrSuccess, because CreateObject in Start depends on
        // that registration.
        for (const char* file : {"Sfm.so", "Tornel.so", "Avanco.so"})
            QCOMPARE(RegisterLibrary(m_folder->Library(QString::fromLatin1(file)), 30000).exitCode, RegsvrSuccess);
    }
    // Releasing the folder here ends its lifetime after the last test function.
    void cleanupTestCase() { m_folder.reset(); }

    void calculates_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("firstShown");   // the first box once left
        QTest::addColumn<QString>("secondShown");
        QTest::addColumn<QString>("result");
        // Each row types first, presses Tab, types second and clicks Calculate. The two shown
        // columns are what the boxes read afterwards. result is the result box text, which must
        // also reach the clipboard.
        QTest::newRow("sfm 2 in at 1000 rpm") << "Sfm.Main" << "2" << "1000" << "2.00" << "1000" << "524";
        // The box shows the rounded value; the calculation uses what was typed.
        QTest::newRow("sfm 1/8 in at full precision") << "Sfm.Main" << "0.125" << "10000" << "0.13" << "10000" << "328";
        QTest::newRow("sfm 1.5 in shown with two decimals") << "Sfm.Main" << "1.5" << "1000" << "1.50" << "1000" << "393";
        QTest::newRow("sfm decimal comma") << "Sfm.Main" << "1,5" << "1000" << "1.50" << "1000" << "393";
        QTest::newRow("sfm decimal comma, three decimals") << "Sfm.Main" << "1,375" << "1000" << "1.38" << "1000" << "360";
        // In the whole-number boxes a comma before three digits groups thousands.
        QTest::newRow("sfm rpm 1,000 is a thousand") << "Sfm.Main" << "2" << "1,000" << "2.00" << "1,000" << "524";
        QTest::newRow("sfm rpm 1,000,000") << "Sfm.Main" << "0.001" << "1,000,000" << "0.00" << "1,000,000" << "262";
        // Here the comma is followed by a single digit, so it is a decimal point and the rpm is
        // 1.2, while the box keeps showing 1,2 as typed.
        QTest::newRow("sfm rpm 1,2 is a decimal") << "Sfm.Main" << "2" << "1,2" << "2.00" << "1,2" << "1";
        // The row name says the rpm of 2.5 is rounded half to even, so it is used as 2, not 3.
        QTest::newRow("sfm rpm rounded half to even") << "Sfm.Main" << "10" << "2.5" << "10.00" << "2.5" << "5";
        QTest::newRow("rpm 300 sfm, 0.5 in") << "Tornel.Main" << "300" << "0.5" << "300" << "0.50" << "2292";
        QTest::newRow("rpm 75 sfm, 1 in") << "Tornel.Main" << "75" << "1" << "75" << "1.00" << "286";
        // In Tornel's diameter box 2,125 is a decimal shown as 2.13, not the thousands group it
        // would be in a speed box.
        QTest::newRow("rpm 2,125 in") << "Tornel.Main" << "300" << "2,125" << "300" << "2.13" << "539";
        QTest::newRow("rpm 1,200 sfm, 0.5 in") << "Tornel.Main" << "1,200" << "0.5" << "1,200" << "0.50" << "9168";
        // The IPM results equal feed times rpm: 0.005 × 2292 = 11.46.
        QTest::newRow("ipm 0.005 at 2292") << "Avanco.Main" << "0.005" << "2292" << "0.005" << "2292" << "11.46";
        // The box shows 0.0003, yet the result is 0.25 = 0.00025 × 1000 rather than 0.3, so the
        // calculation uses the typed feed.
        QTest::newRow("ipm small feed kept") << "Avanco.Main" << "0,00025" << "1000" << "0.0003" << "1000" << "0.25";
        // Likewise 0.12345 × 1000 = 123.45, while the box shows 0.1235.
        QTest::newRow("ipm feed shown to four places") << "Avanco.Main" << "0.12345" << "1000" << "0.1235" << "1000" << "123.45";
        QTest::newRow("ipm rpm 2,292") << "Avanco.Main" << "0.005" << "2,292" << "0.005" << "2,292" << "11.46";
    }
    void calculates()
    {
        QFETCH(QString, progId);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, firstShown);
        QFETCH(QString, secondShown);
        QFETCH(QString, result);
        const Calculator calc = CalculatorOf(progId);
        // Seeding the clipboard with a known text means a match with result can only come from
        // this row's calculation, not from an earlier row.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        ScriptedAnswers answers;
        QStringList seen;
        // Both flags start at the value the test rejects, so a drive that stops early cannot pass
        // by default.
        bool centred = false;
        bool calculateEnabled = true;
        const QString started = Start(progId, answers, [&](QDialog& window) {
            QCOMPARE(window.objectName(), calc.window);
            // This is the offset between the frame's centre and the centre of the available screen
            // area; the sum of its x and y parts may be at most two pixels.
            const QPoint offset = window.frameGeometry().center() - AvailableScreenGeometry(&window).center();
            centred = offset.manhattanLength() <= 2;
            // QTRY_ polls, since the first box may receive focus only after activation has been
            // processed.
            QTRY_COMPARE(QApplication::focusWidget(), Box(window, calc.first));
            QTest::keyClicks(Box(window, calc.first), first);
            // Tab leaves the first box, which is when its text is reformatted (0.125 becomes
            // 0.13), and moves focus to the second box.
            QTest::keyClick(Box(window, calc.first), Qt::Key_Tab);
            QTest::keyClicks(Box(window, calc.second), second);
            QTest::mouseClick(Button(window, 2), Qt::LeftButton);
            // The boxes are read right after Calculate, before OK closes the window.
            seen << Box(window, calc.first)->text() << Box(window, calc.second)->text()
                 << Box(window, calc.result)->text();
            // Calculate turns itself off once it has produced a result;
            // calculateIsOfferedAgainAfterAChange covers when it comes back.
            calculateEnabled = Button(window, 2)->isEnabled();
            QTest::mouseClick(Button(window, 0), Qt::LeftButton);
        });
        QCOMPARE(started, QStringLiteral("0"));
        QVERIFY(centred);
        QCOMPARE(seen, (QStringList{firstShown, secondShown, result}));
        // A successful calculation puts the result text on the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), result);
        QVERIFY(!calculateEnabled);
        // No message box may have appeared at any point in the run.
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // On a 1024 x 768 screen each window fits and shows its captions and
    // large values whole.
    void fitsTheScreenWithItsTextsWhole_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("result");
        // Large inputs give the longest texts each box has to show; comparing shown with result
        // proves the values reached the boxes before their widths are judged.
        QTest::newRow("sfm") << "Sfm.Main" << "12.3456" << "1,234,567" << "3993265";
        QTest::newRow("rpm") << "Tornel.Main" << "1,234,567" << "0.0625" << "75456736";
        QTest::newRow("ipm") << "Avanco.Main" << "0.12345" << "1,234,567" << "152407.3";
    }
    void fitsTheScreenWithItsTextsWhole()
    {
        QFETCH(QString, progId);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, result);
        const Calculator calc = CalculatorOf(progId);
        ScriptedAnswers answers;
        QStringList problems;
        QString shown;
        Start(progId, answers, [&](QDialog& window) {
            QTest::keyClicks(Box(window, calc.first), first);
            QTest::keyClick(Box(window, calc.first), Qt::Key_Tab);
            QTest::keyClicks(Box(window, calc.second), second);
            QTest::mouseClick(Button(window, 2), Qt::LeftButton);
            shown = Box(window, calc.result)->text();
            // The row fails on a screen whose available area is not 1024 x 768, since the fit
            // results hold only for that size.
            QCOMPARE(window.screen()->availableGeometry().size(), QSize(1024, 768));
            // Problems and the screenshot are taken while the window is still up, before OK closes
            // it.
            problems = windowfits::Problems(window);
            windowfits::ScreenShot(window, calc.window);
            QTest::mouseClick(Button(window, 0), Qt::LeftButton);
        });
        QCOMPARE(shown, result);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void failedCalculationIsReported_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // icon holds the MsgBox icon constant expected in the style of the error box.
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::newRow("rpm zero diameter") << "Tornel.Main" << "300" << "0" << vbCritical << "RPM";
        QTest::newRow("sfm overflow") << "Sfm.Main" << "100000" << "100000" << vbCritical << "SFM";
        // The IPM window reports with the information icon; the other two use the critical icon.
        QTest::newRow("ipm overflow") << "Avanco.Main" << "1e300" << "1000000" << vbInformation << "IPM";
        // 1,000.5 has two different separators, which the diameter box cannot read.
        QTest::newRow("sfm diameter with two separators") << "Sfm.Main" << "1,000.5" << "1000" << vbCritical << "SFM";
        QTest::newRow("rpm diameter with words") << "Tornel.Main" << "300" << "0.5in" << vbCritical << "RPM";
    }
    void failedCalculationIsReported()
    {
        QFETCH(QString, progId);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, icon);
        QFETCH(QString, title);
        const Calculator calc = CalculatorOf(progId);
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        ScriptedAnswers answers;
        // Seeded with text the window never shows, so the final empty comparison proves the box
        // was read and found empty.
        QString shownResult = QStringLiteral("unread");
        Start(progId, answers, [&](QDialog& window) {
            QTest::keyClicks(Box(window, calc.first), first);
            QTest::keyClick(Box(window, calc.first), Qt::Key_Tab);
            QTest::keyClicks(Box(window, calc.second), second);
            // The error message comes from this click; the result box is read afterwards.
            QTest::mouseClick(Button(window, 2), Qt::LeftButton);
            shownResult = Box(window, calc.result)->text();
        });
        // Exactly one message is expected, from the failed calculation.
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].prompt, QStringLiteral("Error doing calculation."));
        // 0x70 keeps only the icon bits of the VB-style MsgBox style and drops the button and
        // default-button flags.
        QCOMPARE(answers.msgBoxes()[0].style & 0x70, icon);
        QCOMPARE(answers.msgBoxes()[0].title, title);
        // A failure leaves the result box empty and the clipboard untouched.
        QCOMPARE(shownResult, QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("old"));
    }

    // Enter moves on from box to box; where a box has no Enter of its own
    // (Tornel's second input), it runs the main button, "&Calculate". It
    // never closes the window before a result.
    void enterMovesTheFocus_data()
    {
        QTest::addColumn<QString>("progId");
        // False where Enter in the second box runs Calculate itself instead of moving focus to it.
        QTest::addColumn<bool>("secondEnterFocusesCalculate");
        QTest::newRow("sfm") << "Sfm.Main" << true;
        QTest::newRow("Tornel") << "Tornel.Main" << false;
        QTest::newRow("Avanco") << "Avanco.Main" << true;
    }
    void enterMovesTheFocus()
    {
        QFETCH(QString, progId);
        QFETCH(bool, secondEnterFocusesCalculate);
        const Calculator calc = CalculatorOf(progId);
        ScriptedAnswers answers;
        QString result;
        bool stayedOpen = false;
        Start(progId, answers, [&](QDialog& window) {
            QTRY_COMPARE(QApplication::focusWidget(), Box(window, calc.first));
            QTest::keyClicks(Box(window, calc.first), QStringLiteral("2"));
            // Return in an input box moves focus on, like Tab.
            QTest::keyClick(Box(window, calc.first), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), Box(window, calc.second));
            QTest::keyClicks(Box(window, calc.second), QStringLiteral("1000"));
            QTest::keyClick(Box(window, calc.second), Qt::Key_Return);
            if (secondEnterFocusesCalculate) {
                QCOMPARE(QApplication::focusWidget(), Button(window, 2));
                QTest::keyClick(Button(window, 2), Qt::Key_Return);   // Enter on the focused button clicks it
            }
            // Calculate has run by now on either path, so the result box is filled.
            result = Box(window, calc.result)->text();
            // After a result, focus rests on button 0 (OK).
            QCOMPARE(QApplication::focusWidget(), Button(window, 0));
            // This is recorded inside drive, because the window is hidden once PluginStart
            // returns.
            stayedOpen = window.isVisible();
        });
        QVERIFY(stayedOpen);
        QVERIFY(!result.isEmpty());
    }

    // Enter in a box without an Enter of its own (the result box) runs the
    // main button: "&Calculate" while it is offered, then "&OK", which
    // closes the window.
    void enterRunsTheMainButton_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("result");
        QTest::newRow("sfm") << "Sfm.Main" << "524";
        QTest::newRow("Tornel") << "Tornel.Main" << "2292";
        QTest::newRow("Avanco") << "Avanco.Main" << "11.46";
    }
    void enterRunsTheMainButton()
    {
        QFETCH(QString, progId);
        QFETCH(QString, result);
        // Each calculator gets inputs that give a valid result; the same pairs appear in
        // calculates_data with the same results.
        const QMap<QString, QStringList> inputs{{"Sfm.Main", {"2", "1000"}},
                                                {"Tornel.Main", {"300", "0.5"}},
                                                {"Avanco.Main", {"0.005", "2292"}}};
        const Calculator calc = CalculatorOf(progId);
        ScriptedAnswers answers;
        QString shown;
        bool closedByEnter = false;
        Start(progId, answers, [&](QDialog& window) {
            QTRY_COMPARE(QApplication::focusWidget(), Box(window, calc.first));
            QTest::keyClicks(Box(window, calc.first), inputs[progId][0]);
            QTest::keyClick(Box(window, calc.first), Qt::Key_Tab);
            QTest::keyClicks(Box(window, calc.second), inputs[progId][1]);
            // A click puts focus in the result box without selecting its text, so Enter there goes
            // to the main button.
            QTest::mouseClick(Box(window, calc.result), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), Box(window, calc.result));
            // First Enter: Calculate is still offered, so it runs and fills the box.
            QTest::keyClick(Box(window, calc.result), Qt::Key_Return);
            shown = Box(window, calc.result)->text();
            QTest::mouseClick(Box(window, calc.result), Qt::LeftButton);  // away from "&OK"
            // Second Enter: Calculate is now off, so the main button is OK and the window closes.
            QTest::keyClick(Box(window, calc.result), Qt::Key_Return);
            closedByEnter = !window.isVisible();
        });
        QCOMPARE(shown, result);
        // Only one modal, the calculator window, was shown; neither Enter opened another.
        QCOMPARE(answers.modals().size(), 1);
        QVERIFY(closedByEnter);
    }

    // After a result, "&Calculate" comes back only through the boxes that
    // bring it back: each calculator's second input, and sfm's result box
    // (which entering the first input clears).
    void calculateIsOfferedAgainAfterAChange_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("inFirst");     // the change is made in the first input, else the second
        QTest::addColumn<bool>("offered");
        QTest::newRow("sfm first input (clears the result)") << "Sfm.Main" << true << true;
        QTest::newRow("sfm second input") << "Sfm.Main" << false << true;
        QTest::newRow("Tornel first input") << "Tornel.Main" << true << false;
        QTest::newRow("Tornel second input") << "Tornel.Main" << false << true;
        QTest::newRow("Avanco first input") << "Avanco.Main" << true << false;
        QTest::newRow("Avanco second input") << "Avanco.Main" << false << true;
    }
    void calculateIsOfferedAgainAfterAChange()
    {
        QFETCH(QString, progId);
        QFETCH(bool, inFirst);
        QFETCH(bool, offered);
        const Calculator calc = CalculatorOf(progId);
        ScriptedAnswers answers;
        QStringList results;
        QList<bool> enabled;
        Start(calc.progId, answers, [&](QDialog& window) {
            QTest::keyClicks(Box(window, calc.first), QStringLiteral("2"));
            QTest::keyClick(Box(window, calc.first), Qt::Key_Tab);
            QTest::keyClicks(Box(window, calc.second), QStringLiteral("4"));
            // The first result, from 2 and 4, must be non-empty, and Calculate is off after it.
            QTest::mouseClick(Button(window, 2), Qt::LeftButton);
            results << Box(window, calc.result)->text();
            enabled << Button(window, 2)->isEnabled();
            QLineEdit* changed = Box(window, inFirst ? calc.first : calc.second);
            // A click places the caret without selecting, Home moves it to the start, and typing 1
            // turns 2 into 12 or 4 into 14, so a rerun gives a different result.
            QTest::mouseClick(changed, Qt::LeftButton);
            QTest::keyClick(changed, Qt::Key_Home);
            QTest::keyClick(changed, Qt::Key_1);
            enabled << Button(window, 2)->isEnabled();
            // The button is clicked whether or not it is enabled; a disabled button ignores the
            // click.
            QTest::mouseClick(Button(window, 2), Qt::LeftButton);
            results << Box(window, calc.result)->text();
        });
        QCOMPARE(enabled, (QList<bool>{false, offered}));
        QCOMPARE(results.size(), 2);
        QVERIFY(!results[0].isEmpty());
        // A click on the disabled button does nothing: the old result (or the
        // box cleared on entering the first input) stays.
        if (offered)
            QVERIFY(!results[1].isEmpty() && results[1] != results[0]);
        else
            QCOMPARE(results[1], inFirst ? QString() : results[0]);
        QCOMPARE(answers.msgBoxes().size(), 0);
    }

    // The rounded display is never read back: leaving the box again, or
    // calculating again, uses the value as typed.
    void roundedDisplayIsNotReadBack()
    {
        const Calculator calc = CalculatorOf(QStringLiteral("Sfm.Main"));
        ScriptedAnswers answers;
        QStringList seen;
        Start(calc.progId, answers, [&](QDialog& window) {
            // The expected 328 in both halves is the result for 0.125 at 10000 rpm (see
            // calculates_data), although the box shows 0.13.
            QTest::keyClicks(Box(window, calc.first), QStringLiteral("0.125"));
            QTest::keyClick(Box(window, calc.first), Qt::Key_Tab);
            QTest::keyClicks(Box(window, calc.second), QStringLiteral("10000"));
            QTest::mouseClick(Button(window, 2), Qt::LeftButton);
            seen << Box(window, calc.first)->text() << Box(window, calc.result)->text();
            // Focus enters and leaves the first box without typing; if leaving it reparsed the
            // shown 0.13, the second result would change.
            QTest::mouseClick(Box(window, calc.first), Qt::LeftButton);
            QTest::keyClick(Box(window, calc.first), Qt::Key_Tab);
            // Tab focus selects all the text of a QLineEdit, so these keys replace the second
            // box's text rather than append to it.
            QTest::keyClicks(Box(window, calc.second), QStringLiteral("10000"));
            QTest::mouseClick(Button(window, 2), Qt::LeftButton);
            seen << Box(window, calc.first)->text() << Box(window, calc.result)->text();
        });
        QCOMPARE(seen, (QStringList{"0.13", "328", "0.13", "328"}));
    }

    void cancelClosesTheWindow()
    {
        ScriptedAnswers answers;
        bool open = true;
        const QString started = Start(QStringLiteral("Sfm.Main"), answers, [&](QDialog& window) {
            // Button 1 closes the window without calculating.
            QTest::mouseClick(Button(window, 1), Qt::LeftButton);
            open = window.isVisible();
        });
        QVERIFY(!open);
        // PluginStart still returns "0" after a cancel.
        QCOMPARE(started, QStringLiteral("0"));
    }

private:
    // Created in initTestCase and released in cleanupTestCase; Start reads the plug-in location
    // from it.
    std::unique_ptr<PluginFolder> m_folder;
};

REGISTER_TEST(CalculatorWindowTest);

#include "CalculatorWindowTest.moc"
