/*
 * Hosts one pane of the editor control as a scroll area whose viewport the pane's view paints
 * into, with the caret drawn on top. Keys and focus belong to the owning control, and mouse events
 * on the viewport are handed to it along with this pane. The bars are set by the view through
 * SetScrollRange and SetScrollPos. A user's bar action goes the other way through ScrollAction, as
 * a scroll code the view carries out between the owner's BeginChange and EndChange. The
 * settingBars_ counter, raised around every change the window makes to a bar itself, keeps those
 * changes from coming back as actions.
 */
#include "editctl/ZuPaneWindow.h"

#include "editctl/ZuEditor20.h"
#include "editctl/ZuPaneView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

// Black or white, whichever stands out more against a background
// (0x00BBGGRR): a black caret all but vanishes in a dark pane.
QColor CaretColor(std::uint32_t background)
{
    // Linearizes one 8-bit sRGB channel taken from the low byte: 0 gives 0.0 and 255 gives 1.0.
    const auto channel = [](std::uint32_t value) {
        const double c = double(value & 0xFFu) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The low byte is red, then green, then blue. Black wins when (L + 0.05)^2 >= 0.0525, so above
    // L ≈ 0.18. White (L = 1) gets a black caret; black (L = 0) gets a white one.
    const double luminance =
        0.2126 * channel(background) + 0.7152 * channel(background >> 8) + 0.0722 * channel(background >> 16);
    // Contrast with black, (L + 0.05) / 0.05, against that with white, 1.05 / (L + 0.05).
    return (luminance + 0.05) * (luminance + 0.05) >= 0.05 * 1.05 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace

ZuPaneWindow::ZuPaneWindow(ZuEditor20* owner, int index, const QString& name)
    : QAbstractScrollArea(owner), owner_(owner), index_(index)
{
    setObjectName(name);
    setFrameShape(QFrame::NoFrame);
    // The keys go to the control; a click into a pane gives the focus to the control.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(owner);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Both bars start always on; SetScrollRange hides a bar whose range is empty.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollAction(ZuBarHorizontal, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { ScrollAction(ZuBarVertical, action); });
}

ZuPaneWindow::~ZuPaneWindow() = default;

// A null rect repaints the whole viewport; either way the repaint is queued.
void ZuPaneWindow::Invalidate(const QRect* rect)
{
    if (rect == nullptr)
        viewport()->update();
    else
        viewport()->update(*rect);
}

void ZuPaneWindow::UpdateWindow()
{
    // Paints now rather than queueing, for callers that need the pixels before they go on.
    viewport()->repaint();
}

void ZuPaneWindow::SetScrollRange(int bar, int min, int max)
{
    QScrollBar* b = bar == ZuBarHorizontal ? horizontalScrollBar() : verticalScrollBar();
    ++settingBars_;
    // A bar without a range is not shown.
    const Qt::ScrollBarPolicy policy = max > min ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == ZuBarHorizontal && horizontalScrollBarPolicy() != policy)
        setHorizontalScrollBarPolicy(policy);
    if (bar == ZuBarVertical && verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    b->setRange(min, max);
    // The vertical step is in lines and the horizontal one in pixels, a third of the width, so 600
    // pixels gives 200. The minimum of 1 keeps the step positive in an empty or tiny pane.
    if (bar == ZuBarVertical)
        b->setPageStep(std::max(1, view_ != nullptr ? view_->FullLinesPerWindow() : 1));
    else
        b->setPageStep(std::max(1, viewport()->width() / 3));
    --settingBars_;
}

void ZuPaneWindow::SetScrollPos(int bar, int position)
{
    ++settingBars_;
    (bar == ZuBarHorizontal ? horizontalScrollBar() : verticalScrollBar())->setValue(position);
    --settingBars_;
}

int ZuPaneWindow::GetScrollPos(int bar) const
{
    return (bar == ZuBarHorizontal ? horizontalScrollBar() : verticalScrollBar())->value();
}

QRect ZuPaneWindow::GetClientRect() const
{
    return QRect(QPoint(0, 0), viewport()->size());
}

QPoint ZuPaneWindow::ClientToScreen(QPoint point) const
{
    return viewport()->mapToGlobal(point);
}

QPoint ZuPaneWindow::ScreenToClient(QPoint point) const
{
    return viewport()->mapFromGlobal(point);
}

void ZuPaneWindow::CaretChanged(const QRect& before)
{
    // Both the old caret rect and the new one are repainted; an empty old rect means no caret was
    // shown.
    if (!before.isEmpty())
        viewport()->update(before);
    if (CaretVisible())
        viewport()->update(CaretRect());
}

void ZuPaneWindow::ScrollAction(int bar, int action)
{
    // Bar changes the window makes itself arrive here too, since a moved slider reports a
    // SliderMove; the counter drops them.
    if (settingBars_ > 0 || view_ == nullptr)
        return;
    QScrollBar* b = bar == ZuBarHorizontal ? horizontalScrollBar() : verticalScrollBar();
    int code = ZuScrollEnd;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = ZuScrollLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = ZuScrollLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = ZuScrollPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = ZuScrollPageUp; break;
    case QAbstractSlider::SliderToMinimum: code = ZuScrollTop; break;
    case QAbstractSlider::SliderToMaximum: code = ZuScrollBottom; break;
    case QAbstractSlider::SliderMove: code = ZuScrollThumbTrack; break;
    // Any other action, such as no action, leaves the view alone.
    default: return;
    }
    // At this signal Qt has already moved the slider but not the value. With value 10 and a page
    // step of 20, a page down gives thumb 30, the bar goes back to 10, and the view gets
    // ZuScrollPageDown with 30.
    const int thumb = b->sliderPosition();
    // The view sets the bar itself: the slider's own step is taken back.
    ++settingBars_;
    b->setSliderPosition(b->value());
    --settingBars_;
    // A scroll by the bar is an operation of the control: its change events follow.
    owner_->BeginChange();
    if (bar == ZuBarHorizontal)
        view_->HorizontalScroll(code, thumb);
    else
        view_->VerticalScroll(code, thumb);
    owner_->EndChange();
}

void ZuPaneWindow::scrollContentsBy(int, int)
{
    // The view scrolls by repainting; nothing moves the viewport's pixels.
}

void ZuPaneWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The second pane draws nothing while the control is not split.
    if (view_ == nullptr || (index_ == 1 && owner_->SplitterType == 0)) {
        painter.fillRect(event->rect(), palette().base());
        return;
    }
    view_->Paint(painter, event->rect());
    // The caret goes after the text so the text cannot cover it.
    if (CaretVisible())
        painter.fillRect(CaretRect(), CaretColor(view_->Document().PaneColor(index_, 0)));
}

void ZuPaneWindow::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The last size is kept so the view gets both sizes, and only when they differ.
    const QSize old = clientSize_;
    clientSize_ = viewport()->size();
    if (view_ != nullptr && old != clientSize_) {
        owner_->BeginChange();
        view_->Resize(clientSize_, old);
        owner_->EndChange();
    }
}

bool ZuPaneWindow::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        owner_->PaneMouseEvent(this, static_cast<QMouseEvent*>(event));
        // Returning true keeps the scroll area's own mouse handling from also running.
        return true;
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}
