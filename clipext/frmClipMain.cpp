/*
 * Keeps a history of clipboard contents in a main window. Each clipboard change is read for its
 * text and Rich Text Format blocks, stored as an entry in a ring, and listed; one entry's formats
 * can be shown in a read-only details pane. The constructor builds the menus, controls, toolbar
 * and format table first, then reads the settings that size the ring and place the window, then
 * starts clipboard notification and claims the show-request channel. Settings are written when the
 * window unloads or the application quits, to the user's key and then the machine's. With the tray
 * icon on, closing only hides the window, and hiding hands focus back to the widget that had it
 * before the window was shown.
 */
#include "clipext/frmClipMain.h"

#include "clipext/frmSysTray.h"
#include "platform/codemax/CodeMax.h"
#include "platform/desktop/Clipboard.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/forms/Error.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/ToolbarFace.h"
#include "platform/forms/Twips.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"
#include "shell/MIni.h"
#include "shell/cRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <Qsci/qsciscintilla.h>

#include <cmath>

namespace {

// Shared window made by ShowDefault; the QPointer clears itself when the window is deleted, so a
// later ShowDefault makes a new one.
QPointer<frmClipMain> DefaultInstance;

// The name under which the loaded window takes other processes' show requests.
const QString ShowRequestChannel = QStringLiteral("Clipboard Extender");

// Smallest stored size LoadClipSettings accepts, in pixels; a smaller or missing stored size is
// raised to these.
constexpr int MinWidthPixels = 448;
constexpr int MinHeightPixels = 180;
// Gap kept between a restored window and the right and bottom edges of the usable screen area.
constexpr int ScreenMarginPixels = 4;

// Accessor for one value under ClipSettingsKey at the given root; an empty name addresses the
// section itself, which callers use to test whether any settings exist.
cRegistry Setting(quint32 root, const QString& name, quint32 type = platform::REG_DWORD)
{
    cRegistry registry;
    registry.ClassKey(root);
    registry.SectionKey(ClipSettingsKey);
    registry.ValueKey(name);
    registry.ValueType(type);
    return registry;
}

// A stored number; nullopt when the value is missing or not a number.
std::optional<qint64> ReadNumber(quint32 root, const QString& name)
{
    // Missing values and non-numbers both give nullopt; for example, a stored "abc" fails
    // toLongLong and is not read as 0.
    const QVariant value = Setting(root, name).Value();
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return value.isValid() && ok ? std::optional<qint64>(number) : std::nullopt;
}

// The object name lets the action be found by name; the default empty shortcut leaves the item
// without a key.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    return item;
}

// Hidden items stay in the menu with their names but are not shown to the user.
QAction* AddHidden(QMenu* menu, const char* name, const QString& caption)
{
    QAction* item = AddItem(menu, name, caption);
    item->setVisible(false);
    return item;
}

}  // namespace

// ---------------------------------------------------------------- load and unload

frmClipMain::frmClipMain(QWidget* parent) : QMainWindow(parent, Qt::Window), history_(clipext::ClipHistory::DefaultSize)
{
    setObjectName(QStringLiteral("frmClipMain"));
    setWindowTitle(QStringLiteral("Clipboard Extender"));
    // Closing does not delete the window; closeEvent deletes only the shared instance, and it does
    // so through deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Starting size before any stored size replaces it: 520 by 360 pixels.
    resize(MinWidthPixels + 72, 360);
    if (windowIcon().isNull())
        setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));

    // Order matters: ShowClipView reads mnuViewList and RefreshHistoryList uses the list and
    // combo, so menus and controls exist before either runs.
    BuildMenus();
    BuildControls();
    SetupToolbar();
    BuildFormatTable();

    // Settings of the current user, else of the machine; the ring's size
    // comes from them.
    int size = clipext::ClipHistory::DefaultSize;
    // The user's settings win over the machine's; only the first root whose key exists is read.
    // When neither exists, the default ring size is used and no setting is loaded.
    for (const quint32 root : {platform::HKEY_CURRENT_USER, platform::HKEY_LOCAL_MACHINE}) {
        if (Setting(root, QString()).KeyExists()) {
            // A missing or non-numeric count reaches RingSize as nullopt.
            size = clipext::ClipHistory::RingSize(true, ReadNumber(root, QStringLiteral("EntriesToKeep")));
            LoadClipSettings(root);
            break;
        }
    }
    // The ring is resized after the settings are read and before the list is first filled.
    history_.NumberOfLines(size);

    // Connected before notification starts, so any change the viewer reports from then on reaches
    // CaptureClipboard.
    connect(&viewer_, &cClipboardViewer::ClipboardChanged, this, &frmClipMain::CaptureClipboard);
    viewer_.InitClipboardChangeNotification(this);
    // Settings are kept when the program ends with the window still loaded.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &frmClipMain::SaveClipSettings);
    // Requests of other processes to see the window.
    requests_ = std::make_unique<platform::SingleInstance>(ShowRequestChannel);
    // Only the process that claims the channel listens; when the claim fails, no request reaches
    // this window.
    if (requests_->claim()) {
        connect(requests_.get(), &platform::SingleInstance::messageReceived, this, &frmClipMain::ShowRequest);
    } else {
        // Not another window's: no folder of the user's alone for it.
        const QString why = requests_->errorString();
        // The failed channel is dropped; SendShowRequest makes its own object, so it does not
        // depend on this one.
        requests_.reset();
        if (!why.isEmpty())
            QTimer::singleShot(0, this, [why] {
                platform::MsgBox(QStringLiteral("The Clipboard Extender cannot take other programs' requests to show "
                                                "its window (%1): they cannot bring it to the front.")
                                     .arg(why),
                                 platform::vbExclamation);
            });
    }

    // No entry to keep, so the first row becomes current if the history has any rows.
    RefreshHistoryList(-1);
    ShowClipView();
    AlwaysOnTop(true);
}

frmClipMain::~frmClipMain()
{
    // Unload returns at once when closeEvent has already run it, so settings are not written a
    // second time.
    Unload();
}

void frmClipMain::ShowDefault()
{
    // Created with the main window as parent; the Qt::Window flag given in the constructor keeps
    // it a separate top-level window.
    if (!DefaultInstance)
        DefaultInstance = new frmClipMain(MDIMain::Instance());
    frmClipMain& window = *DefaultInstance;
    // Called before show, while focus is still in another window, so ReturnFocus can give it back
    // later.
    window.RememberFocus();
    window.show();
    window.raise();
    window.activateWindow();
}

frmClipMain* frmClipMain::Default()
{
    return DefaultInstance.data();
}

void frmClipMain::BuildMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileOpen = AddItem(mnuFile, "mnuFileOpen", QStringLiteral("&Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = AddItem(mnuFile, "mnuFileSave", QStringLiteral("&Save..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFile->addSeparator();
    mnuFilePrint = AddItem(mnuFile, "mnuFilePrint", QStringLiteral("&Print..."), QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuFilePrint->setEnabled(false);  // there is no printing of the history
    mnuFile->addSeparator();
    mnuFileClose = AddItem(mnuFile, "mnuFileClose", QStringLiteral("&Close"));

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditCopy = AddItem(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEdit->addSeparator();
    mnuEditDelete = AddItem(mnuEdit, "mnuEditDelete", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete));
    mnuEditRename = AddItem(mnuEdit, "mnuEditRename", QStringLiteral("Re&name..."));
    mnuEditMoveUp = AddItem(mnuEdit, "mnuEditMoveUp", QStringLiteral("Move U&p"));
    mnuEditMoveDown = AddItem(mnuEdit, "mnuEditMoveDown", QStringLiteral("Move Dow&n"));
    mnuEdit->addSeparator();
    mnuEditClear = AddItem(mnuEdit, "mnuEditClear", QStringLiteral("C&lear"));

    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewToolbar = AddItem(mnuView, "mnuViewToolbar", QStringLiteral("&Toolbar"));
    mnuViewToolbar->setCheckable(true);
    // Starts checked because the toolbar is built and shown at start.
    mnuViewToolbar->setChecked(true);
    mnuViewToolbarCaptions = AddHidden(mnuView, "mnuViewToolbarCaptions", QStringLiteral("Toolbar &Captions"));
    mnuViewStatusBar = AddHidden(mnuView, "mnuViewStatusBar", QStringLiteral("&Status Bar"));
    mnuView->addSeparator();
    // List and Details are both checkable, but ShowClipView reads only the List check to choose
    // the visible control.
    mnuViewList = AddItem(mnuView, "mnuViewList", QStringLiteral("&List"), QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuViewList->setCheckable(true);
    mnuViewList->setChecked(true);
    mnuViewDetails = AddItem(mnuView, "mnuViewDetails", QStringLiteral("&Details"), QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuViewDetails->setCheckable(true);
    // The separator before the hidden Configure item is hidden too, so no stray line ends the
    // menu.
    mnuView->addSeparator()->setVisible(false);
    mnuViewConfigure = AddHidden(mnuView, "mnuViewConfigure", QStringLiteral("&Configure..."));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = AddItem(mnuHelp, "mnuHelpContents", QStringLiteral("&Contents..."), QKeySequence(Qt::Key_F1));
    mnuHelp->addSeparator();
    mnuHelpAbout = AddItem(mnuHelp, "mnuHelpAbout", QStringLiteral("&About..."));

    connect(mnuFileOpen, &QAction::triggered, this, [this] { mnuFileOpen_Click(); });
    connect(mnuFileSave, &QAction::triggered, this, [this] { mnuFileSave_Click(); });
    connect(mnuFileClose, &QAction::triggered, this, [this] { mnuFileClose_Click(); });
    connect(mnuEditCopy, &QAction::triggered, this, [this] { mnuEditCopy_Click(); });
    connect(mnuEditDelete, &QAction::triggered, this, [this] { mnuEditDelete_Click(); });
    connect(mnuEditRename, &QAction::triggered, this, [this] { mnuEditRename_Click(); });
    connect(mnuEditMoveUp, &QAction::triggered, this, [this] { mnuEditMoveUp_Click(); });
    connect(mnuEditMoveDown, &QAction::triggered, this, [this] { mnuEditMoveDown_Click(); });
    connect(mnuEditClear, &QAction::triggered, this, [this] { mnuEditClear_Click(); });
    connect(mnuViewToolbar, &QAction::triggered, this, [this] { mnuViewToolbar_Click(); });
    connect(mnuViewList, &QAction::triggered, this, [this] { mnuViewList_Click(); });
    connect(mnuViewDetails, &QAction::triggered, this, [this] { mnuViewDetails_Click(); });
    connect(mnuHelpContents, &QAction::triggered, this, [this] { mnuHelpContents_Click(); });
    connect(mnuHelpAbout, &QAction::triggered, this, [this] { mnuHelpAbout_Click(); });
}

void frmClipMain::BuildControls()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);

    lstClipboard = new QListWidget(central);
    lstClipboard->setObjectName(QStringLiteral("lstClipboard"));
    // Single selection matches SelectedEntry, which reads only the current item.
    lstClipboard->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(lstClipboard);

    picDetails = new QWidget(central);
    picDetails->setObjectName(QStringLiteral("picDetails"));
    auto* details = new QVBoxLayout(picDetails);
    details->setContentsMargins(0, 0, 0, 0);
    auto* types = new QHBoxLayout;
    lblTypes = new QLabel(QStringLiteral("Types:"), picDetails);
    lblTypes->setObjectName(QStringLiteral("lblTypes"));
    cboTypes = new QComboBox(picDetails);
    cboTypes->setObjectName(QStringLiteral("cboTypes"));
    lblTypes->setBuddy(cboTypes);
    types->addWidget(lblTypes);
    // The stretch factor gives the combo all the width the label does not need.
    types->addWidget(cboTypes, 1);
    details->addLayout(types);
    edtDetails = new platform::CodeMax(picDetails);
    edtDetails->setObjectName(QStringLiteral("edtDetails"));
    edtDetails->SetFont(QFont(QStringLiteral("Courier New"), 10));
    edtDetails->SetReadOnly(true);
    details->addWidget(edtDetails, 1);
    layout->addWidget(picDetails);
    setCentralWidget(central);

    // Fires for keyboard moves as well as clicks; RefreshHistoryList blocks it while it rebuilds
    // the list.
    connect(lstClipboard, &QListWidget::currentRowChanged, this, [this] { lstClipboard_Click(); });
    connect(lstClipboard, &QListWidget::itemDoubleClicked, this, [this] { lstClipboard_DblClick(); });
    // activated is emitted only on the user's choice, so the index ShowFormats sets in code does
    // not render twice.
    connect(cboTypes, &QComboBox::activated, this, [this] { cboTypes_Click(); });
    // The details only show: the pane takes no key of its own, and the
    // window's shortcuts reach their menus from it.
    connect(edtDetails, &platform::CodeMax::KeyDown, this,
            [](platform::CodeMax*, int, int, bool& cancel) { cancel = true; });
    // The filter on each pane lets eventFilter see ShortcutOverride before the pane takes the key.
    for (int i = 0; i < edtDetails->PaneCount(); ++i)
        if (QsciScintilla* pane = edtDetails->Pane(i))
            pane->installEventFilter(this);
}

void frmClipMain::SetupToolbar()
{
    // The toolbar is made once and cleared on each later call, so repeated calls rebuild the
    // buttons rather than add a second bar.
    if (cToolbar1 == nullptr) {
        cToolbar1 = addToolBar(QStringLiteral("Toolbar1"));
        cToolbar1->setObjectName(QStringLiteral("Toolbar1"));
        cToolbar1->setMovable(false);
    }
    cToolbar1->clear();
    struct Button {
        const char* key;
        QStyle::StandardPixmap image;
        const char* tooltip;
    };
    // Entries with a null key are separators between buttons.
    static const Button buttons[] = {
        {"Exit", QStyle::SP_DialogCloseButton, "Exit Program"},
        {nullptr, {}, nullptr},
        {"Copy", QStyle::SP_DialogApplyButton, "Copy"},
        {nullptr, {}, nullptr},
        {"Open", QStyle::SP_DialogOpenButton, "Open"},
        {nullptr, {}, nullptr},
        {"Save", QStyle::SP_DialogSaveButton, "Save"},
        {nullptr, {}, nullptr},
        {"Delete", QStyle::SP_TrashIcon, "Delete"},
        {nullptr, {}, nullptr},
        {"List", QStyle::SP_FileDialogListView, "List"},
        {nullptr, {}, nullptr},
        {"Details", QStyle::SP_FileDialogDetailedView, "Details"},
        {nullptr, {}, nullptr},
        {"Move Up", QStyle::SP_ArrowUp, "Move Up"},
        {"Move Down", QStyle::SP_ArrowDown, "Move Down"},
    };
    for (const Button& button : buttons) {
        if (button.key == nullptr) {
            cToolbar1->addSeparator();
            continue;
        }
        // One key serves as the button's text, object name and data, and is passed to
        // cToolbar1_ButtonClick to say which button was pressed.
        const QString key = QString::fromLatin1(button.key);
        QAction* action = cToolbar1->addAction(style()->standardIcon(button.image), key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(QString::fromLatin1(button.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { cToolbar1_ButtonClick(key); });
    }
    // The style's images are drawn for a light face: on a dark desktop the toolbar keeps one.
    platform::KeepToolbarIconsVisible(*cToolbar1);
}

void frmClipMain::BuildFormatTable()
{
    // Text and Rich Text Format are kept; HTML and Csv are known, not kept.
    formatTable_ = {{clipext::TextFormatName, clipext::CF_TEXT},
                    {clipext::RtfFormatName, clipboard_.AddFormat(clipext::RtfFormatName)},
                    {clipext::HtmlFormatName, clipboard_.AddFormat(clipext::HtmlFormatName)},
                    {clipext::CsvFormatName, clipboard_.AddFormat(clipext::CsvFormatName)}};
    // Only the ids in storeFormats_ are captured; HTML and Csv have ids for naming but are never
    // copied into the history.
    storeFormats_ = {FormatID(clipext::TextFormatName), FormatID(clipext::RtfFormatName)};
}

// Linear search over the four known formats; an unknown name gives 0.
quint32 frmClipMain::FormatID(const QString& name) const
{
    for (const auto& [formatName, id] : formatTable_)
        if (formatName == name)
            return id;
    return 0;
}

bool frmClipMain::LoadClipSettings(quint32 root)
{
    // Returns false and changes nothing when the settings section is missing at this root.
    if (!Setting(root, QString()).KeyExists())
        return false;
    const auto number = [root](const char* name) { return ReadNumber(root, QString::fromLatin1(name)); };
    // Any nonzero value means maximised, so both the 1 this code writes and -1 are read as true;
    // the stored position and size are then not applied.
    if (number("Maximised").value_or(0) != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        // The screen's area less its panels; a size stored on a larger
        // screen is cut down to what this one can show with the frame.
        const QRect area = platform::AvailableScreenGeometry(this);
        (void)winId();
        const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
        // Clamped between the minimum and the room the screen leaves after the frame. Example: 300
        // stored pixels on a 1920-pixel area with 8-pixel side frames gives max(300, 448) = 448,
        // then min(448, 1904) = 448.
        const int width = std::min(std::max(platform::TwipsToPixelsX(double(number("Width").value_or(0))), MinWidthPixels),
                                   area.width() - frame.left() - frame.right());
        const int height = std::min(std::max(platform::TwipsToPixelsY(double(number("Height").value_or(0))), MinHeightPixels),
                                    area.height() - frame.top() - frame.bottom());
        int left = platform::TwipsToPixelsX(double(number("Left").value_or(0)));
        int top = platform::TwipsToPixelsY(double(number("Top").value_or(0)));
        const int outerWidth = width + frame.left() + frame.right();
        const int outerHeight = height + frame.top() + frame.bottom();
        // Example, with the area starting at 0 and 1920 wide: outer width 464 at left 1700 reaches
        // 2164, past 1916, so left becomes 1920 - 464 - 4 = 1452.
        if (left + outerWidth > area.right() + 1 - ScreenMarginPixels)
            left = area.right() + 1 - outerWidth - ScreenMarginPixels;
        if (top + outerHeight > area.bottom() + 1 - ScreenMarginPixels)
            top = area.bottom() + 1 - outerHeight - ScreenMarginPixels;
        // A window larger than the screen, or stored off its top left, is
        // put back where it can be reached.
        left = std::max(left, area.left());
        top = std::max(top, area.top());
        move(left, top);
        resize(width, height);
    }
    // A missing value counts as -1, so the tray icon is on unless 0 was stored.
    InSysTray(number("ShowInSysTray").value_or(-1) != 0);
    // Only the field is set here; the stay-on-top flag changes only through AlwaysOnTop.
    alwaysOnTop_ = number("AlwaysOnTop").value_or(0) != 0;
    return true;
}

void frmClipMain::WriteClipSettings(quint32 root)
{
    const auto write = [root](const char* name, qint64 value) {
        Setting(root, QString::fromLatin1(name)).Value(QVariant(value));
    };
    // NumberOfLines reads the history, so this runs before Unload clears it.
    write("EntriesToKeep", NumberOfLines());
    const bool maximised = isMaximized();
    write("Maximised", maximised ? 1 : 0);
    // Position and size are skipped while maximised or minimised, which keeps the normal-window
    // values stored earlier.
    if (!maximised && !isMinimized()) {
        // Stored in twips and rounded to whole numbers, the unit LoadClipSettings converts back to
        // pixels.
        write("Left", std::lround(platform::PixelsToTwipsX(x())));
        write("Top", std::lround(platform::PixelsToTwipsY(y())));
        write("Width", std::lround(platform::PixelsToTwipsX(width())));
        write("Height", std::lround(platform::PixelsToTwipsY(height())));
    }
    // The user's choice, not whether this desktop could show the icon.
    write("ShowInSysTray", trayWanted_ ? -1 : 0);
    // True is stored as -1 and false as 0; LoadClipSettings treats any nonzero value as true.
    write("AlwaysOnTop", alwaysOnTop_ ? -1 : 0);
}

void frmClipMain::SaveClipSettings()
{
    // A failure to write the user's settings is shown as a program error.
    try {
        WriteClipSettings(platform::HKEY_CURRENT_USER);
    } catch (const std::exception& failure) {
        ShowProgramError(failure);
    }
    // The machine's settings need rights that users often lack.
    try {
        // A failure to write the machine's settings is ignored, and the user's write above is
        // already done.
        WriteClipSettings(platform::HKEY_LOCAL_MACHINE);
    } catch (...) {
    }
}

void frmClipMain::Unload()
{
    // Guards against running twice, since closeEvent and the destructor both call this.
    if (unloaded_)
        return;
    unloaded_ = true;
    SaveClipSettings();
    // After unloading, quitting must not write the settings again from a window with an emptied
    // history.
    disconnect(qApp, &QCoreApplication::aboutToQuit, this, &frmClipMain::SaveClipSettings);
    // Dropping the channel stops other processes' show requests from reaching a window that is
    // going away.
    requests_.reset();
    RemoveTrayIcon();
    viewer_.StopClipboardChangeNotification();
    history_.Clear();
}

void frmClipMain::closeEvent(QCloseEvent* event)
{
    // With the tray icon the window only hides: the tray brings it back.
    if (inSysTray_ && !exitRequested_) {
        // Ignoring the event keeps the window alive and loaded; only hide is done.
        event->ignore();
        hide();
        return;
    }
    Unload();
    event->accept();
    // Only the shared instance deletes itself; other instances stay for their owner to delete.
    if (DefaultInstance == this)
        deleteLater();
}

void frmClipMain::ShowRequest(const QByteArray& data)
{
    // Only an empty message shows the window, and only when it is hidden; other messages and
    // requests to a visible window do nothing.
    if (data.isEmpty() && !isVisible())
        ShowFromTray();
}

bool frmClipMain::SendShowRequest(const QByteArray& data, int timeoutMs)
{
    // Uses a temporary channel object; returns whether a running window got the data within
    // timeoutMs.
    return platform::SingleInstance(ShowRequestChannel).sendToRunning(data, timeoutMs);
}

// ---------------------------------------------------------------- properties

void frmClipMain::AlwaysOnTop(bool on)
{
    // Stored before the early return, so the field follows the call even when the flag already
    // matches.
    alwaysOnTop_ = on;
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const bool visible = isVisible();
    // Changing window flags hides a visible window in Qt, hence the show that follows.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();  // changing the flags hides the window
}

void frmClipMain::NumberOfLines(int size)
{
    // Slots are renumbered by a resize; the selected row keeps its entry.
    const int row = lstClipboard->currentRow();
    // Example: row 2 is current and holds entry 7; after the resize the row holding entry 7 is
    // found again, and if entry 7 is gone, row 2, clamped to the list's length, is used.
    history_.NumberOfLines(size);
    RefreshHistoryList(row >= 0 ? history_.EntryAtRow(row) : -1, std::max(row, 0));
}

void frmClipMain::InSysTray(bool on)
{
    // The choice is kept even when AddTrayIcon finds no tray, so the saved setting stays what the
    // user picked.
    trayWanted_ = on;
    if (on == inSysTray_)
        return;
    if (on)
        AddTrayIcon();
    else
        RemoveTrayIcon();
}

// ---------------------------------------------------------------- capture and the list

void frmClipMain::CaptureClipboard()
{
    std::vector<clipext::ClipBlock> blocks;
    try {
        // When reading the clipboard fails, the change is dropped without a message.
        blocks = StoredBlocksOnClipboard();
    } catch (...) {
        return;
    }
    // Content equal to what this window last wrote, and still owned by this process, is not
    // captured again as a new entry.
    if (!ownWrite_.empty() && blocks == ownWrite_ && platform::TheClipboard().ownsContent())
        return;
    // A negative result means nothing was added, so the list is left as it is.
    if (history_.Capture(blocks) < 0)
        return;
    // The selected entry stays selected after the list is rebuilt around the new one.
    RefreshHistoryList(SelectedEntry());
}

std::vector<clipext::ClipBlock> frmClipMain::StoredBlocksOnClipboard()
{
    std::vector<clipext::ClipBlock> blocks;
    try {
        const int count = clipboard_.GetCurrentFormats(this);
        clipboard_.ClipboardOpen(this);
        // Clipboard format positions count from 1; formats not in storeFormats_ are skipped, and
        // so is any format whose data cannot be read.
        for (int position = 1; position <= count; ++position) {
            const quint32 id = clipboard_.GetCurrentFormatID(position);
            if (std::find(storeFormats_.begin(), storeFormats_.end(), id) == storeFormats_.end())
                continue;
            QByteArray bytes;
            if (clipboard_.GetBinaryData(id, bytes))
                blocks.push_back({id, std::move(bytes)});
        }
        clipboard_.ClipboardClose();
    } catch (...) {
        // The clipboard is closed on failure too, then the error goes on to CaptureClipboard.
        clipboard_.ClipboardClose();
        throw;
    }
    return blocks;
}

int frmClipMain::SelectedEntry() const
{
    // The current row: a click makes it current before it selects it.
    const QListWidgetItem* item = lstClipboard->currentItem();
    // UserRole holds the entry index, which differs from the row, since rows follow the order of
    // history_.Rows().
    return item != nullptr ? item->data(Qt::UserRole).toInt() : -1;
}

void frmClipMain::RefreshHistoryList(int keepEntry, int fallbackRow)
{
    {
        // Blocking signals keeps clear and setCurrentRow from calling lstClipboard_Click;
        // RefreshView runs once after the block.
        const QSignalBlocker blocker(lstClipboard);
        lstClipboard->setUpdatesEnabled(false);
        lstClipboard->clear();
        for (const int index : history_.Rows()) {
            auto* item = new QListWidgetItem(history_.Entry(index).RenderString(), lstClipboard);
            item->setData(Qt::UserRole, index);
        }
        // An entry no longer in the ring gives -1 and falls back to fallbackRow clamped to the
        // list. An empty list leaves row -1 and no current item.
        int row = keepEntry >= 0 ? history_.RowOfEntry(keepEntry) : -1;
        if (row < 0 && lstClipboard->count() > 0)
            row = std::clamp(fallbackRow, 0, lstClipboard->count() - 1);
        lstClipboard->setCurrentRow(row);
        lstClipboard->setUpdatesEnabled(true);
    }
    RefreshView();
}

void frmClipMain::RefreshView()
{
    const int entry = SelectedEntry();
    ShowFormats(entry);
    // With no entry, or an empty combo, the details pane is emptied.
    if (entry >= 0 && cboTypes->currentIndex() >= 0)
        RenderFormat(entry, cboTypes->currentData().toInt());
    else
        edtDetails->SetText(QString());
}

void frmClipMain::ShowClipView()
{
    const bool list = mnuViewList->isChecked();
    lstClipboard->setVisible(list);
    picDetails->setVisible(!list);
}

void frmClipMain::lstClipboard_Click()
{
    RefreshView();
}

void frmClipMain::lstClipboard_DblClick()
{
    if (SelectedEntry() >= 0)
        mnuViewDetails_Click();
}

void frmClipMain::cboTypes_Click()
{
    const int entry = SelectedEntry();
    if (entry >= 0 && cboTypes->currentIndex() >= 0)
        RenderFormat(entry, cboTypes->currentData().toInt());
}

void frmClipMain::ShowFormats(int entry)
{
    // Blocked so that clearing and setting the index emit nothing while the combo is rebuilt.
    const QSignalBlocker blocker(cboTypes);
    cboTypes->clear();
    const clipext::cClipboardCache* cache = entry >= 0 ? &history_.Entry(entry) : nullptr;
    if (cache == nullptr || cache->FormatCount() == 0) {
        cboTypes->addItem(QStringLiteral("No data available"));
        cboTypes->setCurrentIndex(0);
        cboTypes->setEnabled(false);
        return;
    }
    int rtfRow = -1;
    int textRow = -1;
    for (int position = 1; position <= cache->FormatCount(); ++position) {
        const quint32 id = cache->FormatAt(position);
        // Each item's data is the entry's 1-based format position, which RenderFormat takes.
        cboTypes->addItem(clipboard_.FormatName(id), position);
        if (id == FormatID(clipext::RtfFormatName) && rtfRow < 0)
            rtfRow = position - 1;
        if (id == clipext::CF_TEXT && textRow < 0)
            textRow = position - 1;
    }
    // Rich Text is preferred, then plain text, then the first format. Example: formats Text then
    // RTF give rtfRow 1, so index 1 is chosen.
    cboTypes->setCurrentIndex(rtfRow >= 0 ? rtfRow : textRow >= 0 ? textRow : 0);
    // With a single format there is nothing to choose, so the combo is disabled.
    cboTypes->setEnabled(cboTypes->count() >= 2);
}

void frmClipMain::RenderFormat(int entry, int position)
{
    const clipext::cClipboardCache& cache = history_.Entry(entry);
    // A position outside 1 to FormatCount shows empty text.
    edtDetails->SetText(position >= 1 && position <= cache.FormatCount() ? cache.BlockText(position) : QString());
}

void frmClipMain::ApplyDetailColours()
{
    // Reads the shared ColorItems table; run on each show and each activation so the pane follows
    // changes made elsewhere.
    const ColorItem& item = ColorItems[5];
    edtDetails->SetColor(26, item.ForeColor);
    edtDetails->SetColor(27, item.BackColor);
}

// ---------------------------------------------------------------- tray

void frmClipMain::AddTrayIcon()
{
    // The tray object is made once and reused while sysTray_ holds it.
    if (!sysTray_) {
        auto tray = std::make_unique<frmSysTray>();
        // With no tray, inSysTray_ stays false, so closeEvent unloads the window instead of hiding
        // it.
        if (!tray->IsAvailable()) {
            // Nothing could bring a hidden window back: stay a plain window.
            inSysTray_ = false;
            return;
        }
        // The keys given here are the ones TrayMenuClick compares.
        tray->AddMenuItem(QStringLiteral("&Open Corvane Clipboard..."), QStringLiteral("open"), true);
        tray->AddMenuItem(QStringLiteral("-"), QStringLiteral("sep1"));
        tray->AddMenuItem(QStringLiteral("&About..."), QStringLiteral("about"));
        tray->AddMenuItem(QStringLiteral("-"), QStringLiteral("sep2"));
        tray->AddMenuItem(QStringLiteral("E&xit"), QStringLiteral("close"));
        tray->ToolTip(QStringLiteral("Corvane Clipboard Extender"));
        tray->IconHandle(windowIcon());
        connect(tray.get(), &frmSysTray::MenuClick, this, &frmClipMain::TrayMenuClick);
        connect(tray.get(), &frmSysTray::SysTrayDoubleClick, this, [this](int button) {
            // Only button value 1 of a double click shows the window.
            if (button == 1)
                ShowFromTray();
        });
        connect(tray.get(), &frmSysTray::SysTrayMouseUp, this, [this](int button) {
            // Only button value 2 of a mouse release opens the menu, and only while the tray
            // object still exists.
            if (button == 2 && sysTray_)
                sysTray_->ShowMenu();
        });
        sysTray_ = std::move(tray);
    }
    inSysTray_ = true;
}

void frmClipMain::RemoveTrayIcon()
{
    // trayWanted_ is left alone, so WriteClipSettings still stores the user's choice.
    sysTray_.reset();
    inSysTray_ = false;
}

void frmClipMain::TrayMenuClick(int, const QString& key)
{
    if (key == QLatin1String("open")) {
        ShowFromTray();
    } else if (key == QLatin1String("about")) {
        mnuHelpAbout_Click();
    } else if (key == QLatin1String("close")) {
        // Makes closeEvent unload the window rather than hide it back into the tray.
        exitRequested_ = true;
        close();
    }
}

void frmClipMain::ShowFromTray()
{
    RememberFocus();
    show();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------- focus and events

void frmClipMain::RememberFocus()
{
    QWidget* focus = QApplication::focusWidget();
    // Widgets of this window are not remembered, so moving focus inside it does not replace the
    // earlier target.
    if (focus != nullptr && focus->window() != this)
        focusBefore_ = focus;
}

void frmClipMain::ReturnFocus()
{
    QWidget* target = focusBefore_;
    // Cleared first, so a second hide does not move focus again.
    focusBefore_ = nullptr;
    if (target == nullptr || !target->isVisible())
        return;
    // The target's window is activated before setFocus, since focus set in an inactive window does
    // not reach the user.
    target->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

void frmClipMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Colours are applied on every show, because they may have changed while the window was
    // hidden.
    ApplyDetailColours();
}

void frmClipMain::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Hides the window system starts are spontaneous and leave focus alone; hides from code, such
    // as a close to the tray, hand focus back.
    if (!event->spontaneous())
        ReturnFocus();
}

void frmClipMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The shared colours may have changed while another window was active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ApplyDetailColours();
}

bool frmClipMain::eventFilter(QObject* watched, QEvent* event)
{
    // Ignoring the override and consuming the event keeps the pane from taking the key, so the
    // matching enabled action's shortcut fires. Example: Ctrl+C in the pane triggers mnuEditCopy.
    // Disabled actions such as Print are not matched.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys that are the window's shortcuts go to its menus, not the pane.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action : findChildren<QAction*>())
            if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
                event->ignore();
                return true;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}
