#pragma once

// A date and time as civil fields, without a zone: a local time, or a
// wall-clock reading as a file records it. Kept exact on purpose: no
// floating day counts, so no rounding can move a second.
struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};
