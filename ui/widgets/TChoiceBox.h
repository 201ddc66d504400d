#pragma once

#include <QComboBox>

// A closed list of fixed choices, named by its accessible name (not by the
// choice it shows), whose choice a screen reader hears also when Up or Down
// changes it with the list closed.
class TChoiceBox : public QComboBox {
    Q_OBJECT
public:
    TChoiceBox(const char* name, const QString& accessibleName, const QStringList& choices, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
