#include "ui/preview/TShiftForm.h"

#include "core/plans/UserNotifier.h"
#include "ui/widgets/DigitField.h"
#include "ui/widgets/FixedDialog.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/HalfWidthDigits.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/TLabel.h"
#include "ui/widgets/TPanel.h"
#include "ui/widgets/UiFonts.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

// The design's 249 pixels, and room for 時間, a duration's own word.
constexpr int kClientWidth = 261;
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
    FixedDialog::Shape(this, QStringLiteral("ShiftForm"), QStringLiteral("日時をずらす"),
                       {kClientWidth, kClientHeight});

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
    EditHours = MakeEdit("EditHours", "時間", {79, 9, 30, 26}, Panel2);
    LabelHours = new TLabel("LabelHours", "時間", {113, 17, 28, 18}, Panel2);
    EditMinutes = MakeEdit("EditMinutes", "分", {147, 9, 30, 26}, Panel2);
    LabelMinutes = new TLabel("LabelMinutes", "分", {181, 17, 16, 18}, Panel2);
    EditSeconds = MakeEdit("EditSeconds", "秒", {203, 9, 30, 26}, Panel2);
    LabelSeconds = new TLabel("LabelSeconds", "秒", {237, 17, 16, 18}, Panel2);

    OkBitBtn = new TBitBtn("OkBitBtn", "OK", ":/glyphs/ok.svg", 18, {30, 84, 90, 25}, this);
    OkBitBtn->setFont(DesignFont());
    OkBitBtn->setDefault(true);
    // Written as the date dialog writes it.
    CancelBitBtn = new TBitBtn("CancelBitBtn", "ｷｬﾝｾﾙ", ":/glyphs/cancel.svg", 18, {141, 84, 90, 25}, this);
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

    // The direction is one stop, the one chosen; the arrow keys choose the
    // other. A reader hears it with the first field, as the dialog opens.
    for (QRadioButton* radio : {ForwardRadio, BackwardRadio}) {
        radio->installEventFilter(this);
        connect(radio, &QAbstractButton::toggled, this, &TShiftForm::ShowDirection);
    }
    ShowDirection();
    // A field's value changed after a refusal: the refusal no longer holds.
    for (QLineEdit* edit : Fields()) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            edit->setAccessibleDescription(QString());
            ShowDirection();
        });
    }

    // Hours are what a camera's clock or a time zone is off by, so they come
    // first, right after the direction; days, rarer, after the seconds.
    setTabOrder(ForwardRadio, BackwardRadio);
    setTabOrder(BackwardRadio, EditHours);
    setTabOrder(EditHours, EditMinutes);
    setTabOrder(EditMinutes, EditSeconds);
    setTabOrder(EditSeconds, EditDays);
    setTabOrder(EditDays, OkBitBtn);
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
    int tooLarge = -1;
    // The field that weighs most: where a sum too large is to be mended.
    int largest = 0;
    std::int64_t largestPart = 0;
    for (int field = 0; field < 4; ++field) {
        const auto& [text, unit] = fields[field];
        const std::optional<std::int64_t> value = FieldValue(*text);
        if (!value) {
            return {Entry::Wrong, 0, field};
        }
        std::int64_t part = 0;
        const bool partOverflows = __builtin_mul_overflow(*value, unit, &part);
        if (partOverflows || part > largestPart) {
            largestPart = partOverflows ? INT64_MAX : part;
            largest = field;
        }
        if ((partOverflows || __builtin_add_overflow(total, part, &total)) && tooLarge < 0) {
            tooLarge = field;  // still, a later field that is no number is told first
        }
    }
    if (tooLarge >= 0) {
        return {Entry::TooLarge, 0, tooLarge};
    }
    std::int64_t nanoseconds = 0;
    if (__builtin_mul_overflow(total, kNanosecondsPerSecond, &nanoseconds)) {
        return {Entry::TooLarge, 0, largest};
    }
    // Nothing to shift by: back to the field typed first, the hours.
    if (nanoseconds == 0) {
        return {Entry::Missing, 0, 1};
    }
    return {Entry::Valid, forward ? nanoseconds : -nanoseconds, -1};
}

void TShiftForm::OkBitBtnClick()
{
    const Checked checked =
        Check(ForwardRadio->isChecked(), EditDays->text(), EditHours->text(), EditMinutes->text(), EditSeconds->text());
    const char* message = nullptr;
    switch (checked.entry) {
    case Entry::Missing:
        message = "ずらす時間を指定してください。";
        break;
    case Entry::Wrong:
        message = "ずらす時間の指定が違います。";
        break;
    case Entry::TooLarge:
        message = "ずらす時間が大きすぎます。";
        break;
    case Entry::Valid:
        offset_ = checked.nanoseconds;
        accept();
        return;
    }
    notifier_.ShowError(message);
    // Back to the field to mend, which a reader names as it arrives, the
    // refusal with it.
    QLineEdit* field = Fields()[static_cast<std::size_t>(std::clamp(checked.field, 0, 3))];
    field->setAccessibleDescription(QString::fromUtf8(message));
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

std::array<QLineEdit*, 4> TShiftForm::Fields() const
{
    return {EditDays, EditHours, EditMinutes, EditSeconds};
}

void TShiftForm::ShowDirection()
{
    QRadioButton* chosen = BackwardRadio->isChecked() ? BackwardRadio : ForwardRadio;
    // Only the chosen direction is a Tab stop; a click still reaches the other.
    for (QRadioButton* radio : {ForwardRadio, BackwardRadio}) {
        radio->setFocusPolicy(radio == chosen ? Qt::StrongFocus : Qt::ClickFocus);
    }
    EditHours->setAccessibleDescription(QStringLiteral("ずらす向き: %1").arg(chosen->text()));
}

bool TShiftForm::eventFilter(QObject* watched, QEvent* event)
{
    // Any arrow key on the direction chooses the other one, as in a group
    // of two radio buttons anywhere on the desktop.
    if (event->type() == QEvent::KeyPress && (watched == ForwardRadio || watched == BackwardRadio)) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            QRadioButton* other = watched == ForwardRadio ? BackwardRadio : ForwardRadio;
            other->setChecked(true);
            other->setFocus(Qt::OtherFocusReason);
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TShiftForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The amount is what is typed first; the direction is one Shift+Tab back.
    EditHours->setFocus(Qt::OtherFocusReason);
    EditHours->selectAll();
}
