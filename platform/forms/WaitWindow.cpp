#include "platform/forms/WaitWindow.h"

#include "platform/forms/FocusReturn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace platform {

WaitWindow::WaitWindow(const WaitWords& words, bool mayGiveUp, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | (mayGiveUp ? Qt::WindowCloseButtonHint : Qt::WindowType(0))),
      words_(words)
{
    setObjectName(QStringLiteral("WaitWindow"));
    setWindowTitle(words_.title);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    lblWaitingFor = new QLabel(this);
    lblWaitingFor->setObjectName(QStringLiteral("lblWaitingFor"));
    lblWaitingFor->setTextFormat(Qt::PlainText);
    lblWaitingFor->setWordWrap(true);
    lblWaitingFor->setMinimumWidth(lblWaitingFor->fontMetrics().averageCharWidth() * 48);
    layout->addWidget(lblWaitingFor);
    if (mayGiveUp) {
        cmdGiveUp = new QPushButton(words_.giveUp, this);
        cmdGiveUp->setObjectName(QStringLiteral("cmdGiveUp"));
        connect(cmdGiveUp, &QPushButton::clicked, this, &WaitWindow::reject);
        layout->addWidget(cmdGiveUp, 0, Qt::AlignRight);
        cmdGiveUp->setFocus();
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void WaitWindow::Show(const WaitState& state)
{
    // Set only when it changes: the wait calls in every few milliseconds.
    const QString text = words_.text(state);
    if (text != lblWaitingFor->text())
        lblWaitingFor->setText(text);
}

void WaitWindow::reject()
{
    // The window stays until the wait that showed it is over.
    if (cmdGiveUp != nullptr)
        gaveUp_ = true;
}

void WaitWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

namespace {

struct Shown {
    WaitWords words;
    std::unique_ptr<FocusReturn> focusBack;
    QPointer<WaitWindow> window;

    void Close()
    {
        delete window.data();
        // Given back after the window has gone, to where the user was.
        focusBack.reset();
    }
};

}  // namespace

void ShowWaitsInWindow(WaitWords words)
{
    auto shown = std::make_shared<Shown>();
    shown->words = std::move(words);
    SetWaitHandler([shown](const WaitState& state) {
        if (state.ended) {
            shown->Close();
            return true;
        }
        if (shown->window == nullptr) {
            shown->focusBack = std::make_unique<FocusReturn>();
            shown->window = new WaitWindow(shown->words, MayGiveUp(state.reason), QApplication::activeWindow());
            shown->window->Show(state);
            shown->window->show();
        }
        shown->window->Show(state);
        // Paints and the window's own input; the other windows' input is
        // held back by its modality, other processes' hand-overs and the
        // timers wait for the end.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers
                                        | QEventLoop::X11ExcludeTimers);
        return shown->window == nullptr || !shown->window->GaveUp();
    });
}

}  // namespace platform
