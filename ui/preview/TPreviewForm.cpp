#include "ui/preview/TPreviewForm.h"

#include "ui/preview/PreviewModel.h"
#include "ui/preview/TSummaryLine.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/UiFonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Wide enough for the four columns with a name of some thirty characters,
// and still inside an 800 x 600 screen with its frame.
constexpr int kDefaultWidth = 680;
constexpr int kDefaultHeight = 420;
constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 240;
// One line of the controls' font, as the file list's rows.
constexpr int kRowHeight = 18;
constexpr int kCellPadding = 16;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 25;

QString Count(std::size_t n)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qulonglong>(n));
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
    PreviewTable = new QTableView(this);
    PreviewTable->setObjectName(QStringLiteral("PreviewTable"));
    PreviewTable->setAccessibleName(QStringLiteral("変更するファイル"));
    PreviewTable->setFont(SystemFont());
    PreviewTable->setModel(Model);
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

    ProgressLabel = MakeLabel("ProgressLabel", this);
    SummaryLabel = new TSummaryLine(this);

    OkBitBtn = new TBitBtn("OkBitBtn", "OK", ":/glyphs/ok.svg", 18, {0, 0, kButtonWidth, kButtonHeight}, this);
    OkBitBtn->setFont(DesignFont());
    OkBitBtn->setAccessibleName(OkBitBtn->text());
    OkBitBtn->setFixedSize(kButtonWidth, kButtonHeight);
    OkBitBtn->setDefault(true);
    OkBitBtn->setEnabled(false);
    CancelBitBtn =
        new TBitBtn("CancelBitBtn", "キャンセル", ":/glyphs/cancel.svg", 18, {0, 0, kButtonWidth, kButtonHeight}, this);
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(PreviewTable, 1);
    layout->addWidget(ProgressLabel);
    layout->addWidget(SummaryLabel);
    layout->addLayout(buttons);

    setTabOrder(PreviewTable, OkBitBtn);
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
}

void TPreviewForm::SetTotal(std::size_t total)
{
    total_ = total;
    ShowProgress();
}

void TPreviewForm::Append(std::vector<PreviewRow> rows)
{
    Model->Append(std::move(rows));
    ShowProgress();
    ShowSummary();
}

void TPreviewForm::Append(PreviewModel::Batch batch)
{
    Model->Append(std::move(batch));
    ShowProgress();
    ShowSummary();
}

void TPreviewForm::SetComplete()
{
    complete_ = true;
    ProgressLabel->hide();
    ShowSummary();
    // Once, as the reading ends: what OK would do.
    SummaryLabel->Announce(SummaryLabel->text());
    OkBitBtn->setEnabled(Model->ChangeCount() > 0);
    OkBitBtn->setDefault(true);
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

void TPreviewForm::ShowProgress()
{
    const QString read = Count(Model->Rows().size());
    ProgressLabel->setText(total_ == 0 ? QStringLiteral("読み込んでいます… %1").arg(read)
                                       : QStringLiteral("読み込んでいます… %1 / %2").arg(read, Count(total_)));
}

void TPreviewForm::ShowSummary()
{
    const std::size_t changes = Model->ChangeCount();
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
    SummaryLabel->SetText(text);
}
