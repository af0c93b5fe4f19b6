// The tables of a locale library, as the engine reads them when it creates an infobase.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/bytes.h"

namespace kestrune::engine {

inline constexpr size_t MAX_DICTIONARY_WORDS = 5000;

// What goes into a Language. The tables of numbers keep the low byte of each.
struct LanguageTables {
  Bytes sort;  // For each byte value: partner, primary weight, secondary weight, 0.
  Bytes lower_case;
  Bytes number_marks;
  Bytes am_pm;
  Bytes sort_marks;
  std::vector<std::string> long_months, short_months;
  std::vector<std::string> date_pictures, time_pictures, integer_pictures, number_pictures;
};

// What goes into a TextModel and its dictionary.
struct CreationTables {
  Bytes character_classes;
  std::vector<std::string> words;
  std::string owner_name, guest_name, shadow_name, level_name;
  std::vector<uint16_t> literal_codes;  // By symbol: each of 1 to 259 once.
};

// Both raise message 8 when the library of `code` is missing, or a table is missing or unfit for
// use. Table set 0 stands for 437.
LanguageTables LoadLanguageTables(std::string_view code, uint16_t table_set);
CreationTables LoadCreationTables(std::string_view code, uint16_t table_set);

}  // namespace kestrune::engine
