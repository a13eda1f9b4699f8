// ZuEditor20: keyboard and mouse input. Every key or character is one undo
// group; the mouse runs in modes (1 selecting, 2 and 3 dragging text, 4 the
// splitter) with a 50 ms timer while a mode lasts.

#include "editctl/ZuEditor20.h"

#include "editctl/ZuQtMetrics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

namespace {

// HandleKey takes these keys without a character, and ShortcutOverride claims them so that the
// container's shortcuts do not.
bool IsNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

} // namespace

void ZuEditor20::AfterKey()
{
    // Paints the focused pane only when Redraw is on, which LetRedraw keeps in step with that
    // pane.
    if (Redraw)
        PaneWindow(focusPane_).UpdateWindow();
}

void ZuEditor20::Undo(bool redo)
{
    // Nothing happens when there is no step to take; after a step every pane repaints and brings
    // its caret into view, because the step may change text that both show.
    if ((redo ? undo_.CanRedo() : undo_.CanUndo()) == 0)
        return;
    Report(redo ? undo_.Redo() : undo_.Undo());
    for (Pane& pane : panes_) {
        pane.view->InvalidateAll();
        pane.view->ScrollCaretIntoView();
    }
}

bool ZuEditor20::HandleKey(int key, Qt::KeyboardModifiers modifiers, int count)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Shift+Tab arrives as Backtab, and mapping it back lets Ctrl+Shift+Tab switch panes below.
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    // Returning false passes the key on to character handling; only the listed keys and Ctrl+Tab
    // are taken here.
    if (!IsNavigationKey(key) && !(key == Qt::Key_Tab && ctrl))
        return false;
    if (alt)
        return true; // with Alt no key of the table does anything
    // Repeat counts below 1 count as one press.
    count = std::max(1, count);
    ZuPaneView& view = FocusedView();
    ZuErr result = ZuOk;
    // The whole key runs in one undo nest, which is closed before the result is reported.
    undo_.Nest(true);
    switch (key) {
    case Qt::Key_Left:
        view.PrepareMotion(shift);
        if (ctrl)
            for (int i = 0; i < count; ++i)
                view.CaretWordLeft();
        else
            view.CaretLeft(std::uint32_t(count));
        break;
    case Qt::Key_Right:
        view.PrepareMotion(shift);
        if (ctrl)
            for (int i = 0; i < count; ++i)
                view.CaretWordRight();
        else
            view.CaretRight(std::uint32_t(count));
        break;
    case Qt::Key_Up:
        view.PrepareMotion(shift);
        // Ctrl+Up and Ctrl+Down scroll the view by count lines instead of moving the caret.
        if (ctrl)
            view.ScrollLines(-count);
        else
            view.CaretUp(std::uint32_t(count));
        break;
    case Qt::Key_Down:
        view.PrepareMotion(shift);
        if (ctrl)
            view.ScrollLines(count);
        else
            view.CaretDown(std::uint32_t(count));
        break;
    case Qt::Key_PageUp:
        if (ctrl) {
            // Fully right; the caret stays.
            if (!shift && view.LeftX() < view.ExtentX())
                view.SetLeftX(view.ExtentX());
        } else {
            view.PrepareMotion(shift);
            for (int i = 0; i < count; ++i)
                view.CaretPageUp();
        }
        break;
    case Qt::Key_PageDown:
        // Ctrl+PageDown scrolls fully left, and with Shift the Ctrl page keys do nothing.
        if (ctrl) {
            if (!shift && view.LeftX() != 0)
                view.SetLeftX(0);
        } else {
            view.PrepareMotion(shift);
            for (int i = 0; i < count; ++i)
                view.CaretPageDown();
        }
        break;
    case Qt::Key_Home:
        view.PrepareMotion(shift);
        if (ctrl)
            view.CaretTextStart();
        else
            view.CaretLineStart();
        break;
    case Qt::Key_End:
        view.PrepareMotion(shift);
        if (ctrl)
            view.CaretTextEnd();
        else
            view.CaretLineEnd();
        break;
    case Qt::Key_Insert:
        // Shift+Insert pastes when writable and Ctrl+Insert copies; other combinations do nothing.
        if (!ctrl && shift && !ReadOnly)
            result = Paste();
        else if (ctrl && !shift)
            result = Copy();
        break;
    case Qt::Key_Delete:
        if (ReadOnly)
            break;
        // Delete removes the selection or else the next character; Shift+Delete cuts a selection
        // or else deletes count characters before the caret; Ctrl+Delete deletes to the line end;
        // Ctrl+Shift+Delete does nothing.
        if (!ctrl && !shift)
            result = !view.SelectionEmpty() ? view.DeleteSelection() : view.DeleteCharAfter();
        else if (!ctrl && shift)
            result = !view.SelectionEmpty() ? Cut() : view.DeleteCharBefore(std::uint32_t(count));
        else if (ctrl && !shift)
            result = view.DeleteToLineEnd();
        break;
    case Qt::Key_Tab: // with Ctrl
        // Ctrl+Shift+Tab switches panes, and Ctrl+Tab replaces the selection with count tabs.
        if (shift) {
            SetFocusPane(1 - focusPane_);
        } else if (!ReadOnly) {
            result = view.DeleteSelection();
            if (result == ZuOk)
                result = view.TypeChar('\t', std::uint32_t(count), InsertMode);
        }
        break;
    default:
        break;
    }
    undo_.Nest(false);
    Report(result);
    AfterKey();
    return true;
}

void ZuEditor20::HandleChar(int character, Qt::KeyboardModifiers modifiers, int count, bool altGr)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    count = std::max(1, count);
    // The keyPress callback sees each character first, and a character of 0 goes no further.
    if (keyPress) {
        keyPress(character);
        if (character == 0)
            return;
    }
    ZuPaneView& view = FocusedView();
    ZuErr result = ZuOk;
    undo_.Nest(true);
    auto deleteSelection = [&] { return view.SelectionEmpty() ? ZuOk : view.DeleteSelection(); };
    switch (character) {
    // keyPressEvent maps Ctrl with a letter to 1..26, so 3 is Ctrl+C, which copies.
    case 3:
        if (!alt && ctrl && !shift)
            result = Copy();
        break;
    case 8:
        // Alt+Backspace undoes and Alt+Shift+Backspace redoes; the nest opened above is closed
        // first so that Undo does not run inside it.
        if (alt) {
            undo_.Nest(false);
            Undo(shift);
            AfterKey();
            return;
        }
        if (!ReadOnly) {
            if (!view.SelectionEmpty())
                result = view.DeleteSelection();
            else
                result = view.DeleteCharBefore(std::uint32_t(count));
        }
        break;
    case 9:
        if (alt)
            break;
        if (shift) {
            SetFocusPane(1 - focusPane_);
        } else if (!ReadOnly) {
            result = deleteSelection();
            if (result == ZuOk)
                result = view.TypeChar('\t', std::uint32_t(count), InsertMode);
        }
        break;
    case 10:
    case 13:
        if (alt)
            break;
        // In overwrite mode Enter only moves the caret to the next line start count times; in
        // insert mode it replaces the selection with count paragraph breaks and stops at the first
        // failure.
        if (!InsertMode) {
            for (int i = 0; i < count; ++i)
                view.CaretToNextLineStart(0);
        } else if (!ReadOnly) {
            result = deleteSelection();
            for (int i = 0; i < count && result == ZuOk; ++i)
                result = view.InsertParagraphBreak();
        }
        break;
    // 22 is Ctrl+V, which pastes; 24 below is Ctrl+X and 26 is Ctrl+Z, which undoes, or redoes
    // with Shift.
    case 22:
        if (!alt && ctrl && !shift && !ReadOnly)
            result = Paste();
        break;
    case 24:
        if (!alt && ctrl && !shift && !ReadOnly)
            result = Cut();
        break;
    case 26:
        if (!alt && ctrl) {
            undo_.Nest(false);
            Undo(shift);
            AfterKey();
            return;
        }
        break;
    case 27:
        // Escape cancels any mouse mode that is running.
        EndMouse();
        break;
    default:
        // With Alt only the AltGr combinations type.
        if (alt && !(ctrl && altGr))
            break;
        // Only single bytes 0..255 are typed, so a character of 300 is dropped.
        if (character < 0 || character > 255 || ReadOnly)
            break;
        result = deleteSelection();
        if (result == ZuOk)
            result = view.TypeChar(char(character), std::uint32_t(count), InsertMode);
        break;
    }
    undo_.Nest(false);
    Report(result);
    AfterKey();
}

void ZuEditor20::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int count = std::max(1, event->count());
    if (HandleKey(key, modifiers, count)) {
        event->accept();
        return;
    }
    // The character the key types: control keys by their codes, Ctrl with a
    // letter as 1 to 26 (the text Qt reports for those varies by platform).
    int character = -1;
    switch (key) {
    case Qt::Key_Backspace: character = 8; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: character = 9; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: character = 13; break;
    case Qt::Key_Escape: character = 27; break;
    default:
        // Ctrl+A gives 1 and Ctrl+Z gives 26.
        if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
            character = key - Qt::Key_A + 1;
        } else if (!event->text().isEmpty()) {
            const std::string bytes = ZuFromQString(event->text());
            // Only one printable byte is taken, and a '?' byte only when the key's text really is
            // "?".
            if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) >= 32 && bytes[0] != 127 &&
                !(bytes[0] == '?' && event->text() != QStringLiteral("?")))
                character = static_cast<unsigned char>(bytes[0]);
        }
        break;
    }
    // Keys without a character go to QWidget's default handling.
    if (character < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    HandleChar(character, modifiers, count);
    event->accept();
}

void ZuEditor20::inputMethodEvent(QInputMethodEvent* event)
{
    // Committed text types character by character.
    const std::string bytes = ZuFromQString(event->commitString());
    for (char c : bytes)
        if (c != '?' || event->commitString().contains(QLatin1Char('?')))
            HandleChar(static_cast<unsigned char>(c), Qt::NoModifier, 1);
    event->accept();
}

bool ZuEditor20::event(QEvent* event)
{
    const bool paletteChange =
        event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange;
    // Colours are reapplied only once both pane views exist.
    if (paletteChange && panes_[0].view && panes_[1].view) {
        // The panes' system colours follow a new colour scheme at once, as the
        // windows around the control do; colours given as RGB stay as set.
        for (int i = 0; i < 2; ++i)
            ApplyColors(i);
        update();
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The container's shortcuts never take the keys the control handles.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // Claims the navigation keys, Tab, Backtab, Backspace and Ctrl with a letter, so that
        // keyPressEvent receives them.
        if (IsNavigationKey(key->key()) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            (ctrl && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) || key->key() == Qt::Key_Backspace) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

bool ZuEditor20::focusNextPrevChild(bool)
{
    // Tab types a tab; Shift+Tab moves to the other pane.
    return false;
}

// ---- Mouse

ZuPaneWindow* ZuEditor20::PaneUnder(QPoint point) const
{
    // A point counts as inside a pane only within its viewport; anywhere else the result is null,
    // which Press takes as the bar between the panes.
    for (const Pane& pane : panes_) {
        if (pane.window->isVisible() && pane.window->geometry().contains(point)) {
            const QPoint inside = pane.window->viewport()->mapFrom(this, point);
            if (pane.window->viewport()->rect().contains(inside))
                return pane.window;
        }
    }
    return nullptr;
}

int ZuEditor20::SplitterCoordinate(QPoint point) const
{
    // Type 2 stacks the panes top and bottom (Press measures pane 0's height), so the bar moves on
    // y; other types move it on x.
    return SplitterType == 2 ? point.y() : point.x();
}

void ZuEditor20::PaneMouseEvent(ZuPaneWindow* pane, QMouseEvent* event)
{
    // Points are mapped into the control's coordinates, so pane events and the control's own
    // events share Press, Move and Release.
    const QPoint point = pane->viewport()->mapTo(this, event->position().toPoint());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton)
            Press(point, pane, event->modifiers());
        break;
    case QEvent::MouseMove:
        // With no mode running, a move only updates the cursor, and only when MousePointer is 0:
        // CursorAt 2 gives the I-beam, anything else the arrow.
        if (mouseMode_ == 0) {
            // No button: the pane's cursor for the point (arrow over a selection that can be dragged,
            // I-beam over text, arrow in a margin).
            if (MousePointer == 0) {
                const int cursor = View(pane->Index()).CursorAt(event->position().toPoint());
                pane->viewport()->setCursor(cursor == 2 ? Qt::IBeamCursor : Qt::ArrowCursor);
            }
            break;
        }
        Move(point);
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton)
            Release(point);
        break;
    case QEvent::MouseButtonDblClick:
        // Double clicks are ignored while a mode runs.
        if (event->button() == Qt::LeftButton && mouseMode_ == 0) {
            SetFocusPane(pane->Index());
            View(pane->Index()).DoubleClick(pane->viewport()->mapFrom(this, point));
            AfterKey();
        }
        break;
    default:
        break;
    }
    event->accept();
}

void ZuEditor20::Press(QPoint point, ZuPaneWindow* pane, Qt::KeyboardModifiers modifiers)
{
    // A press during a mode is ignored until a release or Escape ends the mode.
    if (mouseMode_ != 0)
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    lastMouse_ = point;
    if (pane == nullptr) {
        // The bar between the panes.
        if (!SplitterEnabled || SplitterType == 0)
            return;
        mouseMode_ = 4;
        const int firstSize = SplitterType == 2 ? PaneWindow(0).height() : PaneWindow(0).width();
        // The offset keeps the bar where it was grabbed: with pane 0 at 200 wide, a press at x 203
        // gives offset 3, so a move to 250 tracks 247.
        splitterOffset_ = SplitterCoordinate(point) - firstSize;
        TrackSplitter(SplitterCoordinate(point) - splitterOffset_);
    } else {
        mouseMode_ = 1;
        SetFocusPane(pane->Index());
        mousePane_ = pane;
        const QPoint inside = pane->viewport()->mapFrom(this, point);
        const ZuDragState state = View(pane->Index()).MouseDown(inside, modifiers & Qt::ShiftModifier,
                                                                modifiers & Qt::ControlModifier);
        // The view's drag state becomes the mode: selecting, or a move or copy drag of the
        // selection.
        mouseMode_ = int(state);
        if (state == ZuDragMove || state == ZuDragCopy)
            pane->viewport()->setCursor(Qt::DragMoveCursor);
    }
    // While a mode lasts, the 50 ms timer drives autoscroll and drag feedback; timerEvent stops it
    // once no mode is left.
    timer_.start(50, this);
    AfterKey();
}

void ZuEditor20::Move(QPoint point)
{
    lastMouse_ = point;
    if (mouseMode_ == 4) {
        TrackSplitter(SplitterCoordinate(point) - splitterOffset_);
    } else if (mouseMode_ >= 1 && mouseMode_ <= 3) {
        // Moves go to the focused pane, which Press set to the pressed one, even after the pointer
        // leaves it.
        ZuPaneWindow& pane = PaneWindow(focusPane_);
        View(focusPane_).MouseMove(pane.viewport()->mapFrom(this, point));
        AfterKey();
    }
}

void ZuEditor20::Release(QPoint point)
{
    lastMouse_ = point;
    timer_.stop();
    if (mouseMode_ == 4) {
        TrackSplitter(-1);
        // A release at or past the far edge gives -1 and anything below 1 gives 0: in a control
        // 400 wide, 450 gives -1, 0 gives 0 and 120 stays 120.
        int position = SplitterCoordinate(point) - splitterOffset_;
        const int extent = SplitterType == 2 ? height() : width();
        if (position >= extent)
            position = -1;
        else if (position < 1)
            position = 0;
        SetSplitterPosition(position);
        if (splitterMoved)
            splitterMoved();
    } else if (mouseMode_ >= 1 && mouseMode_ <= 3) {
        ZuPaneWindow& pane = PaneWindow(focusPane_);
        View(focusPane_).MouseUp(pane.viewport()->mapFrom(this, point));
        pane.viewport()->setCursor(Qt::IBeamCursor);
        AfterKey();
    }
    // The mode is cleared on every release, even when no mode was running.
    mouseMode_ = 0;
    mousePane_ = nullptr;
}

void ZuEditor20::EndMouse()
{
    if (mouseMode_ == 0)
        return;
    timer_.stop();
    // Escape ends a mode without applying it: the splitter position stays as it was and the view
    // cancels its drag.
    if (mouseMode_ == 4) {
        TrackSplitter(-1);
    } else {
        View(focusPane_).MouseCancel();
        PaneWindow(focusPane_).viewport()->setCursor(Qt::IBeamCursor);
    }
    mouseMode_ = 0;
    mousePane_ = nullptr;
}

void ZuEditor20::timerEvent(QTimerEvent* event)
{
    // Timers other than the mouse timer go to QWidget.
    if (event->timerId() != timer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (mouseMode_ == 0) {
        timer_.stop();
        return;
    }
    // The splitter needs no ticks, because it follows mouse moves alone.
    if (mouseMode_ == 4)
        return;
    // The selection keeps growing while the mouse rests outside the pane.
    ZuPaneWindow& pane = PaneWindow(focusPane_);
    const QPoint inside = pane.viewport()->mapFrom(this, lastMouse_);
    // Selecting autoscrolls toward the resting point, while a text drag updates its drop feedback.
    if (mouseMode_ == 1)
        View(focusPane_).AutoscrollTick(inside);
    else
        View(focusPane_).DragOver(inside);
    AfterKey();
}

void ZuEditor20::mousePressEvent(QMouseEvent* event)
{
    // Presses on the control outside the pane viewports land here, and PaneUnder decides whether
    // they hit a pane.
    if (event->button() == Qt::LeftButton)
        Press(event->position().toPoint(), PaneUnder(event->position().toPoint()), event->modifiers());
}

void ZuEditor20::mouseMoveEvent(QMouseEvent* event)
{
    Move(event->position().toPoint());
}

void ZuEditor20::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release(event->position().toPoint());
}

void ZuEditor20::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The event is accepted so that a double click on the control itself goes no further.
    event->accept();
}
