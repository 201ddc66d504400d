#include "ui/browse/DirectoryError.h"

#include <cerrno>
#include <cstring>

namespace {

std::string Reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "アクセスが拒否されました。";
    case ENOENT:
        return "ディレクトリが見つかりません。";
    case ENOTDIR:
        return "ディレクトリではありません。";
    case ENAMETOOLONG:
        return "パスが長すぎます。";
    case EIO:
        return "入出力エラーが発生しました。";
    default:
        return std::strerror(error);
    }
}

}  // namespace

std::string DirectoryErrorMessage(const std::string& directory, int error)
{
    return "ディレクトリ " + directory + " を読み込めません。\n" + Reason(error);
}
