// The container's window on a real X server, with the user's keys and
// clicks: what its event log shows on the screen is what the control sent.

#include "zuhost/ZuHostScript.h"
#include "zuhost/ZuHostWindow.h"
#include "platform/registry/Registry.h"
#include "support/RealInput.h"

#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The log's lines from the index on, without the ones the control sends on
// its own while it paints or the pointer passes.
QStringList LinesFrom(const QPlainTextEdit& log, int first)
{
    QStringList lines = log.toPlainText().split(QLatin1Char('\n')).mid(first);
    lines.removeIf([](const QString& line) {
        return line.startsWith(QLatin1String("event EraseBackground")) || line.startsWith(QLatin1String("event MouseMove"));
    });
    return lines;
}

// Whether the screen shows the log's viewport as the log paints it now.
bool ScreenShowsTheLog(const QPlainTextEdit& log)
{
    QWidget* view = log.viewport();
    const QPoint at = view->mapToGlobal(QPoint(0, 0));
    const QImage shown =
        view->screen()->grabWindow(0, at.x(), at.y(), view->width(), view->height()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() && shown.size() == painted.size() && shown == painted;
}

}  // namespace

class ZuHostX11Tests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_REAL_INPUT();
    }

    // After typing, with the log full enough to scroll, a click in the pane
    // showed "MouseDown" twice and no "MouseUp": the log was written while
    // the control painted, and the screen kept the line above in its place.
    void aClickShowsAsTheControlSendsIt()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qputenv("TALVEX_PROGRAM_DIR", PROGRAM_DIR);
        qputenv("TALVEX_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toLocal8Bit());
        platform::SetRegistryFolder(dir.filePath(QStringLiteral("registry")));
        const auto registry = qScopeGuard([] { platform::SetRegistryFolder(QString()); });
        ZuHostScript script;
        script.Create(QString());
        ZuHostWindow window(script);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("eventLog"));
        QWidget* control = script.ControlWidget();
        QVERIFY(log && control);

        // Away from the click to come, which would make a double click of it.
        QVERIFY(realinput::ClickAt(control->mapToGlobal(QPoint(200, 100))));
        for (int i = 0; i < 20 && log->verticalScrollBar()->maximum() == 0; ++i)
            QVERIFY(realinput::Type(QStringLiteral("G01 X")));
        QTRY_VERIFY(log->verticalScrollBar()->maximum() > 0);
        QVERIFY(realinput::Keys({QStringLiteral("Return")}));

        const int first = log->blockCount();
        const QPoint inPane(40, 11);
        QVERIFY(realinput::ClickAt(control->mapToGlobal(inPane)));
        const QString at = QStringLiteral("(1, 0, %1, %2)").arg(inPane.x()).arg(inPane.y());
        const QStringList expected{QStringLiteral("event MouseDown") + at, QStringLiteral("event MouseUp") + at,
                                   QStringLiteral("event Click()")};
        QTRY_VERIFY(LinesFrom(*log, first).contains(QStringLiteral("event Click()")));
        QCOMPARE(LinesFrom(*log, first).join(u"|"), expected.join(u"|"));
        QTRY_VERIFY2(ScreenShowsTheLog(*log), "the screen shows other lines than the log holds");
        QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
    }
};

QTEST_MAIN(ZuHostX11Tests)
#include "ZuHostX11Tests.moc"
