#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TPanel;
class UserNotifier;

// Asks how far to move the files' times: forward or back, by days, hours,
// minutes and seconds. The direction is one Tab stop, the chosen one, changed
// with the arrow keys. "OK" closes it only for an offset that is not zero
// and fits the times the system keeps; otherwise a message says what is
// wrong and the fields stay as typed.
class TShiftForm : public QDialog {
    Q_OBJECT
public:
    explicit TShiftForm(UserNotifier& notifier, QWidget* parent = nullptr);

    // The dialog, centred, run modally; the offset confirmed, or nothing
    // when it was cancelled.
    static std::optional<std::int64_t> Ask(UserNotifier& notifier, QWidget* parent);

    TPanel* Panel1;
    QRadioButton* ForwardRadio;
    QRadioButton* BackwardRadio;
    TPanel* Panel2;
    QLineEdit* EditDays;
    QLabel* LabelDays;
    QLineEdit* EditHours;
    QLabel* LabelHours;
    QLineEdit* EditMinutes;
    QLabel* LabelMinutes;
    QLineEdit* EditSeconds;
    QLabel* LabelSeconds;
    QPushButton* OkBitBtn;
    QPushButton* CancelBitBtn;

    // Centred, then run modally: QDialog::Accepted after a confirmed offset.
    int ShowModal();
    // The offset confirmed last, in nanoseconds: negative to go back. 0
    // until one is confirmed.
    std::int64_t OffsetNanoseconds() const { return offset_; }

    enum class Entry { Valid, Missing, Wrong, TooLarge };
    struct Checked {
        Entry entry = Entry::Missing;
        std::int64_t nanoseconds = 0;
        // The field to mend (0 days to 3 seconds), -1 for a valid offset.
        int field = 0;
    };
    // The offset the fields give: each field empty or a whole number of
    // half-width digits (full-width ones count, blanks around it too).
    static Checked Check(bool forward, const QString& days, const QString& hours, const QString& minutes,
                         const QString& seconds);

public slots:
    void OkBitBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> Fields() const;
    void ShowDirection();

    UserNotifier& notifier_;
    std::int64_t offset_ = 0;
};
