/*
 * Turns a failed folder read into the Japanese text shown to the user. An errno value is mapped to
 * one sentence, which the two-argument overload puts on a second line below the folder's name. The
 * overload for a FolderFailure builds on that one and adds the folder shown instead, except for a
 * removed volume, which has its own wording and no errno reason.
 */
#include "ui/browse/DirectoryError.h"

#include "core/names/OneLineName.h"
#include "ui/browse/FolderReader.h"

#include <cerrno>

namespace {

// Japanese for what a folder read meets on local disks, removable media and
// network shares; anything else says its number.
std::string Reason(int error)
{
    // EWOULDBLOCK and ENOTSUP equal EAGAIN and EOPNOTSUPP on Linux, so a case for either would be
    // a duplicate and not compile.
    switch (error) {
    case EACCES:
    case EPERM:
        return "アクセスが拒否されました。";
    case ENOENT:
        return "フォルダが見つかりません。";
    case ENOTDIR:
        return "フォルダではありません。";
    case ENAMETOOLONG:
        return "パスが長すぎます。";
    case ELOOP:
        return "シンボリックリンクがループしているか、たどる段数が多すぎます。";
    case EIO:
        return "入出力エラーが発生しました。";
    case EREMOTEIO:
        return "接続先で入出力エラーが発生しました。";
    case ENOTCONN:
        return "接続先との接続が切れています。";
    case ESTALE:
        return "ネットワーク上のフォルダが無効になりました。開き直してください。";
    case ETIMEDOUT:
        return "接続先が時間内に応答しませんでした。";
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return "接続先のコンピュータに到達できません。";
    case ENETDOWN:
    case ENETUNREACH:
        return "ネットワークに接続できません。";
    case ECONNABORTED:
    case ECONNRESET:
        return "接続が切断されました。";
    case ECONNREFUSED:
        return "接続が拒否されました。";
    case EMFILE:
    case ENFILE:
        return "開いているファイルが多すぎます。";
    case ENOMEM:
        return "メモリが足りません。";
    case EOVERFLOW:
        return "値が大きすぎて扱えません。";
    case ENODEV:
    case ENXIO:
        return "デバイスが見つかりません。";
    case ENOMEDIUM:
        return "メディアが入っていません。";
    case EBUSY:
        return "デバイスが使用中です。";
    case EINTR:
        return "読み込みが中断されました。";
    case EAGAIN:
        return "一時的に読み込めません。もう一度試してください。";
    case EINVAL:
        return "このフォルダはこの方法では読み込めません。";
    case EUCLEAN:
        return "ファイルシステムが壊れています。";
    case ENOSYS:
    case EOPNOTSUPP:
        return "この操作はファイルシステムが対応していません。";
    default:
        return "エラーが発生しました（エラー番号 " + std::to_string(error) + "）。";
    }
}

}  // namespace

std::string DirectoryErrorMessage(const std::string& directory, int error)
{
    return "フォルダ" + OneLineName(directory) + "を読み込めません。\n" + Reason(error);
}

std::string DirectoryErrorMessage(const FolderFailure& failure)
{
    // Tested first because BrowsingSession reports a removed volume with error 0, which would
    // otherwise end as "エラー番号 0". The folder is named twice: the path stays the same, only the
    // volume under it has changed.
    if (failure.volumeRemoved) {
        return "フォルダ" + OneLineName(failure.directory) + "にあったドライブは取り外されました。\n" +
               "いまのフォルダ" + OneLineName(failure.directory) + "を表示します。";
    }
    std::string message = DirectoryErrorMessage(failure.directory, failure.error);
    // Empty when no other folder took its place, for example when not even the root could be read.
    if (!failure.shownInstead.empty()) {
        message += "\n代わりにフォルダ" + OneLineName(failure.shownInstead) + "を表示します。";
    }
    return message;
}
