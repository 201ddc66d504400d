#pragma once

#include "core/plans/UserNotifier.h"

#include <QMessageBox>
#include <QPointer>

// The program's message boxes and the system's warning sound: errors with
// the critical icon and the caption "ｴﾗｰ", notices with the information icon
// and the program's own caption, each with one "OK" button; questions with
// the question icon, the program's caption, "はい" and "いいえ".
class MessageBoxNotifier final : public UserNotifier {
public:
    void WarningSound() override;
    void ShowError(const std::string& message) override;
    void ShowInformation(const std::string& message, const std::vector<std::string>& names) override;
    bool AskYesNo(const std::string& question) override;
    void WithdrawQuestion() override;

private:
    QPointer<QMessageBox> question_;
};
