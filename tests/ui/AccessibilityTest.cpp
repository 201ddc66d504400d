#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DateSet.h"
#include "ui/Main.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/browse/TFileListBox.h"

#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What a screen reader is told beyond what Qt tells on its own: whole field
// values, the file list as a table it need not walk, and the texts that
// describe the windows. (The row told as the focus arrives needs a real
// accessibility bridge: run-orca-path.sh hears it.)
class AccessibilityTest : public QObject, private MainWindowFixture {
    Q_OBJECT

    RecordingNotifier notifier;
    PosixPlatform posix;

private slots:
    void init()
    {
        MakeFolder();
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        QCOMPARE(::mkdir(PathOf("sub").c_str(), 0755), 0);
        OpenWindows(notifier, posix, posix);
    }

    void cleanup() { CloseWindows(); }

    // Qt 6.4 answers an empty run at every offset, and Orca, joining runs,
    // reads 2026 as 202.
    void aFieldsTextIsOneAttributeRunAndReadWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("mask") << QStringLiteral("Edit1") << QStringLiteral("*.*");
        QTest::newRow("year") << QStringLiteral("EditY") << QStringLiteral("2026");
        QTest::newRow("empty") << QStringLiteral("EditS") << QString();
    }
    void aFieldsTextIsOneAttributeRunAndReadWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        auto* edit = MainForm->window()->findChild<QLineEdit*>(field);
        if (edit == nullptr) {
            edit = DateSetForm->findChild<QLineEdit*>(field);
        }
        QVERIFY(edit != nullptr);
        edit->setText(text);
        edit->selectAll();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QVERIFY(iface != nullptr && iface->textInterface() != nullptr);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QAccessibleTextInterface* textOf = iface->textInterface();
        QCOMPARE(textOf->text(0, textOf->characterCount()), text);
        QCOMPARE(iface->text(QAccessible::Value), text);
        for (int offset = 0; offset <= text.size(); ++offset) {
            int start = -1;
            int end = -1;
            textOf->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, int(text.size()));
        }
        int start = -1;
        int end = -1;
        textOf->selection(0, &start, &end);
        QCOMPARE(end - start, int(text.size()));
    }

    // A table tells its size at once; Orca walks every row of a list to count it.
    void theFileListIsATableOfOneColumnWithoutHeaders()
    {
        TFileListBox* list = MainForm->FileListBox1;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
        QCOMPARE(iface->role(), QAccessible::Table);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("ファイル"));
        QAccessibleTableInterface* table = iface->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(iface->childCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QAccessibleInterface* cell = iface->child(row);
            QVERIFY(cell != nullptr);
            QCOMPARE(cell, table->cellAt(row, 0));
            QCOMPARE(iface->indexOfChild(cell), row);
            QCOMPARE(cell->parent(), iface);
            QCOMPARE(cell->text(QAccessible::Name),
                     list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
            QVERIFY(cell->tableCellInterface()->columnHeaderCells().isEmpty());
        }
        list->selectAll();
        QCOMPARE(table->selectedRowCount(), 3);
        QVERIFY(iface->child(1)->state().selected);
    }

    // Read with the window as it opens, and with the year field as the
    // dialog opens on it.
    void theInstructionAndTheDialogsHeaderDescribeWhereTheFocusArrives()
    {
        QCOMPARE(QAccessible::queryAccessibleInterface(MainForm)->text(QAccessible::Description),
                 QStringLiteral("日付を変更したいﾌｧｲﾙを選択して変更ﾎﾞﾀﾝを押してください。"));
        DateSetForm->SetHeaderText("これは現在の日付と時間です。");
        auto* year = DateSetForm->findChild<QLineEdit*>(QStringLiteral("EditY"));
        QCOMPARE(QAccessible::queryAccessibleInterface(year)->text(QAccessible::Description),
                 QStringLiteral("これは現在の日付と時間です。"));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
