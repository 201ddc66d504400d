#pragma once

#include <string>

enum class DateField { Year, Month, Day, Hour, Minute, Second };

inline constexpr int kModalResultOk = 1;
inline constexpr int kModalResultCancel = 2;

// What the change command needs of the date setting dialog.
class DateDialog {
public:
    virtual ~DateDialog() = default;

    // The header line (Label1): a file path or a note.
    virtual void SetHeaderText(const std::string& text) = 0;
    virtual void SetFieldText(DateField field, const std::string& text) = 0;
    // Runs the dialog modally; kModalResultOk when an entry was confirmed.
    virtual int ShowModal() = 0;
    // The confirmed date-time text (DateTimeLabel), valid after kModalResultOk.
    virtual std::string DateTimeText() const = 0;
};
