/*
 * Lets the user bind keys to the editing control's commands and to ten macro commands, with one
 * list row for each entry of the Commands table. Choosing a row lists that command's current keys
 * from the control's global hot-key table. A key caught by the HotKeyBox can then be registered
 * for it, all keys of the command removed, or every binding reset to the defaults, and each change
 * that reaches the table is saved to file at once. CurrentCommand and CaptureBound tie the
 * handlers together: Assign needs a selected command and an assignable captured key, and
 * UpdateDefaultButton uses both to decide whether Enter assigns or closes.
 */
#include "customise/frmKeys.h"

#include "platform/forms/EnterOnButton.h"
#include "customise/HotKeyBox.h"
#include "customise/MacroFiles.h"
#include "platform/codemax/CodeMaxGlobals.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ShowModal.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// One editable command: the text shown in lstKeys, the id passed to the control's hot-key calls,
// and the text shown under Description.
struct Command {
    const char* name;
    int id;
    const char* description;
};

// Array order is list order: the constructor adds the names in this order, so a row of lstKeys is
// an index here and CommandId maps it to an id. For example, row 0 gives 203 and row 37, "Macro
// 1", gives 214. The 49 entries fill CommandCount exactly.
constexpr std::array<Command, frmKeys::CommandCount> Commands{{
    {"Character Left", 203, "Moves the cursor one character to the left"},
    {"Character Left Extend", 202, "Extends the selection one character to the left"},
    {"Character Right", 201, "Moves the cursor one character to the right"},
    {"Character Right Extend", 200, "Extends the selection one character to the right"},
    {"Copy", 198, "Copies the selection to the Clipboard"},
    {"Cut", 197, "Cuts the selection and puts it on the Clipboard"},
    {"Cut Selection", 196, "Cuts the selection and puts it on the Clipboard"},
    {"Delete", 195, "Deletes the selection"},
    {"Delete Back", 194,
     "Deletes the selection or if there is no selection the character to the left of the cursor"},
    {"Document End", 191, "Moves to the end of the file"},
    {"Document End Extend", 190, "Extends the selection to the end of the file"},
    {"Document Start", 189, "Moves to the beginning of the file"},
    {"Document Start Extend", 188, "Extends the selection to the beginning of the file"},
    {"End", 184, "Moves to the end of the current line bottom of the text window or end of the "},
    {"Find", 178, "Finds the specified text"},
    {"Find Mark All", 177, "Finds the specified text and sets a bookmark at the found locations"},
    {"Find Next", 176, "Finds the next occurrence of the specified text"},
    {"Find Next Word", 175, "Finds the next occurrence of the selected text"},
    {"Find Previous", 174, "Finds the previous occurrence of the specified text"},
    {"Find Previous Word", 173, "Finds the previous occurrence of the selected text"},
    {"Find Replace", 169, "Displays the find & replace dialog box"},
    {"Home", 165, "Moves to either the start of the current line or the start of the text on that line"},
    {"Home Extend", 164,
     "Extends the selection to either the start of the current line or the start of the text on that line"},
    {"Line Cut", 161, "Deletes the selected lines and places the text on the clipboard"},
    {"Line Delete", 160, "Deletes the selected line"},
    {"Line Delete to End", 159, "Deletes to the end of the current line"},
    {"Line Delete to Start", 158, "Deletes to the beginning of the current line"},
    {"Line Down", 157, "Moves the cursor down one line"},
    {"Line Down Extend", 156, "Extends the selection down one line"},
    {"Line End", 155, "Moves the cursor to the end of the current line"},
    {"Line End Extend", 154, "Extends the selection to the end of the current line"},
    {"Line Open Above", 153, "Opens a new line above the cursor"},
    {"Line Open Below", 152, "Opens a new line below the cursor"},
    {"Line Start", 151, "Moves to the start of the current line"},
    {"Line Up", 149, "Moves the cursor up one line"},
    {"Line Up Extend", 148, "Extends the selection up one line"},
    {"Paste", 140, "Inserts the Clipboard contents at the insertion point"},
    {"Macro 1", 214, "Activates Macro 1"},
    {"Macro 2", 215, "Activates Macro 2"},
    {"Macro 3", 216, "Activates Macro 3"},
    {"Macro 4", 217, "Activates Macro 4"},
    {"Macro 5", 218, "Activates Macro 5"},
    {"Macro 6", 219, "Activates Macro 6"},
    {"Macro 7", 220, "Activates Macro 7"},
    {"Macro 8", 221, "Activates Macro 8"},
    {"Macro 9", 222, "Activates Macro 9"},
    {"Macro 10", 223, "Activates Macro 10"},
    {"Select All", 137, "Selects the entire document"},
    {"Select Line", 136, "Selects lines of text"},
}};

// Caption of the confirmation box shown by cmdReset_Click.
const QString Title = QStringLiteral("Talvex Editor");

}  // namespace

// Uses at(), so a position outside 0 to CommandCount - 1 throws std::out_of_range; a negative one,
// cast to size_t, becomes huge and throws as well.
int frmKeys::CommandId(int position)
{
    return Commands.at(static_cast<size_t>(position)).id;
}

frmKeys::frmKeys(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKeys"));
    setWindowTitle(QStringLiteral("Keyboard"));
    auto* grid = new QGridLayout(this);

    auto* commandFrame = new QGroupBox(this);
    auto* commandLayout = new QVBoxLayout(commandFrame);
    lstKeys = new QListWidget(commandFrame);
    lstKeys->setObjectName(QStringLiteral("lstKeys"));
    // Rows follow the table's order, which CommandId relies on.
    for (const Command& command : Commands)
        lstKeys->addItem(QString::fromLatin1(command.name));
    commandLayout->addWidget(lstKeys);

    auto* newFrame = new QGroupBox(QStringLiteral("New Key Assignment"), this);
    auto* newLayout = new QVBoxLayout(newFrame);
    Text3 = new HotKeyBox(newFrame);
    Text3->setObjectName(QStringLiteral("Text3"));
    newLayout->addWidget(Text3);

    auto* descriptionFrame = new QGroupBox(QStringLiteral("Description"), this);
    auto* descriptionLayout = new QVBoxLayout(descriptionFrame);
    txtDescription = new QLabel(descriptionFrame);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setWordWrap(true);
    txtDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for the longest description, wrapped: none is ever cut.
    const QFontMetrics metrics = txtDescription->fontMetrics();
    const int width = 30 * metrics.averageCharWidth();
    // Starts at one line, so the label is never lower than a single line even for a short
    // description.
    int height = metrics.lineSpacing();
    // Each description is wrapped at the 30-character width inside a 10000-pixel-high box, which
    // does not constrain it, and the tallest result wins. With a 16-pixel line spacing, a
    // description that wraps to four lines gives about 64.
    for (const Command& command : Commands)
        height = std::max(height, metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap,
                                                       QString::fromLatin1(command.description))
                                      .height());
    txtDescription->setMinimumSize(width, height);
    descriptionLayout->addWidget(txtDescription);

    auto* assignmentFrame = new QGroupBox(QStringLiteral("Key Assignment"), this);
    auto* assignmentLayout = new QVBoxLayout(assignmentFrame);
    lstKeyAssignment = new QListWidget(assignmentFrame);
    lstKeyAssignment->setObjectName(QStringLiteral("lstKeyAssignment"));
    assignmentLayout->addWidget(lstKeyAssignment);

    auto* buttons = new QVBoxLayout;
    const QString captions[] = {QStringLiteral("&Assign"), QStringLiteral("Re&move"), QStringLiteral("&Reset")};
    // Index 0 is Assign, 1 is Remove and 2 is Reset; the handlers and UpdateDefaultButton address
    // the buttons by these indices.
    for (int i = 0; i < 3; ++i) {
        cmdAssign[static_cast<size_t>(i)] = new QPushButton(captions[i], this);
        cmdAssign[static_cast<size_t>(i)]->setObjectName(QStringLiteral("cmdAssign%1").arg(i));
        buttons->addWidget(cmdAssign[static_cast<size_t>(i)]);
    }
    cmdButton = new QPushButton(QStringLiteral("&Close"), this);
    cmdButton->setObjectName(QStringLiteral("cmdButton"));
    buttons->addStretch();
    buttons->addWidget(cmdButton);
    // Assign waits for a selected command and a captured key, and Remove waits for a click in the
    // key list; Reset starts enabled.
    cmdAssign[0]->setEnabled(false);
    cmdAssign[1]->setEnabled(false);
    // With auto-default off, focusing a button does not make it the Enter target;
    // UpdateDefaultButton alone moves the default between Assign and Close.
    for (QPushButton* button : cmdAssign)
        button->setAutoDefault(false);
    cmdButton->setDefault(true);

    // Column 0 holds the command list over three rows; column 1 stacks the new key, the current
    // keys and the description; column 2 holds the buttons over all three rows.
    grid->addWidget(commandFrame, 0, 0, 3, 1);
    grid->addWidget(newFrame, 0, 1);
    grid->addWidget(assignmentFrame, 1, 1);
    grid->addWidget(descriptionFrame, 2, 1);
    grid->addLayout(buttons, 0, 2, 3, 1);
    resize(620, 380);

    // A captured key is bound next: Tab from the box reaches Assign first.
    setTabOrder(lstKeys, Text3);
    setTabOrder(Text3, cmdAssign[0]);
    setTabOrder(cmdAssign[0], lstKeyAssignment);
    setTabOrder(lstKeyAssignment, cmdAssign[1]);
    setTabOrder(cmdAssign[1], cmdAssign[2]);
    setTabOrder(cmdAssign[2], cmdButton);

    // currentRowChanged also fires for keyboard moves, so arrowing through the commands updates
    // the keys and the description.
    connect(lstKeys, &QListWidget::currentRowChanged, this, [this] { lstKeys_Click(); });
    // A new capture counts as unbound even when the previous key was assigned, so it is treated as
    // waiting as soon as Assign can take it.
    connect(Text3, &HotKeyBox::KeyCaptured, this, [this] {
        CaptureBound = false;
        UpdateAssign();
    });
    // Remove acts on the whole command: cmdRemove_Click unregisters every key of CurrentCommand,
    // whichever item was clicked.
    connect(lstKeyAssignment, &QListWidget::itemClicked, this, [this] {
        cmdAssign[1]->setEnabled(true);
        cmdAssign[1]->setFocus();
    });
    connect(cmdAssign[0], &QPushButton::clicked, this, [this] { cmdAssign_Click(); });
    connect(cmdAssign[1], &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdAssign[2], &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdButton, &QPushButton::clicked, this, &QDialog::accept);
    EnterPressesFocusedButton(*this);
}

// Re-evaluates Assign after the command or the captured key changes, then the Enter target, which
// depends on Assign's state.
void frmKeys::UpdateAssign()
{
    const auto& key = Text3->Captured();
    // All three conditions are needed: a selected command, a captured key, and a key that reports
    // itself as assignable. An empty capture leaves Assign disabled.
    cmdAssign[0]->setEnabled(CurrentCommand >= 0 && key && key->Assignable());
    UpdateDefaultButton();
}

void frmKeys::UpdateDefaultButton()
{
    // While a captured key waits to be bound, Enter must not close the dialog
    // and drop it: Assign is the default then. Once bound, the key no longer
    // waits, though Assign may offer it to another command.
    const bool waiting = cmdAssign[0]->isEnabled() && !CaptureBound;
    // Example: a key just captured while a command is selected is enabled and not bound, so Assign
    // becomes the default. After cmdAssign_Click succeeds, CaptureBound is true and Close is the
    // default again.
    if (waiting)
        cmdAssign[0]->setDefault(true);
    else
        cmdButton->setDefault(true);
}

void frmKeys::lstKeys_Click()
{
    const int position = lstKeys->currentRow();
    // Ignores the -1 row that Qt reports when there is no current item, and any row beyond the
    // table.
    if (position < 0 || position >= CommandCount)
        return;
    // Stored before Assign is refreshed, since UpdateAssign reads it.
    CurrentCommand = position;
    GetKeyAssignment(position);
    txtDescription->setText(QString::fromLatin1(Commands[static_cast<size_t>(position)].description));
    // A key captured before any command was chosen becomes assignable here.
    UpdateAssign();
}

void frmKeys::GetKeyAssignment(int position)
{
    lstKeyAssignment->clear();
    // Clearing the list also clears its selection, so Remove stays off until an item is clicked
    // again.
    cmdAssign[1]->setEnabled(false);
    try {
        const platform::CodeMaxGlobals globals;
        const int command = CommandId(position);
        // Reads indices from the count minus one down to zero, so the key at the highest index
        // appears at the top of the list.
        for (int k = globals.GetNumHotKeysForCmd(command) - 1; k >= 0; --k)
            lstKeyAssignment->addItem(HotKeyListingText(globals.GetHotKeyForCmd(command, k)));
    } catch (...) {
        // The keys listed so far stay.
    }
}

void frmKeys::cmdAssign_Click()
{
    const auto& key = Text3->Captured();
    // Repeats UpdateAssign's test: without a selected command or an assignable key, nothing is
    // registered.
    if (CurrentCommand < 0 || !key || !key->Assignable())
        return;
    // Turned off first and left off on every path below, so each call to UpdateDefaultButton after
    // this makes Close the default.
    cmdAssign[0]->setEnabled(false);
    // When the binding is refused, the captured key is dropped and focus returns to the box for
    // another key.
    if (!MayBindHotKey(key->HotKey(), CommandId(CurrentCommand))) {
        Text3->Clear();
        UpdateDefaultButton();
        Text3->setFocus();
        return;
    }
    try {
        // If registration throws, nothing is added to the list or saved, and the error is shown.
        platform::CodeMaxGlobals().RegisterHotKey(key->HotKey(), CommandId(CurrentCommand));
    } catch (...) {
        UpdateDefaultButton();
        ShowProgramError();
        return;
    }
    // Marks the key in Text3 as bound, so Enter no longer defaults to Assign for it.
    CaptureBound = true;
    UpdateDefaultButton();
    // The list takes the box's text for the new key rather than rereading the table.
    lstKeyAssignment->addItem(Text3->text());
    // Both files are written after each successful assignment.
    SaveMacro();
    SaveHotKeys();
}

void frmKeys::cmdRemove_Click()
{
    if (CurrentCommand < 0)
        return;
    // Cleared before unregistering, so the list shows no keys even if a call below throws partway.
    lstKeyAssignment->clear();
    try {
        platform::CodeMaxGlobals globals;
        const int command = CommandId(CurrentCommand);
        // Works from the last index down, so if unregistering an entry shifts the ones after it,
        // no index still to be read is affected.
        for (int n = globals.GetNumHotKeysForCmd(command); n > 0; --n)
            globals.UnregisterHotKey(globals.GetHotKeyForCmd(command, n - 1));
    } catch (...) {
        ShowProgramError();
    }
    // Saved even after an error, so the file reflects whatever keys were removed before it.
    SaveHotKeys();
    // Nothing is left to select, so Remove stays off until the list is refilled and clicked.
    cmdAssign[1]->setEnabled(false);
}

void frmKeys::cmdReset_Click()
{
    if (platform::MsgBox(QStringLiteral("Reset every key assignment to its default?"),
                         platform::vbYesNo | platform::vbQuestion, Title)
        != platform::vbYes)
        return;
    // Reached only after a Yes answer; the defaults are restored in the control's table and then
    // saved.
    platform::CodeMaxGlobals().ResetDefaultHotKeys();
    SaveHotKeys();
    // Reloaded only when a command is selected, so its list shows that command's default keys.
    if (CurrentCommand >= 0)
        GetKeyAssignment(CurrentCommand);
}

void ShowKeys()
{
    frmKeys dialog(MDIMain::Instance());
    // The main window may not exist; the dialog then has no parent and is not centred.
    if (MDIMain::Instance())
        CenterForm(*MDIMain::Instance(), dialog);
    platform::ShowModal(dialog);
}
