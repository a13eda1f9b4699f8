#pragma once
// The window of a long wait for another process (platform/files/LongWait.h):
// a small modal window that says what is waited for and for how long, with
// a button to give up where the wait allows it. The wait runs on the
// program's own thread; between its tries the window lets the program's
// events run so that every window keeps painting, while the window's
// modality holds back the user's input to the others and the hand-overs of
// other processes and the timers wait: no other command starts meanwhile.
//
// The words are the program's (WaitWords); the window only places them.

#include "platform/files/LongWait.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace platform {

struct WaitWords {
    QString title;                                  // the window's title
    std::function<QString(const WaitState&)> text;  // what is waited for, and how long so far
    QString giveUp;                                 // the give-up button's caption
};

class WaitWindow : public QDialog {
    Q_OBJECT
public:
    WaitWindow(const WaitWords& words, bool mayGiveUp, QWidget* parent = nullptr);

    // Shows the wait as it stands now.
    void Show(const WaitState& state);
    bool GaveUp() const { return gaveUp_; }

    QLabel* lblWaitingFor = nullptr;
    QPushButton* cmdGiveUp = nullptr;  // none where the wait may not be given up

public slots:
    // Escape and the window's close button give up where the button would.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WaitWords words_;
    bool gaveUp_ = false;
};

// Makes the waits of this thread show in a WaitWindow with these words:
// each program with windows calls it once at start.
void ShowWaitsInWindow(WaitWords words);

}  // namespace platform
