#include "ui/run/RunSummary.h"

#include "ui/widgets/DisplayName.h"

#include <QLocale>

namespace RunSummary {

namespace {

QString Count(std::size_t count)
{
    // The locale is fixed, so 1234567 reads "1,234,567" whatever the system's own settings are.
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(static_cast<qulonglong>(count));
}

}  // namespace

QString Completed(Kind kind, std::size_t done)
{
    return kind == Kind::Change ? QStringLiteral("%1 個のファイルの日付を変更しました。").arg(Count(done))
                                : QStringLiteral("%1 個のファイルを元に戻しました。").arg(Count(done));
}

QString Restored(std::size_t restored, std::size_t changedSince, std::size_t skipped)
{
    QString text = QStringLiteral("%1 個のファイルを元に戻しました。").arg(Count(restored));
    // A zero count drops its sentence: 5 restored, 0 changed since and 2 skipped give the first
    // and last sentences only.
    if (changedSince > 0) {
        text += QStringLiteral("%1 個はほかのプログラムが変えていたため、そのままです。").arg(Count(changedSince));
    }
    if (skipped > 0) {
        text += QStringLiteral("%1 個は戻せませんでした（Ctrl+Z でもう一度試せます）。").arg(Count(skipped));
    }
    return text;
}

QString Stopped(Kind kind, std::size_t done, std::size_t total)
{
    const QString verb = kind == Kind::Change ? QStringLiteral("変更して") : QStringLiteral("元に戻して");
    return QStringLiteral("%1 個中 %2 個のファイルを%3中止しました。").arg(Count(total), Count(done), verb);
}

QString Failed(Kind kind, std::size_t done, std::size_t total, std::string_view name)
{
    const QString verb = kind == Kind::Change ? QStringLiteral("変更し") : QStringLiteral("元に戻し");
    // All four values go into one arg call, which substitutes in a single pass: a file name
    // containing "%1" stays as it is, where chained calls would replace inside it.
    return QStringLiteral("%1 個中 %2 個のファイルを%3、「%4」で止まりました。")
        .arg(Count(total), Count(done), verb, DisplayName(name));
}

QString FailedLeftChanged(Kind kind, std::size_t done, std::size_t total, std::string_view name)
{
    return Failed(kind, done, total, name) +
           QStringLiteral("「%1」は別の日時になりました（Ctrl+Z で戻せます）。").arg(DisplayName(name));
}

QString BeyondVolume()
{
    return QStringLiteral("この日時はこのドライブに保存できないため、どのファイルも変更していません。");
}

QString Abandoned(Kind kind, std::size_t done, std::size_t total, std::string_view name)
{
    return Stopped(kind, done, total) +
           QStringLiteral("「%1」は応答がなく、日付が変わったかどうか分かりません。").arg(DisplayName(name));
}

QString InFolders(std::size_t folders, const QString& account)
{
    return folders > 1 ? QStringLiteral("%1 個のフォルダで、").arg(Count(folders)) + account : account;
}

QString NothingToUndo()
{
    return QStringLiteral("元に戻す変更はありません。");
}

QString NothingChanged()
{
    return QStringLiteral("日付は変わりませんでした。");
}

QString StartValueCancelled()
{
    return QStringLiteral("日付の読み込みを中止しました。");
}

}  // namespace RunSummary
