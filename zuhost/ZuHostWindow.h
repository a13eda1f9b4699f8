#pragma once
// The container program's window: the control in the middle, its events in a
// log below, and a menu to save and load its form file, open its property
// sheet and its About box, and run a line of script by hand.

#include "platform/forms/RecoveryMessages.h"
#include "shell/SaveMessages.h"

#include <QMainWindow>
#include <QStringList>

class QPlainTextEdit;
class QLineEdit;
class ZuHostScript;

class ZuHostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZuHostWindow(ZuHostScript& script, QWidget* parent = nullptr);
    // The control belongs to the script: the window hands it back rather than deleting it.
    ~ZuHostWindow() override;

private:
    void SaveBag();
    void LoadBag();
    void RunCommand();
    void Log(const QString& line);
    void ShowPendingLines();
    void ShowControl();

    ZuHostScript& script_;
    QPlainTextEdit* log_;
    QLineEdit* command_;
    // Lines logged and not yet shown.
    QStringList pending_;
    // A file the control reads may have been left by a save of it cut
    // short: it is read as it is, and the user is told once the read is over.
    platform::RecoveryMessages recoveryMessages_{this, [](const platform::RecoveryOutcome& outcome) { ShowRecoveryMessage(outcome); }};
};
