/*
 * Redraws unreadable caption buttons of document windows. For each title bar or MDI-controls
 * paint, drawComplexControl lists the buttons present. FaintButtons paints the base style into an
 * off-screen image and, through Look, measures each button's face and how far its most distinct
 * pixel stands from that face. Buttons below Readable are taken out of the option's subControls so
 * the base style paints everything else; they are then painted here with a panel or frame and a
 * glyph from DrawGlyph, in the colour Ink picks. Instance keeps the single style, owned by the
 * application.
 */
#include "shell/MdiCaptionStyle.h"

#include "platform/forms/Contrast.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>
#include <vector>

namespace {

// The caption buttons and when the style shows each.
bool Shown(QStyle::SubControl button, const QStyleOptionTitleBar& bar)
{
    // A button the option does not carry is never shown, whatever the window flags say.
    if (!(bar.subControls & button))
        return false;
    const Qt::WindowFlags flags = bar.titleBarFlags;
    const int state = bar.titleBarState;
    // titleBarState holds window-state bits, so minimised and maximised are tested as flags.
    const bool minimized = (state & Qt::WindowMinimized) != 0;
    const bool maximized = (state & Qt::WindowMaximized) != 0;
    switch (button) {
    case QStyle::SC_TitleBarCloseButton: return flags.testFlag(Qt::WindowSystemMenuHint);
    case QStyle::SC_TitleBarMaxButton: return flags.testFlag(Qt::WindowMaximizeButtonHint) && !maximized;
    case QStyle::SC_TitleBarMinButton: return flags.testFlag(Qt::WindowMinimizeButtonHint) && !minimized;
    // Restore shows only in the state whose hint the window has, e.g. while maximised with the
    // maximise hint, or minimised with the minimise hint.
    case QStyle::SC_TitleBarNormalButton:
        return (flags.testFlag(Qt::WindowMinimizeButtonHint) && minimized)
               || (flags.testFlag(Qt::WindowMaximizeButtonHint) && maximized);
    // Shade and unshade both follow the minimised bit, so with the shade hint set at most one of
    // the two is offered.
    case QStyle::SC_TitleBarShadeButton: return flags.testFlag(Qt::WindowShadeButtonHint) && !minimized;
    case QStyle::SC_TitleBarUnshadeButton: return flags.testFlag(Qt::WindowShadeButtonHint) && minimized;
    case QStyle::SC_TitleBarContextHelpButton: return flags.testFlag(Qt::WindowContextHelpButtonHint);
    default: return false;
    }
}

void DrawGlyph(QPainter& painter, QStyle::SubControl button, const QRectF& box)
{
    // The glyph takes the middle half of the button, as the style's own do.
    const qreal side = std::min(box.width(), box.height()) / 4.0;
    // side is a quarter of the shorter side, so the glyph is a centred square half that side long:
    // a 16 by 20 button gets an 8 by 8 glyph at its middle.
    const QRectF glyph(box.center().x() - side, box.center().y() - side, 2 * side, 2 * side);
    switch (button) {
    case QStyle::SC_TitleBarCloseButton:
        painter.drawLine(glyph.topLeft(), glyph.bottomRight());
        painter.drawLine(glyph.topRight(), glyph.bottomLeft());
        break;
    case QStyle::SC_TitleBarMinButton:
        painter.drawLine(glyph.bottomLeft(), glyph.bottomRight());
        break;
    case QStyle::SC_TitleBarMaxButton:
        painter.drawRect(glyph);
        break;
    case QStyle::SC_TitleBarNormalButton: {
        // Two windows, the front one lower left.
        const qreal step = glyph.width() / 3.0;
        // step is a third of the glyph; the front window loses one step at the top and one at the
        // right, so a 9-pixel glyph gives a 6 by 6 front square in its lower left.
        const QRectF front = glyph.adjusted(0, step, -step, 0);
        painter.drawRect(front);
        // The back window is drawn only where the front one leaves it visible: up from the front's
        // top one step in, across the glyph's top, down the right side to one step above the
        // bottom, and back left to the front's right edge.
        painter.drawPolyline(QPolygonF{QPointF(glyph.left() + step, front.top()), QPointF(glyph.left() + step, glyph.top()),
                                       glyph.topRight(), QPointF(glyph.right(), front.bottom() - step),
                                       QPointF(front.right(), front.bottom() - step)});
        break;
    }
    case QStyle::SC_TitleBarShadeButton:
    case QStyle::SC_TitleBarUnshadeButton: {
        // Shade points up and unshade down; the triangle spans the glyph's whole width and height.
        const bool up = button == QStyle::SC_TitleBarShadeButton;
        QPainterPath arrow;
        arrow.moveTo(glyph.left(), up ? glyph.bottom() : glyph.top());
        arrow.lineTo(glyph.right(), up ? glyph.bottom() : glyph.top());
        arrow.lineTo(glyph.center().x(), up ? glyph.top() : glyph.bottom());
        arrow.closeSubpath();
        // Filled in the pen's colour so the arrow takes the same ink as the line glyphs.
        painter.fillPath(arrow, painter.pen().color());
        break;
    }
    case QStyle::SC_TitleBarContextHelpButton:
        // The question mark is centred in the whole box, not the glyph square, in the painter's
        // current font.
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        break;
    default:
        break;
    }
}

}  // namespace

MdiCaptionStyle::MdiCaptionStyle() = default;

MdiCaptionStyle* MdiCaptionStyle::Instance()
{
    // QPointer turns null when the style is destroyed, e.g. along with the application that
    // parents it, so a later call builds a fresh style instead of returning a dangling pointer.
    static QPointer<MdiCaptionStyle> style;
    if (style == nullptr) {
        style = new MdiCaptionStyle;
        style->setParent(qApp);
    }
    return style;
}

namespace {

using platform::Contrast;
using platform::Luminance;

// Below this a glyph does not stand out from its face: the usual least
// contrast for the parts of a control is 3, and a glyph is a few thin lines.
constexpr double Readable = 3.5;

struct ButtonLook {
    QColor face;         // what most of the button shows
    double glyph = 1.0;  // the contrast of its most distinct pixel against the face
};

// How a button reads in what the style drew (area: the button within image).
ButtonLook Look(const QImage& image, const QRect& area)
{
    // Two pixels come off each side to leave out the button's edge, and the rest is clipped to the
    // image; an empty result returns the default look with contrast 1.0.
    const QRect inside = area.adjusted(2, 2, -2, -2).intersected(image.rect());
    ButtonLook look;
    if (inside.isEmpty())
        return look;
    std::vector<QColor> pixels;
    pixels.reserve(std::size_t(inside.width()) * std::size_t(inside.height()));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            pixels.push_back(QColor::fromRgb(image.pixel(x, y)));
    // The face is the middle colour by luminance: the glyph takes a small part.
    auto middle = pixels.begin() + std::ptrdiff_t(pixels.size() / 2);
    // nth_element puts the pixel of middle luminance at index size/2 without a full sort: of 100
    // pixels, the 51st darkest becomes the face.
    std::nth_element(pixels.begin(), middle, pixels.end(),
                     [](const QColor& a, const QColor& b) { return Luminance(a) < Luminance(b); });
    look.face = *middle;
    // glyph starts at 1.0 and rises to the highest contrast of any pixel with the face, so a
    // button of one colour keeps 1.0 and counts as faint.
    for (const QColor& pixel : pixels)
        look.glyph = std::max(look.glyph, Contrast(pixel, look.face));
    return look;
}

// A glyph colour that reads on the face: the palette's own text colours
// first, then black or white.
QColor Ink(const QPalette& palette, const QColor& face)
{
    // Candidates are tried in order and the first reaching 4.5 against the face is taken, so the
    // palette's own colours win whenever they read; on a near-black face with black text colours,
    // white is the first to pass.
    const QColor candidates[] = {palette.color(QPalette::WindowText), palette.color(QPalette::ButtonText),
                                 QColor(Qt::black), QColor(Qt::white)};
    const double wanted = 4.5;
    QColor best = candidates[0];
    for (const QColor& colour : candidates) {
        if (Contrast(colour, face) >= wanted)
            return colour;
        // When none reaches 4.5 the highest contrast wins, and a tie keeps the earlier candidate
        // because the comparison is strict.
        if (Contrast(colour, face) > Contrast(best, face))
            best = colour;
    }
    return best;
}

}  // namespace

QList<QStyle::SubControl> MdiCaptionStyle::FaintButtons(ComplexControl control, const QStyleOptionComplex& option,
                                                        const QList<SubControl>& buttons, const QWidget* widget,
                                                        QList<QColor>& faces) const
{
    // What the style draws, on the window's colour where it leaves the ground open.
    QImage drawn(option.rect.size(), QImage::Format_RGB32);
    // RGB32 has no alpha and a new image's pixels are undefined, so the ground is filled first;
    // parts the style leaves open then show the window colour.
    drawn.fill(option.palette.color(QPalette::Window));
    {
        QPainter scratch(&drawn);
        // Moves the control's top left to the image origin; button rectangles are shifted the same
        // way below so they line up with the drawn pixels. The scratch painter's scope ends before
        // any pixel is read.
        scratch.translate(-option.rect.topLeft());
        QProxyStyle::drawComplexControl(control, &option, &scratch, widget);
    }
    QList<SubControl> faint;
    for (SubControl button : buttons) {
        const QRect area = subControlRect(control, &option, button, widget).translated(-option.rect.topLeft());
        if (!area.isValid())
            continue;
        // faces grows in step with the returned list, so faces[i] belongs to the i-th faint
        // button.
        const ButtonLook look = Look(drawn, area);
        if (look.glyph < Readable) {
            faint.append(button);
            faces.append(look.face);
        }
    }
    return faint;
}

void MdiCaptionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
    // Only title bars carrying a title-bar option, and MDI controls, are examined; every other
    // control, and a title bar without such an option, goes straight to the base style.
    if ((control != CC_TitleBar || bar == nullptr) && control != CC_MdiControls) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QList<SubControl> buttons;
    if (control == CC_TitleBar) {
        // Title-bar buttons count only when Shown says the style shows them, so hidden ones are
        // never measured or redrawn.
        for (SubControl button : {SC_TitleBarCloseButton, SC_TitleBarMaxButton, SC_TitleBarMinButton,
                                  SC_TitleBarNormalButton, SC_TitleBarShadeButton, SC_TitleBarUnshadeButton,
                                  SC_TitleBarContextHelpButton})
            if (Shown(button, *bar))
                buttons.append(button);
    } else {
        for (SubControl button : {SC_MdiMinButton, SC_MdiNormalButton, SC_MdiCloseButton})
            if (option->subControls & button)
                buttons.append(button);
    }
    QList<QColor> faces;
    // Every examined paint draws the control once off screen to measure it, and a second time for
    // real.
    const QList<SubControl> faint = FaintButtons(control, *option, buttons, widget, faces);
    if (faint.isEmpty()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }

    // The style draws all but the faint buttons; they are drawn here.
    // (Options have no virtual destructor: each kind is a value of its own.)
    QStyleOptionTitleBar restOfBar = bar != nullptr ? *bar : QStyleOptionTitleBar();
    // The copy of the concrete option type is what is passed on, so the base style still finds the
    // title-bar fields; for MDI controls only the complex option is copied.
    QStyleOptionComplex restOfControls(*option);
    QStyleOptionComplex* rest = control == CC_TitleBar ? &restOfBar : &restOfControls;
    // Clearing a button's bit keeps the base style from drawing its faint glyph under the new one.
    for (SubControl button : faint)
        rest->subControls &= ~SubControls(button);
    QProxyStyle::drawComplexControl(control, rest, painter, widget);

    // The pen, brush and antialiasing set below are undone by the restore, so later painting with
    // this painter is unaffected.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (qsizetype i = 0; i < faint.size(); ++i) {
        const SubControl button = faint[i];
        const QColor face = faces[i];
        // The rectangle is taken in the real option's coordinates, not the image's, because this
        // painter draws on the caption itself.
        const QRect area = subControlRect(control, option, button, widget);
        const bool under = option->activeSubControls.testFlag(button);
        // Insetting by half a pixel puts one-pixel lines on pixel centres, so antialiased edges
        // stay sharp.
        const QRectF box = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor ink = Ink(option->palette, face);
        if (control == CC_MdiControls) {
            // The button's panel as the style draws it.
            QStyleOptionButton panel;
            // Only the base QStyleOption part is copied into the button option; hover is cleared,
            // and the panel is sunken only while this button is under the mouse and the control is
            // pressed, raised otherwise.
            panel.QStyleOption::operator=(*option);
            panel.state &= ~State_MouseOver;
            panel.state |= (under && (option->state & State_Sunken)) ? State_Sunken : State_Raised;
            panel.rect = area;
            proxy()->drawPrimitive(PE_PanelButtonCommand, &panel, painter, widget);
        } else {
            // Pressed and hovered buttons shade their face as the style does.
            if (under && (option->state & State_Sunken))
                painter->fillRect(box, face.lightness() < 128 ? face.lighter(160) : face.darker(120));
            else if (under && (option->state & State_MouseOver))
                painter->fillRect(box, face.lightness() < 128 ? face.lighter(130) : face.darker(108));
            // The frame takes the ink at alpha 80 of 255, so it outlines the button faintly next
            // to the full-strength glyph.
            QColor frame = ink;
            frame.setAlpha(80);
            painter->setPen(QPen(frame, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box, 2, 2);
        }
        // The line width grows with the button: 18 pixels high gives 1.5, 30 gives 2.5; square
        // caps keep line ends full at the glyph's corners.
        painter->setPen(QPen(ink, std::max<qreal>(1.5, area.height() / 12.0), Qt::SolidLine, Qt::SquareCap));
        // The maximised document's restore button shows the title bar's glyph.
        DrawGlyph(*painter, button == SC_MdiNormalButton ? SC_TitleBarNormalButton
                            : button == SC_MdiMinButton  ? SC_TitleBarMinButton
                            : button == SC_MdiCloseButton ? SC_TitleBarCloseButton
                                                          : button,
                  box);
    }
    painter->restore();
}
