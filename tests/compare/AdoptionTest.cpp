// The editor starts Brevlin and takes its window into the workspace: under
// an X server, with the editor's main window and the Brevlin program itself.
// Closing the editor asks Brevlin to close first, also when Brevlin has no
// channel for the request.

#include "document/frmNotePad.h"
#include "platform/codemax/CodeMax.h"
#include "platform/desktop/ForeignWindows.h"
#include "shell/DocumentForm.h"
#include "shell/DocumentTable.h"
#include "shell/basFileDialogs.h"
#include "shell/MCompareProgram.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ScriptedAnswers.h"
#include "support/RealInput.h"
#include "support/TakenSocketFolders.h"
#include "support/WindowFits.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define HAVE_XCB 1
#endif

#include <csignal>
#include <cstring>

namespace {

bool Running(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Makes the folder the editor's program folder, with Brevlin in it.
bool BrevlinBesideTheEditor(const QTemporaryDir& program)
{
    if (!QFile::link(QStringLiteral(TALVEX_BIN "/Brevlin"), program.filePath(QStringLiteral("Brevlin"))))
        return false;
    qputenv("TALVEX_PROGRAM_DIR", program.path().toLocal8Bit());
    return true;
}

#ifdef HAVE_XCB
// The X server's atom of a name, or none.
xcb_atom_t AtomNamed(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(atom);
    return found;
}

// A window below ancestor in the X server's window tree whose process is pid, or 0.
quint64 DescendantOfProcess(quint64 ancestor, qint64 pid)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t pidAtom = AtomNamed(c, "_NET_WM_PID");
    QList<xcb_window_t> pending{xcb_window_t(ancestor)};
    while (!pending.isEmpty()) {
        const xcb_window_t w = pending.takeFirst();
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (tree == nullptr)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            const xcb_window_t child = children[i];
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                c, xcb_get_property(c, 0, child, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool match = property != nullptr && xcb_get_property_value_length(property) >= 4
                               && *static_cast<const uint32_t*>(xcb_get_property_value(property)) == uint32_t(pid);
            free(property);
            if (match) {
                free(tree);
                return child;
            }
            pending.append(child);
        }
        free(tree);
    }
    return 0;
}

// Sends a window what the X server sends for a click at (x, y) and a key
// (by its character) as the user presses them, the same way xdotool's
// window mode does.
void SendClickAndKey(quint64 window, int x, int y, char character)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    xcb_keycode_t keycode = 0;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (mapping != nullptr) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int i = 0; i < count && keycode == 0; ++i)
            if (symbols[i * mapping->keysyms_per_keycode] == xcb_keysym_t(character))
                keycode = xcb_keycode_t(setup->min_keycode + i);
        free(mapping);
    }
    const auto send = [&](uint8_t type, uint8_t detail, uint16_t state, uint32_t mask) {
        xcb_button_press_event_t event{};  // key and button events share this layout
        event.response_type = type;
        event.detail = detail;
        event.root = root;
        event.event = xcb_window_t(window);
        event.child = XCB_NONE;
        event.event_x = int16_t(x);
        event.event_y = int16_t(y);
        event.state = state;
        event.same_screen = 1;
        xcb_send_event(c, 1, xcb_window_t(window), mask, reinterpret_cast<const char*>(&event));
    };
    send(XCB_BUTTON_PRESS, 1, 0, XCB_EVENT_MASK_BUTTON_PRESS);
    send(XCB_BUTTON_RELEASE, 1, XCB_BUTTON_MASK_1, XCB_EVENT_MASK_BUTTON_RELEASE);
    send(XCB_KEY_PRESS, keycode, 0, XCB_EVENT_MASK_KEY_PRESS);
    send(XCB_KEY_RELEASE, keycode, 0, XCB_EVENT_MASK_KEY_RELEASE);
    xcb_flush(c);
}

// The size of a window.
QSize WindowSize(quint64 window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr);
    const QSize size = geometry != nullptr ? QSize(geometry->width, geometry->height) : QSize();
    free(geometry);
    return size;
}

// The window the X server finds at a point of the screen: the deepest one
// mapped there, stacking and all, as it does for a click.
quint64 WindowAt(const QPoint& global)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t found = root;
    for (;;) {
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, root, found, int16_t(global.x()), int16_t(global.y())), nullptr);
        const xcb_window_t child = reply != nullptr ? reply->child : xcb_window_t(XCB_NONE);
        free(reply);
        if (child == XCB_NONE)
            return found;
        found = child;
    }
}

// Whether window is inner or one of its ancestors.
bool Within(quint64 inner, quint64 window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    for (xcb_window_t w = xcb_window_t(inner); w != XCB_NONE;) {
        if (w == window)
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        w = tree != nullptr && tree->parent != tree->root ? tree->parent : xcb_window_t(XCB_NONE);
        free(tree);
    }
    return false;
}

// Where a point of a window lies on the screen.
QPoint OnScreen(quint64 window, const QPoint& inside)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window), root, int16_t(inside.x()), int16_t(inside.y())), nullptr);
    const QPoint at = reply != nullptr ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    free(reply);
    return at;
}

// The window that has the X input focus (0: none).
quint64 InputFocus()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const quint64 focus = reply != nullptr ? reply->focus : 0;
    free(reply);
    return focus;
}

// Whether the keyboard is the editor's for the user: the X focus is in its
// window and a window manager, where there is one, has it as the active
// window. Qt takes a window for active on the first; a slow manager that
// has not yet come to the same view may still move the focus elsewhere.
bool EditorHasTheKeyboard(quint64 top)
{
    if (!Within(InputFocus(), top))
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t activeAtom = AtomNamed(c, "_NET_ACTIVE_WINDOW");
    if (activeAtom == XCB_ATOM_NONE)
        return true;
    xcb_get_property_reply_t* property =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool managed = property != nullptr && xcb_get_property_value_length(property) >= 4;
    const bool active =
        !managed || *static_cast<const xcb_window_t*>(xcb_get_property_value(property)) == xcb_window_t(top);
    free(property);
    return active;
}

// Whether a pop-up (a menu) of the process is on the screen: a window the
// window manager leaves alone, mapped straight on the root window.
bool PopupOfProcessShown(qint64 pid)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t pidAtom = AtomNamed(c, "_NET_WM_PID");
    bool shown = false;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree == nullptr)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !shown; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool popup = attributes != nullptr && attributes->override_redirect
                           && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!popup)
            continue;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        shown = property != nullptr && xcb_get_property_value_length(property) >= 4
                && *static_cast<const uint32_t*>(xcb_get_property_value(property)) == uint32_t(pid);
        free(property);
    }
    free(tree);
    return shown;
}

// The title of the visible top-level window of a process, or "".
QString ProcessWindowTitle(qint64 pid)
{
    const quint64 id = platform::FindProcessWindow(pid);
    for (const platform::ForeignWindow& window : platform::Windows().TopLevelWindows())
        if (id != 0 && window.id == id)
            return window.title;
    return QString();
}
#endif

}  // namespace

class AdoptionTest : public QObject {
    Q_OBJECT
private slots:
    void brevlinLivesInTheEditorsWindow()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("Adopting another program's window needs an X server; Xvfb is not installed here.");
#ifndef HAVE_XCB
        QSKIP("Built without the X client library (libxcb): windows cannot be inspected.");
#else
        QTemporaryDir program;
        QVERIFY(BrevlinBesideTheEditor(program));

        const std::unique_ptr<MDIMain> main = Main({});
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QCOMPARE(main->windowTitle(), MDIMain::Title);

        main->mnuCompare_Click();
        const QList<qint64> started = RunningComparePrograms();
        QCOMPARE(started.size(), 1);
        const qint64 brevlin = started.first();
        // Its window is a maximised window of the workspace, below the editor's in the window tree.
        QMdiSubWindow* frame = main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow"));
        QVERIFY2(frame != nullptr, "the compare window was not adopted");
        QVERIFY(frame->isMaximized());
        QTRY_VERIFY(DescendantOfProcess(main->winId(), brevlin) != 0);
        QVERIFY(DescendantOfProcess(frame->widget()->winId(), brevlin) != 0);
        // It is no top-level window of its own any more.
        QCOMPARE(platform::FindProcessWindow(brevlin), quint64(0));

        // Closing the editor asks Brevlin first; with nothing to save it goes, then the editor.
        QVERIFY(main->close());
        QTRY_VERIFY_WITH_TIMEOUT(!Running(brevlin), 10000);
#endif
    }

    // Open documents, then Compare Files: Brevlin came up maximised, but
    // the documents' area stayed a blank block over its panes, and a click
    // on its left pane went to the document below. The screen must show
    // Brevlin wherever the documents were, and a click there is Brevlin's.
    // Run with and without a window manager (a test of its own starts one).
    void brevlinOverDocumentsIsWholeAndTakesItsClicks()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("Adopting another program's window needs an X server; Xvfb is not installed here.");
        SKIP_WITHOUT_REAL_INPUT();
#ifndef HAVE_XCB
        QSKIP("Built without the X client library (libxcb): windows cannot be inspected.");
#else
        QTemporaryDir program;
        QVERIFY(BrevlinBesideTheEditor(program));
        CreateDocumentForm = [] { return std::make_unique<frmNotePad>(); };
        qint64 brevlin = 0;
        const auto restore = qScopeGuard([&brevlin] {
            CreateDocumentForm = nullptr;
            if (brevlin > 0 && Running(brevlin))
                ::kill(pid_t(brevlin), SIGKILL);
        });

        const std::unique_ptr<MDIMain> main = Main({});
        QVERIFY(main);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        QTemporaryDir parts;
        for (const char* name : {"a.nc", "b.nc", "c.nc"}) {
            QFile file(parts.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%\r\nO1000\r\nN10 G00 X1 Y2\r\nN20 M30\r\n%\r\n");
            file.close();
            QVERIFY(OpenFileInWindow(file.fileName(), false));
        }
        QCOMPARE(OpenDocumentCount(), 3);
        QList<QRect> documents;
        for (QMdiSubWindow* sub : main->mdiArea->subWindowList())
            documents.append(QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size()));

        main->mnuCompare_Click();
        QCOMPARE(RunningComparePrograms().size(), 1);
        brevlin = RunningComparePrograms().first();
        QMdiSubWindow* frame = main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow"));
        QVERIFY2(frame != nullptr, "the compare window was not adopted");
        QVERIFY(frame->isMaximized());
        quint64 window = 0;
        QTRY_VERIFY((window = DescendantOfProcess(frame->widget()->winId(), brevlin)) != 0);
        QTRY_VERIFY(WindowSize(window) == frame->widget()->size());

        // Wherever a document was, and in the middle of Brevlin's left pane,
        // the screen shows Brevlin's window.
        const QSize size = WindowSize(window);
        const QPoint leftPane = OnScreen(window, QPoint(size.width() / 4, size.height() / 2));
        QList<QPoint> points{leftPane};
        for (const QRect& document : documents)
            points << document.center() << document.topLeft() + QPoint(8, 8);
        for (const QPoint& point : points)
            QTRY_VERIFY2(Within(WindowAt(point), window),
                         qPrintable(QStringLiteral("at %1, %2 the screen shows another window than Brevlin's")
                                        .arg(point.x())
                                        .arg(point.y())));

        // A click on the left pane stays with Brevlin: no document comes up.
        QVERIFY(realinput::ClickAt(leftPane));
        QCoreApplication::processEvents();
        QCOMPARE(main->mdiArea->activeSubWindow(), frame);
        QVERIFY(Within(WindowAt(leftPane), window));
        windowfits::ScreenShot(*main, QStringLiteral("brevlin-over-documents"));

        // With the keyboard in Brevlin (the click gave it), Ctrl+F6 and
        // Ctrl+Shift+F6 still move between the windows: the first
        // document, then Brevlin again.
        QVERIFY(realinput::Keys({QStringLiteral("ctrl+F6")}));
        QTRY_COMPARE(main->mdiArea->activeSubWindow(), main->mdiArea->subWindowList(QMdiArea::CreationOrder).first());
        QVERIFY(realinput::Keys({QStringLiteral("ctrl+shift+F6")}));
        QTRY_COMPARE(main->mdiArea->activeSubWindow(), frame);
        QTRY_VERIFY(Within(WindowAt(leftPane), window));

        QVERIFY(main->close());
        QTRY_VERIFY_WITH_TIMEOUT(!Running(brevlin), 10000);
#endif
    }

    // After Compare Files (the toolbar's button, or File > Compare Files)
    // the keyboard went nowhere: typed text reached neither Brevlin nor a
    // document, and Alt+F opened the editor's File menu; the same after
    // Ctrl+F6 onto a Brevlin not clicked yet. Only a click gave Brevlin the
    // keys. Whenever Brevlin becomes the active window its focused pane takes
    // what is typed and Alt+F opens its own File menu; a document activated
    // again has the keyboard back. Real keys, with and without a window
    // manager (a test of its own starts one).
    void brevlinHasTheKeyboardWhenItBecomesActive_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("pointerOverBrevlin");  // else over the editor's menu bar
        QTest::newRow("the toolbar's Compare Files, documents open") << QStringLiteral("toolbar") << 2 << false;
        QTest::newRow("File > Compare Files") << QStringLiteral("menu") << 0 << false;
        QTest::newRow("File > Compare Files, pointer over Brevlin") << QStringLiteral("menu") << 0 << true;
        QTest::newRow("Ctrl+F6 onto Brevlin not clicked yet") << QStringLiteral("window keys") << 2 << false;
    }
    void brevlinHasTheKeyboardWhenItBecomesActive()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("Adopting another program's window needs an X server; Xvfb is not installed here.");
        SKIP_WITHOUT_REAL_INPUT();
#ifndef HAVE_XCB
        QSKIP("Built without the X client library (libxcb): windows cannot be inspected.");
#else
        QFETCH(QString, how);
        QFETCH(int, documents);
        QFETCH(bool, pointerOverBrevlin);
        QTemporaryDir program;
        QVERIFY(BrevlinBesideTheEditor(program));
        CreateDocumentForm = [] { return std::make_unique<frmNotePad>(); };
        qint64 brevlin = 0;
        const auto restore = qScopeGuard([&brevlin] {
            CreateDocumentForm = nullptr;
            if (brevlin > 0 && Running(brevlin))
                ::kill(pid_t(brevlin), SIGKILL);
        });

        const std::unique_ptr<MDIMain> main = Main({});
        QVERIFY(main);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        // The user's first key or click comes once the desktop shows the editor as active.
        QTRY_VERIFY_WITH_TIMEOUT(EditorHasTheKeyboard(main->winId()), 20000);
        QTemporaryDir parts;
        for (int i = 0; i < documents; ++i) {
            QFile file(parts.filePath(QStringLiteral("part%1.nc").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("O1000\r\nM30\r\n");
            file.close();
            QVERIFY(OpenFileInWindow(file.fileName(), false));
        }
        const auto documentText = [&main](int creation) {
            auto* form = qobject_cast<DocumentForm*>(
                main->mdiArea->subWindowList(QMdiArea::CreationOrder).value(creation)->widget());
            return form != nullptr ? form->Text1()->Text() : QString();
        };

        if (how == u"menu") {
            QVERIFY(realinput::Keys({QStringLiteral("alt+f")}));
            QTRY_COMPARE(QApplication::activePopupWidget(), main->mnuFileMain);
            QVERIFY(realinput::Keys({QStringLiteral("c")}));
        } else {
            QAction* compare = main->cToolbar3->findChild<QAction*>(QStringLiteral("Compare Files"));
            QVERIFY(compare != nullptr);
            QWidget* button = main->cToolbar3->widgetForAction(compare);
            QVERIFY(button != nullptr);
            QVERIFY(realinput::ClickAt(button->mapToGlobal(button->rect().center())));
        }
        QTRY_COMPARE(RunningComparePrograms().size(), 1);
        brevlin = RunningComparePrograms().first();
        QMdiSubWindow* frame = nullptr;
        QTRY_VERIFY((frame = main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow"))) != nullptr);
        quint64 window = 0;
        QTRY_VERIFY((window = DescendantOfProcess(frame->widget()->winId(), brevlin)) != 0);
        QTRY_VERIFY(WindowSize(window) == frame->widget()->size());

        if (how == u"window keys") {
            // Away to the first document, which takes the keys, and back.
            QVERIFY(realinput::Keys({QStringLiteral("ctrl+F6")}));
            QTRY_COMPARE(main->mdiArea->activeSubWindow(), main->mdiArea->subWindowList(QMdiArea::CreationOrder).first());
            QTRY_VERIFY(!Within(InputFocus(), window));
            QVERIFY(realinput::Type(QStringLiteral("Q")));
            QTRY_VERIFY2(documentText(0).startsWith(u'Q'), qPrintable(documentText(0)));
            QVERIFY(realinput::Keys({QStringLiteral("ctrl+shift+F6")}));
            QTRY_COMPARE(main->mdiArea->activeSubWindow(), frame);
        }
        QCOMPARE(main->mdiArea->activeSubWindow(), frame);
        // The X focus is in the editor's window, where the window manager
        // put it, and stays there once Brevlin is on the screen: a manager
        // that found it elsewhere took it to the root window, and the keys
        // went to whatever was under the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(Within(InputFocus(), main->winId()), 20000);
        QTest::qWait(1000);
        QVERIFY(Within(InputFocus(), main->winId()));
        // The pointer over Brevlin's pane, or away from it over the editor's
        // menu bar: the keys go the same way.
        const QSize size = WindowSize(window);
        const QPoint pointer =
            pointerOverBrevlin ? OnScreen(window, QPoint(size.width() / 4, size.height() / 2))
                               : main->menuBar()->mapToGlobal(QPoint(main->menuBar()->width() - 20, main->menuBar()->height() / 2));
        QCOMPARE(Within(WindowAt(pointer), window), pointerOverBrevlin);
        QVERIFY(realinput::Xdotool({QStringLiteral("mousemove"), QString::number(pointer.x()), QString::number(pointer.y())}));

        // Typed text lands in Brevlin's pane: selected and copied there, it
        // is on the clipboard.
        QGuiApplication::clipboard()->clear();
        QVERIFY(realinput::Type(QStringLiteral("N10G1")));
        QVERIFY(realinput::Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("N10G1"), 20000);
        windowfits::ScreenShot(*main, QStringLiteral("brevlin-keyboard-typed"));
        for (int i = 0; i < documents; ++i)
            QVERIFY2(!documentText(i).contains(QStringLiteral("N10G1")), qPrintable(documentText(i)));

        // Alt+F opens Brevlin's File menu, not the editor's; Escape closes it.
        QVERIFY(realinput::Keys({QStringLiteral("alt+f")}));
        QTRY_VERIFY_WITH_TIMEOUT(PopupOfProcessShown(brevlin), 20000);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        windowfits::ScreenShot(*main, QStringLiteral("brevlin-keyboard-menu"));
        QVERIFY(realinput::Keys({QStringLiteral("Escape")}));
        QTRY_VERIFY(!PopupOfProcessShown(brevlin));

        if (documents > 0) {
            // A document activated again has the keyboard back.
            QVERIFY(realinput::Keys({QStringLiteral("ctrl+F6")}));
            QTRY_COMPARE(main->mdiArea->activeSubWindow(), main->mdiArea->subWindowList(QMdiArea::CreationOrder).first());
            QTRY_VERIFY(!Within(InputFocus(), window));
            QVERIFY(realinput::Type(QStringLiteral("Z")));
            QTRY_VERIFY2(documentText(0).contains(u'Z'), qPrintable(documentText(0)));
        }

        ::kill(pid_t(brevlin), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!Running(brevlin), 10000);  // a killed program takes a while to go on a loaded machine
        platform::ScriptedAnswers answers;  // the documents typed into are not saved
        answers.answerMsgBox(platform::vbNo);
        answers.answerMsgBox(platform::vbNo);
        QVERIFY(main->close());
#endif
    }

    // File > Exit with Brevlin stopped: after a while the editor asks its
    // user, who keeps Brevlin; once Brevlin ran again it carried the given-up
    // request out all the same, closing (nothing changed) or asking about its
    // changes. A request given up is not carried out; one that still stands
    // (the user closes Brevlin all the same, or Brevlin was only slow) is.
    void calledOffCloseLeavesBrevlinOpen_data()
    {
        QTest::addColumn<bool>("changes");
        QTest::addColumn<int>("answer");  // the editor's question; 0: Brevlin runs on before it comes
        QTest::newRow("stopped, nothing changed, kept") << false << platform::vbNo;
        QTest::newRow("stopped, changes, kept") << true << platform::vbNo;
        QTest::newRow("stopped, changes, closed all the same") << true << platform::vbYes;
        QTest::newRow("slow, nothing changed") << false << 0;
        QTest::newRow("slow, changes") << true << 0;
    }
    void calledOffCloseLeavesBrevlinOpen()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("Adopting another program's window needs an X server; Xvfb is not installed here.");
        SKIP_WITHOUT_REAL_INPUT();
#ifndef HAVE_XCB
        QSKIP("Built without the X client library (libxcb): windows cannot be inspected.");
#else
        QFETCH(bool, changes);
        QFETCH(int, answer);
        QTemporaryDir program;
        QVERIFY(BrevlinBesideTheEditor(program));
        // Stopped, Brevlin is waited for only a moment; slow, it comes to the
        // request long before the editor would give up on it.
        const int wait = std::exchange(CompareCloseWaitMs, answer != 0 ? 500 : 60000);
        qint64 brevlin = 0;
        const auto restore = qScopeGuard([wait, &brevlin] {
            CompareCloseWaitMs = wait;
            if (brevlin > 0 && Running(brevlin)) {
                ::kill(pid_t(brevlin), SIGKILL);
                ::kill(pid_t(brevlin), SIGCONT);
            }
        });

        const std::unique_ptr<MDIMain> main = Main({});
        QVERIFY(main);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        main->mnuCompare_Click();
        QCOMPARE(RunningComparePrograms().size(), 1);
        brevlin = RunningComparePrograms().first();
        QMdiSubWindow* frame = main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow"));
        QVERIFY2(frame != nullptr, "the compare window was not adopted");
        quint64 window = 0;
        QTRY_VERIFY((window = DescendantOfProcess(frame->widget()->winId(), brevlin)) != 0);
        QTRY_VERIFY_WITH_TIMEOUT(Within(InputFocus(), main->winId()), 20000);

        // Whether Brevlin's pane holds the text, as copied from it (the caret
        // then goes back to its end).
        const auto paneHolds = [](const QString& text) {
            QGuiApplication::clipboard()->clear();
            return realinput::Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")})
                   && QTest::qWaitFor([&text] { return QGuiApplication::clipboard()->text() == text; }, 20000)
                   && realinput::Keys({QStringLiteral("ctrl+End")});
        };
        QString typed;
        if (changes) {
            typed = QStringLiteral("N1");
            QVERIFY(realinput::Type(typed));
            QVERIFY(paneHolds(typed));
        }
        QCOMPARE(::kill(pid_t(brevlin), SIGSTOP), 0);

        // The user answers the editor's question through its button.
        QString question;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !question.isEmpty())
                return;
            question = box->text();
            QAbstractButton* button =
                box->button(answer == platform::vbYes ? QMessageBox::Yes : QMessageBox::No);
            QVERIFY(button != nullptr);
            QVERIFY(realinput::ClickAt(button->mapToGlobal(button->rect().center())));
        });
        if (answer != 0) {
            user.start(50);
        } else {
            // Brevlin runs on while the editor waits for it; with changes it
            // asks, and the user lets them go.
            QTimer::singleShot(300, this, [brevlin] { ::kill(pid_t(brevlin), SIGCONT); });
            connect(&user, &QTimer::timeout, this, [&] {
                if (!question.isEmpty() || ProcessWindowTitle(brevlin) != u"Corvane File Compare")
                    return;
                question = ProcessWindowTitle(brevlin);
                QVERIFY(realinput::Keys({QStringLiteral("alt+n")}));
            });
            user.start(50);
        }
        main->mnuExit_Click();
        user.stop();

        if (answer == platform::vbNo) {
            QVERIFY2(question.startsWith(QStringLiteral("Talvex Compare does not answer")), qPrintable(question));
            QVERIFY(main->isVisible());
            // The keyboard is back with Brevlin, where it was.
            QTRY_COMPARE(QApplication::focusWidget(), frame->widget());
            QTRY_VERIFY_WITH_TIMEOUT(Within(InputFocus(), main->winId()), 20000);
            QCOMPARE(::kill(pid_t(brevlin), SIGCONT), 0);
            // Brevlin runs on as the user left it, and takes what is typed next.
            QVERIFY(realinput::Type(QStringLiteral("Y")));
            QVERIFY2(paneHolds(typed + QStringLiteral("Y")), qPrintable(QGuiApplication::clipboard()->text()));
            QVERIFY(Running(brevlin));
            QCOMPARE(platform::FindProcessWindow(brevlin), quint64(0));  // no question of its own
            QVERIFY(platform::Windows().Exists(window));
            QVERIFY(main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow")) != nullptr);
            QVERIFY(main->isVisible());
            return;
        }
        if (answer == platform::vbYes)
            QVERIFY2(question.startsWith(QStringLiteral("Talvex Compare does not answer")), qPrintable(question));
        else
            QCOMPARE(question, changes ? QStringLiteral("Corvane File Compare") : QString());
        // The request stood: Brevlin went, and the editor with it.
        QTRY_VERIFY_WITH_TIMEOUT(!Running(brevlin), 10000);
        QVERIFY(!main->isVisible());
#endif
    }

    // A Brevlin that has its close channel but hangs (stopped after the
    // user typed into it) held the editor's exit with no end, keys and
    // clicks ignored. The editor waits a while for a sign, then asks its
    // user as it does for a Brevlin without the channel, and ends the
    // Brevlin it started on the user's word.
    void hungBrevlinWithItsChannelLeavesTheExitToTheUser()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("Adopting another program's window needs an X server; Xvfb is not installed here.");
#ifndef HAVE_XCB
        QSKIP("Built without the X client library (libxcb): windows cannot be inspected.");
#else
        QTemporaryDir program;
        QVERIFY(BrevlinBesideTheEditor(program));
        qint64 brevlin = 0;
        const auto restore = qScopeGuard([&brevlin] {
            if (brevlin > 0 && Running(brevlin)) {
                ::kill(pid_t(brevlin), SIGKILL);
                ::kill(pid_t(brevlin), SIGCONT);
            }
        });

        const std::unique_ptr<MDIMain> main = Main({});
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->mnuCompare_Click();
        QCOMPARE(RunningComparePrograms().size(), 1);
        brevlin = RunningComparePrograms().first();
        QMdiSubWindow* frame = main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow"));
        QVERIFY2(frame != nullptr, "the compare window was not adopted");
        quint64 window = 0;
        QTRY_VERIFY((window = DescendantOfProcess(frame->widget()->winId(), brevlin)) != 0);
        const QSize size = WindowSize(window);
        SendClickAndKey(window, size.width() / 4, size.height() / 2, 'x');
        QTest::qWait(300);  // Brevlin takes the key before it stops
        QCOMPARE(::kill(pid_t(brevlin), SIGSTOP), 0);

        {
            platform::ScriptedAnswers answers;
            answers.answerMsgBox(platform::vbNo);
            QElapsedTimer clock;
            clock.start();
            QVERIFY(!main->close());
            QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(answers.msgBoxes().size(), 1);
            QVERIFY2(answers.msgBoxes()[0].prompt.startsWith(QStringLiteral("Talvex Compare does not answer")),
                     qPrintable(answers.msgBoxes()[0].prompt));
            QVERIFY(Running(brevlin));
            QVERIFY(main->isVisible());
        }
        {
            platform::ScriptedAnswers answers;
            answers.answerMsgBox(platform::vbYes);
            QVERIFY(main->close());
            QCOMPARE(answers.msgBoxes().size(), 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!Running(brevlin), 10000);
#endif
    }

    // With no folder of the user's alone for its close requests (another
    // user made the usual ones first), Brevlin said nothing, and the
    // editor's exit took Brevlin's window and its changes with it. Now
    // Brevlin says so, and the editor closes its window as the desktop
    // does: Brevlin asks about its changes, and the editor stays while
    // Brevlin does. A Brevlin that gives no sign is the user's to decide on.
    void brevlinWithoutItsChannelAsksAboutItsChanges()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("Adopting another program's window needs an X server; Xvfb is not installed here.");
#ifndef HAVE_XCB
        QSKIP("Built without the X client library (libxcb): windows cannot be inspected.");
#else
        const TakenSocketFolders folders;
        QVERIFY(folders.TakeTemporaryNames());
        folders.SpoilCacheFolder();
        QTemporaryDir program;
        QVERIFY(BrevlinBesideTheEditor(program));
        const int wait = std::exchange(CompareCloseWaitMs, 1000);
        qint64 brevlin = 0;
        const auto restore = qScopeGuard([wait, &brevlin] {
            CompareCloseWaitMs = wait;
            if (brevlin > 0 && Running(brevlin)) {
                ::kill(pid_t(brevlin), SIGKILL);
            }
        });

        // The editor says that later starts cannot find it, either.
        platform::ScriptedAnswers startAnswers;
        const std::unique_ptr<MDIMain> main = Main({});
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTRY_COMPARE(startAnswers.msgBoxes().size(), 1);
        QVERIFY2(startAnswers.msgBoxes()[0].prompt.startsWith(
                     QStringLiteral("Talvex Editor cannot take the files of later starts")),
                 qPrintable(startAnswers.msgBoxes()[0].prompt));
        main->mnuCompare_Click();
        QCOMPARE(RunningComparePrograms().size(), 1);
        brevlin = RunningComparePrograms().first();
        QMdiSubWindow* frame = main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow"));
        QVERIFY2(frame != nullptr, "the compare window was not adopted");
        quint64 window = 0;
        QTRY_VERIFY((window = DescendantOfProcess(frame->widget()->winId(), brevlin)) != 0);

        // Brevlin says it cannot take the requests; the user reads it and goes on.
        QTRY_COMPARE(ProcessWindowTitle(brevlin), QStringLiteral("Talvex Compare"));
        QVERIFY(platform::Windows().Close(platform::FindProcessWindow(brevlin)));
        QTRY_COMPARE(platform::FindProcessWindow(brevlin), quint64(0));

        // A change in Brevlin's first pane.
        const QSize size = WindowSize(window);
        SendClickAndKey(window, size.width() / 4, size.height() / 2, 'x');

        // The editor's exit: Brevlin asks, the user cancels there, and both stay.
        // The user takes a moment to read the question.
        QString question;
        QElapsedTimer reading;
        QTimer cancel;
        connect(&cancel, &QTimer::timeout, this, [&] {
            const QString title = ProcessWindowTitle(brevlin);
            if (title.isEmpty())
                return;
            question = title;
            if (!reading.isValid())
                reading.start();
            if (reading.elapsed() < 300)
                return;
            platform::Windows().Close(platform::FindProcessWindow(brevlin));  // Escape: Cancel
            cancel.stop();
        });
        cancel.start(50);
        QVERIFY(!main->close());
        QCOMPARE(question, QStringLiteral("Corvane File Compare"));
        QVERIFY(Running(brevlin));
        QVERIFY(main->isVisible());
        QVERIFY(main->mdiArea->findChild<QMdiSubWindow*>(QStringLiteral("CompareWindow")) != nullptr);
        QVERIFY(platform::Windows().Exists(window));

        // Brevlin gives no sign (it is stopped): the editor asks its user.
        QCOMPARE(::kill(pid_t(brevlin), SIGSTOP), 0);
        {
            platform::ScriptedAnswers answers;
            answers.answerMsgBox(platform::vbNo);
            QVERIFY(!main->close());
            QCOMPARE(answers.msgBoxes().size(), 1);
            QVERIFY2(answers.msgBoxes()[0].prompt.startsWith(QStringLiteral("Talvex Compare does not answer")),
                     qPrintable(answers.msgBoxes()[0].prompt));
            QVERIFY(Running(brevlin));
        }
        {
            platform::ScriptedAnswers answers;
            answers.answerMsgBox(platform::vbYes);
            QVERIFY(main->close());
            QCOMPARE(answers.msgBoxes().size(), 1);
        }
        // It goes with the editor rather than run on without a window.
        QTRY_VERIFY_WITH_TIMEOUT(!Running(brevlin), 10000);
#endif
    }
};

QTEST_MAIN(AdoptionTest)
#include "AdoptionTest.moc"
