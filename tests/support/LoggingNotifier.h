#pragma once

#include "core/UserNotifier.h"
#include "tests/support/FakePlatform.h"

// Writes what the user would see into the shared event log.
class LoggingNotifier final : public UserNotifier {
public:
    explicit LoggingNotifier(EventLog& log) : log_(log) {}
    void WarningSound() override { log_.push_back("beep"); }
    void ShowError(const std::string& message) override { log_.push_back("error " + message); }

private:
    EventLog& log_;
};
