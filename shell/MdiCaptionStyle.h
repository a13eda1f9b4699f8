#pragma once
// The look of the document windows' caption buttons (close, minimise,
// maximise, restore): on their captions in the MDI area and, for a
// maximised document, in the menu bar's corner. A style may draw them
// unreadable on the palette in force (Fusion draws an inactive caption's
// black, on a dark palette black on near-black). What the style draws is
// looked at: a button whose glyph does not stand out from its own face is
// drawn again with a glyph in a colour that does; the rest is left as the
// style draws it, whatever the style is called.

#include <QProxyStyle>

class MdiCaptionStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The one style of the document windows' frames and of the menu bar
    // that takes a maximised one's buttons (owned by the application).
    static MdiCaptionStyle* Instance();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    MdiCaptionStyle();
    // The buttons whose glyph the style draws unreadable, each with the face
    // it draws under it.
    QList<SubControl> FaintButtons(ComplexControl control, const QStyleOptionComplex& option,
                                   const QList<SubControl>& buttons, const QWidget* widget, QList<QColor>& faces) const;
};
