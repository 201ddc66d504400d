/*
 * Drives the date-shifting dialog through its own controls and checks the signed nanosecond offset
 * it yields, the refusals it sends to the notifier, and where the keyboard focus goes. Qt Test
 * calls init() before and cleanup() after a test function, once for each data row, so a row starts
 * with a new form and an empty event list. A function whose name ends in _data supplies the rows
 * for the function it is named after. Tests that compare the focus widget activate the form first.
 * The last test goes through the static TShiftForm::Ask, where a ModalDriver works the dialog.
 */
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/ActiveWindow.h"
#include "tests/ui/ModalDriver.h"
#include "ui/preview/TShiftForm.h"
#include "ui/widgets/TPanel.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <cstdint>
#include <optional>

namespace {

// One second in nanoseconds. Its 64-bit type widens the products below: 9 * 3600 still fits an
// int, and multiplying by kSecond carries on in 64 bits.
constexpr std::int64_t kSecond = 1'000'000'000;

}  // namespace

class ShiftFormTest : public QObject {
    Q_OBJECT

private:
    // Shared by the rows of a run and passed to the form, so init() must empty its events before a
    // count of refusals means anything.
    RecordingNotifier notifier;
    // Owned by the test, since it is made without a parent: new in init(), deleted in cleanup().
    TShiftForm* form = nullptr;

    // Looks a control up by object name and type, so renaming a control in the form breaks the
    // tests here. A miss ends the whole run through qFatal, which lets callers use the result
    // without a null check; QVERIFY cannot serve, because it returns no value from the function.
    template <typename T> T* Find(const char* name) const
    {
        auto* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no %s", name);
        }
        return widget;
    }

    // Puts texts into the four fields in the order days, hours, minutes, seconds. The list must
    // hold at least four entries, with an empty string for a field left blank. setText replaces
    // the content without key events, so a row can hand the form letters or signs whatever the
    // field would take from typing.
    void Fill(const QStringList& fields)
    {
        const char* names[] = {"EditDays", "EditHours", "EditMinutes", "EditSeconds"};
        for (int i = 0; i < 4; ++i) {
            Find<QLineEdit>(names[i])->setText(fields[i]);
        }
    }

private slots:
    void init()
    {
        notifier.events.clear();
        form = new TShiftForm(notifier);
        form->show();
        // Later checks on visibility, focus and clicks need a window that is really on screen, so
        // a failure to appear stops the test here.
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void cleanup()
    {
        delete form;
        form = nullptr;
        // Waits until no top-level window is left, so that a stray window fails the test that made
        // it and does not disturb the focus of the next one.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void layoutIsTheDateDialogs()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("日時をずらす"));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(Find<QRadioButton>("ForwardRadio")->isChecked());
        QVERIFY(!Find<QRadioButton>("BackwardRadio")->isChecked());
        QCOMPARE(Find<QRadioButton>("ForwardRadio")->text(), QStringLiteral("進める"));
        QCOMPARE(Find<QRadioButton>("BackwardRadio")->text(), QStringLiteral("戻す"));
        QCOMPARE(Find<QPushButton>("OkBitBtn")->text(), QStringLiteral("OK"));
        QCOMPARE(Find<QPushButton>("CancelBitBtn")->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        QVERIFY(Find<QPushButton>("OkBitBtn")->isDefault());
        for (QPushButton* button : form->findChildren<QPushButton*>()) {
            QVERIFY2(!button->icon().isNull(), qPrintable(button->objectName()));
            // The caption and its glyph show whole.
            QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->objectName()));
        }
        const QStringList units = {"日", "時間", "分", "秒"};
        const char* fields[] = {"EditDays", "EditHours", "EditMinutes", "EditSeconds"};
        const char* labels[] = {"LabelDays", "LabelHours", "LabelMinutes", "LabelSeconds"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(Find<QLineEdit>(fields[i])->accessibleName(), units[i]);
            QCOMPARE(Find<QLabel>(labels[i])->text(), units[i]);
            // A label stands right of its field, on its line.
            QVERIFY(Find<QLabel>(labels[i])->x() >= Find<QLineEdit>(fields[i])->geometry().right());
        }
        // Every control is named for code and for a screen reader, and shows
        // whole inside the dialog.
        for (QWidget* child : form->findChildren<QWidget*>()) {
            // Only direct children of the form or of a TPanel count as the dialog's own controls.
            if (child->parent() != form && qobject_cast<TPanel*>(child->parentWidget()) == nullptr) {
                continue;  // the parts Qt builds inside a control
            }
            QVERIFY2(!child->objectName().isEmpty(), child->metaObject()->className());
            QVERIFY2(!child->accessibleName().isEmpty(), qPrintable(child->objectName()));
            // A control inside a panel has coordinates relative to that panel, so its corner is
            // mapped to the form before the two rectangles are compared.
            const QRect inDialog(child->mapTo(form, QPoint(0, 0)), child->size());
            QVERIFY2(form->rect().contains(inDialog), qPrintable(child->objectName()));
            QVERIFY2(child->isVisible(), qPrintable(child->objectName()));
        }
        // Saves a picture only when the variable names a directory; a normal run skips this.
        if (const QString dir = qEnvironmentVariable("FDC_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QVERIFY(form->grab().save(dir + QStringLiteral("/shift-form.png")));
        }
    }

    void focusStartsInTheFirstFieldAndTabFollowsTheControls()
    {
        QVERIFY(MakeActive(form));
        QTRY_COMPARE(QApplication::focusWidget(), Find<QLineEdit>("EditHours"));
        // Tab as the keys go: the checked direction is one stop, the arrow
        // keys move between the two; hours first, days after the seconds.
        Find<QRadioButton>("ForwardRadio")->setFocus(Qt::TabFocusReason);
        // Seven Tabs starting at the checked radio button go once round the dialog and end where
        // they began. BackwardRadio is missing from the list because the unchecked button is not a
        // stop. Each key goes to whatever has the focus at that moment, so one wrong stop shows at
        // once.
        for (const char* name :
             {"EditHours", "EditMinutes", "EditSeconds", "EditDays", "OkBitBtn", "CancelBitBtn", "ForwardRadio"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
        }
        auto* forward = Find<QRadioButton>("ForwardRadio");
        forward->setFocus();
        QTest::keyClick(forward, Qt::Key_Right);
        QVERIFY(Find<QRadioButton>("BackwardRadio")->isChecked());
        QVERIFY(!forward->isChecked());
    }

    // Shift+Tab from the first field lands on the chosen direction, any
    // arrow chooses the other, and Tab goes on to the first field: the keys
    // alone turn the shift round ("Shift+Tab, Down, Tab, 9, Enter" is nine
    // hours back).
    void theDirectionIsOneStopTheArrowsChange_data()
    {
        QTest::addColumn<int>("arrow");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Right") << int(Qt::Key_Right);
        QTest::newRow("Up") << int(Qt::Key_Up);
        QTest::newRow("Left") << int(Qt::Key_Left);
    }

    void theDirectionIsOneStopTheArrowsChange()
    {
        QFETCH(int, arrow);
        QVERIFY(MakeActive(form));
        auto* hours = Find<QLineEdit>("EditHours");
        auto* forward = Find<QRadioButton>("ForwardRadio");
        auto* backward = Find<QRadioButton>("BackwardRadio");
        QTRY_COMPARE(QApplication::focusWidget(), hours);
        // The hours field carries the chosen direction in its accessible description, so a reader
        // hears it on arriving there; the text must follow the radio buttons, as the check after
        // the arrow key shows.
        QCOMPARE(hours->accessibleDescription(), QStringLiteral("ずらす向き: 進める"));
        QTest::keyClick(hours, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), forward);
        QTest::keyClick(forward, Qt::Key(arrow));
        QVERIFY(backward->isChecked());
        QCOMPARE(QApplication::focusWidget(), backward);
        QCOMPARE(hours->accessibleDescription(), QStringLiteral("ずらす向き: 戻す"));
        QTest::keyClick(backward, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), hours);
        // Back again: the chosen one is the stop, now 戻す.
        QTest::keyClick(hours, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), backward);
        QTest::keyClick(backward, Qt::Key(arrow));
        QVERIFY(forward->isChecked());
        QCOMPARE(QApplication::focusWidget(), forward);
        // The arrow before this restored the forward direction, so this one chooses backward
        // again. With 9 typed into the empty hours field, the offset is -9 * 3600 s, or -32,400 s
        // in nanoseconds.
        QTest::keyClick(forward, Qt::Key(arrow));
        QTest::keyClick(forward, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), hours);
        QTest::keyClicks(hours, QStringLiteral("9"));
        QTest::keyClick(hours, Qt::Key_Return);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(form->OffsetNanoseconds(), -9 * 3600 * kSecond);
    }

    // A refusal names what is wrong and gives the keyboard back to the field
    // to mend, which carries the refusal for a reader.
    void aRefusalReturnsToTheFieldToMend_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("field");
        // With nothing filled in, no single field is at fault, and the focus goes to the hours,
        // the first stop in the tab order, not to the days.
        QTest::newRow("nothing: the first field") << QStringList{"", "", "", ""} << "EditHours";
        QTest::newRow("letters in minutes") << QStringList{"1", "", "x", ""} << "EditMinutes";
        QTest::newRow("hours too many") << QStringList{"", "99999999999999999999", "", "1"} << "EditHours";
        // 9,223,372,037 s is just above the 9,223,372,036.85 s that a signed 64-bit count of
        // nanoseconds can hold.
        QTest::newRow("seconds too many") << QStringList{"", "", "", "9223372037"} << "EditSeconds";
        // No field is too large by itself here. 106751 days are 9,223,286,400 s, and 23:59:59 adds
        // 86,399 s, giving 9,223,372,799 s, which is past the limit. The days make up most of the
        // sum, so they are the field to mend.
        QTest::newRow("days weigh most") << QStringList{"106751", "23", "59", "59"} << "EditDays";
    }

    void aRefusalReturnsToTheFieldToMend()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, field);
        QVERIFY(MakeActive(form));
        Fill(fields);
        auto* ok = Find<QPushButton>("OkBitBtn");
        ok->setFocus();
        // Space presses the focused button, so the focus really leaves the field first and the
        // refusal has to bring it back.
        QTest::keyClick(ok, Qt::Key_Space);
        QCOMPARE(notifier.events.size(), std::size_t(1));
        QVERIFY(form->isVisible());
        auto* edit = Find<QLineEdit>(qPrintable(field));
        QCOMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->accessibleDescription(), QString::fromStdString(notifier.events[0]));
        // The refused text comes back selected, so the next key typed replaces it. In the row with
        // nothing filled in, both sides are empty.
        QTRY_COMPARE(edit->selectedText(), edit->text());
        // Mended, the refusal is no longer said.
        QTest::keyClicks(edit, QStringLiteral("2"));
        // Editing clears the refusal, but the hours field does not go blank: it returns to
        // describing the direction, while the other fields have no description of their own.
        QCOMPARE(edit->accessibleDescription(),
                 field == "EditHours" ? QStringLiteral("ずらす向き: 進める") : QString());
    }

    void offsets_data()
    {
        // An empty message marks a row that must be accepted with the given offset. A row with a
        // message must be refused, and its offset is then 0.
        QTest::addColumn<bool>("back");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<std::int64_t>("offset");  // 0: refused with message
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("ずらす時間を指定してください。");
        const QString wrong = QStringLiteral("ずらす時間の指定が違います。");
        const QString tooLarge = QStringLiteral("ずらす時間が大きすぎます。");
        const std::int64_t dayAndTwoHours = (86400 + 2 * 3600) * kSecond;
        QTest::newRow("forward 1 d 2 h") << false << QStringList{"1", "2", "", ""} << dayAndTwoHours << QString();
        QTest::newRow("back 9 h") << true << QStringList{"", "9", "", ""} << -9 * 3600 * kSecond << QString();
        QTest::newRow("all four") << false << QStringList{"1", "1", "1", "1"} << (86400 + 3600 + 61) * kSecond
                                  << QString();
        // Hours are not limited to 23: 36 hours count as a day and a half, with no carry into the
        // days field needed.
        QTest::newRow("hours past a day")
            << true << QStringList{"0", "36", "0", "0"} << -36 * 3600 * kSecond << QString();
        QTest::newRow("leading zeros") << false << QStringList{"007", "", "", "05"} << (7 * 86400 + 5) * kSecond
                                       << QString();
        QTest::newRow("full-width") << false << QStringList{"", "", "１２", ""} << 12 * 60 * kSecond << QString();
        QTest::newRow("blanks around") << false << QStringList{" 3 ", "", "", ""} << 3 * 86400 * kSecond << QString();
        // The largest that still fits a signed count of nanoseconds, either way.
        QTest::newRow("largest forward") << false << QStringList{"106751", "", "", ""}
                                         << std::int64_t{106751} * 86400 * kSecond << QString();
        // The braces make the day count 64-bit before it is multiplied. 106751 * 86400 is
        // 9,223,286,400, which would already overflow a 32-bit int before kSecond comes in.
        QTest::newRow("largest back") << true << QStringList{"106751", "", "", ""}
                                      << -std::int64_t{106751} * 86400 * kSecond << QString();
        // One day more makes 9,223,372,800 s, about 763 s past the limit.
        QTest::newRow("a day too many") << false << QStringList{"106752", "", "", ""} << std::int64_t{0} << tooLarge;
        QTest::newRow("seconds too many")
            << true << QStringList{"", "", "", "9223372037"} << std::int64_t{0} << tooLarge;
        QTest::newRow("digits past any integer")
            << false << QStringList{"", "99999999999999999999999999", "", ""} << std::int64_t{0} << tooLarge;
        QTest::newRow("all empty") << false << QStringList{"", "", "", ""} << std::int64_t{0} << missing;
        // Zeros in any spelling count as nothing given, the same as empty fields, because a shift
        // by 0 would change nothing.
        QTest::newRow("all zero") << true << QStringList{"0", "00", "", "0"} << std::int64_t{0} << missing;
        // The sign comes from the radio buttons alone, so a typed minus or plus is a wrong entry,
        // not another way to choose the direction.
        QTest::newRow("negative") << false << QStringList{"", "-1", "", ""} << std::int64_t{0} << wrong;
        QTest::newRow("plus sign") << false << QStringList{"+1", "", "", ""} << std::int64_t{0} << wrong;
        QTest::newRow("fraction") << false << QStringList{"", "1.5", "", ""} << std::int64_t{0} << wrong;
        QTest::newRow("letters") << false << QStringList{"", "", "", "abc"} << std::int64_t{0} << wrong;
        QTest::newRow("two numbers") << false << QStringList{"1 2", "", "", ""} << std::int64_t{0} << wrong;
        // The days alone would be too large, yet the letter in the seconds decides the message:
        // the form of all fields is judged before their size.
        QTest::newRow("wrong told before too large")
            << false << QStringList{"999999999", "", "", "x"} << std::int64_t{0} << wrong;
    }

    void offsets()
    {
        QFETCH(bool, back);
        QFETCH(QStringList, fields);
        QFETCH(std::int64_t, offset);
        QFETCH(QString, message);
        if (back) {
            QTest::mouseClick(Find<QRadioButton>("BackwardRadio"), Qt::LeftButton);
        }
        Fill(fields);
        auto* seconds = Find<QLineEdit>("EditSeconds");
        seconds->setFocus();
        QTest::keyClick(seconds, Qt::Key_Return);  // Enter is OK
        if (message.isEmpty()) {
            QVERIFY(notifier.events.empty());
            QCOMPARE(form->result(), int(QDialog::Accepted));
            QVERIFY(!form->isVisible());
            QCOMPARE(form->OffsetNanoseconds(), offset);
        } else {
            // Comparing the whole list also proves that the refusal is told once and nothing else
            // is.
            QCOMPARE(notifier.events, std::vector<std::string>{message.toStdString()});
            QVERIFY(form->isVisible());
            QCOMPARE(Find<QLineEdit>("EditDays")->text(), fields[0]);  // as typed
            // After a refusal the form gives no partial sum, only 0, even where some of the fields
            // were valid.
            QCOMPARE(form->OffsetNanoseconds(), std::int64_t{0});
        }
    }

    // Typed full-width, as a Japanese input method left on types it: the
    // field shows the half-width digits it will read.
    void fullWidthTypingTurnsHalfWidth()
    {
        auto* hours = Find<QLineEdit>("EditHours");
        hours->setFocus();
        // The event is built and sent by hand, so the test needs no input method installed. It
        // delivers the committed text as one piece, which key clicks would not do.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("２４"));
        QApplication::sendEvent(hours, &commit);
        QCOMPARE(hours->text(), QStringLiteral("24"));
        const auto hints = Qt::InputMethodHints(hours->inputMethodQuery(Qt::ImHints).toInt());
        QVERIFY(hints.testFlag(Qt::ImhDigitsOnly));
    }

    void escapeCancels()
    {
        // A valid entry is filled in first, so the rejected result comes from Esc and not from an
        // empty form.
        Fill({"1", "", "", ""});
        QTest::keyClick(Find<QLineEdit>("EditDays"), Qt::Key_Escape);
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(!form->isVisible());
        QVERIFY(notifier.events.empty());
    }

    void askGivesTheOffsetOrNothing_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("OK") << true;
        QTest::newRow("ｷｬﾝｾﾙ") << false;
    }

    void askGivesTheOffsetOrNothing()
    {
        QFETCH(bool, confirm);
        // Ask is static and takes no form, so the one made by init() has no part in this test and
        // is moved out of the way.
        form->hide();
        // The driver must exist before Ask is called, because Ask returns only when its dialog has
        // closed. A failed check inside the lambda leaves only the lambda, not the test function.
        ModalDriver driver([confirm](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QStringLiteral("日時をずらす"));
            // Centred on its screen, as the date dialog.
            const QPoint offCentre = modal->frameGeometry().center() - modal->screen()->availableGeometry().center();
            // Allows two pixels in total over both axes, as the centre of a rectangle with an even
            // side is rounded.
            QVERIFY(offCentre.manhattanLength() <= 2);
            QTest::mouseClick(modal->findChild<QRadioButton*>(QStringLiteral("BackwardRadio")), Qt::LeftButton);
            modal->findChild<QLineEdit*>(QStringLiteral("EditMinutes"))->setText(QStringLiteral("90"));
            const char* button = confirm ? "OkBitBtn" : "CancelBitBtn";
            QTest::mouseClick(modal->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        });
        const std::optional<std::int64_t> offset = TShiftForm::Ask(notifier, nullptr);
        // The cancel row expects no value, so without this check it could pass even if the dialog
        // had never been driven.
        QVERIFY(driver.Reached());
        // 90 minutes are taken as they stand, past 59, and give -5,400 s in nanoseconds. Cancel
        // gives no value at all, which callers can tell apart from an offset.
        QCOMPARE(offset, confirm ? std::optional<std::int64_t>(-90 * 60 * kSecond) : std::nullopt);
    }
};

QTEST_MAIN(ShiftFormTest)
#include "ShiftFormTest.moc"
