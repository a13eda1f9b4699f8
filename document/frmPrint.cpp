/*
 * Asks whether to print the active document's whole text or only its selection, then prints
 * through the application's shared printer. The OK, Cancel and Setup buttons share
 * cmdButton_Click, keyed by index. ShowPrintDialog runs the dialog modally and deletes it
 * afterwards, unless Setup turned it into a modeless window that deletes itself on close.
 * ShownModeless records which case holds, and Unload ends the dialog in the matching way. Focus
 * returns to the active document afterwards.
 */
#include "document/frmPrint.h"

#include "platform/codemax/CodeMax.h"
#include "platform/forms/ShowModal.h"
#include "platform/forms/WaitCursor.h"
#include "shell/CommonDialogObject.h"
#include "shell/DocumentForm.h"
#include "shell/MDIMain.h"
#include "shell/MEditor.h"
#include "shell/MPrinting.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

frmPrint::frmPrint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    fraPrintWhat = new QGroupBox(QStringLiteral("Print What?"), this);
    fraPrintWhat->setObjectName(QStringLiteral("fraPrintWhat"));
    chkCurrent = new QRadioButton(QStringLiteral("Current File"), fraPrintWhat);
    chkCurrent->setObjectName(QStringLiteral("chkCurrent"));
    chkSelect = new QRadioButton(QStringLiteral("Selected Text"), fraPrintWhat);
    chkSelect->setObjectName(QStringLiteral("chkSelect"));
    auto* options = new QVBoxLayout(fraPrintWhat);
    options->addWidget(chkCurrent);
    options->addWidget(chkSelect);

    auto* buttons = new QVBoxLayout;
    const QString captions[] = {QStringLiteral("&OK"), QStringLiteral("Cancel"), QStringLiteral("&Setup...")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
        buttons->addWidget(button);
        cmdButton[static_cast<size_t>(i)] = button;
    }
    cmdButton[0]->setDefault(true);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(fraPrintWhat);
    layout->addLayout(buttons);
    Form_Load();
}

void frmPrint::Form_Load()
{
    adjustSize();
    if (const MDIMain* main = MDIMain::Instance())
        CenterForm(*main, *this);
    // Any exception from ActiveText1, such as when there is no active document, counts as no
    // selection, and only Current File is then offered.
    bool selection = false;
    try {
        selection = !ActiveText1().SelText().isEmpty();
    } catch (...) {
    }
    chkSelect->setEnabled(selection);
    (selection ? chkSelect : chkCurrent)->setChecked(true);
}

// A modeless window is closed, which with WA_DeleteOnClose also deletes it; a modal one ends its
// run with the given result.
void frmPrint::Unload(int result)
{
    if (ShownModeless)
        close();
    else
        done(result);
}

void frmPrint::cmdButton_Click(int index)
{
    try {
        switch (index) {
        case 0:
            if (chkSelect->isChecked()) {
                const QString text = ActiveText1().SelText();
                if (text.isEmpty()) {
                    // Says so; the dialog stays for another choice.
                    PrintSelection(text);
                    return;
                }
                // Unloaded before printing, so the dialog is gone before the printer dialog or the
                // wait cursor appears.
                Unload(QDialog::Accepted);
                PrintSelection(text);
            } else {
                Unload(QDialog::Accepted);
                PrintCurrentFile();
            }
            break;
        case 1:
            Unload(QDialog::Rejected);
            // Lets the dialog's closing be processed before focus moves to the document.
            platform::DoEvents();
            try {
                platform::CodeMax& text = ActiveText1();
                text.window()->activateWindow();
                text.SetFocus();
            } catch (...) {
            }
            break;
        case 2: {
            // Set first, so ShowPrintDialog does not delete the dialog when its modal run ends on
            // hide; from here on it deletes itself on close.
            ShownModeless = true;
            setAttribute(Qt::WA_DeleteOnClose);
            hide();
            ShowPrintSetup();
            // Back once the modal run that showed it has ended.
            QTimer::singleShot(0, this, [this] {
                // Reshown without modality, so the main window stays usable beside it.
                setWindowModality(Qt::NonModal);
                show();
            });
            break;
        }
        default:
            break;
        }
    } catch (...) {
        // The wait cursor may still be showing when printing throws.
        platform::SetWaitCursor(false);
        ShowProgramError();
    }
}

void frmPrint::PrintCurrentFile()
{
    platform::CodeMax& text = ActiveText1();
    QPrinter& printer = ApplicationPrinter();
    QPrintDialog dialog(&printer, MDIMain::Instance());
    // Cancelling the printer dialog prints nothing.
    if (platform::ShowModal(dialog) != QDialog::Accepted)
        return;
    // The wait cursor lasts until PrintOnPrinter returns.
    const platform::WaitCursor wait;
    PrintOnPrinter(printer, [&text](QPrinter& target) {
        return text.PrintContents(&target, platform::CodeMax::PrintColours);
    });
}

void ShowPrintDialog()
{
    QPointer<frmPrint> dialog = new frmPrint(MDIMain::Instance());
    platform::ShowModal(*dialog);
    // The QPointer becomes null if the dialog was already deleted; one that has gone modeless is
    // left to delete itself.
    if (dialog && !dialog->ShownModeless)
        delete dialog;
    // Printed or not, the user types on in the document.
    try {
        platform::CodeMax& text = ActiveText1();
        text.window()->activateWindow();
        text.SetFocus();
    } catch (...) {
    }
}
