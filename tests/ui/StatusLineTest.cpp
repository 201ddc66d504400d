#include "ui/widgets/TStatusLine.h"

#include <QtTest>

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
    void staysOnOnePlainLine()
    {
        QFETCH(QString, text);
        QWidget parent;
        TStatusLine line({0, 0, 400, 30}, &parent);
        line.SetText(text);
        QCOMPARE(line.textFormat(), Qt::PlainText);
        QVERIFY(!line.Text().contains(u'\n') && !line.Text().contains(u'\r'));
        QVERIFY(!line.Text().contains(QChar::LineSeparator) && !line.Text().contains(QChar::ParagraphSeparator));
        QCOMPARE(line.Text().size(), text.size());
        QCOMPARE(line.accessibleName(), line.Text());
    }

    void longTextIsShortenedAndWholeInTheToolTip()
    {
        QWidget parent;
        TStatusLine line({0, 0, 120, 30}, &parent);
        const QString text = QStringLiteral("80,000 個中 50,793 個のファイルを変更して中止しました。");
        line.SetText(text);
        QVERIFY(line.text().endsWith(QChar(0x2026)));
        QCOMPARE(line.text().count(u'\n'), 1);
        QVERIFY(line.toolTip().contains(QStringLiteral("50,793")));
        QCOMPARE(line.accessibleName(), text);

        parent.show();
        line.resize(1000, 30);
        QCOMPARE(line.text(), text);
        QVERIFY(line.toolTip().isEmpty());
    }
};

QTEST_MAIN(StatusLineTest)
#include "StatusLineTest.moc"
