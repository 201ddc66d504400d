#pragma once

#include "ui/widgets/ShownTextAccessible.h"

class QComboBox;

// A combo box as assistive technology sees it, named by its accessible name.
// Qt's own interface names a combo box by its current text on Linux and
// leaves the name to a label beside it, which the drive box has none of.
// The entry shown is its text: Orca reads a combo box's value only there.
class DriveComboAccessible : public ShownTextAccessible {
public:
    explicit DriveComboAccessible(QComboBox* comboBox);

    using ShownTextAccessible::text;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

protected:
    QString ShownText() const override;

private:
    QComboBox* ComboBox() const;
};
