#pragma once

#include <QComboBox>

// A combo box whose choice a screen reader hears also when Up or Down
// changes it with the list closed.
class TSpokenComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TSpokenComboBox(QWidget* parent) : QComboBox(parent) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
