/*
 * Checks the forms layer: message boxes, input boxes and modal dialogs, both answered from a
 * script and shown for real, plus the wait cursor, twips, program and settings folders, path
 * joining, error values, toolbar legibility and screen centring. ScriptedAnswers puts in handlers
 * that MsgBox, InputBox and ShowModal consult; each call is recorded, and queued answers are used
 * in the order they were queued. Tests that need real windows first arrange whenModalShows and
 * then make the blocking call, so the polling timer can drive the nested event loop. NameDialog,
 * RenderedLines, TitleBarWidth and ToolbarWindow are shared fixtures, and REGISTER_TEST adds the
 * class to the suite.
 */
#include "platform/forms/ActionsWithoutCommand.h"
#include "platform/forms/Error.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ProgramFolder.h"
#include "platform/forms/ScriptedAnswers.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/ToolbarFace.h"
#include "platform/forms/Twips.h"
#include "platform/forms/WaitCursor.h"
#include "support/TestRegistry.h"
#include "support/ToolbarLook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextLayout>
#include <QMainWindow>
#include <QPainter>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

using namespace platform;

namespace {

// A small dialog like the parameter dialogs: a field, OK and Cancel; OK
// with an empty field complains through a message box and stays open.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        setObjectName(QStringLiteral("frmName"));
        setWindowTitle(QStringLiteral("Name"));
        auto* layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        layout->addWidget(name);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        ok = buttons->button(QDialogButtonBox::Ok);
        // OK goes through the accepted signal and never straight to accept(). With an empty field
        // MsgBox is called instead; under ScriptedAnswers that box takes the next queued message
        // box answer, and the dialog stays open.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] {
            if (name->text().isEmpty())
                MsgBox(QStringLiteral("Enter a name"), vbExclamation, QStringLiteral("Name"));
            else
                accept();
        });
        // Cancel is wired straight to reject, so closing by rejection emits rejected exactly once,
        // as the unscripted modal case counts.
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // Public so that scripts and real-window callbacks can type into the field and click OK
    // directly.
    QLineEdit* name = nullptr;
    QPushButton* ok = nullptr;
};

// Runs f on the modal window once it is up (real-window tests only).
void whenModalShows(std::function<void(QWidget*)> f)
{
    // The timer is parented to the application so that it outlives this call. MsgBox and ShowModal
    // block in a nested event loop, and only timers firing inside that loop can reach the modal
    // window; it polls every 10 ms until one appears.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            // The guard lets the check after f see whether the widget was destroyed while f ran,
            // rather than touching a dangling pointer.
            QPointer<QWidget> guard(modal);
            f(modal);
            // A failed check returns early: never leave the test blocked.
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()); dialog && dialog->isVisible())
                dialog->done(-1);
        }
    });
    timer->start(10);
}

// The lines a label draws, as its word wrapping lays out its text in its
// width, with the invisible marks that steer the breaking left out.
QStringList RenderedLines(const QLabel& label)
{
    // Redoes the label's wrapping with its own text, font and content width. This assumes the
    // label breaks lines the way QTextOption::WordWrap does.
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line is given the full content width; createLine returns an invalid line once all of
    // the text has been placed, which ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(label.contentsRect().width());
    layout.endLayout();
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QString text = label.text().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
        // Zero-width space and word joiner are dropped so lines can be compared with the prompt as
        // written. Trimming drops the spaces left at break points.
        text.remove(QChar(0x200B)).remove(QChar(0x2060));
        lines.append(text.trimmed());
    }
    return lines;
}

// A frame's title bar as openbox's default theme draws it: the title in
// bold, an icon and three buttons, squares of the bar's height (the font's
// and 8 pixels), and a font's height of padding on either side.
int TitleBarWidth(const QString& title)
{
    // The MDI title-bar font stands in for the frame's title font.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // For example, a title 100 pixels wide with a font 16 pixels high gives 100 + 4 × 24 + 2 × 16
    // = 228.
    return metrics.horizontalAdvance(title) + 4 * (metrics.height() + 8) + 2 * metrics.height();
}

// A window with a toolbar of three captioned images as the bitmap strip
// draws them (dark line art round a white page), the last disabled and set
// apart; or drawn for a dark face instead (light line art alone).
struct ToolbarWindow {
    explicit ToolbarWindow(bool forDarkFace)
    {
        toolbar = window.addToolBar(QStringLiteral("Toolbar"));
        toolbar->setIconSize(QSize(16, 16));
        toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // Three distinct colours, so each action's caption (the colour's name, such as "#000080")
        // is distinct too.
        const QColor lines[] = {QColor(0, 0, 0x80), Qt::black, QColor(0, 0, 0xc8)};
        for (const QColor& line : lines) {
            // Comparing addresses finds the third entry, so the separator goes just before it.
            if (&line == &lines[2])
                toolbar->addSeparator();
            QPixmap image(16, 16);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // A dark face gets light strokes with no fill. Otherwise each image is drawn in its
            // own colour over a white page.
            painter.setPen(forDarkFace ? QColor(0xe0, 0xe0, 0xe0) : line);
            painter.setBrush(forDarkFace ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
            painter.drawRect(3, 1, 9, 13);
            painter.drawLine(5, 5, 10, 5);
            painter.end();
            toolbar->addAction(QIcon(image), line.name());
        }
        // The last image is disabled so that the disabled rendering is compared as well.
        toolbar->actions().last()->setEnabled(false);
        window.resize(200, 80);
        window.show();
        // Only warns, because Look still grabs the widget. The wait lets the layout settle before
        // any grab.
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the toolbar's window was not shown");
    }
    // Converted to RGB32 so that grabs from different windows compare pixel for pixel, whatever
    // their native format.
    QImage Look() const { return toolbar->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QMainWindow window;
    QToolBar* toolbar = nullptr;
};

}  // namespace

class FormsTest : public QObject {
    Q_OBJECT

private slots:
    // Items with nothing to run are disabled; items with a command, however
    // connected, stay live, in menus, submenus and toolbars alike.
    void itemsWithoutCommandAreDisabled()
    {
        QWidget window;
        QMenu menu(&window);
        QAction* live = menu.addAction(QStringLiteral("Live"));
        QObject::connect(live, &QAction::triggered, &window, [] {});
        QAction* check = menu.addAction(QStringLiteral("Check"));
        check->setCheckable(true);
        QObject::connect(check, &QAction::toggled, &window, [](bool) {});
        QAction* standIn = menu.addAction(QStringLiteral("Stand-in"));
        QAction* separator = menu.addSeparator();
        QMenu* sub = menu.addMenu(QStringLiteral("Sub"));
        QAction* deep = sub->addAction(QStringLiteral("Deep"));
        QToolBar toolbar(&window);
        QAction* button = toolbar.addAction(QStringLiteral("Button"));
        QAction* liveButton = toolbar.addAction(QStringLiteral("Live button"));
        QObject::connect(liveButton, &QAction::triggered, &window, [] {});

        // A null entry is passed alongside the menu and toolbar, so the call is expected to skip
        // it.
        DisableActionsWithoutCommand({&menu, &toolbar, nullptr});

        // Being connected to either triggered or toggled counts as having a command.
        QVERIFY(live->isEnabled() && check->isEnabled() && liveButton->isEnabled());
        QVERIFY(!standIn->isEnabled() && !deep->isEnabled() && !button->isEnabled());
        // Separators and a submenu's own action are left enabled even though nothing is connected
        // to them.
        QVERIFY(separator->isEnabled() && sub->menuAction()->isEnabled());
        QVERIFY(HasCommand(*live) && !HasCommand(*standIn));
        // An item shown in several places is judged by its own connections.
        QAction* shared = toolbar.addAction(QStringLiteral("Shared"));
        // The same action now sits in the toolbar, the menu and the submenu.
        menu.addAction(shared);
        sub->addAction(shared);
        QVERIFY(!HasCommand(*shared));
        QObject::connect(shared, &QAction::triggered, &window, [] {});
        QVERIFY(HasCommand(*shared));
    }

    // A toolbar kept legible looks as it does on the light palette while the
    // palette is dark, and as it always did on a light one, following the
    // palette as it changes: for the application, or set on every widget
    // (as a desktop's settings tool hands a new one out); images drawn for a
    // dark face keep that face.
    void toolbarFaceFollowsThePalette_data()
    {
        QTest::addColumn<bool>("darkWhenKept");
        QTest::addColumn<QString>("change");  // how the palette after arrives, if it changes
        QTest::addColumn<bool>("darkAfter");
        QTest::addColumn<bool>("forDarkFace");
        QTest::addColumn<bool>("looksAsOnLight");  // else as it is on the palette after
        const QString none;
        const QString application = QStringLiteral("application");
        const QString everyWidget = QStringLiteral("every widget");
        QTest::newRow("light") << false << none << false << false << true;
        QTest::newRow("dark") << true << none << true << false << true;
        QTest::newRow("dark, then light") << true << application << false << false << true;
        QTest::newRow("light, then dark") << false << application << true << false << true;
        QTest::newRow("dark, then light on every widget") << true << everyWidget << false << false << true;
        QTest::newRow("light, then dark on every widget") << false << everyWidget << true << false << true;
        QTest::newRow("images for a dark face") << true << none << true << true << false;
    }
    void toolbarFaceFollowsThePalette()
    {
        QFETCH(bool, darkWhenKept);
        QFETCH(QString, change);
        QFETCH(bool, darkAfter);
        QFETCH(bool, forDarkFace);
        QFETCH(bool, looksAsOnLight);
        const QPalette dark = toolbarlook::DarkDesktopPalette();
        // Copying every role in every group marks each colour as explicitly set. Applied to a
        // widget, it then overrides what the widget inherits, which a default-constructed QPalette
        // would not.
        QPalette light;  // every colour of the palette the application starts with, set
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                light.setColor(group, QPalette::ColorRole(role),
                               QApplication::palette().color(group, QPalette::ColorRole(role)));
        QImage expected;
        {
            // The reference image is drawn on the starting palette unless the row expects the look
            // of the dark palette after the change. Only the dark-face row takes the dark branch.
            // The block ends the reference window before the kept window is built.
            const toolbarlook::ApplicationPalette desktop(looksAsOnLight || !darkAfter ? QPalette() : dark);
            expected = ToolbarWindow(forDarkFace).Look();
        }
        // The kept window starts on the row's palette before it is made legible.
        const toolbarlook::ApplicationPalette desktop(darkWhenKept ? dark : QPalette());
        ToolbarWindow kept(forDarkFace);
        // Applied after the window is shown, so it must react to palette changes that come later.
        KeepToolbarIconsVisible(*kept.toolbar);
        const QPalette after = darkAfter ? dark : light;
        // QTRY_COMPARE polls until the images match or it times out, because a palette change
        // reaches widgets through events; the changed palette stays in force while it polls.
        if (change == QStringLiteral("application")) {
            const toolbarlook::ApplicationPalette changed(after);
            QTRY_COMPARE(kept.Look(), expected);
        } else if (change == QStringLiteral("every widget")) {
            // The window and each child get the palette directly, as when a desktop settings tool
            // pushes a new one.
            kept.window.setPalette(after);
            for (QWidget* widget : kept.window.findChildren<QWidget*>())
                widget->setPalette(after);
            QTRY_COMPARE(kept.Look(), expected);
        } else {
            // Nothing changes, so the look must already match without waiting.
            QCOMPARE(kept.Look(), expected);
        }
    }

    void msgBoxIsRecordedAndAnswered()
    {
        ScriptedAnswers answers;
        // One queued answer, consumed by the next MsgBox; that is why pendingCount is 0
        // afterwards.
        answers.answerMsgBox(vbNo);
        const int result = MsgBox("Save changes?", vbYesNoCancel | vbQuestion, "Talvex Editor");
        QCOMPARE(result, vbNo);
        QCOMPARE(answers.msgBoxes().size(), 1);
        const auto& call = answers.msgBoxes().first();
        QCOMPARE(call.prompt, QString("Save changes?"));
        QCOMPARE(call.style, vbYesNoCancel | vbQuestion);
        QCOMPARE(call.title, QString("Talvex Editor"));
        // Marks a call answered from the queue rather than by the default.
        QVERIFY(call.scripted);
        QCOMPARE(answers.unscriptedCount(), 0);
        QCOMPARE(answers.pendingCount(), 0);
    }

    void emptyQueueAnswersTheDefaultButton_data()
    {
        // The style combines a button set, an icon and a default-button flag; expected is the
        // default button's value. For example, vbYesNo with vbDefaultButton3 names a third button
        // that does not exist, and the answer is vbYes, the first.
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QList<int>>("buttons");
        QTest::newRow("OK only") << (vbOKOnly | vbCritical) << vbOK << QList<int>{vbOK};
        QTest::newRow("OK Cancel") << vbOKCancel << vbOK << QList<int>{vbOK, vbCancel};
        QTest::newRow("abort retry ignore, third")
            << (vbAbortRetryIgnore | vbDefaultButton3) << vbIgnore << QList<int>{vbAbort, vbRetry, vbIgnore};
        QTest::newRow("yes no cancel, second")
            << (vbYesNoCancel | vbDefaultButton2 | vbExclamation) << vbNo << QList<int>{vbYes, vbNo, vbCancel};
        QTest::newRow("yes no, third does not exist") << (vbYesNo | vbDefaultButton3) << vbYes
                                                      << QList<int>{vbYes, vbNo};
        QTest::newRow("retry cancel, second") << (vbRetryCancel | vbDefaultButton2) << vbCancel
                                              << QList<int>{vbRetry, vbCancel};
    }
    void emptyQueueAnswersTheDefaultButton()
    {
        QFETCH(int, style);
        QFETCH(int, expected);
        QFETCH(QList<int>, buttons);
        // MsgBoxButtons lists the style's buttons in display order; the default-button flag picks
        // from this list.
        QCOMPARE(MsgBoxButtons(style), buttons);
        ScriptedAnswers answers;
        // Nothing is queued, so the default button answers, and the call counts as unscripted.
        QCOMPARE(MsgBox("?", style), expected);
        QCOMPARE(answers.unscriptedCount(), 1);
        QVERIFY(!answers.msgBoxes().first().scripted);
    }

    void inputBoxIsRecordedAndAnswered()
    {
        ScriptedAnswers answers;
        answers.answerInputBox("25");
        // Answers queue in order: the first InputBox gets "25", the second is cancelled and
        // returns an empty string.
        answers.cancelInputBox();
        QCOMPARE(InputBox("Start number", "Renumber", "10"), QString("25"));
        QCOMPARE(InputBox("Step", "Renumber", "10"), QString());
        // Unscripted: OK with the proposed text.
        QCOMPARE(InputBox("Restart", "Renumber", "9999"), QString("9999"));
        QCOMPARE(answers.inputBoxes().size(), 3);
        QCOMPARE(answers.inputBoxes()[1].prompt, QString("Step"));
        QCOMPARE(answers.inputBoxes()[2].defaultText, QString("9999"));
        QCOMPARE(answers.unscriptedCount(), 1);
    }

    void answersNestAndPutBackThePreviousHandlers()
    {
        // Installing an empty handler returns the one it replaces. An empty result means no
        // handler was set, so the real box would show.
        QVERIFY(!SetMsgBoxHandler({}));  // the real box is in place
        {
            ScriptedAnswers outer;
            {
                // While alive, the inner scope's handler replaces the outer one; destroying it
                // brings the outer one back, so "outer" is recorded by outer alone.
                ScriptedAnswers inner;
                MsgBox("inner");
                QCOMPARE(inner.msgBoxes().size(), 1);
            }
            MsgBox("outer");
            QCOMPARE(outer.msgBoxes().size(), 1);
            QCOMPARE(outer.msgBoxes().first().prompt, QString("outer"));
        }
        // Once both scopes end, all three hooks are empty again.
        QVERIFY(!SetMsgBoxHandler({}));
        QVERIFY(!SetInputBoxHandler({}));
        QVERIFY(!SetModalHandler({}));
    }

    void modalDialogIsScripted()
    {
        ScriptedAnswers answers;
        // The script runs while ShowModal has the dialog up. The static_cast holds because the
        // dialog passed below is a NameDialog.
        answers.scriptModal([](QDialog& d) {
            auto& dialog = static_cast<NameDialog&>(d);
            QVERIFY(dialog.isVisible());
            // This click calls MsgBox, which takes the vbOK queued below. So the message box
            // answer must be queued before ShowModal starts.
            dialog.ok->click();  // empty name: complains, stays open
            dialog.name->setText("Part 7");
            dialog.ok->click();
        });
        answers.answerMsgBox(vbOK);
        NameDialog dialog;
        QCOMPARE(ShowModal(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.name->text(), QString("Part 7"));
        // ShowModal leaves the dialog hidden after the script accepts it.
        QVERIFY(!dialog.isVisible());
        // Each modal is recorded with its object name, title and result.
        QCOMPARE(answers.modals().size(), 1);
        QCOMPARE(answers.modals().first().objectName, QString("frmName"));
        QCOMPARE(answers.modals().first().windowTitle, QString("Name"));
        QCOMPARE(answers.modals().first().result, int(QDialog::Accepted));
        QCOMPARE(answers.msgBoxes().size(), 1);
        QCOMPARE(answers.msgBoxes().first().prompt, QString("Enter a name"));
        QCOMPARE(answers.unscriptedCount(), 0);
    }

    void modalDialogClosedByNothingIsRejected()
    {
        ScriptedAnswers answers;
        // This script closes nothing, so ShowModal ends the dialog as Rejected.
        answers.scriptModal([](QDialog& d) { static_cast<NameDialog&>(d).name->setText("x"); });
        // Any code given to done() comes back unchanged, 7 here.
        answers.scriptModal([](QDialog& d) { d.done(7); });
        NameDialog first;
        QCOMPARE(ShowModal(first), int(QDialog::Rejected));
        QVERIFY(!first.isVisible());
        NameDialog second;
        QCOMPARE(ShowModal(second), 7);
        // Unscripted: Cancel, recorded.
        NameDialog third;
        // Unscripted dialogs are closed through reject, so the rejected signal fires once.
        QSignalSpy rejected(&third, &QDialog::rejected);
        QCOMPARE(ShowModal(third), int(QDialog::Rejected));
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(answers.unscriptedCount(), 1);
        QCOMPARE(answers.modals().size(), 3);
    }

    void realMessageBoxHasTheStylesButtonsAndIcon()
    {
        QStringList seen;
        // Arranged first, because MsgBox blocks until the box closes.
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->windowTitle(), QString("Title"));
            QCOMPARE(box->text(), QString("Really?"));
            QCOMPARE(box->buttons().size(), 3);
            // vbDefaultButton2 over Yes, No, Cancel makes No the default; vbExclamation shows as
            // the Warning icon.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            seen << "shown";
            // Escape on a box that has Cancel closes it, and MsgBox returns vbCancel.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(MsgBox("Really?", vbYesNoCancel | vbExclamation | vbDefaultButton2, "Title"), vbCancel);
        QCOMPARE(seen, QStringList{"shown"});

        whenModalShows([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            QCOMPARE(box->icon(), QMessageBox::Critical);
            // vbCritical gives the Critical icon, and clicking Retry makes MsgBox return vbRetry.
            box->button(QMessageBox::Retry)->click();
        });
        QCOMPARE(MsgBox("Failed", vbAbortRetryIgnore | vbCritical), vbRetry);
    }

    // A short message under a longer title: the box leaves its title room
    // to be shown whole in a window frame.
    void messageBoxIsAsWideAsItsTitle_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");
        QTest::newRow("no icon") << "No syntax errors found." << vbOKOnly << "Talvex Editor";
        QTest::newRow("icon") << "Saved." << vbInformation << "Talvex Editor";
        QTest::newRow("long title") << "Failed." << vbCritical << "Talvex Editor Program Error.";
    }
    void messageBoxIsAsWideAsItsTitle()
    {
        QFETCH(QString, prompt);
        QFETCH(int, style);
        QFETCH(QString, title);
        int width = 0;
        whenModalShows([&](QWidget* modal) {
            // The width is read while the box is up, before the click closes it.
            width = modal->width();
            qobject_cast<QMessageBox*>(modal)->buttons().first()->click();
        });
        MsgBox(prompt, style, title);
        // The message reports both widths when the box is too narrow.
        QVERIFY2(width >= TitleBarWidth(title),
                 qPrintable(QStringLiteral("%1 < %2").arg(width).arg(TitleBarWidth(title))));
    }

    // A path in a message ends a line only after one of its "/" (never its
    // first, never at a hyphen inside a name), and only where the next
    // folder would not fit.
    void pathsInMessagesBreakAfterAFolder_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::newRow("settings file")
            << "Unable to write the settings file /home/ann/shop-parts/programs/settings-2026/Editor.ini: No "
               "space left on device.";
        QTest::newRow("in brackets")
            << "The program could not be saved (the file /home/ann/shop-parts/long-folder-name/bracket-left.nc "
               "is read-only), and it stays open as it is.";
        QTest::newRow("home folder")
            << "The printout could not be written to ~/shop-parts/programs/2026/mill-jobs/bracket-left-side.pdf: "
               "Permission denied.";
    }
    void pathsInMessagesBreakAfterAFolder()
    {
        QFETCH(QString, prompt);
        QStringList lines;
        int width = 0;
        QFont font;
        whenModalShows([&](QWidget* modal) {
            // QMessageBox gives its text label this object name.
            auto* label = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label != nullptr);
            QVERIFY(label->wordWrap());
            lines = RenderedLines(*label);
            width = label->contentsRect().width();
            font = label->font();
            qobject_cast<QMessageBox*>(modal)->buttons().first()->click();
        });
        MsgBox(prompt, vbExclamation, "Talvex Editor");
        // The prompt must wrap at least once, or there is no break to judge.
        QVERIFY2(lines.size() > 1, qPrintable(lines.join('|')));
        // Removing spaces from both sides shows no text was lost or added by wrapping once the
        // break marks are gone.
        QCOMPARE(lines.join(QString()).remove(' '), QString(prompt).remove(' '));
        const QFontMetricsF metrics(font);
        // Matches a line ending in "/" right after the start, whitespace, "(" or "~", that is, a
        // break just after a path's first slash. Both "... file /" and "... ~/" match.
        static const QRegularExpression pathStartEnds(QStringLiteral("(^|[\\s(~])/$"));
        for (int i = 0; i + 1 < lines.size(); ++i) {
            const QString& line = lines[i];
            // The text after the last space; if it holds a "/" and ends in "-", the break fell at
            // a hyphen inside a path.
            const QString lastWord = line.mid(line.lastIndexOf(' ') + 1);
            QVERIFY2(!(lastWord.contains('/') && lastWord.endsWith('-')), qPrintable(lines.join('|')));
            QVERIFY2(!pathStartEnds.match(line).hasMatch(), qPrintable(lines.join('|')));
            if (!line.endsWith('/'))
                continue;
            // The next folder (or the name) would not have fitted.
            const QString& next = lines[i + 1];
            // The next folder runs up to and including the next "/", or up to a space if that
            // comes first. For "programs/settings-2026/Editor.ini: No" the slash is at 8, so end
            // is 9 and the piece is "programs/".
            const qsizetype slash = next.indexOf('/');
            const qsizetype space = next.indexOf(' ');
            qsizetype end = slash >= 0 ? slash + 1 : next.size();
            if (space >= 0 && space < end)
                end = space;
            // The line plus that piece must be wider than the label, showing the break was needed.
            QVERIFY2(metrics.horizontalAdvance(line + next.left(end)) > width, qPrintable(lines.join('|')));
        }
    }

    void realModalRunsTheDialog()
    {
        whenModalShows([](QWidget* modal) {
            // NameDialog declares no Q_OBJECT, so dynamic_cast is used instead of qobject_cast.
            auto* dialog = dynamic_cast<NameDialog*>(modal);
            QVERIFY(dialog);
            dialog->name->setText("typed");
            dialog->ok->click();
        });
        NameDialog dialog;
        QCOMPARE(ShowModal(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.name->text(), QString("typed"));
    }

    void waitCursorIsNotCountedButScoped()
    {
        // The wait cursor is a flag, not a count: nested scopes do not stack.
        QVERIFY(!IsWaitCursor());
        {
            WaitCursor outer;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                WaitCursor inner;
                // Clearing inside the inner scope drops the override even though the outer scope
                // is still alive.
                SetWaitCursor(false);  // a command that clears it itself
                QVERIFY(!QGuiApplication::overrideCursor());
            }
            // When the inner scope ends, the state that was in force when it began returns.
            QVERIFY(IsWaitCursor());  // the outer scope's state comes back
            QVERIFY(QGuiApplication::overrideCursor());
        }
        QVERIFY(!IsWaitCursor());
        QVERIFY(!QGuiApplication::overrideCursor());
        // Two sets and one clear leave no cursor, since sets are not counted.
        SetWaitCursor(true);
        SetWaitCursor(true);
        SetWaitCursor(false);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void twipsFollowTheScreen()
    {
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        // There are 1440 twips to the inch, so at 96 dpi a pixel is 15 twips.
        QCOMPARE(TwipsPerPixelX(), 1440.0 / dpi);
        // Converting to twips and back returns the same pixel count, negatives included.
        QCOMPARE(TwipsToPixelsX(PixelsToTwipsX(808)), 808);
        QCOMPARE(TwipsToPixelsY(PixelsToTwipsY(-4)), -4);
        if (dpi == 96) {
            QCOMPARE(TwipsPerPixelY(), 15.0);
            // At 96 dpi, 12120 / 15 = 808 and -60 / 15 = -4.
            QCOMPARE(TwipsToPixelsX(12120), 808);
            QCOMPARE(TwipsToPixelsY(-60), -4);
            QCOMPARE(TwipsToPixelsX(22), 1);  // rounded, not cut
        }
    }

    void programFolderComesFromTheEnvironment()
    {
        const QByteArray saved = qgetenv("TALVEX_PROGRAM_DIR");
        // The guard restores the variable on every exit, including the early return of a failed
        // QCOMPARE.
        const auto restore = qScopeGuard([&] { qputenv("TALVEX_PROGRAM_DIR", saved); });
        qputenv("TALVEX_PROGRAM_DIR", "/opt/talvex/");
        // The trailing slash is dropped from the folder.
        QCOMPARE(ProgramFolder(), QString("/opt/talvex"));
        // The backslash-led name is joined under the folder with a "/".
        QCOMPARE(ProgramFile("\\Editor.ini"), QString("/opt/talvex/Editor.ini"));
        qunsetenv("TALVEX_PROGRAM_DIR");
        // With the variable unset, the folder is the executable's own.
        QCOMPARE(ProgramFolder(), QCoreApplication::applicationDirPath());
    }

    void settingsStayBesideAWritableProgram()
    {
        QTemporaryDir program;
        // A writable program folder is its own settings folder.
        QCOMPARE(SettingsFolderFor(program.path()), program.path());
        const QByteArray saved = qgetenv("TALVEX_PROGRAM_DIR");
        const auto restore = qScopeGuard([&] { qputenv("TALVEX_PROGRAM_DIR", saved); });
        qputenv("TALVEX_PROGRAM_DIR", QFile::encodeName(program.path()));
        // SettingsFile takes the program folder from the variable and, since it is writable, puts
        // the file beside the program.
        QCOMPARE(SettingsFile("\\Editor.ini"), program.filePath("Editor.ini"));
    }

    void settingsOfAReadOnlyProgramGoToTheConfigFolder()
    {
        QTemporaryDir program;
        QTemporaryDir config;
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", saved); });
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QByteArray folder = QFile::encodeName(program.path());
        // Root writes into any folder: a read-only file system stops it too.
        bool mounted = false;
        if (::geteuid() == 0) {
            // Root ignores permission bits, so a read-only tmpfs is mounted over the folder; 4096
            // bytes is enough for an empty mount.
            if (::mount("tmpfs", folder.constData(), "tmpfs", MS_RDONLY, "size=4096") != 0)
                QSKIP("mounting a read-only tmpfs was refused");
            mounted = true;
        } else {
            // For other users, the owner keeps only read and execute, so the folder cannot be
            // written.
            QVERIFY(QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        // Undoes the mount and restores write permission so that QTemporaryDir can remove the
        // folder on exit.
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                ::umount2(folder.constData(), MNT_DETACH);
            QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner);
        });
        const QString expected = config.filePath("Talvex");
        // A read-only program sends settings to a subfolder of XDG_CONFIG_HOME.
        QCOMPARE(SettingsFolderFor(program.path()), expected);
        QVERIFY(QFileInfo(expected).isDir());  // made for the first write
        // A relative XDG_CONFIG_HOME is ignored, and .config under the home folder is used
        // instead.
        qputenv("XDG_CONFIG_HOME", "relative/ignored");
        QCOMPARE(SettingsFolderFor(program.path()), QDir::homePath() + "/.config/Talvex");
    }

    void pathJoin_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Backslashes become "/", exactly one separator joins the parts, "/" plus "\x" gives "/x",
        // and an empty name gives the folder without its trailing slash.
        QTest::newRow("backslash name") << "/p" << "\\Editor.ini" << "/p/Editor.ini";
        QTest::newRow("slash name") << "/p" << "/Prentil.exe" << "/p/Prentil.exe";
        QTest::newRow("bare name") << "/p" << "Macro.ini" << "/p/Macro.ini";
        QTest::newRow("sub-folder") << "/p/" << "\\Images\\smallAll.bmp" << "/p/Images/smallAll.bmp";
        QTest::newRow("root folder") << "/" << "\\x" << "/x";
        QTest::newRow("no name") << "/p/" << "" << "/p";
    }
    void pathJoin()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(PathJoin(folder, name), expected);
    }

    void errorKeepsNumberDescriptionAndSource()
    {
        try {
            // Thrown and caught as std::exception; what() gives the description.
            throw Error(0x800469A9, "Failed to set registry value", "Pelmar.cRegistry");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("Failed to set registry value"));
            const auto* error = dynamic_cast<const Error*>(&e);
            QVERIFY(error);
            // 0x800469A9 exceeds qint32's range, so number() holds its two's-complement value,
            // 0x800469A9 − 2^32 = -2147194455. is() still accepts the unsigned hex form.
            QCOMPARE(error->number(), qint32(-2147194455));
            QVERIFY(error->is(0x800469A9));
            QCOMPARE(error->source(), QString("Pelmar.cRegistry"));
        }
        // -2147220456 + 31 = -2147220425 is kept as given, and the source may be left out.
        QCOMPARE(Error(-2147220456 + 31, "x").number(), -2147220425);
        QVERIFY(Error(429, "ActiveX component can't create object").is(429));
    }

    void centresOnTheScreen()
    {
        const QRect area = AvailableScreenGeometry();
        // The available area must not be empty for centring to mean anything.
        QVERIFY(area.width() > 0 && area.height() > 0);
        // Centred before it is shown, as forms do when they load: the frame
        // it gets on showing is centred too.
        QDialog window;
        window.resize(533, 92);
        CentreOnScreen(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The frame, title bar included, is centred on the area, not just the client rectangle.
        QCOMPARE(window.frameGeometry().center(), area.center());
        window.move(0, 0);
        // Moved away while shown, then centred again.
        CentreOnScreen(window);  // and when it is shown
        QCOMPARE(window.frameGeometry().center(), area.center());
    }
};

// Adds the class to the suite; the moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
REGISTER_TEST(FormsTest);
#include "tst_Forms.moc"
