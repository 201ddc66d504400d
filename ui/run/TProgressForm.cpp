#include "ui/run/TProgressForm.h"

#include "ui/widgets/CloseKeys.h"
#include "ui/widgets/DisplayName.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/UiFonts.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>

namespace {

constexpr int kClientWidth = 360;
constexpr int kClientHeight = 118;

QLabel* MakeLabel(const char* name, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // File names are data: never taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setFont(SystemFont());
    return label;
}

}  // namespace

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("日付の変更"));
    setFont(DesignFont());
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);

    ProgressLabel = MakeLabel("ProgressLabel", {16, 10, kClientWidth - 32, 18}, this);
    FileNameLabel = MakeLabel("FileNameLabel", {16, 30, kClientWidth - 32, 18}, this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 52, kClientWidth - 32, 16);
    ProgressBar->setTextVisible(false);
    // The bar counts in thousandths so that any total fits its int range.
    ProgressBar->setRange(0, 1000);
    StopBitBtn =
        new TBitBtn("StopBitBtn", "中止", ":/glyphs/cancel.svg", 18, {(kClientWidth - 75) / 2, 80, 75, 25}, this);
    StopBitBtn->setFont(DesignFont());
    connect(StopBitBtn, &QPushButton::clicked, this, &TProgressForm::reject);
    // The progress window holds the keyboard while it shows: the keys that
    // close the program work here too.
    CloseKeys::Install(this, [this] { emit CloseRequested(); });
}

void TProgressForm::SetAction(const QString& action)
{
    action_ = action;
    stopping_ = false;
    StopBitBtn->setEnabled(true);
}

void TProgressForm::SetProgress(std::size_t done, std::size_t total, const std::string& name)
{
    const QLocale numbers(QLocale::Japanese, QLocale::Japan);
    // Once asked to stop, it says so until the file in hand is done.
    if (!stopping_) {
        ProgressLabel->setText(QStringLiteral("%1… %2 / %3")
                                   .arg(action_, numbers.toString(static_cast<qulonglong>(done)),
                                        numbers.toString(static_cast<qulonglong>(total))));
    }
    const QString shown = DisplayName(name);
    FileNameLabel->setText(FileNameLabel->fontMetrics().elidedText(shown, Qt::ElideMiddle, FileNameLabel->width()));
    FileNameLabel->setToolTip(PlainToolTip(ExactName(name)));
    ProgressBar->setValue(total == 0 ? 0 : static_cast<int>(done * 1000 / total));
}

void TProgressForm::ShowStopping()
{
    stopping_ = true;
    StopBitBtn->setEnabled(false);
    ProgressLabel->setText(QStringLiteral("中止しています…"));
}

void TProgressForm::ShowNotAnswering()
{
    stopping_ = true;
    StopBitBtn->setEnabled(false);
    ProgressLabel->setText(QStringLiteral("共有先が応答しません。待たずに中止します…"));
}

void TProgressForm::reject()
{
    // The dialog stays until the run has ended; the window that runs it closes it.
    if (StopBitBtn->isEnabled()) {
        ShowStopping();
        emit StopRequested();
    }
}
