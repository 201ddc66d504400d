/*
 * Turns each call to the user into one string in an EventLog the test owns, which must outlive the
 * notifier. Given the log a FakePlatform writes to, messages and file events share one order.
 */
#pragma once

#include "core/plans/UserNotifier.h"
#include "tests/support/FakePlatform.h"

// Writes what the user would see into the shared event log.
class LoggingNotifier final : public UserNotifier {
public:
    explicit LoggingNotifier(EventLog& log) : log_(log) {}
    void WarningSound() override { log_.push_back("beep"); }
    void ShowError(const std::string& message) override { log_.push_back("error " + message); }
    void ShowInformation(const std::string& message, const std::vector<std::string>& names) override
    {
        // One entry however many names: "m" with a and b becomes "information m\n- a\n- b".
        std::string entry = "information " + message;
        for (const std::string& name : names) {
            entry += "\n- " + name;
        }
        log_.push_back(entry);
    }
    // Always "いいえ", the default.
    bool AskYesNo(const std::string& question) override
    {
        log_.push_back("question " + question);
        return false;
    }

private:
    EventLog& log_;
};
