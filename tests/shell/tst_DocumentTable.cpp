#include "ShellFixture.h"
#include "support/TestRegistry.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/forms/Error.h"
#include "shell/MDIMain.h"
#include "support/DesktopFont.h"
#include "support/ToolbarLook.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

namespace {

// Closes the document window of slot as the user would.
void CloseDocument(int slot)
{
    DocumentForm* window = DocumentWindow(slot);
    QVERIFY(window != nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    QVERIFY(sub != nullptr);
    QVERIFY(sub->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The buttons (area in the image, name) whose glyph does not stand out
// from the button's face, each with its contrast and face.
QStringList FaintButtons(const QImage& shown, const QList<std::pair<QRect, QString>>& buttons)
{
    QStringList faint;
    int seen = 0;
    for (const auto& [area, name] : buttons) {
        if (!area.isValid() || area.width() < 4)
            continue;
        ++seen;
        std::vector<QColor> pixels;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                pixels.push_back(shown.pixelColor(x, y));
        const QColor face = toolbarlook::MiddleColour(pixels);
        double glyph = 1;
        for (const QColor& pixel : pixels)
            glyph = std::max(glyph, toolbarlook::Contrast(pixel, face));
        if (glyph < 3.0)
            faint << QStringLiteral("%1: %2 against %3").arg(name).arg(glyph, 0, 'f', 2).arg(face.name());
    }
    if (seen < 2)
        faint << QStringLiteral("only %1 buttons seen").arg(seen);
    return faint;
}

// The light and the dark palette; run under a platform theme (the test of
// its own sets one), the palette that theme gives instead.
void PaletteRows()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME")) {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("the platform theme's") << QPalette();
        return;
    }
    toolbarlook::PaletteRows();
}

QStringList TaggedCaptions()
{
    QStringList captions;
    for (int slot = 1; slot <= DocumentSlotCount(); ++slot)
        if (DocumentForm* window = DocumentWindow(slot))
            captions.append(window->Tag + QLatin1Char('=') + window->Caption());
    return captions;
}

}  // namespace

class TestDocumentTable : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ShellFixture> fixture_;
    std::unique_ptr<MDIMain> main_;

private slots:
    void init()
    {
        fixture_ = std::make_unique<ShellFixture>();
        main_ = std::make_unique<MDIMain>();
        main_->show();
        CreateDocumentForm = MakeFakeDocument;
    }
    void cleanup()
    {
        main_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CreateDocumentForm = nullptr;
        QCOMPARE(OpenDocumentCount(), 0);   // windows that went took their slots along
        fixture_.reset();
    }

    // The caption buttons of an inactive document window read against its
    // caption at 12 pt, on a light and on a dark palette, and on the one a
    // platform theme gives: seen in the pixels the window paints, the glyph
    // of each button against the button's face. The Fusion style drew them
    // black, on a dark palette black on near-black; mended only for a style
    // named "fusion", not for Fusion under a platform theme (qt6ct's).
    void inactiveCaptionButtonsRead_data() { PaletteRows(); }
    void inactiveCaptionButtonsRead()
    {
        QFETCH(QPalette, palette);
        const toolbarlook::ApplicationPalette colours(palette);
        const DesktopFontSize font(12);
        // A main window made on that desktop.
        main_.reset();
        main_ = std::make_unique<MDIMain>();
        main_->show();
        NewDocument();
        NewDocument();
        auto* inactive = qobject_cast<QMdiSubWindow*>(DocumentWindow(1)->parentWidget());
        QVERIFY(inactive != nullptr);
        QVERIFY(main_->MdiArea()->activeSubWindow() != inactive);
        inactive->showNormal();
        main_->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(DocumentWindow(2)->parentWidget()));
        QVERIFY(main_->MdiArea()->activeSubWindow() != inactive);
        const QImage shown = inactive->grab().toImage();

        QStyleOptionTitleBar bar;
        bar.initFrom(inactive);
        bar.text = inactive->windowTitle();
        bar.titleBarFlags = inactive->windowFlags();
        bar.titleBarState = int(inactive->windowState());
        bar.subControls = QStyle::SC_All;
        bar.state &= ~QStyle::State_Active;
        const int height = inactive->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, inactive);
        bar.rect = QRect(0, 0, inactive->width(), height);
        QList<std::pair<QRect, QString>> buttons;
        for (const auto& [button, name] : {std::pair{QStyle::SC_TitleBarCloseButton, "close"},
                                           std::pair{QStyle::SC_TitleBarMinButton, "minimise"},
                                           std::pair{QStyle::SC_TitleBarMaxButton, "maximise"}})
            buttons.append({inactive->style()->subControlRect(QStyle::CC_TitleBar, &bar, button, inactive),
                            QLatin1String(name)});
        const QStringList faint = FaintButtons(shown, buttons);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    }

    // The maximised document's buttons in the menu bar's corner read there
    // too: under a dark palette they were grey on grey.
    void maximisedDocumentButtonsRead_data() { PaletteRows(); }
    void maximisedDocumentButtonsRead()
    {
        QFETCH(QPalette, palette);
        const toolbarlook::ApplicationPalette colours(palette);
        main_.reset();
        main_ = std::make_unique<MDIMain>();
        main_->show();
        NewDocument();
        auto* document = qobject_cast<QMdiSubWindow*>(DocumentWindow(1)->parentWidget());
        QVERIFY(document != nullptr);
        document->showMaximized();
        QWidget* corner = nullptr;
        QTRY_VERIFY((corner = main_->menuBar()->cornerWidget(Qt::TopRightCorner)) != nullptr && corner->isVisible());
        const QImage shown = corner->grab().toImage();

        QStyleOptionComplex controls;
        controls.initFrom(corner);
        controls.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        QList<std::pair<QRect, QString>> buttons;
        for (const auto& [button, name] : {std::pair{QStyle::SC_MdiCloseButton, "close"},
                                           std::pair{QStyle::SC_MdiMinButton, "minimise"},
                                           std::pair{QStyle::SC_MdiNormalButton, "restore"}})
            buttons.append({corner->style()->subControlRect(QStyle::CC_MdiControls, &controls, button, corner),
                            QLatin1String(name)});
        const QStringList faint = FaintButtons(shown, buttons);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    }

    void nothingOpenAtStart()
    {
        QVERIFY(!AnyDocumentsOpen());
        QCOMPARE(OpenDocumentCount(), 0);
        QCOMPARE(DocumentSlotCount(), 0);
        QVERIFY(main_->ActiveForm() == nullptr);
        FreeDocumentIndex(1);   // releasing with nothing open changes nothing
        QCOMPARE(OpenDocumentCount(), 0);
    }

    void newDocumentsTakeTheLowestFreeSlot()
    {
        NewDocument();
        NewDocument();
        NewDocument();
        QCOMPARE(TaggedCaptions(), (QStringList{"1=Untitled:1", "2=Untitled:2", "3=Untitled:3"}));
        QCOMPARE(DocumentPaths[2], QStringLiteral("Untitled:3"));
        QCOMPARE(main_->ActiveForm(), DocumentWindow(3));
        QCOMPARE(OpenDocumentCount(), 3);

        CloseDocument(2);
        QCOMPARE(OpenDocumentCount(), 2);
        QVERIFY(DocumentState[2].Free);
        NewDocument();
        QCOMPARE(TaggedCaptions(), (QStringList{"1=Untitled:1", "2=Untitled:2", "3=Untitled:3"}));
        QCOMPARE(main_->ActiveForm(), DocumentWindow(2));
        QCOMPARE(main_->MdiArea()->subWindowList().size(), 3);
    }

    void tableStartsAgainWhenEverythingIsClosed()
    {
        NewDocument();
        NewDocument();
        CloseDocument(1);
        NewDocument();
        QCOMPARE(main_->ActiveForm()->Caption(), QStringLiteral("Untitled:1"));
        CloseDocument(1);
        CloseDocument(2);
        QVERIFY(!AnyDocumentsOpen());
        NewDocument();
        QCOMPARE(DocumentSlotCount(), 1);
        QCOMPARE(TaggedCaptions(), (QStringList{"1=Untitled:1"}));
    }

    void fullTableRefusesAndChangesNothing()
    {
        for (int i = 0; i < MaxDocuments; ++i)
            NewDocument();
        QCOMPARE(OpenDocumentCount(), MaxDocuments);
        DocumentForm* active = main_->ActiveForm();

        platform::ScriptedAnswers answers;
        NewDocument();
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes()[0].title, QStringLiteral("Talvex Editor Program Error."));
        QCOMPARE(answers.msgBoxes()[0].style, platform::vbCritical);
        QVERIFY(!answers.msgBoxes()[0].prompt.isEmpty());
        QCOMPARE(OpenDocumentCount(), MaxDocuments);
        QCOMPARE(DocumentSlotCount(), MaxDocuments);
        QCOMPARE(main_->MdiArea()->subWindowList().size(), MaxDocuments);
        QCOMPARE(main_->ActiveForm(), active);
        bool refused = false;
        try {
            FindFreeDocumentIndex();
        } catch (const platform::Error&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(OpenDocumentCount(), MaxDocuments);
    }

    void failedWindowTakesNoSlot()
    {
        CreateDocumentForm = [] { return std::unique_ptr<DocumentForm>(); };
        platform::ScriptedAnswers answers;
        NewDocument();
        NewDocument();
        QCOMPARE(answers.msgBoxes().size(), 2);
        QVERIFY(!AnyDocumentsOpen());
        CreateDocumentForm = MakeFakeDocument;
        NewDocument();
        QCOMPARE(TaggedCaptions(), (QStringList{"1=Untitled:1"}));
    }

    void countStaysWithLiveWindows()
    {
        // A window that goes without releasing its slot must not leave the
        // slot in use; one that released it must not release a new owner.
        NewDocument();
        NewDocument();
        delete DocumentWindow(1)->parentWidget();
        QCOMPARE(OpenDocumentCount(), 1);
        QVERIFY(DocumentState[1].Free);
        NewDocument();
        QCOMPARE(TaggedCaptions(), (QStringList{"1=Untitled:1", "2=Untitled:2"}));
        CloseDocument(2);
        QCOMPARE(OpenDocumentCount(), 1);
        QVERIFY(AnyDocumentsOpen());
    }
};

REGISTER_TEST(TestDocumentTable);
#include "tst_DocumentTable.moc"
