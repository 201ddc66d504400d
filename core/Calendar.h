#pragma once

#include <cstdint>

// Proleptic Gregorian calendar, exact integer arithmetic.
// Valid for years -32767..32767; the program itself only needs 1..9999.

bool IsLeapYear(int year);

// Days in the given month (1..12) of the given year; 0 for a month out of range.
int DaysInMonth(int year, int month);

bool IsValidDate(int year, int month, int day);

struct CivilDate {
    int year;
    int month;  // 1..12
    int day;    // 1..31
};

// Days since 1970-01-01 (negative before it). Howard Hinnant's days_from_civil.
std::int64_t DaysFromCivil(int year, int month, int day);

// Inverse of DaysFromCivil.
CivilDate CivilFromDays(std::int64_t days);
