#pragma once

#include "core/PreviewRow.h"
#include "ui/preview/PreviewModel.h"

#include <QDialog>

#include <cstddef>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class TSummaryLine;

// Shows what a change would do before it is done: every file, its time now,
// the one it would get and where that came from, filled in as the files are
// read. "OK" is there once every file has been read and something would
// change; "キャンセル", Esc and the close box end it at any time, also while
// it reads.
class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);

    PreviewModel* Model;
    QTableView* PreviewTable;
    QLabel* ProgressLabel;
    TSummaryLine* SummaryLabel;
    QPushButton* OkBitBtn;
    QPushButton* CancelBitBtn;

    // Centred on the screen and shown modal to its parent; returns at once.
    void Open();

    // How many files are to be read.
    void SetTotal(std::size_t total);
    // Rows read since the last batch, in list order.
    void Append(std::vector<PreviewRow> rows);
    void Append(PreviewModel::Batch batch);
    // Every file has been read.
    void SetComplete();
    bool Complete() const { return complete_; }

signals:
    // "OK": run what the preview shows.
    void Accepted();
    // "キャンセル", Esc or the close box: nothing is to change, and the
    // reading, if it goes on, is to stop.
    void Cancelled();

public slots:
    void accept() override;
    void reject() override;

private:
    void ShowProgress();
    void ShowSummary();

    std::size_t total_ = 0;
    bool complete_ = false;
};
