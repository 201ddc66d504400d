// The folder tree's menu through the real window: a folder and every folder
// below it previewed as one, set as one, given back as one by Ctrl+Z, with
// the mask and the tree's hidden folders deciding which files take part.
#include "platform/PosixPlatform.h"
#include "tests/support/BuiltMediaModule.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/ActiveWindow.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/Main.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/preview/PreviewModel.h"
#include "ui/preview/TPreviewForm.h"
#include "ui/preview/TSummaryLine.h"
#include "ui/widgets/TStatusLine.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

constexpr time_t kOwn = 1'700'000'000;
constexpr long kOwnNs = 123'456'789;

}  // namespace

class FolderMenuTest : public QObject, public MainWindowFixture {
    Q_OBJECT

private:
    RecordingNotifier notifier;
    PosixPlatform posix{nullptr, BuiltMediaModule()};

    // The names below the test folder that the tree takes part in or not.
    const std::vector<std::string> files{"IMG_20240101_000000.jpg", "a/IMG_20240203_123456.jpg",
                                         "a/b/PXL_20240203_123456789.jpg", "a/b/DSC_0001.JPG",
                                         ".hidden/IMG_20200101_000000.jpg"};

    void MakeFile(const std::string& name)
    {
        const std::string path = PathOf(name);
        for (std::size_t slash = path.find('/', dir.size() + 1); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            ::mkdir(path.substr(0, slash).c_str(), 0755);
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const timespec times[2] = {{kOwn, 0}, {kOwn, kOwnNs}};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    bool Untouched(const std::string& name) const
    {
        const timespec time = MTimeOf(PathOf(name));
        return time.tv_sec == kOwn && time.tv_nsec == kOwnNs;
    }

    TPreviewForm* Preview() const { return MainForm->findChild<TPreviewForm*>(); }

    // Opens the tree's menu from the keyboard on the folder shown, and
    // picks an entry by its mnemonic (none: the menu's entries, closed).
    QStringList FromFolderMenu(Qt::Key mnemonic, bool menuKey = false)
    {
        QStringList seen;
        TDirectoryListBox* tree = MainForm->DirectoryListBox1;
        [&] { QVERIFY(MakeActive(MainForm)); }();
        tree->setFocus();
        QTimer::singleShot(0, [&seen, mnemonic] {
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QCOMPARE(menu->objectName(), QStringLiteral("FolderMenu"));
            QTRY_VERIFY(menu->activeAction() != nullptr);
            seen << menu->activeAction()->objectName();
            for (QAction* action : menu->actions()) {
                seen << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            if (mnemonic == Qt::Key_unknown) {
                menu->close();
            } else {
                QTest::keyClick(menu, mnemonic);
            }
        });
        if (menuKey) {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), tree->mapToGlobal(QPoint(0, 0)));
            QApplication::sendEvent(tree, &key);
        } else {
            QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
        }
        return seen;
    }

private slots:
    void init()
    {
        notifier.events.clear();
        MakeFolder();
        for (const std::string& name : files) {
            MakeFile(name);
        }
        OpenWindows(notifier, posix, posix);
    }

    void cleanup() { CloseWindows(); }

    void theMenuHasEveryEntryWithItsMnemonic_data()
    {
        QTest::addColumn<bool>("menuKey");
        QTest::newRow("Shift+F10") << false;
        QTest::newRow("the Menu key") << true;
    }

    void theMenuHasEveryEntryWithItsMnemonic()
    {
        QFETCH(bool, menuKey);
        QCOMPARE(FromFolderMenu(Qt::Key_unknown, menuKey),
                 (QStringList{"TreeCaptureTimeAction", "このフォルダ以下を撮影日時に合わせる(&E)",
                              "このフォルダ以下をファイル名の日時に合わせる(&N)", "このフォルダ以下の日時をずらす(&S)…",
                              "-", "元に戻す(&U)\tCtrl+Z"}));
    }

    // The files the mask admits in the folder and below, hidden folders only
    // as the tree shows them, in tree order (a folder's own files, then its
    // folders in name order); Ctrl+Z gives every one back to the nanosecond.
    void aTreeIsChangedAsOneAndGivenBackAsOne_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("status");
        QTest::newRow("every name, no hidden folder")
            << "*.*" << false
            << QStringList{"IMG_20240101_000000.jpg", "a/IMG_20240203_123456.jpg", "a/b/DSC_0001.JPG",
                           "a/b/PXL_20240203_123456789.jpg"}
            << "3 個のフォルダで、3 個のファイルの日付を変更しました。";
        QTest::newRow("Ctrl+H shows hidden folders")
            << "*.*" << true
            << QStringList{"IMG_20240101_000000.jpg", ".hidden/IMG_20200101_000000.jpg", "a/IMG_20240203_123456.jpg",
                           "a/b/DSC_0001.JPG", "a/b/PXL_20240203_123456789.jpg"}
            << "4 個のフォルダで、4 個のファイルの日付を変更しました。";
        QTest::newRow("the mask") << "IMG*" << false
                                  << QStringList{"IMG_20240101_000000.jpg", "a/IMG_20240203_123456.jpg"}
                                  << "2 個のフォルダで、2 個のファイルの日付を変更しました。";
    }

    void aTreeIsChangedAsOneAndGivenBackAsOne()
    {
        QFETCH(QString, mask);
        QFETCH(bool, hidden);
        QFETCH(QStringList, rows);
        QFETCH(QString, status);
        MainForm->Edit1->setText(mask);
        QTest::keyClick(MainForm->Edit1, Qt::Key_Return);
        if (hidden) {
            MainForm->DirectoryListBox1->setFocus();
            QTest::keyClick(MainForm->DirectoryListBox1, Qt::Key_H, Qt::ControlModifier);
        }
        WaitUntilRead();
        FromFolderMenu(Qt::Key_N);
        QTRY_VERIFY(Preview() != nullptr && Preview()->Complete());
        QStringList shown;
        for (int row = 0; row < Preview()->Model->rowCount(); ++row) {
            shown << Preview()->Model->index(row, PreviewModel::NameColumn).data().toString();
        }
        QCOMPARE(shown, rows);
        QVERIFY2(Preview()->SummaryLabel->text().contains(QStringLiteral("個のフォルダ：")),
                 qPrintable(Preview()->SummaryLabel->text()));
        QTest::keyClick(Preview(), Qt::Key_Return);
        QTRY_COMPARE(MainForm->StatusLine->Text(), status);
        QCOMPARE(MTimeOf(PathOf("a/b/PXL_20240203_123456789.jpg")).tv_nsec, mask == "*.*" ? 789'000'000L : kOwnNs);
        QVERIFY(Untouched("a/b/DSC_0001.JPG"));  // a counter is no date
        QCOMPARE(Untouched(".hidden/IMG_20200101_000000.jpg"), !hidden);
        QVERIFY(!Untouched("a/IMG_20240203_123456.jpg"));

        QVERIFY(MakeActive(MainForm));
        QTest::keyClick(MainForm->DirectoryListBox1, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(MainForm->StatusLine->Text().endsWith(QStringLiteral("ファイルを元に戻しました。")));
        for (const std::string& name : files) {
            QVERIFY2(Untouched(name), name.c_str());
        }
        QVERIFY(notifier.events.empty());
    }
};

QTEST_MAIN(FolderMenuTest)
#include "FolderMenuTest.moc"
