/*
 * Builds the date dialog at fixed positions and carries its texts in and out. A caller fills it
 * through SetHeaderText and SetFieldText, then calls ShowModal, which returns once the dialog is
 * done. OK joins the six fields into a date and a time, has both checked, and keeps the joined
 * text in DateTimeLabel, where DateTimeText reads it. That text is therefore meaningful only after
 * ShowModal has returned kModalResultOk.
 */
#include "ui/DateSet.h"

#include "core/dates/Clock.h"
#include "core/dates/EntryCheck.h"
#include "core/plans/UserNotifier.h"
#include "ui/widgets/DigitField.h"
#include "ui/widgets/DisplayName.h"
#include "ui/widgets/FixedDialog.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/PlainToolTip.h"
#include "ui/widgets/TBitBtn.h"
#include "ui/widgets/TLabel.h"
#include "ui/widgets/TPanel.h"
#include "ui/widgets/UiFonts.h"

#include <algorithm>
#include <utility>

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kClientWidth = 249;
constexpr int kClientHeight = 145;
// Panel1 starts at x 0 and spans the client width, so this edge holds in its coordinates, which
// Label1 uses.
constexpr int kHeaderRightEdge = kClientWidth;

// The design text only stands in the field until SetFieldText replaces it.
QLineEdit* MakeEdit(const char* name, const char* designText, const QRect& geometry, QWidget* parent)
{
    return new DigitField(name, QString::fromLatin1(designText), geometry, parent);
}

}  // namespace

// Each widget gets a parent, which deletes it, so the class needs no clean-up of its own. Fields
// and unit labels are placed relative to Panel2, not to the dialog.
TDateSetForm::TDateSetForm(UserNotifier& notifier, Clock& clock, QWidget* parent)
    : QDialog(parent), notifier_(notifier), clock_(clock)
{
    FixedDialog::Shape(this, QStringLiteral("DateSetForm"), QStringLiteral("日付の設定"),
                       {kClientWidth, kClientHeight});

    Panel1 = new TPanel(QStringLiteral("Panel1"), TPanel::Bevel::Raised, this);
    Panel1->setGeometry(0, 0, kClientWidth, 27);
    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(5, 3, 236, 20);
    Label1 = new QLabel(QStringLiteral("Label1"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // It shows a file's path: plain text, whatever the name looks like.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(DesignFont());
    Label1->setGeometry(16, 6, 33, 12);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Panel2 = new TPanel(QStringLiteral("Panel2"), TPanel::Bevel::Lowered, this);
    Panel2->setGeometry(0, 26, kClientWidth, 81);
    EditY = MakeEdit("EditY", "EditY", {24, 7, 41, 26}, Panel2);
    Label2 = new TLabel("Label2", "年", {72, 15, 16, 18}, Panel2);
    EditM = MakeEdit("EditM", "EditM", {104, 7, 30, 26}, Panel2);
    Label3 = new TLabel("Label3", "月", {144, 15, 16, 18}, Panel2);
    EditD = MakeEdit("EditD", "EditD", {176, 7, 30, 26}, Panel2);
    Label4 = new TLabel("Label4", "日", {216, 15, 16, 18}, Panel2);
    EditH = MakeEdit("EditH", "Edit1", {32, 39, 30, 26}, Panel2);
    Label5 = new TLabel("Label5", "時", {72, 47, 16, 18}, Panel2);
    EditF = MakeEdit("EditF", "Edit1", {104, 39, 30, 26}, Panel2);
    Label6 = new TLabel("Label6", "分", {144, 47, 16, 18}, Panel2);
    EditS = MakeEdit("EditS", "Edit1", {176, 39, 30, 26}, Panel2);
    Label7 = new TLabel("Label7", "秒", {216, 47, 16, 18}, Panel2);

    DateTimeLabel = new QLabel(QStringLiteral("DateTimeLabel"), this);
    DateTimeLabel->setObjectName(QStringLiteral("DateTimeLabel"));
    DateTimeLabel->setGeometry(16, 128, 76, 12);
    DateTimeLabel->setVisible(false);

    OkBitBtn = new TBitBtn("OkBitBtn", "OK", ":/glyphs/ok.svg", 18, {32, 114, 75, 25}, this);
    OkBitBtn->setFont(DesignFont());
    // Enter in a field then presses OK.
    OkBitBtn->setDefault(true);
    BitBtn2 = new TBitBtn("BitBtn2", "ｷｬﾝｾﾙ", ":/glyphs/cancel.svg", 18, {144, 114, 75, 25}, this);
    BitBtn2->setFont(DesignFont());
    connect(OkBitBtn, &QPushButton::clicked, this, &TDateSetForm::OkBitBtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TDateSetForm::reject);

    setTabOrder(EditY, EditM);
    setTabOrder(EditM, EditD);
    setTabOrder(EditD, EditH);
    setTabOrder(EditH, EditF);
    setTabOrder(EditF, EditS);
    setTabOrder(EditS, OkBitBtn);
    setTabOrder(OkBitBtn, BitBtn2);

    // Each field's unit label follows it, so a screen reader would not tie
    // the two: the fields carry their units as names.
    const std::pair<QLineEdit*, const char*> units[] = {{EditY, "年"}, {EditM, "月"}, {EditD, "日"},
                                                        {EditH, "時"}, {EditF, "分"}, {EditS, "秒"}};
    for (const auto& [edit, unit] : units) {
        edit->setAccessibleName(QString::fromUtf8(unit));
    }
}

// The date is checked first, so when both are wrong only its message appears. A failed check
// returns without calling done: the dialog stays open with the fields as typed.
void TDateSetForm::OkBitBtnClick()
{
    const std::string dateText = (EditY->text() + '/' + EditM->text() + '/' + EditD->text()).toStdString();
    const std::string timeText = (EditH->text() + ':' + EditF->text() + ':' + EditS->text()).toStdString();
    if (CheckDateText(dateText, clock_.Now().year) != EntryCheck::Valid) {
        notifier_.ShowError("日付の指定が違います。");
        return;
    }
    if (CheckTimeText(timeText) != EntryCheck::Valid) {
        notifier_.ShowError("時間の指定が違います。");
        return;
    }
    // The text is kept as typed, with nothing padded: 2024, 5, 7 and 9, 05, 00 give "2024/5/7
    // 9:05:00".
    DateTimeLabel->setText(QString::fromStdString(dateText + ' ' + timeText));
    done(kModalResultOk);
}

void TDateSetForm::FormShow()
{
    EditY->setFocus(Qt::OtherFocusReason);
    // With the year selected, typing replaces it.
    EditY->selectAll();
}

// QDialog's own reject would end with QDialog::Rejected; done makes exec, and so ShowModal, return
// the cancel result instead.
void TDateSetForm::reject()
{
    done(kModalResultCancel);
}

void TDateSetForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDateSetForm::SetHeaderText(const std::string& text)
{
    // A path on the one line of the header, whatever its names hold.
    const QString decoded = DisplayName(text);
    Label1->setText(decoded);
    Label1->setToolTip(PlainToolTip(ExactName(text)));
    // Read as the focus arrives in the year field, which it opens with.
    EditY->setAccessibleDescription(decoded);
    // The label is as wide as its text, and a long path is cut off at the
    // panel's edge; it is as tall as the font's lines, so that underscores
    // and descenders show, within the bevel around it.
    const int wanted = Label1->fontMetrics().horizontalAdvance(decoded);
    // bottom() is the last row inside the bevel, hence the 1. With a frame 2 pixels wide this
    // gives 22 - 2 + 1 - 6 = 15 rows for the label.
    const int inside = Bevel1->geometry().bottom() - Bevel1->frameWidth() + 1 - Label1->y();
    const int height = std::min(Label1->fontMetrics().height(), inside);
    // The label starts at x 16, so at most 249 - 16 = 233 pixels are left: a text 400 wide is cut
    // to 233.
    Label1->resize(std::min(wanted, kHeaderRightEdge - Label1->x()), height);
}

// Nothing is checked here; the fields are checked when OK is pressed.
void TDateSetForm::SetFieldText(DateField field, const std::string& text)
{
    Field(field)->setText(QString::fromStdString(text));
}

int TDateSetForm::ShowModal()
{
    FrameCentring::Centre(this);
    // Lets the style show the focus from the start, as if the keyboard had been used. It is set
    // before exec, which shows the dialog.
    setAttribute(Qt::WA_KeyboardFocusChange);
    return exec();
}

std::string TDateSetForm::DateTimeText() const
{
    return DateTimeLabel->text().toStdString();
}

QLineEdit* TDateSetForm::Field(DateField field) const
{
    switch (field) {
    case DateField::Year:
        return EditY;
    case DateField::Month:
        return EditM;
    case DateField::Day:
        return EditD;
    case DateField::Hour:
        return EditH;
    case DateField::Minute:
        return EditF;
    case DateField::Second:
        return EditS;
    }
    // Reached only by a value outside the enumeration.
    return EditY;
}
