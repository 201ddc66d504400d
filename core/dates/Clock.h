#pragma once

#include "core/dates/DateTime.h"

// The current local date and time: all the date dialog needs of the system.
class Clock {
public:
    virtual ~Clock() = default;

    // Local date and time, with milliseconds.
    virtual DateTime Now() = 0;
};
