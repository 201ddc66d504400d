#pragma once

#include <QTableView>

// The preview's table. Its current row is told to a screen reader as the
// focus arriving in it, also when the focus comes back; a current row that
// moves while another control has the focus (rows filtered away, say) is
// not, so that the reader stays with the control the keys are on.
class TPreviewTable : public QTableView {
    Q_OBJECT
public:
    explicit TPreviewTable(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void TellCurrentRow();
};
