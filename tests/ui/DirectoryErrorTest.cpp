// A folder that cannot be read is reported in Japanese, whatever the reason.
#include "ui/browse/DirectoryError.h"
#include "ui/browse/FolderReader.h"

#include <QtTest>

#include <cerrno>

class DirectoryErrorTest : public QObject {
    Q_OBJECT

private slots:
    void namesTheReasonInJapanese_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        // The texts are UTF-8 bytes and become QString only when the row is made. EXFULL covers a
        // number with no sentence of its own: the message then carries the number, 54 on Linux,
        // and still no English.
        const std::pair<int, const char*> rows[] = {
            {EACCES, "アクセスが拒否されました。"},
            {EPERM, "アクセスが拒否されました。"},
            {ENOENT, "フォルダが見つかりません。"},
            {ENOTDIR, "フォルダではありません。"},
            {ENAMETOOLONG, "パスが長すぎます。"},
            {ELOOP, "シンボリックリンクがループしているか、たどる段数が多すぎます。"},
            {EIO, "入出力エラーが発生しました。"},
            {ENOTCONN, "接続先との接続が切れています。"},
            {ESTALE, "ネットワーク上のフォルダが無効になりました。開き直してください。"},
            {ETIMEDOUT, "接続先が時間内に応答しませんでした。"},
            {EHOSTDOWN, "接続先のコンピュータに到達できません。"},
            {ECONNABORTED, "接続が切断されました。"},
            {EMFILE, "開いているファイルが多すぎます。"},
            {ENFILE, "開いているファイルが多すぎます。"},
            {ENOMEM, "メモリが足りません。"},
            {EOVERFLOW, "値が大きすぎて扱えません。"},
            {ENOMEDIUM, "メディアが入っていません。"},
            {EUCLEAN, "ファイルシステムが壊れています。"},
            {EXFULL, "エラーが発生しました（エラー番号 54）。"},
        };
        // Each row is named by its number, so EACCES and EPERM stay apart in the test's output
        // although they share one sentence, as do EMFILE and ENFILE.
        for (const auto& [error, reason] : rows) {
            QTest::newRow(qPrintable(QString::number(error))) << error << QString::fromUtf8(reason);
        }
    }

    void namesTheReasonInJapanese()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        // The folder's name is not ASCII, so this also shows that its UTF-8 bytes reach the
        // message unharmed.
        const std::string message = DirectoryErrorMessage("/mnt/共有/a", error);
        QCOMPARE(QString::fromStdString(message), QStringLiteral("フォルダ/mnt/共有/aを読み込めません。\n") + reason);
    }

    // No error number, known or not, shows the C library's English.
    void neverFallsBackToEnglish()
    {
        for (int error = 1; error < 140; ++error) {
            const QString message = QString::fromStdString(DirectoryErrorMessage("/a", error));
            // Takes what follows the first line break. The path "/a" on the first line has a Latin
            // letter of its own and would fail the check below.
            const QString reason = message.section('\n', 1);
            for (const QChar c : reason) {
                QVERIFY2(!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z'), qPrintable(message));
            }
        }
    }

    // The folder's name stays on the message's first line, in its order.
    void keepsAHostileFolderNameOnItsLine()
    {
        // The line break and the three bytes of U+202E, which would turn the text's direction,
        // each become one U+FFFD, so the message keeps exactly two lines.
        const QString message = QString::fromStdString(DirectoryErrorMessage("/tmp/a\nb\xe2\x80\xae", EIO));
        QCOMPARE(message,
                 QStringLiteral("フォルダ/tmp/a\uFFFDb\uFFFDを読み込めません。\n入出力エラーが発生しました。"));
    }

    // A folder shown that has gone says which folder shows instead; one whose
    // volume was unmounted says that.
    void aFolderShownThatHasGoneSaysWhatShowsInstead()
    {
        // The fields are the folder that failed, its error, the folder shown instead and whether
        // its volume was unmounted.
        const FolderFailure gone{"/media/usb/photos", ENOENT, "/media", false};
        QCOMPARE(QString::fromStdString(DirectoryErrorMessage(gone)),
                 QStringLiteral("フォルダ/media/usb/photosを読み込めません。\nフォルダが見つかりません。\n"
                                "代わりにフォルダ/mediaを表示します。"));
        // With the last field true the error is 0 and no reason is printed; both paths are the
        // same, since the mount point itself is still there to show.
        const FolderFailure unmounted{"/mnt/disk", 0, "/mnt/disk", true};
        QCOMPARE(QString::fromStdString(DirectoryErrorMessage(unmounted)),
                 QStringLiteral("フォルダ/mnt/diskにあったドライブは取り外されました。\n"
                                "いまのフォルダ/mnt/diskを表示します。"));
    }
};

// The messages are made from plain strings, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(DirectoryErrorTest)
#include "DirectoryErrorTest.moc"
