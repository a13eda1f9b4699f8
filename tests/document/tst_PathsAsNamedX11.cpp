// Paths as the user sees them, on a real X server with real keys: a
// document's caption and the question before its changes are lost show the
// path as it is named. In capitals it named another file here, where
// O1000.NC and o1000.nc may stand side by side.

#include "DocumentFixture.h"
#include "DocumentTestHelpers.h"
#include "support/RealInput.h"
#include "support/TestRegistry.h"

#include "platform/forms/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>

namespace {

const QByteArray Program = "%\r\nO1000\r\nN10 G00 X1 Y2\r\nN30 M30\r\n%\r\n";

// The title bar of a document's window, as the workspace draws it.
QString TitleBar(const frmNotePad& window)
{
    const auto* frame = qobject_cast<const QMdiSubWindow*>(window.parentWidget());
    return frame != nullptr ? frame->windowTitle() : QString();
}

}  // namespace

class TestPathsAsNamedX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_REAL_INPUT();
    }

    void captionAndSaveQuestionShowThePathAsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("savedFirst");
        QTest::newRow("opened") << "Parts/RoundTrip.nc" << false;
        QTest::newRow("saved with Ctrl+S") << "parts/roundtrip.nc" << true;
        QTest::newRow("capitals on disk") << "PARTS/O1000.NC" << true;
    }
    void captionAndSaveQuestionShowThePathAsNamed()
    {
        QFETCH(QString, name);
        QFETCH(bool, savedFirst);
        DocumentFixture fixture;
        DisplayPath = 1;
        MDIMain& main = *fixture.main;
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(QDir(fixture.Folder()).mkpath(name.section(QLatin1Char('/'), 0, 0)));
        frmNotePad* window = document_test::OpenFile(fixture, name, Program);
        QVERIFY(window != nullptr);
        const QString path = fixture.Path(name);
        QCOMPARE(TitleBar(*window), path);
        QTRY_VERIFY(QApplication::focusWidget() != nullptr && window->Text1()->isAncestorOf(QApplication::focusWidget()));

        QVERIFY(realinput::Keys({QStringLiteral("ctrl+End")}));
        QVERIFY(realinput::Type(QStringLiteral("M5")));
        QTRY_VERIFY(window->Text1()->Modified());
        if (savedFirst) {
            QVERIFY(realinput::Keys({QStringLiteral("ctrl+s")}));
            QTRY_VERIFY(!window->Text1()->Modified());
            QCOMPARE(TitleBar(*window), path);
            QVERIFY(FileBytes(path).endsWith("M5"));
            QVERIFY(realinput::Type(QStringLiteral("M9")));
            QTRY_VERIFY(window->Text1()->Modified());
        }

        // File > Close File, by its keys: the real question comes up; the
        // user reads it and cancels with Escape.
        const platform::MsgBoxHandler scripted = platform::SetMsgBoxHandler({});
        QString question, title;
        QTimer reader;
        connect(&reader, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isActiveWindow())
                return;
            reader.stop();
            // As read: the box marks where a path may break with invisible characters.
            question = box->text().remove(QChar(0x200B)).remove(QChar(0x2060));
            title = box->windowTitle();
            realinput::Keys({QStringLiteral("Escape")});
        });
        reader.start(20);
        QVERIFY(realinput::Keys({QStringLiteral("alt+f"), QStringLiteral("c")}));
        QTRY_VERIFY(!question.isEmpty());
        platform::SetMsgBoxHandler(scripted);
        QCOMPARE(question, document_test::SaveQuestion + path);
        QCOMPARE(title, path);
        QCOMPARE(OpenDocumentCount(), 1);
    }

    // Two files whose names differ in case only are two documents with two captions.
    void namesThatDifferInCaseOnlyStayApart()
    {
        DocumentFixture fixture;
        DisplayPath = 0;
        frmNotePad* upper = document_test::OpenFile(fixture, QStringLiteral("O1000.NC"), Program);
        frmNotePad* lower = document_test::OpenFile(fixture, QStringLiteral("o1000.nc"), Program);
        QVERIFY(upper != nullptr && lower != nullptr && upper != lower);
        QCOMPARE(TitleBar(*upper), QStringLiteral("O1000.NC"));
        QCOMPARE(TitleBar(*lower), QStringLiteral("o1000.nc"));
        QCOMPARE(upper->FilePath, fixture.Path(QStringLiteral("O1000.NC")));
        QCOMPARE(lower->FilePath, fixture.Path(QStringLiteral("o1000.nc")));
    }
};

REGISTER_TEST(TestPathsAsNamedX11);
#include "tst_PathsAsNamedX11.moc"
