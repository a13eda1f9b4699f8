#include "platform/desktop/ForeignWindows.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define TALVEX_HAVE_XCB 1
#endif

namespace platform {

namespace {

// Where nothing can be listed or adopted.
class NoForeignWindows final : public ForeignWindows {
public:
    bool CanList() const override { return false; }
    QList<ForeignWindow> TopLevelWindows() const override { return {}; }
    void Activate(quint64) override {}
    bool CanAdopt() const override { return false; }
    QWidget* Adopt(quint64) override { return nullptr; }
    bool Exists(quint64) const override { return false; }
};

#ifdef TALVEX_HAVE_XCB

class X11Windows;

// The keyboard of an adopted window, as the XEmbed protocol gives it: the X
// input focus stays on our top-level window, the one the window manager
// made active; the adopted window's program is told that it has the focus
// (it activates its window and its focused control), and the keys our
// window receives while the holder has the focus are passed on to it. A
// window manager sees the focus only where it put it: one that found it on
// a window it does not manage (icewm) took it back to the root window.
class KeyboardHandOver final : public QObject, public QAbstractNativeEventFilter {
public:
    KeyboardHandOver(X11Windows& windows, QWidget& holder, xcb_window_t adopted);
    ~KeyboardHandOver() override;

    // A key (X key code and modifiers) that stays ours.
    void Keep(xcb_keycode_t code, uint16_t modifiers) { kept_.append({code, modifiers}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    void Give();
    void TakeBack();
    bool Kept(const xcb_key_press_event_t& key) const;

    X11Windows& windows_;
    QWidget& holder_;
    xcb_window_t adopted_;
    bool given_ = false;  // the adopted window was told it has the focus
    QList<std::pair<xcb_keycode_t, uint16_t>> kept_;
};

class X11Windows final : public ForeignWindows {
public:
    explicit X11Windows(xcb_connection_t* connection) : c_(connection)
    {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        root_ = xcb_setup_roots_iterator(setup).data->root;
        clientList_ = Atom("_NET_CLIENT_LIST");
        netWmName_ = Atom("_NET_WM_NAME");
        netWmPid_ = Atom("_NET_WM_PID");
        utf8_ = Atom("UTF8_STRING");
        netActive_ = Atom("_NET_ACTIVE_WINDOW");
        protocols_ = Atom("WM_PROTOCOLS");
        xembed_ = Atom("_XEMBED");
        userTime_ = Atom("_NET_WM_USER_TIME");
        userTimeWindow_ = Atom("_NET_WM_USER_TIME_WINDOW");
        deleteWindow_ = Atom("WM_DELETE_WINDOW");
    }

    bool CanList() const override { return true; }

    QList<ForeignWindow> TopLevelWindows() const override
    {
        QList<ForeignWindow> windows;
        for (const xcb_window_t id : Candidates()) {
            ForeignWindow w;
            w.id = id;
            w.title = Title(id);
            if (w.title.isEmpty())
                continue;
            w.processId = Pid(id);
            w.visible = Viewable(id);
            windows.append(w);
        }
        return windows;
    }

    void Activate(quint64 id) override
    {
        const xcb_window_t w = xcb_window_t(id);
        xcb_map_window(c_, w);  // a minimised (unmapped) window comes back
        SendRootMessage(w, netActive_, {1, XCB_CURRENT_TIME, 0});
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_STACK_MODE,
                             std::array<uint32_t, 1>{XCB_STACK_MODE_ABOVE}.data());
        xcb_flush(c_);
    }

    bool CanAdopt() const override { return true; }

    QWidget* Adopt(quint64 id) override
    {
        if (!Exists(id))
            return nullptr;
        QWindow* foreign = QWindow::fromWinId(WId(id));
        if (foreign == nullptr)
            return nullptr;
        QWidget* holder = QWidget::createWindowContainer(foreign);
        holder->setFocusPolicy(Qt::StrongFocus);
        new KeyboardHandOver(*this, *holder, xcb_window_t(id));
        return holder;
    }

    bool Exists(quint64 id) const override
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, xcb_window_t(id)), nullptr);
        const bool exists = reply != nullptr;
        free(reply);
        return exists;
    }

    // A passive grab on the holder's own X window, the adopted window's
    // parent: the server gives us the key while the keyboard is anywhere
    // inside it, whatever the state of Caps Lock and Num Lock.
    bool KeepKeys(QWidget& holder, const QList<QKeyCombination>& keys) override
    {
        const xcb_window_t window = xcb_window_t(holder.winId());
        bool kept = window != XCB_NONE;
        for (const QKeyCombination& key : keys) {
            const xcb_keycode_t code = KeyCode(KeySym(key.key()));
            if (code == 0) {
                kept = false;
                continue;
            }
            uint16_t modifiers = 0;
            if (key.keyboardModifiers().testFlag(Qt::ControlModifier))
                modifiers |= XCB_MOD_MASK_CONTROL;
            if (key.keyboardModifiers().testFlag(Qt::ShiftModifier))
                modifiers |= XCB_MOD_MASK_SHIFT;
            const uint16_t lock = XCB_MOD_MASK_LOCK, numLock = XCB_MOD_MASK_2;
            for (const uint16_t locks : {uint16_t(0), lock, numLock, uint16_t(lock | numLock)})
                xcb_grab_key(c_, 0, window, uint16_t(modifiers | locks), code, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC);
            for (QObject* child : holder.children())
                if (auto* handOver = dynamic_cast<KeyboardHandOver*>(child))
                    handOver->Keep(code, modifiers);
        }
        xcb_flush(c_);
        return kept;
    }

    // Only to a window that says it takes the request, as the window
    // manager does; the event goes to the window's own program.
    bool Close(quint64 id) override
    {
        const xcb_window_t w = xcb_window_t(id);
        const QByteArray protocols = Property(w, protocols_, XCB_ATOM_ATOM);
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(protocols.constData());
        if (deleteWindow_ == XCB_ATOM_NONE
            || std::find(atoms, atoms + protocols.size() / qsizetype(sizeof(xcb_atom_t)), deleteWindow_)
                   == atoms + protocols.size() / qsizetype(sizeof(xcb_atom_t)))
            return false;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = protocols_;
        event.data.data32[0] = deleteWindow_;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c_);
        return true;
    }

    // The XEmbed messages an embedder sends its client.
    enum XEmbed : uint32_t { WindowActivate = 1, WindowDeactivate = 2, FocusIn = 4, FocusOut = 5 };
    static constexpr uint32_t FocusCurrent = 0;

    // Tells an adopted window of a change of the focus or the activation, at
    // the time of the user's last input to our window (top).
    void Tell(xcb_window_t adopted, xcb_window_t top, XEmbed message, uint32_t detail = 0)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = adopted;
        event.type = xembed_;
        event.data.data32[0] = UserTime(top);
        event.data.data32[1] = message;
        event.data.data32[2] = detail;
        event.data.data32[3] = top;
        xcb_send_event(c_, 0, adopted, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c_);
    }

    // Passes a key our window received on to the adopted window, as an
    // XEmbed embedder does: the event as it came, addressed to the window.
    void PassKey(const xcb_key_press_event_t& key, xcb_window_t adopted)
    {
        xcb_key_press_event_t event = key;
        event.response_type = uint8_t(key.response_type & 0x7f);
        event.event = adopted;
        event.child = XCB_NONE;
        event.event_x = 0;
        event.event_y = 0;
        xcb_send_event(c_, 0, adopted, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c_);
    }

    // Puts the X input focus on a window of ours (one the window manager
    // made active, or inside it) at the user's last input.
    void FocusOn(xcb_window_t w, xcb_window_t top)
    {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, w, UserTime(top));
        xcb_flush(c_);
    }

    // The time of the user's last key or click in a top-level window of
    // ours, as the toolkit keeps it for the window manager; CurrentTime when
    // there was none.
    xcb_timestamp_t UserTime(xcb_window_t top) const
    {
        xcb_window_t holder = top;
        const QByteArray other = Property(top, userTimeWindow_, XCB_ATOM_WINDOW);
        if (other.size() >= 4)
            holder = *reinterpret_cast<const xcb_window_t*>(other.constData());
        const QByteArray time = Property(holder, userTime_, XCB_ATOM_CARDINAL);
        return time.size() >= 4 ? *reinterpret_cast<const xcb_timestamp_t*>(time.constData())
                                : xcb_timestamp_t(XCB_CURRENT_TIME);
    }

    // Whether the X input focus is on the window or inside it.
    bool HasFocusWithin(xcb_window_t w) const
    {
        xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        xcb_window_t focus = reply != nullptr ? reply->focus : xcb_window_t(XCB_NONE);
        free(reply);
        while (focus != XCB_NONE && focus != XCB_INPUT_FOCUS_POINTER_ROOT && focus != root_) {
            if (focus == w)
                return true;
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, focus), nullptr);
            focus = tree != nullptr ? tree->parent : xcb_window_t(XCB_NONE);
            free(tree);
        }
        return false;
    }

private:
    // The X key symbol of the keys that can be kept, or 0.
    static xcb_keysym_t KeySym(Qt::Key key)
    {
        if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
            return xcb_keysym_t(0xFFBE + (key - Qt::Key_F1));  // XK_F1 onwards
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return 0xFF09;  // XK_Tab
        return 0;
    }

    // The key that gives the symbol unshifted, or 0.
    xcb_keycode_t KeyCode(xcb_keysym_t symbol) const
    {
        if (symbol == 0)
            return 0;
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t code = 0;
        if (mapping != nullptr) {
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int i = 0; i < count && code == 0; ++i)
                if (symbols[i * mapping->keysyms_per_keycode] == symbol)
                    code = xcb_keycode_t(setup->min_keycode + i);
        }
        free(mapping);
        return code;
    }

    xcb_atom_t Atom(const char* name) const
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    QByteArray Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t longs = 1024) const
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, longs), nullptr);
        QByteArray data;
        if (reply != nullptr && reply->type != XCB_ATOM_NONE)
            data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                              xcb_get_property_value_length(reply));
        free(reply);
        return data;
    }

    QList<xcb_window_t> Children(xcb_window_t w) const
    {
        QList<xcb_window_t> children;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        if (tree != nullptr) {
            const xcb_window_t* list = xcb_query_tree_children(tree);
            children = QList<xcb_window_t>(list, list + xcb_query_tree_children_length(tree));
        }
        free(tree);
        return children;
    }

    // The clients a window manager lists; without one, the root's children.
    QList<xcb_window_t> Candidates() const
    {
        const QByteArray clients = Property(root_, clientList_, XCB_ATOM_WINDOW, 65536);
        if (clients.isEmpty())
            return Children(root_);
        const auto* ids = reinterpret_cast<const xcb_window_t*>(clients.constData());
        return QList<xcb_window_t>(ids, ids + clients.size() / qsizetype(sizeof(xcb_window_t)));
    }

    QString Title(xcb_window_t w) const
    {
        const QByteArray name = Property(w, netWmName_, utf8_);
        if (!name.isEmpty())
            return QString::fromUtf8(name);
        return QString::fromLatin1(Property(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    }

    qint64 Pid(xcb_window_t w) const
    {
        const QByteArray pid = Property(w, netWmPid_, XCB_ATOM_CARDINAL);
        return pid.size() >= 4 ? qint64(*reinterpret_cast<const uint32_t*>(pid.constData())) : 0;
    }

    bool Viewable(xcb_window_t w) const
    {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    void SendRootMessage(xcb_window_t w, xcb_atom_t type, std::array<uint32_t, 3> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = type;
        for (size_t i = 0; i < data.size(); ++i)
            event.data.data32[i] = data[i];
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t clientList_ = 0, netWmName_ = 0, netWmPid_ = 0, utf8_ = 0, netActive_ = 0;
    xcb_atom_t protocols_ = 0, deleteWindow_ = 0, xembed_ = 0, userTime_ = 0, userTimeWindow_ = 0;
};

KeyboardHandOver::KeyboardHandOver(X11Windows& windows, QWidget& holder, xcb_window_t adopted)
    : QObject(&holder), windows_(windows), holder_(holder), adopted_(adopted)
{
    holder.installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

KeyboardHandOver::~KeyboardHandOver()
{
    qApp->removeNativeEventFilter(this);
}

bool KeyboardHandOver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &holder_) {
        if (event->type() == QEvent::FocusIn)
            Give();
        else if (event->type() == QEvent::FocusOut)
            TakeBack();
    }
    return QObject::eventFilter(watched, event);
}

bool KeyboardHandOver::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (!given_ || type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
        return false;
    // A menu of ours open over it has the keys; so have the keys we keep.
    const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (QApplication::activePopupWidget() != nullptr || !holder_.hasFocus() || !holder_.isActiveWindow()
        || Kept(key))
        return false;
    windows_.PassKey(key, adopted_);
    return true;
}

bool KeyboardHandOver::Kept(const xcb_key_press_event_t& key) const
{
    const uint16_t modifiers = key.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL);
    for (const auto& [code, kept] : kept_)
        if (code == key.detail && kept == modifiers)
            return true;
    return false;
}

void KeyboardHandOver::Give()
{
    if (!holder_.hasFocus() || !holder_.isActiveWindow())
        return;
    const auto top = xcb_window_t(holder_.window()->winId());
    given_ = true;
    windows_.Tell(adopted_, top, X11Windows::WindowActivate);
    windows_.Tell(adopted_, top, X11Windows::FocusIn, X11Windows::FocusCurrent);
}

void KeyboardHandOver::TakeBack()
{
    if (!given_)
        return;
    given_ = false;
    const auto top = xcb_window_t(holder_.window()->winId());
    windows_.Tell(adopted_, top, X11Windows::FocusOut);
    windows_.Tell(adopted_, top, X11Windows::WindowDeactivate);
    // Its program may have taken the X focus itself (a click, without a window manager).
    if (windows_.HasFocusWithin(adopted_))
        windows_.FocusOn(top, top);
}

#endif

ForeignWindows* Override = nullptr;

ForeignWindows& PlatformWindows()
{
#ifdef TALVEX_HAVE_XCB
    // A platform may say it is X11 and hold no X connection (the offscreen
    // one does): that desktop cannot list windows either.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection != nullptr && xcb_connection_has_error(connection) == 0) {
        static X11Windows windows(connection);
        return windows;
    }
#endif
    static NoForeignWindows none;
    return none;
}

}  // namespace

ForeignWindows& Windows()
{
    return Override != nullptr ? *Override : PlatformWindows();
}

ForeignWindows* SetForeignWindows(ForeignWindows* windows)
{
    ForeignWindows* previous = Override;
    Override = windows;
    return previous;
}

quint64 FindProcessWindow(qint64 processId)
{
    if (processId <= 0)
        return 0;
    for (const ForeignWindow& w : Windows().TopLevelWindows())
        if (w.processId == processId && w.visible)
            return w.id;
    return 0;
}

}  // namespace platform
