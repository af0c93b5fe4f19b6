// Where a Language keeps its tables in its page.
//
//   0        8           10               12          1292    1548    1804
//   | header | table set | sort direction | collation | lower | upper |
//   1804         2044           2092      2100           2110             2114         2118
//   | long months | short months | AM, PM | number marks | separator mask | sort marks |
//   2118            2478            2558               2638              2758
//   | date pictures | time pictures | integer pictures | number pictures |
#pragma once

#include <cstddef>

namespace kestrune::engine::language_page {

inline constexpr size_t TABLE_SET = 8;
inline constexpr size_t SORT_DIRECTION = 10;  // -1: by sort key; 0: as plain bytes.

// For each byte value: partner, primary weight, secondary weight, chain character, chain link.
inline constexpr size_t COLLATION = 12;
inline constexpr size_t COLLATION_SIZE = 5;

inline constexpr size_t LOWER_CASE = 1292;
inline constexpr size_t UPPER_CASE = 1548;

inline constexpr size_t LONG_MONTHS = 1804;
inline constexpr size_t LONG_MONTH_SIZE = 20;
inline constexpr size_t SHORT_MONTHS = 2044;
inline constexpr size_t SHORT_MONTH_SIZE = 4;

inline constexpr size_t AM_PM = 2092;
inline constexpr size_t AM_PM_SIZE = 4;

// Thousands, decimal, percent, hour-minute, minute-second, minus placement, currency.
inline constexpr size_t NUMBER_MARKS = 2100;
inline constexpr size_t CURRENCY = 2106;
inline constexpr size_t CURRENCY_SIZE = 4;

inline constexpr size_t SEPARATOR_MASK = 2110;
inline constexpr size_t SORT_MARKS = 2114;

inline constexpr size_t DATE_PICTURES = 2118;
inline constexpr size_t TIME_PICTURES = 2478;
inline constexpr size_t INTEGER_PICTURES = 2558;
inline constexpr size_t NUMBER_PICTURES = 2638;

}  // namespace kestrune::engine::language_page
