#pragma once

#include <QFrame>

// A panel with a one-pixel bevel, raised or lowered, and no caption.
class TPanel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { Raised, Lowered };

    TPanel(const QString& name, Bevel bevel, QWidget* parent);
};
