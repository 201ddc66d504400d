#pragma once

#include "core/dates/DateDialog.h"

#include <QDialog>

class Clock;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TPanel;
class UserNotifier;

// The date setting dialog: six fields for year, month, day, hour, minute and
// second. "OK" closes it only when both the date and the time are valid, and
// leaves the confirmed text in the invisible DateTimeLabel.
class TDateSetForm : public QDialog, public DateDialog {
    Q_OBJECT
public:
    TDateSetForm(UserNotifier& notifier, Clock& clock, QWidget* parent = nullptr);

    TPanel* Panel1;
    QFrame* Bevel1;
    QLabel* Label1;
    TPanel* Panel2;
    QLineEdit* EditY;
    QLabel* Label2;
    QLineEdit* EditM;
    QLabel* Label3;
    QLineEdit* EditD;
    QLabel* Label4;
    QLineEdit* EditH;
    QLabel* Label5;
    QLineEdit* EditF;
    QLabel* Label6;
    QLineEdit* EditS;
    QLabel* Label7;
    QPushButton* OkBitBtn;
    QPushButton* BitBtn2;
    QLabel* DateTimeLabel;

    void SetHeaderText(const std::string& text) override;
    void SetFieldText(DateField field, const std::string& text) override;
    int ShowModal() override;
    std::string DateTimeText() const override;

public slots:
    void OkBitBtnClick();
    void FormShow();
    // Esc, "ｷｬﾝｾﾙ" and the close box all end with the cancel result.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* Field(DateField field) const;

    UserNotifier& notifier_;
    Clock& clock_;
};
