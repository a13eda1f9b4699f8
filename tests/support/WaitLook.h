#pragma once
// A look at a long wait from inside it: the wait's window lets the event
// loop run, and only then does a step posted before the wait run. The look
// notes what the wait window says, changes the colour of a program's window
// and looks at the screen until the change is there (a rendered frame, not
// a paint the test forces), then hands the wait window to `then`, which
// ends the wait (lets the lock go, or gives up).

#include "platform/forms/WaitWindow.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

struct WaitLook {
    inline static const QColor Changed{200, 30, 30};

    QString text;            // what the wait window said
    bool hadGiveUp = false;  // whether it offered to give up
    bool painted = false;    // the change reached the screen while the wait ran

    // The window as it is on the screen, painted or not.
    static QImage OnScreen(const QWidget& window) { return window.screen()->grabWindow(window.winId()).toImage(); }

    // Whether the window shows the changed colour on the screen (where its
    // background shows between what it holds).
    static bool ShowsChange(const QWidget& window)
    {
        const QImage image = OnScreen(window).convertToFormat(QImage::Format_RGB32);
        int seen = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                seen += image.pixelColor(x, y) == Changed ? 1 : 0;
        return seen >= 100;
    }

    // A click as the window system gives it: held back from a window a
    // modal window blocks (QTest's widget clicks are not).
    static void ClickAsUser(QWidget* widget)
    {
        QWidget* top = widget->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
    }

    // Posts the look; `window` must be a shown top-level window.
    void During(QWidget& window, std::function<void(platform::WaitWindow&)> then,
                std::function<void(platform::WaitWindow&)> first = {})
    {
        auto step = std::make_shared<std::function<void()>>();
        const auto post = [&window](const std::shared_ptr<std::function<void()>>& next) {
            // The queued call holds the step alive until it has run.
            QMetaObject::invokeMethod(&window, [next] { (*next)(); }, Qt::QueuedConnection);
        };
        *step = [this, &window, post, then = std::move(then), first = std::move(first),
                 self = std::weak_ptr<std::function<void()>>(step), looks = 0]() mutable {
            auto* wait = qobject_cast<platform::WaitWindow*>(QApplication::activeModalWidget());
            if (wait == nullptr)
                return;  // not a wait: the test's checks afterwards say so
            if (looks == 0) {
                text = wait->lblWaitingFor->text();
                hadGiveUp = wait->cmdGiveUp != nullptr;
                if (first)
                    first(*wait);
                QPalette changed = window.palette();
                changed.setColor(QPalette::Window, Changed);
                window.setPalette(changed);
            }
            painted = ShowsChange(window);
            if (!painted && ++looks < 500) {
                post(self.lock());
                return;
            }
            then(*wait);
        };
        post(step);
    }
};
