// The keys between document windows, pressed on a real X server: Ctrl+F6
// and Ctrl+Shift+F6 always, Ctrl+Tab and Ctrl+Shift+Tab unless the editing
// control has them assigned. Maximised windows (as adopting Brevlin leaves
// them) could not be left without restoring one first.

#include "DocumentFixture.h"
#include "DocumentTestHelpers.h"
#include "support/RealInput.h"
#include "support/TestRegistry.h"

#include "platform/codemax/CodeMaxCommands.h"
#include "platform/codemax/CodeMaxGlobals.h"

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

namespace {

const QByteArray Program = "%\r\nO1001\r\nN10 G00 X1 Y2\r\nN30 M30\r\n%\r\n";

// The file name of the active document window, or "".
QString ActiveName(const DocumentFixture& fixture)
{
    const frmNotePad* window = fixture.Active();
    return window != nullptr ? QFileInfo(window->FilePath).fileName() : QString();
}

// Opens a.nc, b.nc and c.nc (c.nc active), maximised when asked.
bool OpenThree(DocumentFixture& fixture, bool maximised)
{
    for (const char* name : {"a.nc", "b.nc", "c.nc"})
        if (document_test::OpenFile(fixture, QLatin1String(name), Program) == nullptr)
            return false;
    if (maximised)
        fixture.main->mdiArea->currentSubWindow()->showMaximized();
    return true;
}

}  // namespace

class TestWindowKeysX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_REAL_INPUT();
    }

    void keysMoveBetweenDocumentWindows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QStringList>("visited");
        const QStringList forward{"a.nc", "b.nc", "c.nc"}, back{"b.nc", "a.nc", "c.nc"};
        QTest::newRow("Ctrl+F6, maximised") << "ctrl+F6" << true << forward;
        QTest::newRow("Ctrl+F6, side by side") << "ctrl+F6" << false << forward;
        QTest::newRow("Ctrl+Shift+F6, maximised") << "ctrl+shift+F6" << true << back;
        QTest::newRow("Ctrl+Tab, maximised") << "ctrl+Tab" << true << forward;
        QTest::newRow("Ctrl+Shift+Tab, maximised") << "ctrl+shift+Tab" << true << back;
    }
    // Each press activates the next window in the order they were opened
    // (round the end), with the keyboard in its text.
    void keysMoveBetweenDocumentWindows()
    {
        QFETCH(QString, key);
        QFETCH(bool, maximised);
        QFETCH(QStringList, visited);
        DocumentFixture fixture;
        MDIMain& main = *fixture.main;
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(OpenThree(fixture, maximised));
        QCOMPARE(ActiveName(fixture), QStringLiteral("c.nc"));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr
                    && fixture.Active()->Text1()->isAncestorOf(QApplication::focusWidget()));

        QStringList seen;
        for (qsizetype i = 0; i < visited.size(); ++i) {
            QVERIFY(realinput::Keys({key}));
            QTRY_VERIFY(ActiveName(fixture) != (seen.isEmpty() ? QStringLiteral("c.nc") : seen.last()));
            seen << ActiveName(fixture);
            QCOMPARE(fixture.main->mdiArea->currentSubWindow()->isMaximized(), maximised);
        }
        QCOMPARE(seen, visited);

        // The keyboard is in the text of the window reached.
        QVERIFY(realinput::Keys({QStringLiteral("ctrl+End")}));
        QVERIFY(realinput::Type(QStringLiteral("M5")));
        QTRY_VERIFY(fixture.Active()->Text1()->Text().endsWith(QLatin1String("M5")));
    }

    // Ctrl+Tab assigned to a command of the editing control (as the
    // Keyboard Assignments or a macro's key do) runs that command; Ctrl+F6
    // still moves on.
    void anAssignedCtrlTabStaysWithItsCommand()
    {
        DocumentFixture fixture;
        MDIMain& main = *fixture.main;
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(OpenThree(fixture, true));
        platform::CodeMaxGlobals globals;
        const platform::CodeMaxHotKey ctrlTab(2, 9);  // Ctrl, Tab
        globals.RegisterHotKey(ctrlTab, platform::CodeMaxCmd::SelectAll);
        const auto unassign = qScopeGuard([&globals, ctrlTab] { globals.UnregisterHotKey(ctrlTab); });
        QTRY_VERIFY(QApplication::focusWidget() != nullptr
                    && fixture.Active()->Text1()->isAncestorOf(QApplication::focusWidget()));

        QVERIFY(realinput::Keys({QStringLiteral("ctrl+Tab")}));
        QTRY_COMPARE(fixture.Active()->Text1()->SelText(), fixture.Active()->Text1()->Text());
        QCOMPARE(ActiveName(fixture), QStringLiteral("c.nc"));

        QVERIFY(realinput::Keys({QStringLiteral("ctrl+F6")}));
        QTRY_COMPARE(ActiveName(fixture), QStringLiteral("a.nc"));
    }
};

REGISTER_TEST(TestWindowKeysX11);
#include "tst_WindowKeysX11.moc"
