#include "ui/preview/TShiftForm.h"

#include "core/UserNotifier.h"
#include "ui/widgets/DigitField.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/HalfWidthDigits.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/TLabel.h"
#include "ui/widgets/TPanel.h"
#include "ui/widgets/UiFonts.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace {

constexpr int kClientWidth = 249;
constexpr int kClientHeight = 116;

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// A field's whole number: empty counts 0; nothing when it is not a number.
// A number too large for any offset saturates, so the sum overflows later.
std::optional<std::int64_t> FieldValue(const QString& text)
{
    const QString digits = HalfWidthDigits::Narrowed(text).trimmed();
    std::int64_t value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        if (value <= (INT64_MAX - 9) / 10) {
            value = value * 10 + (c.unicode() - u'0');
        } else {
            value = INT64_MAX;
        }
    }
    return value;
}

QLineEdit* MakeEdit(const char* name, const char* unit, const QRect& geometry, QWidget* parent)
{
    auto* edit = new DigitField(name, QString(), geometry, parent);
    // The unit label follows the field: the field carries it as its name.
    edit->setAccessibleName(QString::fromUtf8(unit));
    return edit;
}

QRadioButton* MakeRadio(const char* name, const char* text, const QRect& geometry, QWidget* parent)
{
    auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(geometry);
    radio->setFont(SystemFont());
    radio->setAccessibleName(radio->text());
    return radio;
}

}  // namespace

TShiftForm::TShiftForm(UserNotifier& notifier, QWidget* parent) : QDialog(parent), notifier_(notifier)
{
    setObjectName(QStringLiteral("ShiftForm"));
    setWindowTitle(QStringLiteral("日時をずらす"));
    setFont(DesignFont());
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Panel1 = new TPanel(QStringLiteral("Panel1"), TPanel::Bevel::Raised, this);
    Panel1->setGeometry(0, 0, kClientWidth, 33);
    Panel1->setAccessibleName(QStringLiteral("ずらす向き"));
    // Two radio buttons of one parent: one of them is always checked, and
    // the arrow keys move between them.
    ForwardRadio = MakeRadio("ForwardRadio", "進める", {32, 7, 80, 20}, Panel1);
    BackwardRadio = MakeRadio("BackwardRadio", "戻す", {136, 7, 80, 20}, Panel1);
    ForwardRadio->setChecked(true);

    Panel2 = new TPanel(QStringLiteral("Panel2"), TPanel::Bevel::Lowered, this);
    Panel2->setGeometry(0, 32, kClientWidth, 45);
    Panel2->setAccessibleName(QStringLiteral("ずらす時間"));
    EditDays = MakeEdit("EditDays", "日", {12, 9, 41, 26}, Panel2);
    LabelDays = new TLabel("LabelDays", "日", {57, 17, 16, 18}, Panel2);
    EditHours = MakeEdit("EditHours", "時", {79, 9, 30, 26}, Panel2);
    LabelHours = new TLabel("LabelHours", "時", {113, 17, 16, 18}, Panel2);
    EditMinutes = MakeEdit("EditMinutes", "分", {135, 9, 30, 26}, Panel2);
    LabelMinutes = new TLabel("LabelMinutes", "分", {169, 17, 16, 18}, Panel2);
    EditSeconds = MakeEdit("EditSeconds", "秒", {191, 9, 30, 26}, Panel2);
    LabelSeconds = new TLabel("LabelSeconds", "秒", {225, 17, 16, 18}, Panel2);

    OkBitBtn = new TBitBtn("OkBitBtn", "OK", ":/glyphs/ok.svg", 18, {24, 84, 90, 25}, this);
    OkBitBtn->setFont(DesignFont());
    OkBitBtn->setDefault(true);
    CancelBitBtn = new TBitBtn("CancelBitBtn", "キャンセル", ":/glyphs/cancel.svg", 18, {135, 84, 90, 25}, this);
    CancelBitBtn->setFont(DesignFont());
    // Named as they read, also where a reader would not take the text.
    for (QLabel* label : {LabelDays, LabelHours, LabelMinutes, LabelSeconds}) {
        label->setAccessibleName(label->text());
    }
    for (QPushButton* button : {OkBitBtn, CancelBitBtn}) {
        button->setAccessibleName(button->text());
    }
    connect(OkBitBtn, &QPushButton::clicked, this, &TShiftForm::OkBitBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, &TShiftForm::reject);

    setTabOrder(ForwardRadio, BackwardRadio);
    setTabOrder(BackwardRadio, EditDays);
    setTabOrder(EditDays, EditHours);
    setTabOrder(EditHours, EditMinutes);
    setTabOrder(EditMinutes, EditSeconds);
    setTabOrder(EditSeconds, OkBitBtn);
    setTabOrder(OkBitBtn, CancelBitBtn);
}

std::optional<std::int64_t> TShiftForm::Ask(UserNotifier& notifier, QWidget* parent)
{
    TShiftForm form(notifier, parent);
    if (form.ShowModal() != QDialog::Accepted) {
        return std::nullopt;
    }
    return form.OffsetNanoseconds();
}

int TShiftForm::ShowModal()
{
    FrameCentring::Centre(this);
    setAttribute(Qt::WA_KeyboardFocusChange);
    return exec();
}

TShiftForm::Checked TShiftForm::Check(bool forward, const QString& days, const QString& hours, const QString& minutes,
                                      const QString& seconds)
{
    const std::pair<const QString*, std::int64_t> fields[] = {
        {&days, 86400}, {&hours, 3600}, {&minutes, 60}, {&seconds, 1}};
    std::int64_t total = 0;
    bool tooLarge = false;
    for (const auto& [text, unit] : fields) {
        const std::optional<std::int64_t> value = FieldValue(*text);
        if (!value) {
            return {Entry::Wrong, 0};
        }
        std::int64_t part = 0;
        if (__builtin_mul_overflow(*value, unit, &part) || __builtin_add_overflow(total, part, &total)) {
            tooLarge = true;  // still, a later field that is no number is told first
        }
    }
    if (tooLarge) {
        return {Entry::TooLarge, 0};
    }
    std::int64_t nanoseconds = 0;
    if (__builtin_mul_overflow(total, kNanosecondsPerSecond, &nanoseconds)) {
        return {Entry::TooLarge, 0};
    }
    if (nanoseconds == 0) {
        return {Entry::Missing, 0};
    }
    return {Entry::Valid, forward ? nanoseconds : -nanoseconds};
}

void TShiftForm::OkBitBtnClick()
{
    const Checked checked =
        Check(ForwardRadio->isChecked(), EditDays->text(), EditHours->text(), EditMinutes->text(), EditSeconds->text());
    switch (checked.entry) {
    case Entry::Missing:
        notifier_.ShowError("ずらす時間を指定してください。");
        return;
    case Entry::Wrong:
        notifier_.ShowError("ずらす時間の指定が違います。");
        return;
    case Entry::TooLarge:
        notifier_.ShowError("ずらす時間が大きすぎます。");
        return;
    case Entry::Valid:
        break;
    }
    offset_ = checked.nanoseconds;
    accept();
}

void TShiftForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The amount is what is typed first; the direction is one Shift+Tab back.
    EditDays->setFocus(Qt::OtherFocusReason);
    EditDays->selectAll();
}
