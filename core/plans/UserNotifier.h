#pragma once

#include <string>
#include <vector>

// How the change command reaches the user besides the dialog.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;

    virtual void WarningSound() = 0;
    // A modal error box; returns when the user has acknowledged it.
    virtual void ShowError(const std::string& message) = 0;
    // A modal notice that is no error: a sentence, then the names it is
    // about, one to a line as a list (names are raw bytes from the file
    // system). Returns when the user has acknowledged it.
    virtual void ShowInformation(const std::string& message, const std::vector<std::string>& names) = 0;
    // A modal question answered with "はい" or "いいえ", "いいえ" the
    // default; true for "はい".
    virtual bool AskYesNo(const std::string& question) = 0;
    // Takes back the question showing, if any, as if answered "いいえ": what
    // it asked about has ended meanwhile.
    virtual void WithdrawQuestion() {}
};
