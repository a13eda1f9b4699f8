#pragma once
// The look of the document windows' captions in the MDI area. The Fusion
// style draws the buttons of an inactive caption (close, minimise, maximise,
// restore) black on the window colour: on a dark palette, black on
// near-black. Here they are drawn in the window text colour, as the
// caption's title is; active captions, and other styles, are left as their
// style draws them.

#include <QProxyStyle>

class MdiCaptionStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The one style of the document windows' frames (owned by the application).
    static MdiCaptionStyle* Instance();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    MdiCaptionStyle();
};
