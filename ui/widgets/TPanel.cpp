/*
 * Turns the bevel asked for into QFrame's own shape, shadow and line width.
 */
#include "ui/widgets/TPanel.h"

TPanel::TPanel(const QString& name, Bevel bevel, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(bevel == Bevel::Raised ? QFrame::Raised : QFrame::Sunken);
    setLineWidth(1);
}
