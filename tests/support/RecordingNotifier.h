#pragma once

#include "core/plans/UserNotifier.h"

#include <functional>
#include <string>
#include <vector>

// Keeps what would have been shown, so no test ever blocks on a message box.
class RecordingNotifier final : public UserNotifier {
public:
    std::vector<std::string> events;

    void WarningSound() override { events.emplace_back("beep"); }
    void ShowError(const std::string& message) override { events.push_back(message); }
    // A notice is told from an error by its first word; its names follow,
    // one a line.
    void ShowInformation(const std::string& message, const std::vector<std::string>& names) override
    {
        std::string entry = "information: " + message;
        for (const std::string& name : names) {
            entry += "\n" + name;
        }
        events.push_back(entry);
    }
    // A question is answered with answer, after onQuestion has run (the
    // window goes on meanwhile, as under a real question box).
    bool answer = false;
    std::function<void()> onQuestion;
    bool AskYesNo(const std::string& question) override
    {
        events.push_back("question: " + question);
        if (onQuestion) {
            onQuestion();
        }
        return answer;
    }
};
