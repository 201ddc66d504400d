#pragma once

#include "core/plans/PreviewRow.h"
#include "ui/preview/PreviewModel.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

class PreviewModel;
class PreviewSortModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TPreviewTable;
class QTimer;
class TStatusNotice;
class TSummaryLine;

// Shows what a change would do before it is done: every file, its time now,
// the one it would get and where that came from, filled in as the files are
// read, in list order or sorted by a column, all of them or only those that
// change. "OK" is there once every file has been read and something would
// change; "ｷｬﾝｾﾙ", Esc and the close box end it at any time, also while it
// reads. A screen reader hears the current row as the table gets the focus,
// how far the reading has got every few seconds, and how it ended with
// whether OK can be pressed; the table's description repeats the counts.
class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);

    PreviewModel* Model;
    // What the table shows of the model: sorted, filtered.
    PreviewSortModel* Shown;
    TPreviewTable* PreviewTable;
    QLabel* SortLabel;
    QComboBox* SortCombo;
    QCheckBox* ChangesOnlyCheck;
    QLabel* ProgressLabel;
    TSummaryLine* SummaryLabel;
    QPushButton* OkBitBtn;
    QPushButton* CancelBitBtn;

    // Centred on the screen and shown modal to its parent; returns at once.
    void Open();

    // A tree is walked: folders read and files found so far.
    void SetFound(std::size_t folders, std::size_t files);
    // How many files are to be read; a tree's, once walked, and in how many
    // folders (with folders left out, each a row).
    void SetTotal(std::size_t total);
    void SetTreeTotal(std::size_t total, std::size_t folders, const std::vector<std::string>& paths);
    // Rows read since the last batch, in list order.
    void Append(PreviewModel::Batch batch);
    // Every file has been read.
    void SetComplete();
    bool Complete() const { return complete_; }
    // How far the reading has got, as shown and as said every few seconds.
    QString ProgressText() const;

signals:
    // "OK": run what the preview shows.
    void Accepted();
    // "ｷｬﾝｾﾙ", Esc or the close box: nothing is to change, and the
    // reading, if it goes on, is to stop.
    void Cancelled();

public slots:
    void accept() override;
    void reject() override;

private:
    void ShowProgress();
    void ShowSummary();
    void SortBy(int choice);
    void FitReasons(const PreviewModel::Batch& batch);

    std::size_t total_ = 0;
    // A tree's: walked (found_ counts it) or read, and its folders.
    bool walking_ = false;
    std::size_t foundFolders_ = 0;
    std::size_t foundFiles_ = 0;
    std::size_t folders_ = 0;
    bool complete_ = false;
    QSet<QString> measuredReasons_;
    QTimer* progressTold_;
    TStatusNotice* progressNotice_;
};
