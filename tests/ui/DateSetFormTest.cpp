/*
 * Drives a real, shown date dialog through its widgets, as a user would, and checks what it shows,
 * accepts and refuses. Every test gets a new form, with entries put in as whole texts or as key,
 * mouse, input method and clipboard events. A refusal is read from the messages the recording
 * notifier collects, an acceptance from the form's result code and the text of its hidden label.
 * That label starts out as "DateTimeLabel", so finding this text unchanged shows that nothing was
 * confirmed.
 */
#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/FocusChain.h"
#include "tests/ui/ModalDriver.h"
#include "ui/DateSet.h"
#include "ui/widgets/TPanel.h"
#include "ui/widgets/UiFonts.h"

#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Qt Test runs the private slots as tests. One whose name ends in _data supplies the rows for the
// test of the same name, and init and cleanup run around each row, not once per test.
class DateSetFormTest : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests: the form is built on it and on the platform, and both outlast each
    // form.
    RecordingNotifier notifier;
    PosixPlatform platform;
    TDateSetForm* form = nullptr;

    // Takes exactly six texts in the order year, month, day, hour, minute, second; a shorter list
    // would be read past its end. The texts are set directly, without key events or a change of
    // focus.
    void Fill(const QStringList& fields)
    {
        QLineEdit* edits[] = {form->EditY, form->EditM, form->EditD, form->EditH, form->EditF, form->EditS};
        for (int i = 0; i < 6; ++i) {
            edits[i]->setText(fields[i]);
        }
    }

private slots:
    void init()
    {
        // The notifier is not rebuilt between tests, so messages from an earlier row would
        // otherwise count against this one.
        notifier.events.clear();
        form = new TDateSetForm(notifier, platform);
        form->show();
        // Focus and mouse events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void cleanup()
    {
        delete form;
        form = nullptr;
        // A window left behind by a test fails here, in the test that left it, instead of
        // disturbing the next one.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void layoutMatchesTheDesign()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("日付の設定"));
        QCOMPARE(form->size(), QSize(249, 145));
        // Equal limits mean the user cannot resize the dialog.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        for (const char* name :
             {"Panel1", "Bevel1", "Label1", "Panel2", "EditY", "EditM", "EditD", "EditH", "EditF", "EditS", "Label2",
              "Label3", "Label4", "Label5", "Label6", "Label7", "OkBitBtn", "BitBtn2", "DateTimeLabel"}) {
            QVERIFY2(form->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr, name);
        }
        // Everything but the invisible label shows in full inside the dialog.
        for (QWidget* child : form->findChildren<QWidget*>()) {
            if (child == form->DateTimeLabel) {
                continue;
            }
            // A child's own geometry is relative to its parent, which may be a panel, so its
            // corner is mapped to the dialog before the two are compared.
            const QRect inDialog(child->mapTo(form, QPoint(0, 0)), child->size());
            QVERIFY2(form->rect().contains(inDialog), qPrintable(child->objectName()));
            QVERIFY2(child->isVisible(), qPrintable(child->objectName()));
        }
        QCOMPARE(form->BitBtn2->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        QVERIFY(form->OkBitBtn->isDefault());
        QVERIFY(!form->DateTimeLabel->isVisible());
        QCOMPARE(form->DateTimeLabel->text(), QStringLiteral("DateTimeLabel"));
        // QFontInfo tells which font was really found, whereas font() only repeats the one
        // requested. A missing font would therefore show here and not in the family checks below.
        QCOMPARE(QFontInfo(form->EditY->font()).pixelSize(), 12);
        QVERIFY2(QFontInfo(form->EditY->font()).family().contains(QStringLiteral("IPA")),
                 qPrintable(QFontInfo(form->EditY->font()).family()));
        // "System" is for the fields and their labels; the buttons use the dialog's font.
        for (QWidget* widget : {static_cast<QWidget*>(form->EditY), static_cast<QWidget*>(form->Label7)}) {
            // The first family is the preferred one; any that follow are fallbacks.
            QCOMPARE(widget->font().families().value(0), QString::fromUtf8(kSystemFontFamily));
        }
        for (QWidget* widget : {form->OkBitBtn, form->BitBtn2}) {
            QCOMPARE(widget->font().families().value(0), QString::fromUtf8(kDesignFontFamily));
        }
    }

    // The fields ask the input method for half-width digits.
    void fieldsAskForDigits()
    {
        for (QLineEdit* field : {form->EditY, form->EditM, form->EditD, form->EditH, form->EditF, form->EditS}) {
            // Asked through the query an input method itself uses, so the test sees what such a
            // program would be told.
            const auto hints = Qt::InputMethodHints(field->inputMethodQuery(Qt::ImHints).toInt());
            QVERIFY2(hints.testFlag(Qt::ImhDigitsOnly), qPrintable(field->objectName()));
            QVERIFY2(hints.testFlag(Qt::ImhPreferLatin), qPrintable(field->objectName()));
            QVERIFY2(hints.testFlag(Qt::ImhNoPredictiveText), qPrintable(field->objectName()));
        }
    }

    // Full-width digits (an input method left in full-width mode) turn
    // half-width as they arrive, however they arrive: the field shows what
    // the check reads.
    void fullWidthDigitsTurnHalfWidthAsTheyArrive_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Three ways of entry times five texts give fifteen rows, named like "paste, slash".
        for (const QString how : {"keys", "input method", "paste"}) {
            const QByteArray tag = how.toLatin1() + ", ";
            QTest::newRow(tag + "year") << how << QStringLiteral("２０２４") << QStringLiteral("2024");
            QTest::newRow(tag + "mixed") << how << QStringLiteral("2０2４") << QStringLiteral("2024");
            QTest::newRow(tag + "slash") << how << QStringLiteral("２０２４／５") << QStringLiteral("2024/5");
            QTest::newRow(tag + "colon") << how << QStringLiteral("１２：３４") << QStringLiteral("12:34");
            // Only the half-width forms of what the check reads: other text stays.
            QTest::newRow(tag + "other") << how << QStringLiteral("２年") << QStringLiteral("2年");
        }
    }

    void fullWidthDigitsTurnHalfWidthAsTheyArrive()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit* year = form->EditY;
        year->setFocus();
        year->clear();
        if (how == "keys") {
            // The full-width characters have no key code, so each event carries code 0 and the
            // character as its text, which is what the line edit inserts. Sending them singly
            // makes the field cope with a partly entered number at every step.
            for (const QChar c : typed) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(year, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(year, &release);
            }
        } else if (how == "input method") {
            // Composed first, then committed in one go, as an input method does.
            QInputMethodEvent composing(typed, {});
            QApplication::sendEvent(year, &composing);
            QInputMethodEvent commit;
            // The composed text is not yet part of text(). This event, with no composition of its
            // own, ends the composing and inserts the whole string as one change.
            commit.setCommitString(typed);
            QApplication::sendEvent(year, &commit);
        } else {
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(year, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(year->text(), shown);
        // The cursor must stay behind what was entered, at 5 for "12:34". Were it moved to the
        // front by the conversion, the next key would land before the digits already there.
        QCOMPARE(year->cursorPosition(), shown.size());
    }

    // Typed full-width, the entry is confirmed as the half-width one.
    void aFullWidthEntryIsConfirmed()
    {
        // The year is left empty here and arrives through the input method below. Leading zeros
        // survive the change of width: "０７" ends as "07", while "５" ends as "5".
        Fill({"", "５", "６", "０７", "０５", "０３"});
        form->EditY->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("２０２４"));
        QApplication::sendEvent(form->EditY, &commit);
        QTest::keyClick(form->EditY, Qt::Key_Return);
        QVERIFY(notifier.events.empty());
        QCOMPARE(form->result(), 1);
        QCOMPARE(form->DateTimeLabel->text(), QStringLiteral("2024/5/6 07:05:03"));
    }

    void tabOrderFollowsTheFields()
    {
        QWidget* expected[] = {form->EditY, form->EditM, form->EditD,    form->EditH,
                               form->EditF, form->EditS, form->OkBitBtn, form->BitBtn2};
        // Eight widgets make seven steps; where Tab goes from the last button is not checked.
        for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
            QCOMPARE(NextTabStop(expected[i]), expected[i + 1]);
        }
    }

    void wrongEntriesKeepTheDialogOpen_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");
        const QString date = QStringLiteral("日付の指定が違います。");
        const QString time = QStringLiteral("時間の指定が違います。");
        QTest::newRow("no Feb 29 in 2023") << QStringList{"2023", "2", "29", "12", "0", "0"} << date;
        QTest::newRow("hour 24") << QStringList{"2024", "5", "6", "24", "0", "0"} << time;
        // Month 13 and hour 99 are both out of range, yet only the date message is expected: the
        // first error found ends the check.
        QTest::newRow("both wrong: date first") << QStringList{"2024", "13", "1", "99", "0", "0"} << date;
        QTest::newRow("empty day") << QStringList{"2024", "5", "", "12", "0", "0"} << date;
        QTest::newRow("empty second") << QStringList{"2024", "5", "6", "12", "0", ""} << time;
        // Entries are not trimmed, so "2024 " is refused.
        QTest::newRow("trailing space") << QStringList{"2024 ", "5", "6", "12", "0", "0"} << date;
    }

    void wrongEntriesKeepTheDialogOpen()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        Fill(fields);
        QTest::mouseClick(form->OkBitBtn, Qt::LeftButton);
        // Comparing the whole list also rules out a second message.
        QCOMPARE(notifier.events, std::vector<std::string>{message.toStdString()});
        QVERIFY(form->isVisible());
        QCOMPARE(form->DateTimeLabel->text(), QStringLiteral("DateTimeLabel"));
        QCOMPARE(form->EditD->text(), fields[2]);  // fields stay as typed
    }

    void enterConfirmsAValidEntryAsTyped()
    {
        Fill({"2024", "5", "6", "7", "5", "3"});
        form->EditS->setFocus();
        // Return in a field presses the default button, so no click is needed.
        QTest::keyClick(form->EditS, Qt::Key_Return);
        QVERIFY(notifier.events.empty());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), 1);
        // Numbers are joined without padding: 7, 5 and 3 give "7:5:3", not "07:05:03".
        QCOMPARE(form->DateTimeLabel->text(), QStringLiteral("2024/5/6 7:5:3"));
        QCOMPARE(form->DateTimeText(), std::string("2024/5/6 7:5:3"));
    }

    void escapeCancels()
    {
        Fill({"2024", "5", "6", "7", "5", "3"});
        // The fields hold a valid entry, so the unchanged label shows that cancelling discards it.
        QTest::keyClick(form->EditM, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), 2);
        QCOMPARE(form->DateTimeLabel->text(), QStringLiteral("DateTimeLabel"));
    }

    void showModalStartsInTheYearFieldEveryTime()
    {
        // A dialog that was never shown, as at start-up.
        delete form;
        form = new TDateSetForm(notifier, platform);
        // Gives the year field some text, so that its being selected can be seen.
        form->SetFieldText(DateField::Year, "2024");
        for (int run = 0; run < 2; ++run) {
            // ShowModal returns only when the dialog closes, so the checks run from this callback
            // while it waits, and must be set up beforehand. The Escape at the end of the callback
            // is what lets the call return.
            ModalDriver driver([this](QWidget* modal) {
                QCOMPARE(modal, form);
                QCOMPARE(form->focusWidget(), form->EditY);
                // The form's focus widget is known at once, but hasFocus() also needs the window
                // to be active, which can take a moment.
                QTRY_VERIFY(form->EditY->hasFocus());
                QTRY_COMPARE(form->EditY->selectedText(), QStringLiteral("2024"));
                // Move away so the next run proves the focus is put back.
                form->EditS->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            QCOMPARE(form->ShowModal(), kModalResultCancel);
            // Without this, a callback that never ran would pass unnoticed, along with all the
            // checks in it.
            QVERIFY(driver.Reached());
        }
    }

    void headerFollowsItsTextUpToThePanelEdge()
    {
        form->SetHeaderText("/tmp/a");
        const int shortWidth = form->Label1->width();
        QVERIFY(shortWidth > 0);
        form->SetHeaderText("/" + std::string(400, 'x'));
        // QRect::right() is the last column inside, x + width - 1, so 1 is added to get the edge:
        // a label at 4 that is 100 wide has right() 103 and ends at 104.
        QCOMPARE(form->Label1->geometry().right() + 1, form->Panel1->width());
        form->SetHeaderText("/tmp/\x93\xfa");  // bytes that are not UTF-8 still show
        QVERIFY(form->Label1->text().contains(QChar(0xFFFD)));
    }

    void headerShowsUnderscoresAndDescenders()
    {
        // An underscore lies below the baseline: "a_b" must not read "a b".
        // The label holds the font's whole line, inside the bevel around it.
        form->SetHeaderText("__");
        const QFontMetrics metrics = form->Label1->fontMetrics();
        QVERIFY2(form->Label1->height() >= metrics.ascent() + metrics.descent(),
                 qPrintable(QStringLiteral("%1 < %2").arg(form->Label1->height()).arg(metrics.height())));
        // The bevel less its frame line on each side; the label may touch this area's edges but
        // not the line itself.
        const QRect inside =
            form->Bevel1->geometry().marginsRemoved(QMargins(form->Bevel1->frameWidth(), form->Bevel1->frameWidth(),
                                                             form->Bevel1->frameWidth(), form->Bevel1->frameWidth()));
        QVERIFY(inside.top() <= form->Label1->y() && form->Label1->geometry().bottom() <= inside.bottom());
        // And the underscores really are painted, not cut away.
        const QImage image = form->Label1->grab().toImage();
        // The corner pixel stands for the background, so no colour is fixed here. The text is
        // nothing but underscores, so any pixel that differs comes from them.
        const QRgb background = image.pixel(0, 0);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                inked += image.pixel(x, y) != background ? 1 : 0;
            }
        }
        QVERIFY(inked > 0);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class, for the slots to be found.
QTEST_MAIN(DateSetFormTest)
#include "DateSetFormTest.moc"
