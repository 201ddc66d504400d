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

    // Makes a row current, told (when the table has the focus) once the
    // events queued now are handled, so a reader hears it after the window
    // and the table however late it came.
    void SetCurrentAndTell(const QModelIndex& index);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void TellCurrentRow();
    void TellCurrentRowSoon();

    bool quiet_ = false;
};
