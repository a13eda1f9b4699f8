// Windows sized from the font, seen on a real X server with a 12 pt desktop
// font: the reference texts show their lines whole, and the macro
// description box shows its title and what the user types into it.

#include "DocumentFixture.h"
#include "DocumentTestHelpers.h"
#include "support/DesktopFont.h"
#include "support/RealInput.h"
#include "support/TestRegistry.h"
#include "support/WindowFits.h"

#include "customise/frmMacroDesc.h"
#include "document/frmReference.h"
#include "platform/forms/ShowModal.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

class TestDesktopFontX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_REAL_INPUT();
    }

    void referenceShowsItsLinesWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::newRow("G-Code Reference") << "gref.txt" << "G-Code Reference";
        QTest::newRow("M-Code Reference") << "mref.txt" << "M-Code Reference";
        QTest::newRow("Word Reference") << "wordref.txt" << "Word Reference";
    }
    // Opened from its menu item; the user reads it and closes it with Enter.
    void referenceShowsItsLinesWhole()
    {
        QFETCH(QString, file);
        QFETCH(QString, caption);
        const DesktopFontSize font(12);
        DocumentFixture fixture;
        QVERIFY(QFile::copy(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/resources/") + file,
                            fixture.Path(file)));
        frmNotePad* window = document_test::OpenFile(fixture, QStringLiteral("a.nc"), "G01 X1.\r\n");
        QVERIFY(window != nullptr);
        // The real window, not the fixture's stand-in.
        const platform::ModalHandler scripted = platform::SetModalHandler({});
        const auto restore = qScopeGuard([&scripted] { platform::SetModalHandler(scripted); });

        QString seen;
        QStringList problems;
        QTimer reader;
        connect(&reader, &QTimer::timeout, this, [&] {
            auto* viewer = qobject_cast<frmReference*>(QApplication::activeModalWidget());
            if (viewer == nullptr || !viewer->isActiveWindow())
                return;
            reader.stop();
            seen = viewer->windowTitle();
            if (viewer->txtRef->font().pointSize() < 12)
                problems << QStringLiteral("the text is at %1 pt").arg(viewer->txtRef->font().pointSize());
            if (const QScrollBar* across = viewer->txtRef->horizontalScrollBar(); across->maximum() > 0)
                problems << QStringLiteral("the lines are cut at the right: %1 px more to scroll").arg(across->maximum());
            if (!viewer->screen()->availableGeometry().contains(viewer->frameGeometry()))
                problems << QStringLiteral("the window leaves the screen");
            windowfits::ScreenShot(*viewer, QStringLiteral("reference-12pt-") + file);
            realinput::Keys({QStringLiteral("Return")});
        });
        reader.start(20);
        const QString menu = file == QLatin1String("gref.txt")   ? QStringLiteral("mnuGCode")
                             : file == QLatin1String("mref.txt") ? QStringLiteral("mnuMCode")
                                                                 : QStringLiteral("mnuWordRef");
        QAction* item = window->findChild<QAction*>(menu);
        QVERIFY(item != nullptr);
        item->trigger();
        QCOMPARE(seen, caption);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }

    // Whatever size the desktop gives fixed-pitch text, the window opens
    // as wide as the longest line.
    void referenceFitsItsTextAtEachSize_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("10 pt") << 10;
        QTest::newRow("12 pt") << 12;
        QTest::newRow("14 pt") << 14;
    }
    void referenceFitsItsTextAtEachSize()
    {
        QFETCH(int, points);
        QFile file(qEnvironmentVariable("TALVEX_SOURCE_DIR") + QStringLiteral("/resources/gref.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        frmReference viewer;
        QFont fixed = viewer.txtRef->font();
        fixed.setPointSize(points);
        viewer.txtRef->setFont(fixed);
        viewer.txtRef->setPlainText(QString::fromLatin1(file.readAll()));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QTRY_COMPARE(viewer.txtRef->horizontalScrollBar()->maximum(), 0);
        QVERIFY(viewer.screen()->availableGeometry().contains(viewer.frameGeometry()));
    }

    // It was about 150 px wide: the title bar cut its caption to
    // "Macro ...ription", and a description scrolled out of sight as it was typed.
    void macroDescriptionShowsItsTitleAndText()
    {
        const DesktopFontSize font(12);
        frmMacroDesc dialog;
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_VERIFY(dialog.txtMacroDesc->hasFocus());
        const QString typed = QStringLiteral("Renumber the blocks from N10 by 10");
        QVERIFY(realinput::Type(typed));
        QTRY_COMPARE(dialog.txtMacroDesc->text(), typed);
        const QFontMetrics metrics(dialog.txtMacroDesc->font());
        QVERIFY2(metrics.horizontalAdvance(typed) <= windowfits::LineEditTextWidth(*dialog.txtMacroDesc),
                 qPrintable(QStringLiteral("%1 px of text in a box of %2")
                                .arg(metrics.horizontalAdvance(typed))
                                .arg(windowfits::LineEditTextWidth(*dialog.txtMacroDesc))));
        // A window manager's title bar: the caption in a bold face, beside
        // an icon and three buttons about a line high each.
        QFont bold = dialog.font();
        bold.setBold(true);
        const int title = QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 4 * QFontMetrics(dialog.font()).height();
        QVERIFY2(dialog.width() >= title, qPrintable(QStringLiteral("%1 px wide, the title needs %2").arg(dialog.width()).arg(title)));
        const QStringList cut = windowfits::CutTexts(dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        windowfits::ScreenShot(dialog, QStringLiteral("macro-description-12pt"));
    }
};

REGISTER_TEST(TestDesktopFontX11);
#include "tst_DesktopFontX11.moc"
