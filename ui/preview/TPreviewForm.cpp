#include "ui/preview/TPreviewForm.h"

#include "ui/preview/PathElideDelegate.h"
#include "ui/preview/PreviewModel.h"
#include "ui/preview/PreviewSortModel.h"
#include "ui/preview/TPreviewTable.h"
#include "ui/preview/TSummaryLine.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/TChoiceBox.h"
#include "ui/widgets/TStatusNotice.h"
#include "ui/widgets/UiFonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Wide enough for the four columns with a name of some thirty characters,
// and still inside an 800 x 600 screen with its frame.
constexpr int kDefaultWidth = 680;
constexpr int kDefaultHeight = 420;
constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 240;
// A tree's paths want more room, where the screen has it (with a frame's
// margin to spare).
constexpr int kTreeWidth = 900;
constexpr int kScreenMargin = 40;
// One line of the controls' font, as the file list's rows.
constexpr int kRowHeight = 18;
constexpr int kCellPadding = 16;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;
// How often a screen reader is told how far the reading has got: often
// enough to know it goes on, seldom enough to leave the keys heard.
constexpr int kProgressToldMs = 5000;

QString Count(std::size_t n)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qulonglong>(n));
}

// Whether OK can be pressed, as said with the counts.
QString OkAvailability(bool ok)
{
    return ok ? QStringLiteral("OK で変更できます。") : QStringLiteral("OK は使えません。");
}

QLabel* MakeLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(SystemFont());
    return label;
}

}  // namespace

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("日付の確認"));
    setFont(DesignFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setWindowModality(Qt::WindowModal);
    setSizeGripEnabled(true);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kDefaultWidth, kDefaultHeight);

    Model = new PreviewModel(this);
    Shown = new PreviewSortModel(Model, this);
    PreviewTable = new TPreviewTable(this);
    PreviewTable->setObjectName(QStringLiteral("PreviewTable"));
    PreviewTable->setAccessibleName(QStringLiteral("変更するファイル"));
    PreviewTable->setFont(SystemFont());
    PreviewTable->setModel(Shown);
    PreviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    PreviewTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the buttons; the arrow keys move in it.
    PreviewTable->setTabKeyNavigation(false);
    PreviewTable->setShowGrid(false);
    PreviewTable->setAlternatingRowColors(true);
    PreviewTable->setCornerButtonEnabled(false);
    // Each row one line; a long name keeps its start and its extension.
    PreviewTable->setWordWrap(false);
    PreviewTable->setTextElideMode(Qt::ElideMiddle);
    PreviewTable->setItemDelegateForColumn(PreviewModel::NameColumn, new PathElideDelegate(PreviewTable));
    QHeaderView* rows = PreviewTable->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(kRowHeight);
    rows->setDefaultSectionSize(std::max(kRowHeight, PreviewTable->fontMetrics().height() + 4));
    // The columns are measured by their texts, never by the rows: measuring
    // ten thousand rows on each batch would hold the window.
    QHeaderView* columns = PreviewTable->horizontalHeader();
    columns->setFont(SystemFont());
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionResizeMode(PreviewModel::NameColumn, QHeaderView::Stretch);
    const QFontMetrics metrics = PreviewTable->fontMetrics();
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) + kCellPadding;
    int sourceWidth = 0;
    for (const PreviewSource source :
         {PreviewSource::Capture, PreviewSource::FileName, PreviewSource::Shift, PreviewSource::None}) {
        PreviewRow row;
        row.source = source;
        sourceWidth = std::max(sourceWidth, metrics.horizontalAdvance(PreviewModel::SourceText(row)) + kCellPadding);
    }
    columns->resizeSection(PreviewModel::CurrentColumn, dateWidth);
    columns->resizeSection(PreviewModel::TargetColumn, dateWidth);
    columns->resizeSection(PreviewModel::SourceColumn, sourceWidth);
    // A click on a column sorts by it, again the other way, a third time
    // back to list order; the keys choose in the box below.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    columns->setSortIndicatorClearable(true);
    PreviewTable->setSortingEnabled(true);

    SortLabel = MakeLabel("SortLabel", this);
    SortLabel->setText(QStringLiteral("並べ替え(&O):"));
    SortCombo = new TChoiceBox("SortCombo", QStringLiteral("並べ替え"),
                               {QStringLiteral("リストの順"),
                                Model->headerData(PreviewModel::NameColumn, Qt::Horizontal).toString(),
                                Model->headerData(PreviewModel::CurrentColumn, Qt::Horizontal).toString(),
                                Model->headerData(PreviewModel::TargetColumn, Qt::Horizontal).toString(),
                                Model->headerData(PreviewModel::SourceColumn, Qt::Horizontal).toString()},
                               this);
    SortCombo->setFont(SystemFont());
    SortLabel->setBuddy(SortCombo);
    connect(SortCombo, &QComboBox::currentIndexChanged, this, &TPreviewForm::SortBy);
    // A click on a header shows in the box too.
    connect(columns, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder) {
        const QSignalBlocker quiet(SortCombo);
        SortCombo->setCurrentIndex(section + 1);
    });
    ChangesOnlyCheck = new QCheckBox(QStringLiteral("変更するファイルだけ表示(&F)"), this);
    ChangesOnlyCheck->setObjectName(QStringLiteral("ChangesOnlyCheck"));
    ChangesOnlyCheck->setFont(SystemFont());
    connect(ChangesOnlyCheck, &QCheckBox::toggled, this, [this](bool only) {
        Shown->SetChangesOnly(only);
        ShowSummary();
        if (!PreviewTable->currentIndex().isValid() && Shown->rowCount() > 0) {
            PreviewTable->setCurrentIndex(Shown->index(0, PreviewModel::NameColumn));
        }
    });

    ProgressLabel = MakeLabel("ProgressLabel", this);
    SummaryLabel = new TSummaryLine(this);
    // Says how far the reading has got, every few seconds, wherever the focus is.
    progressNotice_ = new TStatusNotice(ProgressLabel);
    progressTold_ = new QTimer(this);
    progressTold_->setInterval(kProgressToldMs);
    connect(progressTold_, &QTimer::timeout, this, [this] { progressNotice_->Say(ProgressText()); });

    OkBitBtn = new TBitBtn("OkBitBtn", "OK", ":/glyphs/ok.svg", 18, {0, 0, kButtonWidth, kButtonHeight}, this);
    OkBitBtn->setFont(DesignFont());
    OkBitBtn->setAccessibleName(OkBitBtn->text());
    OkBitBtn->setFixedSize(kButtonWidth, kButtonHeight);
    OkBitBtn->setDefault(true);
    OkBitBtn->setEnabled(false);
    CancelBitBtn =
        new TBitBtn("CancelBitBtn", "ｷｬﾝｾﾙ", ":/glyphs/cancel.svg", 18, {0, 0, kButtonWidth, kButtonHeight}, this);
    CancelBitBtn->setFont(DesignFont());
    CancelBitBtn->setAccessibleName(CancelBitBtn->text());
    CancelBitBtn->setFixedSize(kButtonWidth, kButtonHeight);
    connect(OkBitBtn, &QPushButton::clicked, this, &TPreviewForm::accept);
    connect(CancelBitBtn, &QPushButton::clicked, this, &TPreviewForm::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBitBtn);
    buttons->addSpacing(24);
    buttons->addWidget(CancelBitBtn);
    buttons->addStretch();
    auto* choices = new QHBoxLayout;
    choices->addWidget(SortLabel);
    choices->addWidget(SortCombo);
    choices->addSpacing(24);
    choices->addWidget(ChangesOnlyCheck);
    choices->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(PreviewTable, 1);
    layout->addLayout(choices);
    layout->addWidget(ProgressLabel);
    layout->addWidget(SummaryLabel);
    layout->addLayout(buttons);

    setTabOrder(PreviewTable, SortCombo);
    setTabOrder(SortCombo, ChangesOnlyCheck);
    setTabOrder(ChangesOnlyCheck, OkBitBtn);
    setTabOrder(OkBitBtn, CancelBitBtn);
    PreviewTable->setFocus(Qt::OtherFocusReason);
    ShowProgress();
    ShowSummary();
}

void TPreviewForm::Open()
{
    FrameCentring::Centre(this);
    show();
    PreviewTable->setFocus(Qt::OtherFocusReason);
    if (!complete_) {
        progressTold_->start();
    }
}

void TPreviewForm::SetTotal(std::size_t total)
{
    total_ = total;
    ShowProgress();
}

void TPreviewForm::SetFound(std::size_t folders, std::size_t files)
{
    // A tree's rows are paths: it starts wider, as far as the screen allows.
    if (!walking_ && !isVisible()) {
        const int room = screen()->availableGeometry().width() - kScreenMargin;
        resize(std::max(width(), std::min(kTreeWidth, room)), height());
    }
    walking_ = true;
    foundFolders_ = folders;
    foundFiles_ = files;
    ShowProgress();
}

void TPreviewForm::SetTreeTotal(std::size_t total, std::size_t folders, const std::vector<std::string>& paths)
{
    walking_ = false;
    Model->SetFolders(paths);
    folders_ = folders;
    SetTotal(total);
    ShowSummary();
}

void TPreviewForm::Append(PreviewModel::Batch batch)
{
    FitReasons(batch);
    Model->Append(std::move(batch));
    // The first row is current as it comes, however late: read as the
    // table's focus, and where the first Down starts from.
    if (!PreviewTable->currentIndex().isValid() && Shown->rowCount() > 0) {
        PreviewTable->SetCurrentAndTell(Shown->index(0, PreviewModel::NameColumn));
    }
    ShowProgress();
    ShowSummary();
}

void TPreviewForm::FitReasons(const PreviewModel::Batch& batch)
{
    // 取得元 is measured for its usual texts; a reason (a folder left out,
    // a file that could not be read) widens it once, as far as the name
    // keeps a third of the table; its tool tip tells the rest.
    QHeaderView* columns = PreviewTable->horizontalHeader();
    const QFontMetrics metrics = PreviewTable->fontMetrics();
    const int room = PreviewTable->viewport()->width() * 2 / 3 - columns->sectionSize(PreviewModel::CurrentColumn) -
                     columns->sectionSize(PreviewModel::TargetColumn);
    const int most = std::max(columns->sectionSize(PreviewModel::SourceColumn), room);
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        if (batch.rows[i].reason.empty()) {
            continue;
        }
        const QString& reason = batch.shown[i].cells[PreviewModel::SourceColumn];
        if (measuredReasons_.contains(reason)) {
            continue;
        }
        measuredReasons_.insert(reason);
        const int wanted = std::min(most, metrics.horizontalAdvance(reason) + kCellPadding);
        if (wanted > columns->sectionSize(PreviewModel::SourceColumn)) {
            columns->resizeSection(PreviewModel::SourceColumn, wanted);
        }
    }
}

void TPreviewForm::SetComplete()
{
    complete_ = true;
    progressTold_->stop();
    ProgressLabel->hide();
    ShowSummary();
    const bool ok = Model->ChangeCount() > 0;
    OkBitBtn->setEnabled(ok);
    OkBitBtn->setDefault(true);
    // Once, as the reading ends: what OK would do, and whether it can.
    SummaryLabel->Announce(SummaryLabel->text(), OkAvailability(ok));
}

void TPreviewForm::accept()
{
    // Only what was read whole, and only when it changes something.
    if (!complete_ || Model->ChangeCount() == 0) {
        return;
    }
    emit Accepted();
    QDialog::accept();
}

void TPreviewForm::reject()
{
    emit Cancelled();
    QDialog::reject();
}

QString TPreviewForm::ProgressText() const
{
    if (walking_) {
        return QStringLiteral("フォルダを探しています… %1 個のフォルダ、%2 個のファイル")
            .arg(Count(foundFolders_), Count(foundFiles_));
    }
    // Files, as the summary counts them: a folder left out is no file read.
    const QString read = Count(Model->Rows().size() - Model->FolderCount());
    return total_ == 0 ? QStringLiteral("読み込んでいます… %1").arg(read)
                       : QStringLiteral("読み込んでいます… %1 / %2").arg(read, Count(total_));
}

void TPreviewForm::ShowProgress()
{
    ProgressLabel->setText(ProgressText());
}

void TPreviewForm::SortBy(int choice)
{
    // 0 is list order, then the columns in turn.
    PreviewTable->sortByColumn(choice - 1, Qt::AscendingOrder);
}

void TPreviewForm::ShowSummary()
{
    const std::size_t changes = Model->ChangeCount();
    const std::size_t shown = static_cast<std::size_t>(Shown->rowCount());
    const std::size_t stays = Model->StayCount();
    QString text;
    if (changes == 0 && stays == 0) {
        text = complete_ ? QStringLiteral("変更するファイルはありません。") : QString();
    } else if (changes == 0) {
        text = QStringLiteral("変更するファイルはありません。%1 個はそのままです。").arg(Count(stays));
    } else if (stays == 0) {
        text = QStringLiteral("%1 個のファイルを変更します。").arg(Count(changes));
    } else {
        text = QStringLiteral("%1 個のファイルを変更し、%2 個はそのままです。").arg(Count(changes), Count(stays));
    }
    // A tree's counts say in how many folders, and which were left out.
    if (folders_ > 0 && changes + stays > 0) {
        text = QStringLiteral("%1 個のフォルダ：").arg(Count(folders_)) + text;
    }
    if (const std::size_t leftOut = Model->FolderCount(); leftOut > 0) {
        text += QStringLiteral("含めないフォルダが %1 個あります。").arg(Count(leftOut));
    }
    // Counts so far are no account of the whole.
    if (!complete_ && !text.isEmpty()) {
        text = QStringLiteral("（読み込み中）") + text;
    }
    SummaryLabel->SetText(text);
    // Read again with the table whenever it gets the focus, with what it
    // shows and, once read, whether OK can be pressed.
    QString description = text;
    if (complete_) {
        description += OkAvailability(changes > 0);
    }
    if (Shown->ChangesOnly()) {
        description += QStringLiteral("変更するファイルだけ表示しています（%1 個）。").arg(Count(shown));
    }
    PreviewTable->setAccessibleDescription(description);
    // And with the window as it comes back.
    setAccessibleDescription(description);
}
