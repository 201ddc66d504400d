/*
 * Checks the folder tree's model over a session that either answers each read with fixed
 * subfolders or has its reads held at a gate. A test opens a folder in the session, and the model
 * follows: the folders on the path become a chain of single children, and the subfolders hang
 * below the last. The real folders on disk matter just to the gated test. Indexes are fetched
 * again after the session changes, as a model may rebuild its rows then.
 */
#include "ui/browse/FolderTreeModel.h"
#include "tests/ui/FolderAnswer.h"
#include "tests/ui/ReadGate.h"
#include "ui/browse/BrowsingSession.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

class FolderTreeModelTest : public QObject {
    Q_OBJECT

private:
    // Opens directory in a session whose folders hold subfolders, and waits
    // until the tree has them.
    static void OpenAndWait(BrowsingSession& session, const std::string& directory)
    {
        // Open returns before the answer is in; the tree has the subfolders once nothing is being
        // read and no folder is pending.
        session.Open({directory});
        QTRY_VERIFY(!session.IsReading() && !session.IsFolderPending());
    }

private slots:
    void holdsThePathAndTheSubfolders_data()
    {
        QTest::addColumn<QByteArray>("directory");
        QTest::addColumn<QStringList>("path");  // the folders shown, root first
        QTest::addColumn<QByteArray>("firstChildPath");
        QTest::newRow("root") << QByteArray("/") << QStringList{"/"} << QByteArray("/.cache");
        QTest::newRow("one down") << QByteArray("/home") << QStringList{"/", "home"} << QByteArray("/home/.cache");
        // Empty parts between slashes make no level of their own, but the path handed back keeps
        // the doubled slash as it was given.
        QTest::newRow("deep, doubled slashes")
            << QByteArray("/a//b/c") << QStringList{"/", "a", "b", "c"} << QByteArray("/a//b/c/.cache");
        // The two bytes are not valid UTF-8 and show as one U+FFFD each, while the path keeps the
        // bytes themselves: made from the shown text, it would name another folder.
        QTest::newRow("not UTF-8") << QByteArray("/\x93\xfa") << QStringList{"/", QStringLiteral("\uFFFD\uFFFD")}
                                   << QByteArray("/\x93\xfa/.cache");
    }

    void holdsThePathAndTheSubfolders()
    {
        QFETCH(QByteArray, directory);
        QFETCH(QStringList, path);
        QFETCH(QByteArray, firstChildPath);
        BrowsingSession session(AnswerEveryFolderWith(NameList{".cache", "Documents", "music", "\x93\xfa\x95\x74"}));
        FolderTreeModel model(session);
        // Checks the model's structure and signals by itself at each change, and reports breaches
        // as failures of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        OpenAndWait(session, directory.toStdString());

        // The path: each folder open, the only child of the one above it.
        const std::vector<QModelIndex> open = model.OpenFolders();
        QCOMPARE(static_cast<int>(open.size()), path.size());
        QCOMPARE(model.rowCount(), 1);
        // An invalid index stands for the parent of the root; each turn of the loop then makes the
        // folder just checked the parent of the next.
        QModelIndex expectedParent;
        for (int level = 0; level < path.size(); ++level) {
            const QModelIndex folder = open[static_cast<std::size_t>(level)];
            QCOMPARE(folder.data().toString(), path[level]);
            QCOMPARE(folder.parent(), expectedParent);
            QCOMPARE(model.index(0, 0, expectedParent), folder);
            QCOMPARE(model.Level(folder), level);
            QCOMPARE(folder.data(FolderTreeModel::kLevelRole).toInt(), level);
            QCOMPARE(folder.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("階層 %1").arg(level + 1));
            expectedParent = folder;
        }
        QCOMPARE(model.CurrentFolder(), open.back());
        QCOMPARE(QByteArray::fromStdString(model.PathOf(open.back())), directory);

        // The subfolders: hidden ones left out until asked for, closed, one level down.
        const QModelIndex current = model.CurrentFolder();
        // Four subfolders were given; .cache is left out.
        QCOMPARE(model.rowCount(current), 3);
        QCOMPARE(model.index(0, 0, current).data().toString(), QStringLiteral("Documents"));
        // The bytes 93 fa 95 74 end in a plain ASCII t, so three replacement characters and a t
        // are shown.
        QCOMPARE(model.index(2, 0, current).data().toString(), QStringLiteral("\uFFFD\uFFFD\uFFFDt"));
        QCOMPARE(model.Level(model.index(0, 0, current)), path.size());
        // A closed folder says it has children while it has no rows, so a view can offer to open
        // it before it has been read.
        QVERIFY(model.hasChildren(model.index(0, 0, current)));
        QCOMPARE(model.rowCount(model.index(0, 0, current)), 0);
        session.SetShowHidden(true);
        const QModelIndex shownCurrent = model.CurrentFolder();
        QCOMPARE(model.rowCount(shownCurrent), 4);
        QCOMPARE(QByteArray::fromStdString(model.PathOf(model.index(0, 0, shownCurrent))), firstChildPath);
        QCOMPARE(model.PathOf(model.index(3, 0, shownCurrent)).back(), '\x74');
    }

    void namesAreShownAsTextAndTipsAsEscapedText()
    {
        BrowsingSession session(AnswerEveryFolderWith(NameList{"<b>bold", "a\nb"}));
        FolderTreeModel model(session);
        OpenAndWait(session, "/tmp");
        const QModelIndex bold = model.index(0, 0, model.CurrentFolder());
        QCOMPARE(bold.data().toString(), QStringLiteral("<b>bold"));
        QVERIFY(bold.data(Qt::ToolTipRole).toString().contains(QStringLiteral("&lt;b&gt;bold")));
        QCOMPARE(model.index(1, 0, model.CurrentFolder()).data().toString(), QStringLiteral("a\uFFFDb"));
    }

    // A folder whose read is still out shows at once, down the path to it,
    // with no subfolders yet: the folders above it can be opened meanwhile.
    void followsTheSessionToAFolderBeforeItIsRead()
    {
        QTemporaryDir temp;
        char resolved[PATH_MAX];
        // The expected paths are built from the resolved folder, so they hold even if the
        // temporary folder lies behind a symbolic link.
        QVERIFY(::realpath(QFile::encodeName(temp.path()).constData(), resolved) != nullptr);
        const std::string root = resolved;
        const std::string held = root + "/slow/held";
        QCOMPARE(::mkdir((root + "/slow").c_str(), 0755), 0);
        QCOMPARE(::mkdir(held.c_str(), 0755), 0);
        QCOMPARE(::mkdir((held + "/inner").c_str(), 0755), 0);
        ReadGate gate;
        // Has to come before Open, or the read could be answered at once and the state in between
        // never seen.
        gate.Hold(held);
        BrowsingSession session(gate.Function());
        FolderTreeModel model(session);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        session.Open({held});
        // No waiting here: the model has to know the path as soon as Open returns.
        QCOMPARE(model.PathOf(model.CurrentFolder()), held);
        const std::vector<QModelIndex> open = model.OpenFolders();
        QVERIFY(open.size() >= 3);
        QCOMPARE(model.PathOf(open[open.size() - 2]), root + "/slow");
        QCOMPARE(model.rowCount(model.CurrentFolder()), 0);

        gate.Release(held);
        QTRY_COMPARE(model.rowCount(model.CurrentFolder()), 1);
        QCOMPARE(model.index(0, 0, model.CurrentFolder()).data().toString(), QStringLiteral("inner"));
    }

    void anEmptyModelHasNoRows()
    {
        // No folder was opened in this session, so not even the root is shown.
        BrowsingSession session;
        FolderTreeModel model(session);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.OpenFolders().empty());
        QVERIFY(!model.CurrentFolder().isValid());
    }
};

QTEST_MAIN(FolderTreeModelTest)
#include "FolderTreeModelTest.moc"
