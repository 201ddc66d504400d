/*
 * Drives a real preview window through its whole life: rows are built in memory, handed over in
 * batches, the end is declared, and then texts, cells, focus, signals and what a screen reader
 * gets are checked. A fresh window is opened before each test function or data row and deleted
 * after it, so tests share no window state. Widgets are looked up by object name, which makes
 * those names part of what the tests rely on. The usual order of calls is a total, one or more
 * batches, then completion; some tests leave out the total or the completion on purpose to look at
 * cells or at the unfinished state.
 */
#include "core/plans/PreviewRow.h"
#include "tests/ui/FocusChain.h"
#include "ui/AccessibleFactory.h"
#include "ui/preview/PathElideDelegate.h"
#include "ui/preview/PreviewModel.h"
#include "ui/preview/TPreviewForm.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <string>
#include <vector>

namespace {

// 2024-03-09 13:45:07 in Berlin (winter time, UTC+1): an odd second.
constexpr std::int64_t kSaturday = 1709988307;

// The current time carries a quarter of a second and the target none, so a row whose two times
// name the same second still counts as a change. Without a target the source passed in is dropped
// for None, so a caller cannot build a row that names a source but has no new time.
PreviewRow Row(std::string name, std::optional<std::int64_t> current, std::optional<std::int64_t> target,
               PreviewSource source = PreviewSource::Capture, std::string reason = {})
{
    PreviewRow row;
    row.name = std::move(name);
    row.currentKnown = current.has_value();
    row.current = {current.value_or(0), 250'000'000};
    if (target) {
        row.target = FileTime{*target, 0};
    }
    row.source = target ? source : PreviewSource::None;
    row.reason = std::move(reason);
    return row;
}

// n rows, the first `changing` of them getting a new time.
std::vector<PreviewRow> Rows(int n, int changing, int first = 0)
{
    // `changing` counts within this batch, while `first` moves both the names and the times on.
    // Rows(8766, 8766, 1234) therefore gives IMG_1234.jpg to IMG_9999.jpg, all with a new time one
    // hour back, and follows on from Rows(1234, 1000) without a repeated name.
    std::vector<PreviewRow> rows;
    for (int i = 0; i < n; ++i) {
        const std::int64_t now = kSaturday + first + i;
        rows.push_back(Row("IMG_" + std::to_string(first + i) + ".jpg", now,
                           i < changing ? std::optional<std::int64_t>(now - 3600) : std::nullopt));
    }
    return rows;
}

}  // namespace

class PreviewFormTest : public QObject {
    Q_OBJECT

private:
    // Owned by the test object: init() makes it and cleanup() deletes it. A test that needs a
    // window opened differently may delete it and put another here, but must leave a valid pointer
    // or null behind.
    TPreviewForm* form = nullptr;

    // A missing widget ends the whole run through qFatal, because QVERIFY returns without a value
    // and so cannot be used in a function that returns a pointer. Callers can therefore use the
    // result without a null check. The search is made anew on every call, so it stays right after
    // a test replaces the form.
    template <typename T> T* Find(const char* name) const
    {
        auto* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no %s", name);
        }
        return widget;
    }
    QTableView* Table() const { return Find<QTableView>("PreviewTable"); }
    QPushButton* Ok() const { return Find<QPushButton>("OkBitBtn"); }
    // Reads through the model the table shows, so the row number is the one on screen after
    // sorting and filtering, not the place in the list that was appended.
    QString Cell(int row, int column) const { return Table()->model()->index(row, column).data().toString(); }

private slots:
    // Installed before the first window exists: Qt keeps the accessible interface it has made for
    // an object, so a factory added later would not serve widgets already asked about.
    void initTestCase() { QAccessible::installFactory(AccessibleFactory); }

    void init()
    {
        form = new TPreviewForm;
        form->Open();
        // Sizes, visibility and focus mean little until the window is really on screen, so no test
        // starts before that.
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void cleanup()
    {
        delete form;
        form = nullptr;
        // Runs the event loop until no top-level widget is left, hidden ones included. A window
        // that a test leaks is thus reported at that test and cannot take the focus from the next
        // one.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The size limits are checked on the empty window first, then three rows are added that stress
    // the columns: a long name with a new time, a row with the standard text for no date, and a
    // row with a reason of its own.
    void layoutFitsTheColumns()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("日付の確認"));
        QVERIFY(form->minimumSize() != form->maximumSize());  // resizable
        // The whole window, with a frame, fits an 800 x 600 screen.
        QVERIFY(form->width() <= 780 && form->height() <= 560);
        // Centred on its screen, as the date dialog.
        const QPoint offCentre = form->frameGeometry().center() - form->screen()->availableGeometry().center();
        // Two pixels of slack cover the rounding when odd widths and heights are halved; the frame
        // counts as part of the window.
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
        const QStringList headers = {"名前", "現在の日時", "新しい日時", "取得元"};
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(Table()->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
        }
        form->SetTotal(3);
        form->Append(PreviewModel::BatchOf(
            {Row("IMG_20240309_134507.jpg", kSaturday, kSaturday - 9 * 3600, PreviewSource::FileName),
             Row("DSC_0001.JPG", kSaturday, std::nullopt),
             Row("b.mov", std::nullopt, std::nullopt, PreviewSource::None, "ヘッダーを読めません")}));
        form->SetComplete();
        // Every column shows its widest text whole, a reason too, and the
        // name has room.
        QHeaderView* header = Table()->horizontalHeader();
        const QFontMetrics metrics = Table()->fontMetrics();
        for (int row = 0; row < 3; ++row) {
            for (int column = 1; column < 4; ++column) {
                // The comparison is strict, so a text exactly as wide as its column fails: the
                // cell needs some margin around the text. Column 0 is left out here, since names
                // may be elided, and is checked on its own below.
                QVERIFY2(metrics.horizontalAdvance(Cell(row, column)) < header->sectionSize(column),
                         qPrintable(Cell(row, column)));
            }
        }
        QVERIFY(header->sectionSize(0) >= metrics.horizontalAdvance(QStringLiteral("IMG_20240309_134507.jpg")));
        // The sections together must not be wider than the viewport, or the table would need to
        // scroll sideways at its opening size.
        QVERIFY(header->length() <= Table()->viewport()->width());
        // Each row one line, whatever its name.
        QCOMPARE(Table()->textElideMode(), Qt::ElideMiddle);
        QVERIFY(!Table()->wordWrap());
        QVERIFY(Table()->rowHeight(0) >= metrics.height());
        // Less than two text heights proves that the row did not grow to hold a wrapped name.
        QVERIFY(Table()->rowHeight(0) < 2 * metrics.height());
        for (QWidget* widget : std::initializer_list<QWidget*>{Table(), Ok(), Find<QPushButton>("CancelBitBtn"),
                                                               Find<QLabel>("SummaryLabel")}) {
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
        }
        QCOMPARE(Find<QPushButton>("CancelBitBtn")->text(), QStringLiteral("ｷｬﾝｾﾙ"));
        // Pictures are written only when the variable names a directory. save() returns false when
        // it cannot write there, so a wrong directory fails the test.
        if (const QString dir = qEnvironmentVariable("FDC_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QVERIFY(form->grab().save(dir + QStringLiteral("/preview-form.png")));
        }
    }

    // A tree opens wider for its paths, and a folder left out tells why in
    // full, the name keeping its room.
    void aTreeShowsItsPathsAndWhyAFolderIsLeftOut()
    {
        // The window from init() is already open, and this test has to call SetFound before Open
        // to see the opening width. The replacement goes into the same field, so cleanup() deletes
        // it and the old one is not deleted twice.
        delete form;
        form = new TPreviewForm;
        form->SetFound(0, 0);
        form->Open();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // On a screen narrower than 720 pixels there is no room to open wider, so the width is not
        // held against the form there.
        QVERIFY(form->width() > 680 || form->screen()->availableGeometry().width() < 720);
        // A fixed width makes the share of the name column below independent of the screen. The
        // layout follows later through events, hence the wait.
        form->resize(900, form->height());
        QTRY_VERIFY(Table()->viewport()->width() > 850);
        // The first argument is the 1 that the progress text at the end shows as its total.
        form->SetTreeTotal(1, 2, {"", "DCIM/100CANON/", "DCIM/locked/"});
        PreviewRow locked =
            Row("DCIM/locked/", std::nullopt, std::nullopt, PreviewSource::None, "アクセス権がないため読み込めません");
        // The flag is what keeps this row out of the file count: one row has been appended, yet
        // the progress text still says 0.
        locked.isFolder = true;
        form->Append(PreviewModel::BatchOf({locked}));
        QHeaderView* header = Table()->horizontalHeader();
        const QFontMetrics metrics = Table()->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(Cell(0, 3)) < header->sectionSize(3), qPrintable(Cell(0, 3)));
        // The name column keeps at least a third of the table however long the reason is; the 1
        // allows for integer division.
        QVERIFY(header->sectionSize(0) >= Table()->viewport()->width() / 3 - 1);
        // Its progress counts files, as the summary does: the folder is none.
        QCOMPARE(form->ProgressText(), QStringLiteral("読み込んでいます… 0 / 1"));
    }

    // Filled batch by batch: the progress line counts, OK waits for the end.
    void fillsInBatchesAndOkWaitsForTheEnd()
    {
        // The numbers add up over two batches: 1,234 rows of which 1,000 change, then 8,766 which
        // all change. That makes 10,000 rows, 9,766 changes and 234 left as they are, which is
        // what the summary must say.
        auto* progress = Find<QLabel>("ProgressLabel");
        form->SetTotal(10000);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->text(), QStringLiteral("読み込んでいます… 0 / 10,000"));
        form->Append(PreviewModel::BatchOf(Rows(1234, 1000)));
        QCOMPARE(progress->text(), QStringLiteral("読み込んでいます… 1,234 / 10,000"));
        if (const QString dir = qEnvironmentVariable("FDC_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QVERIFY(form->grab().save(dir + QStringLiteral("/preview-form-reading.png")));
        }
        // Rows that change are already there, so this shows that OK waits for completion and not
        // merely for something to do.
        QVERIFY(!Ok()->isEnabled());
        form->Append(PreviewModel::BatchOf(Rows(8766, 8766, 1234)));
        QCOMPARE(Table()->model()->rowCount(), 10000);
        QCOMPARE(Cell(1234, 0), QStringLiteral("IMG_1234.jpg"));  // in the order given
        // The count has reached the total here, yet OK stays off: SetComplete ends the reading,
        // not the arithmetic.
        QVERIFY(!Ok()->isEnabled());
        // Enter does nothing before the end.
        QSignalSpy accepted(form, &TPreviewForm::Accepted);
        // The key goes to the table, where the focus normally is. keyClick delivers it before
        // returning, so the signal count can be read at once without waiting.
        QTest::keyClick(Table(), Qt::Key_Return);
        QVERIFY(form->isVisible());
        QCOMPARE(accepted.count(), 0);

        form->SetComplete();
        QVERIFY(!progress->isVisible());
        QVERIFY(Ok()->isEnabled());
        QVERIFY(Ok()->isDefault());
        QCOMPARE(Find<QLabel>("SummaryLabel")->text(),
                 QStringLiteral("9,766 個のファイルを変更し、234 個はそのままです。"));
        // Enter must accept from the table as well, not just from the button. The form closes but
        // is not destroyed: it is still asked for its visibility here and deleted in cleanup().
        Table()->setFocus();
        QTest::keyClick(Table(), Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!form->isVisible());
    }

    // Each row pairs a list of files with the sentence it must give and whether OK may be pressed.
    // OK is enabled exactly in the rows where at least one file changes.
    void counts_data()
    {
        QTest::addColumn<std::vector<PreviewRow>>("rows");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("okEnabled");
        const std::int64_t t = kSaturday;
        QTest::newRow("one changes, one has no date")
            << std::vector{Row("a.jpg", t, t + 1), Row("b.jpg", t, std::nullopt)}
            << QStringLiteral("1 個のファイルを変更し、1 個はそのままです。") << true;
        // The same second but not the same instant: the sub-seconds go.
        QTest::newRow("same second, other nanoseconds")
            << std::vector{Row("a.jpg", t, t)} << QStringLiteral("1 個のファイルを変更します。") << true;
        // With no known current time there is nothing the new time could equal, so the file counts
        // as a change.
        QTest::newRow("time unknown now")
            << std::vector{Row("a.jpg", std::nullopt, t)} << QStringLiteral("1 個のファイルを変更します。") << true;
        // Both files lack a new time, one without a reason and one with an error text. They count
        // alike as staying as they are.
        QTest::newRow("nothing changes") << std::vector{Row("a.jpg", t, std::nullopt),
                                                        Row("b.jpg", std::nullopt, std::nullopt, PreviewSource::None,
                                                            "読めません")}
                                         << QStringLiteral("変更するファイルはありません。2 個はそのままです。")
                                         << false;
        // With an empty list the sentence drops its second half instead of saying that 0 files
        // stay.
        QTest::newRow("no files") << std::vector<PreviewRow>{} << QStringLiteral("変更するファイルはありません。")
                                  << false;
        // Clearing the nanoseconds makes current and target the same instant. The row still has a
        // target, but it no longer counts as a change, unlike the row above with a quarter of a
        // second between the two.
        PreviewRow same = Row("a.jpg", t, t);
        same.current.nanoseconds = 0;
        QTest::newRow("already right") << std::vector{same}
                                       << QStringLiteral("変更するファイルはありません。1 個はそのままです。") << false;
    }

    void counts()
    {
        QFETCH(std::vector<PreviewRow>, rows);
        QFETCH(QString, summary);
        QFETCH(bool, okEnabled);
        // The same three calls serve the empty list too, so an empty batch has to pass through
        // Append and SetComplete without trouble.
        form->SetTotal(rows.size());
        form->Append(PreviewModel::BatchOf(rows));
        form->SetComplete();
        auto* label = Find<QLabel>("SummaryLabel");
        QCOMPARE(label->text(), summary);
        QCOMPARE(Ok()->isEnabled(), okEnabled);
        // Read as the status of the window, with its whole text.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->role(), QAccessible::StatusBar);
        QCOMPARE(accessible->text(QAccessible::Name), summary);
        // And said once the reading ends, wherever the focus is, with whether
        // OK can be pressed now.
        auto* notice = label->findChild<QWidget*>(QStringLiteral("StatusNotice"));
        QVERIFY(notice != nullptr);
        QCOMPARE(QAccessible::queryAccessibleInterface(notice)->role(), QAccessible::Notification);
        // The spoken text is the summary plus one sentence about OK. The label itself holds the
        // summary alone, so the two are compared with different texts.
        QCOMPARE(QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name),
                 summary + (okEnabled ? QStringLiteral("OK で変更できます。") : QStringLiteral("OK は使えません。")));
        // Read again with the table whenever it has the focus, and with the window.
        QCOMPARE(Table()->accessibleDescription(),
                 summary + (okEnabled ? QStringLiteral("OK で変更できます。") : QStringLiteral("OK は使えません。")));
        QCOMPARE(form->accessibleDescription(), Table()->accessibleDescription());
        // A disabled OK must also stop Enter, which could otherwise accept a list in which nothing
        // changes.
        if (!okEnabled) {
            QSignalSpy accepted(form, &TPreviewForm::Accepted);
            QTest::keyClick(Table(), Qt::Key_Return);
            QCOMPARE(accepted.count(), 0);
            QVERIFY(form->isVisible());
        }
    }

    // Neither a total nor completion is given, so the cells must be right as soon as their batch
    // arrives. Row 1 shows the same text in both time columns, as the quarter of a second between
    // them is not displayed. An unknown time is blank, and a row without a source shows its reason
    // or else the standard text.
    void cellsSayWhatChangesAndWhy()
    {
        const std::int64_t t = kSaturday;
        form->Append(PreviewModel::BatchOf(
            {Row("a.jpg", t, t - 9 * 3600 + 1, PreviewSource::Capture),
             Row("IMG_20240309_134507.jpg", t, t, PreviewSource::FileName),
             Row("c.jpg", t, t + 86400 + 7200, PreviewSource::Shift), Row("d.txt", t, std::nullopt),
             Row("e.mp4", std::nullopt, std::nullopt, PreviewSource::None, "ヘッダーが途中で切れています")}));
        const QStringList expected[] = {
            {"a.jpg", "2024/03/09 13:45:07", "2024/03/09 04:45:08", "撮影日時"},
            {"IMG_20240309_134507.jpg", "2024/03/09 13:45:07", "2024/03/09 13:45:07", "ファイル名"},
            {"c.jpg", "2024/03/09 13:45:07", "2024/03/10 15:45:07", "ずらし"},
            {"d.txt", "2024/03/09 13:45:07", "", "日時なし（変更しません）"},
            {"e.mp4", "", "", "ヘッダーが途中で切れています"},
        };
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 4; ++column) {
                QCOMPARE(Cell(row, column), expected[row][column]);
            }
        }
        // A time across the change to summer time reads in its own offset.
        form->Append(PreviewModel::BatchOf({Row("f.jpg", t, t + 22 * 86400, PreviewSource::Shift)}));
        // Twenty-two days of 86,400 seconds after 13:45:07 would read 13:45:07 at UTC+1. Berlin
        // moves to UTC+2 on that very morning, so the same instant reads 14:45:07. Using one
        // offset for the whole list would fail here.
        QCOMPARE(Cell(5, 2), QStringLiteral("2024/03/31 14:45:07"));
    }

    // Names from the file system stay on one line and in their order; the
    // tool tip spells them out.
    void namesShowOnOneLine_data()
    {
        // The name is a QByteArray because file names are bytes: the row that is not UTF-8 could
        // not pass through a QString unharmed.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        QTest::newRow("line break") << QByteArray("a\nb.jpg") << QStringLiteral("a\uFFFDb.jpg")
                                    << QStringLiteral("a\\u000Ab.jpg");
        // The override is one character but three bytes in UTF-8. It must become a single
        // replacement character, which shows that the name is decoded before it is cleaned.
        QTest::newRow("right-to-left override")
            << QByteArray("c\u202Etxt.exe") << QStringLiteral("c\uFFFDtxt.exe") << QStringLiteral("c\\u202Etxt.exe");
        QTest::newRow("not UTF-8") << QByteArray("d\xff.jpg") << QStringLiteral("d\uFFFD.jpg")
                                   << QStringLiteral("d\\xFF.jpg");
        // The cell shows the tags as typed, while the tool tip escapes them, since Qt would
        // otherwise take such a tip for rich text and swallow the tags.
        QTest::newRow("markup") << QByteArray("<b>e</b>.jpg") << QStringLiteral("<b>e</b>.jpg")
                                << QStringLiteral("&lt;b&gt;e&lt;/b&gt;.jpg");
    }

    void namesShowOnOneLine()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        form->Append(PreviewModel::BatchOf({Row(name.toStdString(), kSaturday, kSaturday + 2)}));
        QCOMPARE(Cell(0, 0), shown);
        const QString toolTip = Table()->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        QVERIFY2(toolTip.contains(tip), qPrintable(toolTip));
        QVERIFY(!toolTip.contains(u'\n'));
    }

    // A path that does not fit gives up its folders first and keeps the
    // file's name, with its date, whole; widths are counted from the name's.
    void pathsKeepTheFileNameWhole_data()
    {
        // `beyondName` is in pixels and is added to the width of the file name, so the rows hold
        // in whatever font is used. An empty `kept` means that not even the name fits, and only
        // the two ends of the text are then checked.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("beyondName");
        QTest::addColumn<QString>("kept");
        const QString path = QStringLiteral("DCIM/100CANON/IMG_20240203_123456.jpg");
        QTest::newRow("fits") << path << 400 << path;
        QTest::newRow("the folders shortened") << path << 40 << QStringLiteral("/IMG_20240203_123456.jpg");
        QTest::newRow("no room for a folder") << path << -10 << QString();
        QTest::newRow("a name alone") << QStringLiteral("IMG_20240203_123456.jpg") << -10 << QString();
    }

    void pathsKeepTheFileNameWhole()
    {
        QFETCH(QString, path);
        QFETCH(int, beyondName);
        QFETCH(QString, kept);
        const QFontMetrics metrics = Table()->fontMetrics();
        // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole text is the name.
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        const int width = metrics.horizontalAdvance(name) + beyondName;
        const QString shown = PathElideDelegate::Elided(path, metrics, width);
        // Holds for every row: whatever is cut, the result must fit the width asked for.
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        if (kept == path) {
            QCOMPARE(shown, path);
            return;
        }
        QVERIFY2(shown.contains(u'…'), qPrintable(shown));
        QCOMPARE(shown.front(), path.front());
        // The ellipsis has to stand directly before the kept part, as in
        // "DC…/IMG_20240203_123456.jpg", so the cut lies in the folders alone. When the name
        // itself had to be cut, its last character must still be there.
        QVERIFY2(kept.isEmpty() ? shown.back() == path.back() : shown.endsWith(u'…' + kept), qPrintable(shown));
    }

    void endingCancels_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("complete");
        // Three ways out in two states give six rows; `when` keeps their names apart in the test
        // output.
        for (const bool complete : {false, true}) {
            const QByteArray when = complete ? ", read" : ", while reading";
            QTest::newRow("Esc" + when) << QStringLiteral("Esc") << complete;
            QTest::newRow("ｷｬﾝｾﾙ" + when) << QStringLiteral("button") << complete;
            QTest::newRow("close box" + when) << QStringLiteral("close") << complete;
        }
    }

    // Whichever way the window goes, Cancelled must come exactly once. A button that closes the
    // window could easily report twice, once for the click and once for the closing, so the count
    // is compared with 1 and not just with "some".
    void endingCancels()
    {
        QFETCH(QString, how);
        QFETCH(bool, complete);
        QSignalSpy cancelled(form, &TPreviewForm::Cancelled);
        QSignalSpy accepted(form, &TPreviewForm::Accepted);
        form->SetTotal(100);
        form->Append(PreviewModel::BatchOf(Rows(10, 10)));
        if (complete) {
            // The last argument continues the numbering at 10, so the two batches together make
            // the 100 files announced.
            form->Append(PreviewModel::BatchOf(Rows(90, 90, 10)));
            form->SetComplete();
        }
        if (how == "Esc") {
            QTest::keyClick(Table(), Qt::Key_Escape);
        } else if (how == "button") {
            QTest::mouseClick(Find<QPushButton>("CancelBitBtn"), Qt::LeftButton);
        } else {
            form->close();
        }
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(!form->isVisible());
    }

    // The table takes the arrow keys; Tab goes on to the buttons.
    void theTableIsKeyboardNavigable()
    {
        form->Append(PreviewModel::BatchOf(Rows(5, 5)));
        form->SetComplete();
        // Focus arrives through the event loop after the window is activated, hence the retrying
        // compare. The cast is there because QCOMPARE wants both sides to have the same type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Table()));
        Table()->setCurrentIndex(Table()->model()->index(0, 0));
        QTest::keyClick(Table(), Qt::Key_Down);
        QTest::keyClick(Table(), Qt::Key_Down);
        QCOMPARE(Table()->currentIndex().row(), 2);
        // Ctrl+End goes to the last of the five rows, index 4.
        QTest::keyClick(Table(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(Table()->currentIndex().row(), 4);
        QCOMPARE(NextTabStop(Table()), static_cast<QWidget*>(Find<QComboBox>("SortCombo")));
        QCOMPARE(NextTabStop(Find<QComboBox>("SortCombo")), static_cast<QWidget*>(Find<QCheckBox>("ChangesOnlyCheck")));
        // OK can be a stop here only because SetComplete has enabled it: a disabled button takes
        // no focus.
        QCOMPARE(NextTabStop(Find<QCheckBox>("ChangesOnlyCheck")), static_cast<QWidget*>(Ok()));
        QCOMPARE(NextTabStop(Ok()), static_cast<QWidget*>(Find<QPushButton>("CancelBitBtn")));
    }

    // The first row is current as soon as it is there: the table's focus
    // reads it, and the first Down goes to the second file.
    void theFirstRowIsCurrentAsItComes()
    {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Table()));
        form->SetTotal(5);
        form->Append(PreviewModel::BatchOf(Rows(2, 2)));
        QCOMPARE(Table()->currentIndex().row(), 0);
        form->Append(PreviewModel::BatchOf(Rows(3, 3, 2)));
        // A later batch must leave the current row alone, or a user moving through the list while
        // it fills would be thrown back.
        QCOMPARE(Table()->currentIndex().row(), 0);
        QTest::keyClick(Table(), Qt::Key_Down);
        QCOMPARE(Cell(Table()->currentIndex().row(), 0), QStringLiteral("IMG_1.jpg"));
    }

    // Each cell is read with its column's name: two times in a row are told
    // apart by ear, and a blank one is said.
    void cellsAreReadWithTheirColumns()
    {
        form->Append(
            PreviewModel::BatchOf({Row("a.jpg", kSaturday, kSaturday - 3600, PreviewSource::Shift),
                                   Row("b.jpg", std::nullopt, std::nullopt, PreviewSource::None, "読めません")}));
        // The table interface is what a screen reader walks through, so the texts are taken from
        // there and not from the model. File names are read bare; the other three columns put
        // their header first.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Table());
        QVERIFY(table != nullptr && table->tableInterface() != nullptr);
        const QStringList expected[] = {
            {"a.jpg", "現在の日時 2024/03/09 13:45:07", "新しい日時 2024/03/09 12:45:07", "取得元 ずらし"},
            {"b.jpg", "現在の日時 なし", "新しい日時 なし", "取得元 読めません"},
        };
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column) {
                QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
                QVERIFY(cell != nullptr);
                QCOMPARE(cell->text(QAccessible::Name), expected[row][column]);
            }
        }
    }

    // Sorted by any column from the keyboard (the box below the table) or by
    // a click on its header; list order again at the top of the box.
    void sortsByAnyColumn_data()
    {
        // `choice` is the index in the sort box: 0 is list order, 1 to 4 are the table's columns 0
        // to 3. The three files are timed so that the orders differ: current times give b, c, A,
        // new times give A, c, b.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("リストの順") << 0 << QStringList{"c.jpg", "A.jpg", "b.jpg"};
        QTest::newRow("名前") << 1 << QStringList{"A.jpg", "b.jpg", "c.jpg"};
        QTest::newRow("現在の日時") << 2 << QStringList{"b.jpg", "c.jpg", "A.jpg"};
        QTest::newRow("新しい日時") << 3 << QStringList{"A.jpg", "c.jpg", "b.jpg"};
        QTest::newRow("取得元") << 4 << QStringList{"A.jpg", "c.jpg", "b.jpg"};  // ties in list order
    }

    void sortsByAnyColumn()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, names);
        const std::int64_t t = kSaturday;
        form->Append(PreviewModel::BatchOf({Row("c.jpg", t + 1, t + 100, PreviewSource::Capture),
                                            Row("A.jpg", t + 2, t - 100, PreviewSource::FileName),
                                            Row("b.jpg", t, t + 200, PreviewSource::Capture)}));
        form->SetComplete();
        auto* sort = Find<QComboBox>("SortCombo");
        QCOMPARE(sort->count(), 5);
        QCOMPARE(sort->accessibleName(), QStringLiteral("並べ替え"));
        sort->setFocus();
        // One Down for each step from the top entry, so every sort on the way is applied in turn
        // before the wanted one.
        for (int i = 0; i < choice; ++i) {
            QTest::keyClick(sort, Qt::Key_Down);
        }
        QCOMPARE(sort->currentIndex(), choice);
        const auto shown = [this] {
            QStringList rows;
            for (int row = 0; row < Table()->model()->rowCount(); ++row) {
                rows << Cell(row, 0);
            }
            return rows;
        };
        QCOMPARE(shown(), names);
        // A click on the header of the first column shows in the box.
        QHeaderView* header = Table()->horizontalHeader();
        // A header receives its clicks on the viewport. Five pixels in from the left edge is
        // inside the first section.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(sort->currentIndex(), 1);
        // Just the number of rows is checked, not their order: in the 名前 row this column was
        // already the sorted one before the click.
        QCOMPARE(shown().size(), 3);
    }

    // Only the files that change, from the keyboard; OK still runs them all.
    void showsOnlyTheFilesThatChange()
    {
        form->SetTotal(5);
        form->Append(PreviewModel::BatchOf(Rows(5, 2)));
        form->SetComplete();
        auto* only = Find<QCheckBox>("ChangesOnlyCheck");
        only->setFocus();
        QTest::keyClick(only, Qt::Key_Space);
        QVERIFY(only->isChecked());
        QCOMPARE(Table()->model()->rowCount(), 2);
        // The table's own model has shrunk to 2 rows while the form's model keeps all 5. The
        // filter sits between them and takes nothing out of the list.
        QCOMPARE(form->Model->rowCount(), 5);
        QVERIFY(
            Table()->accessibleDescription().endsWith(QStringLiteral("変更するファイルだけ表示しています（2 個）。")));
        if (const QString dir = qEnvironmentVariable("FDC_SCREENSHOT_DIR"); !dir.isEmpty()) {
            Find<QComboBox>("SortCombo")->setCurrentIndex(3);  // by the new time
            QVERIFY(form->grab().save(dir + QStringLiteral("/preview-form-sorted-filtered.png")));
            // Back to list order, so the checks below see the same state whether or not a picture
            // was taken.
            Find<QComboBox>("SortCombo")->setCurrentIndex(0);
        }
        QTest::keyClick(only, Qt::Key_Space);
        QCOMPARE(Table()->model()->rowCount(), 5);
        QCOMPARE(Table()->accessibleDescription(),
                 QStringLiteral("2 個のファイルを変更し、3 個はそのままです。OK で変更できます。"));
    }

    // While the files are read the counts say so, and a reader is told how
    // far the reading has got every few seconds.
    void theCountsWhileReadingAreProvisional()
    {
        form->SetTotal(10);
        form->Append(PreviewModel::BatchOf(Rows(3, 2)));
        auto* summary = Find<QLabel>("SummaryLabel");
        QCOMPARE(summary->text(), QStringLiteral("（読み込み中）2 個のファイルを変更し、1 個はそのままです。"));
        // Looked up under the progress label, since the summary label has a notice of the same
        // name with another text.
        auto* notice = Find<QLabel>("ProgressLabel")->findChild<QWidget*>(QStringLiteral("StatusNotice"));
        QVERIFY(notice != nullptr);
        // The progress is spoken at intervals, so the wait is set to 8 seconds rather than left at
        // the shorter default of the macro.
        QTRY_COMPARE_WITH_TIMEOUT(notice->accessibleName(), QStringLiteral("読み込んでいます… 3 / 10"), 8000);
        // None of these seven changes: with the one from the first batch, 8 stay as they are and
        // the 2 changes remain.
        form->Append(PreviewModel::BatchOf(Rows(7, 0, 3)));
        form->SetComplete();
        QCOMPARE(summary->text(), QStringLiteral("2 個のファイルを変更し、8 個はそのままです。"));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(PreviewFormTest)
#include "PreviewFormTest.moc"
