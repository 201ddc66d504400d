/*
 * Lets the base style paint first, then draws a highlight-coloured rectangle on top when a combo
 * box or item view has the focus, so the base painting cannot cover it.
 */
#include "ui/widgets/FocusFrameStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOption>

namespace {

void DrawFocusFrame(const QStyleOption* option, QPainter* painter, int width)
{
    painter->save();
    // The Active group is named so that the colour does not vary with the option's own colour
    // group.
    QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight), width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A pen straddles its path: at width 2 the path moves in by 1, so the stroke covers the outer
    // 2 pixels and stays inside the rectangle.
    const qreal inset = width / 2.0;
    painter->drawRect(QRectF(option->rect).adjusted(inset, inset, -inset, -inset));
    painter->restore();
}

}  // namespace

void FocusFrameStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                         const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && option->state.testFlag(State_HasFocus)) {
        DrawFocusFrame(option, painter, 2);
    }
}

void FocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // A list's own frame, drawn around its viewport: as wide as the frame is.
    if (element == CE_ShapedFrame && option->state.testFlag(State_HasFocus) &&
        qobject_cast<const QAbstractItemView*>(widget) != nullptr) {
        const auto* view = static_cast<const QAbstractItemView*>(widget);
        DrawFocusFrame(option, painter, std::max(1, view->frameWidth()));
    }
}
