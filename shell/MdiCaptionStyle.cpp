#include "shell/MdiCaptionStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>

namespace {

// The caption buttons and when the style shows each.
bool Shown(QStyle::SubControl button, const QStyleOptionTitleBar& bar)
{
    if (!(bar.subControls & button))
        return false;
    const Qt::WindowFlags flags = bar.titleBarFlags;
    const int state = bar.titleBarState;
    const bool minimized = (state & Qt::WindowMinimized) != 0;
    const bool maximized = (state & Qt::WindowMaximized) != 0;
    switch (button) {
    case QStyle::SC_TitleBarCloseButton: return flags.testFlag(Qt::WindowSystemMenuHint);
    case QStyle::SC_TitleBarMaxButton: return flags.testFlag(Qt::WindowMaximizeButtonHint) && !maximized;
    case QStyle::SC_TitleBarMinButton: return flags.testFlag(Qt::WindowMinimizeButtonHint) && !minimized;
    case QStyle::SC_TitleBarNormalButton:
        return (flags.testFlag(Qt::WindowMinimizeButtonHint) && minimized)
               || (flags.testFlag(Qt::WindowMaximizeButtonHint) && maximized);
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
        const QRectF front = glyph.adjusted(0, step, -step, 0);
        painter.drawRect(front);
        painter.drawPolyline(QPolygonF{QPointF(glyph.left() + step, front.top()), QPointF(glyph.left() + step, glyph.top()),
                                       glyph.topRight(), QPointF(glyph.right(), front.bottom() - step),
                                       QPointF(front.right(), front.bottom() - step)});
        break;
    }
    case QStyle::SC_TitleBarShadeButton:
    case QStyle::SC_TitleBarUnshadeButton: {
        const bool up = button == QStyle::SC_TitleBarShadeButton;
        QPainterPath arrow;
        arrow.moveTo(glyph.left(), up ? glyph.bottom() : glyph.top());
        arrow.lineTo(glyph.right(), up ? glyph.bottom() : glyph.top());
        arrow.lineTo(glyph.center().x(), up ? glyph.top() : glyph.bottom());
        arrow.closeSubpath();
        painter.fillPath(arrow, painter.pen().color());
        break;
    }
    case QStyle::SC_TitleBarContextHelpButton:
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
    static QPointer<MdiCaptionStyle> style;
    if (style == nullptr) {
        style = new MdiCaptionStyle;
        style->setParent(qApp);
    }
    return style;
}

void MdiCaptionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option);
    if (control != CC_TitleBar || bar == nullptr || (bar->titleBarState & State_Active)
        || baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    static constexpr SubControl Buttons[] = {SC_TitleBarCloseButton, SC_TitleBarMaxButton,   SC_TitleBarMinButton,
                                             SC_TitleBarNormalButton, SC_TitleBarShadeButton, SC_TitleBarUnshadeButton,
                                             SC_TitleBarContextHelpButton};
    QStyleOptionTitleBar rest(*bar);
    for (SubControl button : Buttons)
        rest.subControls &= ~SubControls(button);
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);

    const QColor ink = bar->palette.color(QPalette::WindowText);
    const QColor face = bar->palette.color(QPalette::Window);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (SubControl button : Buttons) {
        if (!Shown(button, *bar))
            continue;
        const QRect area = subControlRect(CC_TitleBar, bar, button, widget);
        if (!area.isValid())
            continue;
        const bool under = bar->activeSubControls.testFlag(button);
        const QRectF box = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
        // Pressed and hovered buttons shade their face as the style does.
        if (under && (bar->state & State_Sunken))
            painter->fillRect(box, face.lightness() < 128 ? face.lighter(160) : face.darker(120));
        else if (under && (bar->state & State_MouseOver))
            painter->fillRect(box, face.lightness() < 128 ? face.lighter(130) : face.darker(108));
        QColor frame = ink;
        frame.setAlpha(80);
        painter->setPen(QPen(frame, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, 2, 2);
        painter->setPen(QPen(ink, std::max<qreal>(1.5, area.height() / 12.0), Qt::SolidLine, Qt::SquareCap));
        DrawGlyph(*painter, button, box);
    }
    painter->restore();
}
