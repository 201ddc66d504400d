/*
 * Checks the status line in three respects: the text it holds, the rows it really paints, and the
 * notice through which it speaks. The simple cases use a bare line in a plain parent, while
 * wrapping and speaking are tried in the real main window, built on a fake platform and a
 * recording notifier. Painted text is collected piece by piece, put back into rows and compared
 * with the sentence that went in. Announcements are followed by watching the notice widget being
 * shown, and they arrive through the event loop, so those checks wait for them.
 */
#include "ui/widgets/TStatusLine.h"

#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/PaintedText.h"
#include "ui/Main.h"
#include "ui/run/RunSummary.h"

#include <QAccessible>
#include <QDialog>
#include <QtTest>

#include <climits>
#include <memory>
#include <utility>

namespace {

// The names a widget had each time it was shown.
class NoticeShows : public QObject {
public:
    // Only watches and owns nothing. The tests declare it after the window, so it goes first and
    // the notice never calls a filter that is gone.
    explicit NoticeShows(QWidget* notice) { notice->installEventFilter(this); }
    QStringList names;

protected:
    // The name is read at the moment of the Show event, so it must already be set when the notice
    // appears. Returning false lets the event go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            names.push_back(static_cast<QWidget*>(watched)->accessibleName());
        }
        return false;
    }
};

}  // namespace

// The status line takes any text a caller builds, file names included, and
// always shows it as one plain line.
class StatusLineTest : public QObject {
    Q_OBJECT
private slots:
    void staysOnOnePlainLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("line feed") << QStringLiteral("a.txt\nほか 0 件");
        QTest::newRow("carriage return") << QStringLiteral("a.txt\rb");
        QTest::newRow("line separator") << QStringLiteral("a.txt\u2028b");
        QTest::newRow("paragraph separator") << QStringLiteral("a.txt\u2029b");
        QTest::newRow("markup") << QStringLiteral("<b>太字</b>");
    }
    // Text() is the sentence itself, while the inherited text() may hold row breaks put in for
    // wrapping, so the checks for line breaks use the former.
    void staysOnOnePlainLine()
    {
        QFETCH(QString, text);
        QWidget parent;
        TStatusLine line({0, 0, 400, 30}, &parent);
        line.SetText(text);
        QCOMPARE(line.textFormat(), Qt::PlainText);
        QVERIFY(!line.Text().contains(u'\n') && !line.Text().contains(u'\r'));
        QVERIFY(!line.Text().contains(QChar::LineSeparator) && !line.Text().contains(QChar::ParagraphSeparator));
        // An equal length shows that a break is replaced by one character and not dropped, which
        // would run two words together.
        QCOMPARE(line.Text().size(), text.size());
        QCOMPARE(line.accessibleName(), line.Text());
    }

    // Every account of a run reads whole in the status line of the designed
    // window: rows end between phrases, never inside a word, and only a
    // file name gives way, in its middle.
    void everyOutcomeReadsWholeAtTheDesignedSize_data()
    {
        // `name` is the file name within the sentence, the one part that may be shortened. Where
        // it is empty the whole sentence must appear.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // 130 characters, far too long for a row. With only a's in front and z's behind, the
        // remains show which part was cut out.
        const std::string longName = std::string(60, 'a') + "MIDDLE" + std::string(60, 'z') + ".txt";
        using RunSummary::Kind;
        QTest::newRow("changed") << RunSummary::Completed(Kind::Change, 10000) << QString();
        QTest::newRow("restored") << RunSummary::Completed(Kind::Restore, 1000000) << QString();
        QTest::newRow("restored, some left") << RunSummary::Restored(999999, 1000, 1) << QString();
        QTest::newRow("a tree changed") << RunSummary::InFolders(10000, RunSummary::Completed(Kind::Change, 1000000))
                                        << QString();
        QTest::newRow("a tree restored") << RunSummary::InFolders(10000, RunSummary::Restored(999999, 0, 0))
                                         << QString();
        QTest::newRow("stopped") << RunSummary::Stopped(Kind::Change, 50793, 80000) << QString();
        QTest::newRow("stopped restoring") << RunSummary::Stopped(Kind::Restore, 999999, 1000000) << QString();
        QTest::newRow("failed, short name")
            << RunSummary::Failed(Kind::Change, 2, 5, "c.txt") << QStringLiteral("c.txt");
        QTest::newRow("failed, long name")
            << RunSummary::Failed(Kind::Change, 99999, 100000, longName) << QString::fromStdString(longName);
        QTest::newRow("failed, left at another time, long name")
            << RunSummary::FailedLeftChanged(Kind::Change, 99999, 100000, longName) << QString::fromStdString(longName);
        QTest::newRow("beyond the volume") << RunSummary::BeyondVolume() << QString();
        QTest::newRow("no answer, long name")
            << RunSummary::Abandoned(Kind::Restore, 999999, 1000000, longName) << QString::fromStdString(longName);
        QTest::newRow("nothing to undo") << RunSummary::NothingToUndo() << QString();
        QTest::newRow("start value") << RunSummary::StartValueCancelled() << QString();
        QTest::newRow("selection") << QStringLiteral("1,000,000 個のファイルを選択") << QString();
    }
    void everyOutcomeReadsWholeAtTheDesignedSize()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        const std::unique_ptr<TMainForm> window = ShownWindow();
        TStatusLine* line = window->findChild<TStatusLine*>(QStringLiteral("StatusLine"));
        QVERIFY(line != nullptr);
        line->SetText(text);
        QCOMPARE(line->accessibleName(), text);

        // What is painted, row by row, is the sentence with at most the name shortened.
        std::vector<PaintedText> painted = TextPaintedBy(line);
        // Pieces need not be painted in reading order, so they are sorted by row and then from
        // left to right. Rounding y keeps pieces on one baseline together when their positions
        // differ by a fraction.
        std::stable_sort(painted.begin(), painted.end(), [](const PaintedText& a, const PaintedText& b) {
            return std::pair(qRound(a.position.y()), a.position.x()) <
                   std::pair(qRound(b.position.y()), b.position.x());
        });
        QStringList rows;
        // A value no real position has, so the first piece always starts a row and rows.back() is
        // never called on an empty list.
        int rowY = INT_MIN;
        const QFontMetrics metrics = line->fontMetrics();
        for (const PaintedText& piece : painted) {
            if (qRound(piece.position.y()) != rowY) {
                rows.push_back(QString());
                rowY = qRound(piece.position.y());
            }
            rows.back() += piece.text;
            // The position is on the baseline: the ascent reaches up from it and the descent down.
            // One pixel of slack at either edge allows for rounding; beyond that a row would be
            // clipped.
            QVERIFY2(piece.position.y() - metrics.ascent() >= -1 &&
                         piece.position.y() + metrics.descent() <= line->height() + 1,
                     qPrintable(piece.text));
        }
        for (const QString& row : rows) {
            QVERIFY2(metrics.horizontalAdvance(row) <= line->contentsRect().width(), qPrintable(row));
        }
        const QString shown = rows.join(QString());
        // Spaces are removed on both sides of the comparison, as a space at the end of a row may
        // not be painted.
        const QString wanted = QString(text).remove(u' ');
        // A name that fits whole is held to the full comparison too; shortening is accepted only
        // where something is really missing.
        if (name.isEmpty() || QString(shown).remove(u' ') == wanted) {
            QCOMPARE(QString(shown).remove(u' '), wanted);
        } else {
            // The name stands between the corner brackets. The first opening and the last closing
            // one are taken, so brackets inside a name would not split it.
            const qsizetype open = text.indexOf(u'「');
            const qsizetype close = text.lastIndexOf(u'」');
            const QString before = QString(text.left(open + 1)).remove(u' ');
            const QString after = QString(text.mid(close)).remove(u' ');
            const QString compact = QString(shown).remove(u' ');
            QVERIFY2(compact.startsWith(before) && compact.endsWith(after), qPrintable(rows.join(u'|')));
            // What remains between the two fixed parts is the name as painted. It must start with
            // a, hold an ellipsis and end in z.txt, so the cut lies in the middle and the
            // extension survives.
            const QString shortened = compact.mid(before.size(), compact.size() - before.size() - after.size());
            QVERIFY2(shortened.contains(QChar(0x2026)) && shortened.startsWith(u'a') && shortened.endsWith(u"z.txt"),
                     qPrintable(shortened));
            QCOMPARE(line->toolTip().isEmpty(), false);
        }
        // No row starts inside a word: never with a closing mark, a small
        // kana or the rest of a verb's ending.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QChar first = rows[i].front();
            const QChar lastBefore = rows[i - 1].back();
            QVERIFY2(!QStringLiteral("。、」）").contains(first), qPrintable(rows.join(u'|')));
            // U+3041 to U+309F is the hiragana block. Hiragana on both sides of a break, as in し
            // and ました, is taken as a split word. The test is strict: a break between two separate
            // hiragana words would fail as well.
            const bool hiraganaJoin = lastBefore.unicode() >= 0x3041 && lastBefore.unicode() <= 0x309F &&
                                      first.unicode() >= 0x3041 && first.unicode() <= 0x309F;
            QVERIFY2(!hiraganaJoin, qPrintable(rows.join(u'|')));
        }
    }

    void aTextThatCannotFitIsCutAtItsEndAndWholeInTheToolTip()
    {
        QWidget parent;
        TStatusLine line({0, 0, 120, 30}, &parent);
        const QString text = QStringLiteral("80,000 個中 50,793 個のファイルを変更して中止しました。");
        line.SetText(text);
        QVERIFY(line.text().endsWith(QChar(0x2026)));
        // One break means two rows: the line first uses the height it has and only then cuts the
        // end.
        QCOMPARE(line.text().count(u'\n'), 1);
        QVERIFY(line.toolTip().contains(QStringLiteral("50,793")));
        QCOMPARE(line.accessibleName(), text);

        // Qt holds back the resize event of a hidden widget until it is shown, so the parent is
        // shown first; the line then lays its text out anew for the new width.
        parent.show();
        line.resize(1000, 30);
        QCOMPARE(line.text(), text);
        QVERIFY(line.toolTip().isEmpty());
    }

    // Each outcome appears anew in the notice a screen reader speaks, also
    // when it reads as the one before; a text only shown does not.
    void eachAnnouncementShowsTheNoticeAnew()
    {
        const std::unique_ptr<TMainForm> window = ShownWindow();
        TStatusLine* line = window->findChild<TStatusLine*>(QStringLiteral("StatusLine"));
        QWidget* notice = window->findChild<QWidget*>(QStringLiteral("StatusNotice"));
        QVERIFY(line != nullptr && notice != nullptr);
        NoticeShows shows(notice);
        // Plain SetText must not show the notice. If it did, its text would be an extra entry and
        // the exact list compared below would not match.
        line->SetText(QStringLiteral("1 個のファイルを選択"));
        line->Announce(RunSummary::NothingToUndo());
        QTRY_COMPARE(shows.names, QStringList{RunSummary::NothingToUndo()});
        line->Announce(RunSummary::NothingToUndo());
        // show() on a visible widget sends no Show event, so a second entry with the same text
        // proves that the notice was hidden in between. The first entry is awaited before the
        // second call, so the two cannot merge.
        QTRY_COMPARE(shows.names, QStringList({RunSummary::NothingToUndo(), RunSummary::NothingToUndo()}));
        QCOMPARE(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::Notification);
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::StatusBar);
    }

    // An outcome that comes with a message box is spoken once the box has
    // gone, after it.
    void anAnnouncementWaitsForTheMessageBox()
    {
        const std::unique_ptr<TMainForm> window = ShownWindow();
        TStatusLine* line = window->findChild<TStatusLine*>(QStringLiteral("StatusLine"));
        NoticeShows shows(window->findChild<QWidget*>(QStringLiteral("StatusNotice")));
        QDialog box(window.get());
        box.setModal(true);
        // show() and not exec(), which would not return until the box was closed and leave no
        // chance to announce while it is up.
        box.show();
        line->Announce(RunSummary::Failed(RunSummary::Kind::Change, 2, 5, "c.txt"));
        // The announcement's turn comes, and finds the box up.
        QCoreApplication::processEvents();
        // A second pass also runs what the first one queued, so an empty list means that the
        // announcement is held back and not merely late.
        QCoreApplication::processEvents();
        QVERIFY(shows.names.isEmpty());
        box.hide();
        QTRY_COMPARE(shows.names.size(), 1);
    }

private:
    // The caller owns the window and keeps it in a local, so it is gone before the platform and
    // notifier below. The size is set before showing, because the wrapping checks depend on it.
    // Failure ends the run through qFatal, as QVERIFY cannot return a value.
    std::unique_ptr<TMainForm> ShownWindow()
    {
        auto window = std::make_unique<TMainForm>(notifier, platform, *platform);
        window->resize(TMainForm::kClientWidth, TMainForm::kClientHeight);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            qFatal("the main window never showed");
        }
        return window;
    }

    // Declared before the platform, which is built with a reference to it: members are made in
    // this order and destroyed in reverse. Qt Test uses one test object for the whole run, so the
    // three are shared by all its windows.
    EventLog log;
    RecordingNotifier notifier;
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>(log);
};

QTEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
