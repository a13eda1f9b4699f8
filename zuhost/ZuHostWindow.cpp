/*
 * Main window of the container: the hosted control's widget fills the middle, and a dock at the
 * bottom holds a read-only event log above a command line. Control events arrive through the
 * script's event-sink callback and typed lines run through the script. Both reach the log through
 * Log, which collects lines and shows them on a queued call. ShowControl moves whatever widget the
 * script holds now into the middle after each command. The File and Control menus save and load
 * forms and call the control's property pages and about box by name.
 */
#include "zuhost/ZuHostWindow.h"

#include "platform/com/CallByName.h"
#include "platform/forms/Error.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ShowModal.h"
#include "zuhost/ZuHostEventLog.h"
#include "zuhost/ZuHostScript.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

ZuHostWindow::ZuHostWindow(ZuHostScript& script, QWidget* parent)
    : QMainWindow(parent), script_(script), log_(new QPlainTextEdit), command_(new QLineEdit)
{
    setWindowTitle(QStringLiteral("ZUEDIT32 Container"));
    ShowControl();
    log_->setReadOnly(true);
    log_->setObjectName(QStringLiteral("eventLog"));
    // The newest line stays in sight, whatever the layout does to the log's height later.
    connect(log_->verticalScrollBar(), &QScrollBar::rangeChanged, log_,
            [this](int, int maximum) { log_->verticalScrollBar()->setValue(maximum); });
    command_->setPlaceholderText(QStringLiteral("set WrapX 200, get Count, call AboutBox ..."));
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(log_);
    layout->addWidget(command_);
    auto* dock = new QDockWidget(QStringLiteral("Events"), this);
    dock->setWidget(panel);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The sink calls back into this window, so the destructor clears the callback before the
    // window goes away.
    script_.Events().onEvent = [this](const QString& line) { Log(QStringLiteral("event ") + line); };
    connect(command_, &QLineEdit::returnPressed, this, &ZuHostWindow::RunCommand);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Save Form..."), this, &ZuHostWindow::SaveBag);
    file->addAction(QStringLiteral("&Load Form..."), this, &ZuHostWindow::LoadBag);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    QMenu* control = menuBar()->addMenu(QStringLiteral("&Control"));
    control->addAction(QStringLiteral("&Properties..."), this, [this] {
        platform::CallByName(script_.Control(), QStringLiteral("ShowPropertyPages"), platform::VbMethod);
    });
    control->addAction(QStringLiteral("&About..."), this, [this] {
        platform::CallByName(script_.Control(), QStringLiteral("AboutBox"), platform::VbMethod);
    });
    resize(720, 560);

}

ZuHostWindow::~ZuHostWindow()
{
    // The control's widget belongs to the script, not to the window; it is taken out and
    // unparented so that destroying the window does not delete it.
    if (QWidget* control = takeCentralWidget())
        control->setParent(nullptr);
    script_.Events().onEvent = nullptr;
}

void ZuHostWindow::ShowControl()
{
    QWidget* control = script_.ControlWidget();
    if (control && centralWidget() != control) {
        // The old control's widget is detached rather than deleted, because the script owns it.
        if (QWidget* old = takeCentralWidget())
            old->setParent(nullptr);
        setCentralWidget(control);
    }
}

void ZuHostWindow::Log(const QString& line)
{
    // The control sends events while it paints (EraseBackground): a log
    // written and scrolled in the middle of that kept old pixels on the
    // screen, so that one line showed as another (MouseUp as the MouseDown
    // above it). The lines go in once the event loop is back, in order.
    pending_.append(line);
    // Only the first pending line posts the call; later lines join that batch until
    // ShowPendingLines empties the list.
    if (pending_.size() == 1)
        QMetaObject::invokeMethod(this, &ZuHostWindow::ShowPendingLines, Qt::QueuedConnection);
}

void ZuHostWindow::ShowPendingLines()
{
    // std::exchange empties pending_ before the lines are appended, so a Log call made in the
    // meantime posts a new call instead of being dropped.
    for (const QString& line : std::exchange(pending_, {}))
        log_->appendPlainText(line);
    // After a batch, the view scrolls to the newest line.
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void ZuHostWindow::RunCommand()
{
    QString output;
    QString message;
    const QString line = command_->text();
    Log(QStringLiteral("> ") + line);
    if (!script_.RunLine(line, output, message))
        Log(QStringLiteral("failed: ") + message);
    else if (!output.isEmpty())
        Log(output);
    // "create" makes a new control: show it in place of the old one.
    ShowControl();
    // Clearing the line readies it for the next command, whether or not this one failed.
    command_->clear();
}

void ZuHostWindow::SaveBag()
{
    QFileDialog dialog(this, QStringLiteral("Save Form"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Forms (*.zuf)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("zuf"));
    // A cancelled dialog or one with no file chosen does nothing.
    if (platform::ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    // A save that fails reports its error text in an exclamation message box.
    if (!ZuHostSaveBag(script_.Control(), dialog.selectedFiles().first(), error))
        platform::MsgBox(error, platform::vbExclamation);
}

void ZuHostWindow::LoadBag()
{
    QFileDialog dialog(this, QStringLiteral("Load Form"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Forms (*.zuf)"), QStringLiteral("All Files (*)")});
    if (platform::ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString error;
    if (!ZuHostLoadBag(script_.Control(), dialog.selectedFiles().first(), error))
        platform::MsgBox(error, platform::vbExclamation);
}
