/*
 * A modal properties dialog with five tabs (Files, Colors, Characters, Block Numbers, Files
 * Association) that edits the editor's global settings. Load copies the globals, and the colour
 * items from the INI file, into the widgets and into the working array Colors, with loading_ set
 * so that the resulting change signals do not count as edits. Each later edit calls Pending, which
 * enables Apply (cmdProperties[2]). Apply checks every page first, and only then writes the
 * globals, the INI colours and the registry, registers the file association when it is ticked, and
 * recolours the active document. OK applies any pending change before it closes; Cancel closes
 * without storing anything more.
 */
#include "customise/frmEditProp.h"

#include "platform/forms/EnterOnButton.h"
#include "platform/codemax/CodeMax.h"
#include "platform/forms/Error.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ProgramFolder.h"
#include "platform/forms/ShowModal.h"
#include "shell/CAssociate.h"
#include "shell/DocumentForm.h"
#include "shell/DocumentTable.h"
#include "shell/KroBrowser.h"
#include "shell/KroColorSelector.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"
#include "shell/cRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <optional>

namespace {

// The caption of this dialog's message boxes.
const QString Title = QStringLiteral("Talvex Editor");
// The INI section that holds the colour keys "clr<item><suffix>".
const QString ColorsSection = QStringLiteral("Colors");

// The row order is the colour item's index: it is the index into Colors, the number in the INI
// keys, and the case used by SetVis (row 8, "Window", is the row selected on load).
const char* const ItemNames[frmEditProp::ColorItemsShown] = {
    "Bookmarks", "Comments", "Hightlighted Line", "Keywords", "Left Margin",
    "Line Number Margin", "Numbers", "Text", "Window",
};

// Enter moves on to the next box rather than pressing a button.
class EnterFilter : public QObject {
public:
    // The filter's parent is the watched box, so the filter is destroyed along with it.
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}

protected:
    // Returning true consumes Return and Enter, so the key never reaches the dialog or its
    // buttons; every other event goes on to the box.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onEnter_();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> onEnter_;
};

// VB's Trim: blanks only.
QString TrimBlanks(QString text)
{
    // Only spaces are removed, never tabs: " 12 " gives "12", and "\t12" stays as it is.
    while (text.startsWith(u' '))
        text.remove(0, 1);
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Empty text, any non-digit and any value outside qint32 give nullopt; " -5 " gives -5.
std::optional<qint32> Number(const QString& text)
{
    bool ok = false;
    const qint32 value = TrimBlanks(text).toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

// Item 3 with suffix "fr" reads the key "clr3fr"; a missing or non-numeric value gives the
// fallback.
qint32 IniColorValue(int item, const char* suffix, qint32 fallback)
{
    const QString text = ReadIniString(ColorsSection, QStringLiteral("clr%1%2").arg(item).arg(QLatin1String(suffix)), IniFile);
    return Number(text).value_or(fallback);
}

}  // namespace

// Packs the palette colour as 0x00BBGGRR: red 255, green 128, blue 0 gives 0x0080FF, which is
// 33023.
qint32 frmEditProp::PaletteColorValue(int index)
{
    const QColor c = KroColorSelector::PaletteColor(index);
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Unpacks the same layout and returns the palette entry with the smallest squared RGB distance. A
// bestDistance of -1 means no entry has been measured yet. Because the test is strict, the lower
// index wins a tie.
int frmEditProp::NearestPaletteIndex(qint32 value)
{
    const int r = value & 0xFF, g = (value >> 8) & 0xFF, b = (value >> 16) & 0xFF;
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const QColor c = KroColorSelector::PaletteColor(i);
        const long d = long(c.red() - r) * (c.red() - r) + long(c.green() - g) * (c.green() - g)
                       + long(c.blue() - b) * (c.blue() - b);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// The tabs are built in the order Files, Colors, Characters, Block Numbers, Association. SwitchTab
// and the setCurrentIndex calls in the checks depend on that order (0 to 4).
frmEditProp::frmEditProp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditProp"));
    setWindowTitle(QStringLiteral("Talvex Editor Properties"));
    auto* layout = new QVBoxLayout(this);
    TabProp = new QTabWidget(this);
    TabProp->setObjectName(QStringLiteral("TabProp"));
    // The dialog is as wide as its five captions in the font in use: a larger
    // desktop font widens it rather than hiding tabs behind scroll arrows.
    TabProp->setUsesScrollButtons(false);
    TabProp->setElideMode(Qt::ElideNone);
    layout->addWidget(TabProp);
    BuildFiles();
    BuildColors();
    BuildCharacters();
    BuildNumbers();
    BuildAssociation();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const QString captions[] = {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Apply")};
    // Button 0 is OK, 1 is Cancel and 2 is Apply. The other methods refer to them by these
    // indexes. None of them is an auto-default button.
    for (int i = 0; i < 3; ++i) {
        cmdProperties[static_cast<size_t>(i)] = new QPushButton(captions[i], this);
        cmdProperties[static_cast<size_t>(i)]->setObjectName(QStringLiteral("cmdProperties%1").arg(i));
        cmdProperties[static_cast<size_t>(i)]->setAutoDefault(false);
        buttons->addWidget(cmdProperties[static_cast<size_t>(i)]);
        connect(cmdProperties[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdProperties_Click(i); });
    }
    layout->addLayout(buttons);
    // currentChanged gives a 0-based index, while SwitchTab numbers the tabs from 1.
    connect(TabProp, &QTabWidget::currentChanged, this, [this](int index) { SwitchTab(index + 1); });
    EnterPressesFocusedButton(*this);
    // Load runs last, once every signal is connected, so that its own loading_ guard is what keeps
    // the filled-in values from counting as edits.
    Load();
}

void frmEditProp::BuildFiles()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* location = new QGroupBox(QStringLiteral("Location of Files"), page);
    auto* locationLayout = new QHBoxLayout(location);
    locationLayout->addWidget(new QLabel(QStringLiteral("NC/CNC Files:"), location));
    CncDir = new KroBrowser(location);
    CncDir->setObjectName(QStringLiteral("CncDir"));
    // The folder box has no size of its own to offer the layout: as high as
    // its text box wants, else the path is cut at the bottom.
    CncDir->setMinimumHeight(CncDir->txtFolder->sizeHint().height());
    locationLayout->addWidget(CncDir, 1);
    auto* extension = new QGroupBox(QStringLiteral("Default File Open Extension"), page);
    auto* extensionLayout = new QHBoxLayout(extension);
    // "*.*" stays in the box when Load finds no other extension at the end of DefaultExt.
    txtExt = new QLineEdit(QStringLiteral("*.*"), extension);
    txtExt->setObjectName(QStringLiteral("txtExt"));
    extensionLayout->addWidget(txtExt);
    auto* path = new QGroupBox(QStringLiteral("Display Full Path"), page);
    auto* pathLayout = new QHBoxLayout(path);
    optPath[0] = new QRadioButton(QStringLiteral("Yes"), path);
    optPath[1] = new QRadioButton(QStringLiteral("No"), path);
    for (int i = 0; i < 2; ++i) {
        optPath[static_cast<size_t>(i)]->setObjectName(QStringLiteral("optPath%1").arg(i));
        pathLayout->addWidget(optPath[static_cast<size_t>(i)]);
        // Switching between the two radio buttons toggles both of them; each toggle only marks an
        // edit as pending.
        connect(optPath[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this] { Pending(); });
    }
    layout->addWidget(location);
    layout->addWidget(extension);
    layout->addWidget(path);
    layout->addStretch();
    TabProp->addTab(page, QStringLiteral("Files"));
    connect(CncDir, &KroBrowser::Change, this, [this] { Pending(); });
    connect(txtExt, &QLineEdit::textChanged, this, [this] { Pending(); });
}

void frmEditProp::BuildColors()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("Color"), page);
    auto* grid = new QGridLayout(frame);
    grid->addWidget(new QLabel(QStringLiteral("Item"), frame), 0, 0);
    lstItems = new QListWidget(frame);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    for (const char* name : ItemNames)
        lstItems->addItem(QString::fromLatin1(name));
    // The list spans grid rows 1 to 6, beside the label and control pairs.
    grid->addWidget(lstItems, 1, 0, 6, 1);
    Label2 = new QLabel(QStringLiteral("Forecolor"), frame);
    clrFore = new KroColorSelector(frame);
    clrFore->setObjectName(QStringLiteral("clrFore"));
    Label3 = new QLabel(QStringLiteral("Background"), frame);
    clrBack = new KroColorSelector(frame);
    clrBack->setObjectName(QStringLiteral("clrBack"));
    Label5 = new QLabel(QStringLiteral("Font Style"), frame);
    cboFnt = new QComboBox(frame);
    cboFnt->setObjectName(QStringLiteral("cboFnt"));
    cboFnt->addItems({QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                      QStringLiteral("Bold/Italic"), QStringLiteral("Underline")});
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(clrFore, 2, 1);
    grid->addWidget(Label3, 3, 1);
    grid->addWidget(clrBack, 4, 1);
    grid->addWidget(Label5, 5, 1);
    grid->addWidget(cboFnt, 6, 1);
    outer->addWidget(frame);
    TabProp->addTab(page, QStringLiteral("Colors"));

    connect(lstItems, &QListWidget::currentRowChanged, this, [this] { lstItems_Click(); });
    // A selector click stores the packed palette colour in the working copy of the current item.
    // ColorItems and the INI file change only on Apply.
    connect(clrFore, &KroColorSelector::Click, this, [this] {
        Colors[static_cast<size_t>(CurrentColorItem)].ForeColor = PaletteColorValue(clrFore->SelectedColor());
        Pending();
    });
    connect(clrBack, &KroColorSelector::Click, this, [this] {
        Colors[static_cast<size_t>(CurrentColorItem)].BackColor = PaletteColorValue(clrBack->SelectedColor());
        Pending();
    });
    // activated fires only for the user's choice, not for setCurrentIndex, so lstItems_Click
    // showing an item's style writes nothing back.
    connect(cboFnt, &QComboBox::activated, this, [this](int index) {
        Colors[static_cast<size_t>(CurrentColorItem)].FontStyle = index;
        Pending();
    });
}

void frmEditProp::BuildCharacters()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Enter the start Character(s) that line numbering will not number."), page));
    auto* row = new QHBoxLayout;
    auto* enter = new QGroupBox(QStringLiteral("Enter Character"), page);
    auto* enterLayout = new QVBoxLayout(enter);
    txtChar = new QLineEdit(enter);
    txtChar->setObjectName(QStringLiteral("txtChar"));
    enterLayout->addWidget(txtChar);
    cmdAdd = new QPushButton(QStringLiteral("&Add"), enter);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setAutoDefault(false);
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), enter);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setAutoDefault(false);
    enterLayout->addWidget(cmdAdd);
    enterLayout->addWidget(cmdDelete);
    enterLayout->addStretch();
    auto* list = new QGroupBox(QStringLiteral("List of Characters"), page);
    auto* listLayout = new QVBoxLayout(list);
    lstChars = new QListWidget(list);
    lstChars->setObjectName(QStringLiteral("lstChars"));
    listLayout->addWidget(lstChars);
    row->addWidget(enter);
    row->addWidget(list);
    layout->addLayout(row);
    TabProp->addTab(page, QStringLiteral("Characters"));

    // A blank entry would match every line: Add needs something to add.
    connect(txtChar, &QLineEdit::textChanged, this,
            [this](const QString& text) { cmdAdd->setEnabled(!TrimBlanks(text).isEmpty()); });
    // The text is added as typed, without trimming. Clearing the box leaves Add disabled until
    // something new is typed, and focus moves to Apply.
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        lstChars->addItem(txtChar->text());
        txtChar->clear();
        cmdAdd->setEnabled(false);
        Pending();
        cmdProperties[2]->setFocus();
    });
    // Delete becomes usable only after an item has been clicked, and it is disabled again after
    // each deletion.
    connect(lstChars, &QListWidget::itemClicked, this, [this] { cmdDelete->setEnabled(true); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] {
        // takeItem removes the item from the list without deleting it, so it is deleted here.
        delete lstChars->takeItem(lstChars->currentRow());
        cmdDelete->setEnabled(false);
        Pending();
        cmdProperties[2]->setFocus();
    });
}

void frmEditProp::BuildNumbers()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // These starting texts are the same as the fallbacks that NumberChanged and NumberValid put
    // back.
    txtNum1 = new QLineEdit(QStringLiteral("10"), page);
    txtNum1->setObjectName(QStringLiteral("txtNum1"));
    txtNum2 = new QLineEdit(QStringLiteral("10"), page);
    txtNum2->setObjectName(QStringLiteral("txtNum2"));
    txtNum3 = new QLineEdit(QStringLiteral("9999"), page);
    txtNum3->setObjectName(QStringLiteral("txtNum3"));
    // Each check box shows "Yes" or "No" to match its state, and each toggle marks an edit as
    // pending.
    const auto check = [this, page](const char* name) {
        auto* box = new QCheckBox(QStringLiteral("No"), page);
        box->setObjectName(QLatin1String(name));
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            box->setText(on ? QStringLiteral("Yes") : QStringLiteral("No"));
            Pending();
        });
        return box;
    };
    chkN = check("chkN");
    chkSpace = check("chkSpace");
    chkBlankLines = check("chkBlankLines");
    chkNumPopup = check("chkNumPopup");
    form->addRow(QStringLiteral("Start Number:"), txtNum1);
    form->addRow(QStringLiteral("Increment Number:"), txtNum2);
    form->addRow(QStringLiteral("Number With Letter N:"), chkN);
    form->addRow(QStringLiteral("Space After Number:"), chkSpace);
    form->addRow(QStringLiteral("Number Blank Lines:"), chkBlankLines);
    form->addRow(QStringLiteral("Use Number Popup Window:"), chkNumPopup);
    form->addRow(QStringLiteral("Start Over After N"), txtNum3);
    TabProp->addTab(page, QStringLiteral("Block Numbers"));

    connect(txtNum1, &QLineEdit::textChanged, this, [this] { NumberChanged(txtNum1, QStringLiteral("10")); });
    connect(txtNum2, &QLineEdit::textChanged, this, [this] { NumberChanged(txtNum2, QStringLiteral("10")); });
    connect(txtNum3, &QLineEdit::textChanged, this, [this] { NumberChanged(txtNum3, QStringLiteral("9999")); });
    // Enter in the start box moves to the increment box, and Enter there moves to the "N" check
    // box.
    txtNum1->installEventFilter(new EnterFilter(txtNum1, [this] { txtNum2->setFocus(); }));
    txtNum2->installEventFilter(new EnterFilter(txtNum2, [this] { chkN->setFocus(); }));
}

void frmEditProp::BuildAssociation()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Enter file extention: e.g. cnc"), page));
    txtAssociate = new QLineEdit(page);
    txtAssociate->setObjectName(QStringLiteral("txtAssociate"));
    chkAssociate = new QCheckBox(QStringLiteral("Associate the above file extention"), page);
    chkAssociate->setObjectName(QStringLiteral("chkAssociate"));
    // The check box stays disabled until the extension text changes. Typing alone marks nothing
    // pending; only ticking the box does.
    chkAssociate->setEnabled(false);
    layout->addWidget(txtAssociate);
    layout->addWidget(chkAssociate);
    layout->addStretch();
    TabProp->addTab(page, QStringLiteral("Files Association"));
    connect(txtAssociate, &QLineEdit::textChanged, this, [this] { chkAssociate->setEnabled(true); });
    connect(chkAssociate, &QCheckBox::toggled, this, [this] { Pending(); });
}

void frmEditProp::Load()
{
    loading_ = true;
    CncDir->Text(DefaultDir);
    // The Open dialog's filter ends in the extension pattern: "...|*.cnc".
    if (!DefaultExt.endsWith(QStringLiteral("*.*"))) {
        const qsizetype dot = DefaultExt.lastIndexOf(u'.');
        if (dot >= 1)
            txtExt->setText(DefaultExt.mid(dot - 1));
    }
    // A DisplayPath of 1 selects Yes; any other value selects No.
    optPath[DisplayPath == 1 ? 0 : 1]->setChecked(true);
    for (int i = 0; i < ColorItemsShown; ++i) {
        const ColorItem& fallback = DefaultColorItems[static_cast<size_t>(i)];
        // ColorItem is filled in the order background, foreground, font style. A key that is
        // missing or unreadable falls back to that item's entry in DefaultColorItems.
        Colors[static_cast<size_t>(i)] = {IniColorValue(i, "bg", fallback.BackColor),
                                          IniColorValue(i, "fr", fallback.ForeColor),
                                          IniColorValue(i, "fnt", fallback.FontStyle)};
    }
    // Shows "Normal" until the row selected below sets the font style.
    cboFnt->setCurrentIndex(0);
    txtNum1->setText(QString::number(Startnumber));
    txtNum2->setText(QString::number(Increment));
    txtNum3->setText(QString::number(RestartNum));
    chkN->setChecked(N == 1);
    chkSpace->setChecked(Space == 1);
    chkBlankLines->setChecked(BlankLines == 1);
    chkNumPopup->setChecked(NumPopup == 1);
    lstChars->clear();
    // Takes at most CharNumber entries, and never more than SkipChars holds.
    for (int k = 0; k < CharNumber && k < SkipChars.size(); ++k)
        lstChars->addItem(SkipChars[k]);
    cmdAdd->setEnabled(false);
    cmdDelete->setEnabled(false);
    // Selecting "Window" runs lstItems_Click through currentRowChanged, which shows that item's
    // controls and colours.
    lstItems->setCurrentRow(8);
    loading_ = false;
    // A dialog that has just been loaded has nothing to apply.
    cmdProperties[2]->setEnabled(false);
}

void frmEditProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The folder box gets focus only when the dialog opens on the Files tab.
    if (TabProp->currentIndex() == 0)
        CncDir->setFocus();
}

// Apply is not enabled while Load is filling in the widgets.
void frmEditProp::Pending()
{
    if (!loading_)
        cmdProperties[2]->setEnabled(true);
}

// Only the foreground colour is shown; the background and font style controls are hidden.
void frmEditProp::ColorTrue()
{
    Label2->show();
    clrFore->show();
    Label3->hide();
    Label5->hide();
    clrBack->hide();
    cboFnt->hide();
}

void frmEditProp::AllTrue()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Label3, Label5, clrFore, clrBack, cboFnt})
        w->show();
}

// The foreground and background colours are shown, and the font style is hidden.
void frmEditProp::Set1()
{
    Label2->show();
    Label3->show();
    clrFore->show();
    clrBack->show();
    Label5->hide();
    cboFnt->hide();
}

void frmEditProp::SetVis()
{
    // Rows 2, 4 and 8 show only the foreground; row 0 shows both colours without a font style; the
    // other rows show all three. With no row selected (-1), nothing changes.
    switch (lstItems->currentRow()) {
    case 0: Set1(); break;
    case 1: case 3: case 5: case 6: case 7: AllTrue(); break;
    case 2: case 4: case 8: ColorTrue(); break;
    default: break;
    }
}

void frmEditProp::lstItems_Click()
{
    const int row = lstItems->currentRow();
    // Nothing happens when no row is current, for example while the list is empty.
    if (row < 0 || row >= ColorItemsShown)
        return;
    SetVis();
    // From here on, the colour selectors and the font box write into this item.
    CurrentColorItem = row;
    const ColorItem& item = Colors[static_cast<size_t>(row)];
    // A stored colour that is not in the palette is shown as its nearest palette entry. It is
    // rewritten only if the user clicks a selector.
    clrFore->SelectedColor(static_cast<qint16>(NearestPaletteIndex(item.ForeColor)));
    clrBack->SelectedColor(static_cast<qint16>(NearestPaletteIndex(item.BackColor)));
    // An out-of-range style read from the INI file is shown clamped: 7 shows "Underline" (4), and
    // -1 shows "Normal".
    cboFnt->setCurrentIndex(std::clamp(item.FontStyle, 0, 4));
}

void frmEditProp::SwitchTab(int tab)
{
    switch (tab) {
    // Selects the whole folder path so that typing replaces it.
    case 1: CncDir->setFocus(); CncDir->SelStart(0); CncDir->SelLength(int(CncDir->Text().size())); break;
    case 2: {
        // Showing "Window" is no edit: a pending Apply stays pending.
        const bool pending = cmdProperties[2]->isEnabled();
        lstItems->setCurrentRow(8);
        cmdProperties[2]->setEnabled(pending);
        break;
    }
    case 3: txtChar->setFocus(); break;
    case 4: txtNum1->setFocus(); txtNum1->selectAll(); break;
    case 5: txtAssociate->setFocus(); txtAssociate->selectAll(); break;
    default: break;
    }
}

// An empty box is left alone here. Setting the fallback text re-enters this method with text that
// parses, so the reset happens only once.
void frmEditProp::NumberChanged(QLineEdit* box, const QString& fallback)
{
    if (loading_)
        return;
    // An empty box waits for Apply: the user may be typing a new number.
    if (!box->text().isEmpty() && !Number(box->text())) {
        platform::MsgBox(QStringLiteral("Invalid number. Retry again"), platform::vbInformation, Title);
        box->setText(fallback);
        box->setFocus();
        box->selectAll();
    }
    Pending();
}

// Empty text fails here. Only the restart box may be negative: "-5" in the start box is reset to
// "10".
bool frmEditProp::NumberValid(QLineEdit* box, const QString& fallback, bool mayBeNegative)
{
    // A negative block number would be written as "N00-5", which no numbering removes again.
    const std::optional<qint32> value = Number(box->text());
    if (value && (mayBeNegative || *value >= 0))
        return true;
    // Tab 3 is Block Numbers.
    TabProp->setCurrentIndex(3);
    platform::MsgBox(QStringLiteral("Invalid number. Retry again"), platform::vbInformation, Title);
    box->setText(fallback);
    box->setFocus();
    box->selectAll();
    return false;
}

bool frmEditProp::Apply()
{
    // Every page is checked before anything is stored.
    const QString ext = txtExt->text();
    const QString extTrimmed = TrimBlanks(ext);
    // The box must start with "*.", be at most 5 characters, contain no "|" (DefaultExt joins its
    // parts with "|"), and have at least 3 characters after trimming. "*.cnc" and "*.*" pass;
    // "*.cncx" and "*." fail.
    if (!ext.startsWith(QStringLiteral("*.")) || ext.size() >= 6 || ext.contains(u'|') || extTrimmed.size() < 3) {
        TabProp->setCurrentIndex(0);
        platform::MsgBox(QStringLiteral("Invalid file extension. Retry again.\r\n\r\nExamples\r\n*.cnc\r\n*.nwd\r\n*.txt\r\n"),
                         platform::vbInformation, Title);
        txtExt->setText(QStringLiteral("*.*"));
        txtExt->setFocus();
        txtExt->selectAll();
        return false;
    }
    // The checks stop at the first invalid box, so only one error is reported.
    if (!NumberValid(txtNum1, QStringLiteral("10"), false) || !NumberValid(txtNum2, QStringLiteral("10"), false)
        || !NumberValid(txtNum3, QStringLiteral("9999"), true))
        return false;
    QString association = TrimBlanks(txtAssociate->text());
    const bool associate = chkAssociate->isChecked() && !association.isEmpty();
    if (associate) {
        // One optional leading dot followed by letters and digits, so "cnc" and ".cnc" pass, while
        // "c n c" and "*.cnc" fail.
        static const QRegularExpression valid(QStringLiteral("^\\.?[A-Za-z0-9]+$"));
        if (!valid.match(association).hasMatch()) {
            TabProp->setCurrentIndex(4);
            platform::MsgBox(QStringLiteral("Invalid file extension. Use letters and digits only, for example cnc."),
                             platform::vbInformation, Title);
            txtAssociate->setFocus();
            txtAssociate->selectAll();
            return false;
        }
        if (!association.startsWith(u'.'))
            association.prepend(u'.');
    }

    // An empty folder box stores the program folder.
    DefaultDir = CncDir->Text().isEmpty() ? platform::ProgramFolder() : CncDir->Text();
    // "*.cnc" is stored as DefaultFileFilter + "|*.cnc|*.cnc", which Load reads back as "*.cnc".
    // "*.*" stores DefaultFileFilter alone.
    DefaultExt = extTrimmed == QStringLiteral("*.*")
                     ? DefaultFileFilter
                     : DefaultFileFilter + u'|' + extTrimmed + u'|' + extTrimmed;
    DisplayPath = optPath[0]->isChecked() ? 1 : 0;
    bool colorsWritten = true;
    for (int i = 0; i < ColorItemsShown; ++i) {
        const ColorItem& item = Colors[static_cast<size_t>(i)];
        ColorItems[static_cast<size_t>(i)] = item;
        const auto write = [&](const char* suffix, qint32 value) {
            // The write is made before the && is tested, so every key is still written after one
            // fails, and a single message covers all the failures.
            colorsWritten = WriteIniString(ColorsSection, QStringLiteral("clr%1%2").arg(i).arg(QLatin1String(suffix)),
                                           QString::number(value), IniFile)
                            != 0
                            && colorsWritten;
        };
        write("bg", item.BackColor);
        write("fr", item.ForeColor);
        write("fnt", item.FontStyle);
    }
    if (!colorsWritten)
        ShowProgramError(QStringLiteral("The colours could not be written to \"%1\".").arg(IniFile));
    // NumberValid has already accepted all three boxes, so each one has a value here.
    Startnumber = *Number(txtNum1->text());
    Increment = *Number(txtNum2->text());
    RestartNum = *Number(txtNum3->text());
    N = chkN->isChecked() ? 1 : 0;
    Space = chkSpace->isChecked() ? 1 : 0;
    BlankLines = chkBlankLines->isChecked() ? 1 : 0;
    NumPopup = chkNumPopup->isChecked() ? 1 : 0;
    SkipChars.clear();
    for (int k = 0; k < lstChars->count(); ++k)
        SkipChars.append(lstChars->item(k)->text());
    // CharNumber always matches the list that was just stored.
    CharNumber = int(SkipChars.size());
    {
        // The registry object's scope ends before the INI settings are saved.
        cRegistry registry;
        SaveRegistrySettings(registry, platform::HKEY_CURRENT_USER);
    }
    SaveIniSettings();
    // Associate reports its own failure; Apply goes on whether or not the association is
    // registered.
    if (chkAssociate->isChecked() && associate)
        Associate();
    // Unticking and disabling the box keeps the next Apply from registering the association again
    // unless the text is changed.
    chkAssociate->setChecked(false);
    chkAssociate->setEnabled(false);
    ChangeSettings();
    cmdProperties[2]->setEnabled(false);
    cmdProperties[0]->setEnabled(true);
    cmdProperties[0]->setFocus();
    return true;
}

// The extension gets a leading dot if it has none. The command line quotes both the program path
// and "%1", so paths with spaces pass through as single arguments.
bool frmEditProp::Associate()
{
    QString extension = TrimBlanks(txtAssociate->text());
    if (!extension.startsWith(u'.'))
        extension.prepend(u'.');
    try {
        CAssociate association;
        association.AppTitle(QStringLiteral("Corvane Editor file extentions"));
        association.AppClassName(QStringLiteral("CorvaneEditor.Ext"));
        association.Extension(extension);
        association.AppCommandLine(u'"' + platform::ProgramFile(QStringLiteral("Pelmar")) + QStringLiteral("\" /f \"%1\""));
        association.AppIcon(platform::ProgramFile(QStringLiteral("Pelmar")) + QStringLiteral(",0"));
        association.Associate();
        // Runs only after Associate has succeeded.
        cRegistry().ForceCacheRefresh();
        return true;
    } catch (const std::exception& failure) {
        ShowProgramError(failure);
        return false;
    }
}

void frmEditProp::ChangeSettings()
{
    // With no documents open, there is nothing to recolour.
    if (!AnyDocumentsOpen())
        return;
    try {
        DocumentForm* form = ActiveDocumentForm();
        if (!form || !form->Text1())
            return;
        // Any exception thrown while recolouring is dropped, so the dialog can still close.
        ApplyColorItems(*form->Text1());
    } catch (...) {
    }
}

void frmEditProp::cmdProperties_Click(int index)
{
    switch (index) {
    case 0:
        // A pending change that fails its checks keeps the dialog open on the page that is wrong.
        // With nothing pending, OK closes the dialog without storing anything.
        if (cmdProperties[2]->isEnabled() && !Apply())
            return;
        ChangeSettings();
        accept();
        break;
    // Cancel discards only the changes that have not been applied; an earlier Apply has already
    // stored its values.
    case 1: reject(); break;
    case 2: Apply(); break;
    default: break;
    }
}

void ShowEditProp()
{
    // MDIMain::Instance() may be null; the dialog is then shown without a parent and is not
    // centred.
    frmEditProp dialog(MDIMain::Instance());
    // Sized as it will show before it is centred: unsized, it would be
    // centred as a small window and then grow toward the bottom right.
    dialog.adjustSize();
    if (MDIMain::Instance())
        CenterForm(*MDIMain::Instance(), dialog);
    platform::ShowModal(dialog);
}
