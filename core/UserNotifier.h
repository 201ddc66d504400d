#pragma once

#include <string>

// How the change command reaches the user besides the dialog.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;

    virtual void WarningSound() = 0;
    // A modal error box; returns when the user has acknowledged it.
    virtual void ShowError(const std::string& message) = 0;
};
