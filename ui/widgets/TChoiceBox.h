#pragma once

#include "ui/widgets/TSpokenComboBox.h"

// A closed list of fixed choices, named by its accessible name (not by the
// choice it shows).
class TChoiceBox : public TSpokenComboBox {
    Q_OBJECT
public:
    TChoiceBox(const char* name, const QString& accessibleName, const QStringList& choices, QWidget* parent);
};
