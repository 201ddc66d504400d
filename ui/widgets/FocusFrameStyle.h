#pragma once

#include <QProxyStyle>

// The desktop style with a frame in the highlight colour around a combo box
// or a list that has the keyboard focus. The default style shows focus on
// these only faintly or not at all, and the program is used from the
// keyboard: where the keys go must show.
class FocusFrameStyle : public QProxyStyle {
    Q_OBJECT
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
