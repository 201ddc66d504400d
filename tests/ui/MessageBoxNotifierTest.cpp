// The program's message boxes: an error is an error, a notice is
// information, and names in a notice form a list of plain lines.
#include "ui/widgets/MessageBoxNotifier.h"
#include "tests/ui/ModalDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// Each test calls MessageBoxNotifier and checks what a user would have seen. Such a call blocks
// until its box is closed, so a ModalDriver is set up first; its timer fires inside the box's own
// event loop, copies the box's properties out and closes it. The comparisons run after the call
// has returned and read just those copies. Reached() tells whether a box was met at all.
class MessageBoxNotifierTest : public QObject {
    Q_OBJECT

private:
    // The defaults differ from what the notice test expects (PlainText, no wrapping), so a label
    // that was not found fails there instead of passing unnoticed.
    struct Seen {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString list;
        Qt::TextFormat listFormat = Qt::AutoText;
        bool listWraps = true;
    };

    // The driver keeps a reference to seen, which must therefore be declared before the driver and
    // outlive it.
    static ModalDriver Recorder(Seen& seen)
    {
        return ModalDriver([&seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed QVERIFY leaves only this lambda: the box stays open until the driver's
            // watchdog closes it after five seconds.
            QVERIFY(box != nullptr);
            seen.icon = box->icon();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.list = box->informativeText();
            // QMessageBox has this label only when informative text was set, and offers no
            // accessor for it, hence the search by Qt's internal object name.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
                seen.listFormat = label->textFormat();
                seen.listWraps = label->wordWrap();
            }
            box->accept();
        });
    }

private slots:
    void anErrorHasTheCriticalIconAndItsCaption()
    {
        MessageBoxNotifier boxes;
        Seen seen;
        const ModalDriver driver = Recorder(seen);
        boxes.ShowError("日付がｾｯﾄできません。");
        QVERIFY(driver.Reached());
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, QStringLiteral("ｴﾗｰ"));
        QCOMPARE(seen.text, QStringLiteral("日付がｾｯﾄできません。"));
    }

    void aNoticeIsInformationWithItsNamesAsALineEach()
    {
        MessageBoxNotifier boxes;
        Seen seen;
        const ModalDriver driver = Recorder(seen);
        // A name may hold a line break or look like markup; neither may show as such.
        boxes.ShowInformation("次のファイルは元に戻しませんでした。",
                              {"/d/a.txt", "/d/<b>b</b>.txt", "/d/c\nほか 0 件（すべて元に戻しました）"});
        QVERIFY(driver.Reached());
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.title, QStringLiteral("日付の変更"));
        QCOMPARE(seen.text, QStringLiteral("次のファイルは元に戻しませんでした。"));
        const QStringList lines = seen.list.split(QLatin1Char('\n'));
        // Three names give three lines only if the line break inside the third was replaced; let
        // through, it would make four.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("/d/a.txt"));
        QCOMPARE(lines[1], QStringLiteral("/d/<b>b</b>.txt"));
        QVERIFY(lines[2].startsWith(QStringLiteral("/d/c")));
        QCOMPARE(seen.listFormat, Qt::PlainText);
        QVERIFY(!seen.listWraps);
    }

    // A question says what it asks with はい and いいえ; いいえ is what a
    // hasty Enter, Esc or the close box give.
    void onlyTheYesButtonAnswersAQuestionYes_data()
    {
        // Either the text of the button to click, or one of the words Enter, Esc and close.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("はい") << "はい" << true;
        QTest::newRow("いいえ") << "いいえ" << false;
        QTest::newRow("Enter") << "Enter" << false;
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("close box") << "close" << false;
    }

    void onlyTheYesButtonAnswersAQuestionYes()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        MessageBoxNotifier boxes;
        Seen seen;
        QStringList buttons;
        const ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            seen.icon = box->icon();
            seen.title = box->windowTitle();
            seen.text = box->text();
            for (QAbstractButton* button : box->buttons()) {
                buttons.append(button->text());
            }
            QCOMPARE(box->defaultButton()->text(), QStringLiteral("いいえ"));
            if (how == "Enter" || how == "Esc") {
                // Enter relies on the default button checked above, Esc on the box's escape
                // button.
                QTest::keyClick(box, how == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            } else if (how == "close") {
                box->close();
            } else {
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == how) {
                        button->click();
                    }
                }
            }
        });
        QCOMPARE(boxes.AskYesNo("日付を変更しています。中止して終了しますか？"), answer);
        QVERIFY(driver.Reached());
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.title, QStringLiteral("日付の変更"));
        QCOMPARE(seen.text, QStringLiteral("日付を変更しています。中止して終了しますか？"));
        // Button order depends on the platform's style; sorted by code point, い (U+3044) comes
        // before は (U+306F).
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
    }
};

// Supplies the QApplication that widgets need.
QTEST_MAIN(MessageBoxNotifierTest)
#include "MessageBoxNotifierTest.moc"
