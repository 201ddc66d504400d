#pragma once

#include "core/UserNotifier.h"

class QWidget;

// The program's error box (critical icon, caption "ｴﾗｰ", one "OK" button)
// and the system's warning sound.
class MessageBoxNotifier final : public UserNotifier {
public:
    void WarningSound() override;
    void ShowError(const std::string& message) override;
};
