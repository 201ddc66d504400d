#pragma once

#include "core/dates/DateDialog.h"

#include <functional>
#include <map>
#include <string>

// The date dialog for tests: keeps what it is shown, runs whileOpen as if the
// user took a while, and ends with result and dateTimeText as if typed.
class FakeDateDialog final : public DateDialog {
public:
    std::string header;
    std::map<DateField, std::string> fields;
    int result = kModalResultOk;
    std::string dateTimeText = "2024/05/06 12:34:57";
    std::function<void()> whileOpen;
    bool shown = false;

    void SetHeaderText(const std::string& text) override { header = text; }
    void SetFieldText(DateField field, const std::string& text) override { fields[field] = text; }
    int ShowModal() override
    {
        shown = true;
        if (whileOpen) {
            whileOpen();
        }
        return result;
    }
    std::string DateTimeText() const override { return dateTimeText; }

    // The six fields as "yyyy/mm/dd hh:nn:ss".
    std::string Fields() const
    {
        return fields.at(DateField::Year) + "/" + fields.at(DateField::Month) + "/" + fields.at(DateField::Day) + " " +
               fields.at(DateField::Hour) + ":" + fields.at(DateField::Minute) + ":" + fields.at(DateField::Second);
    }
};
