#pragma once

// The texts the change command and its runs show. The two open failures
// differ on purpose: full-width before the dialog, half-width after it.
inline constexpr char kCurrentTimeHeader[] = "これは現在の日付と時間です。";
inline constexpr char kReadOpenFailedPrefix[] = "読み込みファイル";
inline constexpr char kReadOpenFailedSuffix[] = "がオープンできません。";
inline constexpr char kDateReadFailed[] = "日付が取得できません。";
inline constexpr char kWriteOpenFailedPrefix[] = "ﾌｧｲﾙ";
inline constexpr char kWriteOpenFailedSuffix[] = "がｵｰﾌﾟﾝできません。";
inline constexpr char kDateSetFailed[] = "日付がｾｯﾄできません。";
inline constexpr char kSkippedHeader[] = "次のファイルは、なくなったか開けないか\n日付をセットできなかったため、\n元に"
                                         "戻しませんでした。Ctrl+Z でもう一度試せます。";
inline constexpr char kReplacedSinceHeader[] =
    "次のファイルは、選んだあとで\nほかのプログラムが変えたか置き換えたため、\n変更しませんでした。";
inline constexpr char kChangedSinceHeader[] =
    "次のファイルは、変更のあとで\nほかのプログラムが日付を変えたため、\n元に戻しませんでした。";
