// The stored forms of compiled pictures. Each begins with its own size as a 16-bit word; Unpack
// gives nothing for a record that is too short or whose size word is 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/bytes.h"

namespace kestrune::engine {

enum class PictureKind : uint8_t { DATE, TIME, INTEGER, NUMBER };

//   0      2       3          6   7           12          17
//   | size | flags | elements | 0 | separator | separator | 0 |
struct DatePicture {
  static constexpr PictureKind KIND = PictureKind::DATE;
  static constexpr size_t SIZE = 18;
  static constexpr size_t SEPARATOR_SIZE = 5;

  enum Flag : uint8_t {
    MONTH_AS_NUMBER = 0x01,
    TWO_DIGIT_MONTH = 0x02,
    SHORT_MONTH_NAME = 0x04,
    CAPITALISED_MONTH = 0x08,
    MONTH_IN_CAPITALS = 0x10,
    TWO_DIGIT_DAY = 0x20,
    FOUR_DIGIT_YEAR = 0x40,
  };
  enum class Element : uint8_t { NONE, MONTH, DAY, YEAR };

  static std::optional<DatePicture> Unpack(ByteView record);
  Bytes Pack() const;

  // The `text_of` each element, with the separators between them.
  template <typename TextOf>
  std::string Join(TextOf text_of) const {
    return text_of(elements[0]) + separators[0] + text_of(elements[1]) + separators[1] +
           text_of(elements[2]);
  }

  uint8_t flags = 0;
  std::array<Element, 3> elements{};
  std::array<std::string, 2> separators;  // After the first and the second element.
};

//   0      2
//   | size | flags |
template <PictureKind PICTURE_KIND>
struct FlagPicture {
  static constexpr PictureKind KIND = PICTURE_KIND;
  static constexpr size_t SIZE = 4;

  static std::optional<FlagPicture> Unpack(ByteView record);
  Bytes Pack() const;

  uint16_t flags = 0;
};

using TimePicture = FlagPicture<PictureKind::TIME>;
enum TimePictureFlag : uint16_t { TWO_DIGIT_HOUR = 1, TWENTY_FOUR_HOURS = 2, SHOWS_SECONDS = 4 };

using IntegerPicture = FlagPicture<PictureKind::INTEGER>;
enum IntegerPictureFlag : uint16_t { INTEGER_PARENTHESES = 1, INTEGER_THOUSANDS = 2 };

//   0      2       3       4          5
//   | size | flags | width | decimals | 0 |
struct NumberPicture {
  static constexpr PictureKind KIND = PictureKind::NUMBER;
  static constexpr size_t SIZE = 6;
  static constexpr uint8_t MAX_DIGITS = 17;
  static constexpr uint8_t DEFAULT_DECIMALS = 127;

  enum Flag : uint8_t {
    EXPONENT = 1,
    PERCENT = 2,
    THOUSANDS = 4,
    PARENTHESES = 8,
    CURRENCY = 0x10
  };

  static std::optional<NumberPicture> Unpack(ByteView record);
  Bytes Pack() const;

  uint8_t flags = 0;
  uint8_t width = 0;
  uint8_t decimals = DEFAULT_DECIMALS;
};

}  // namespace kestrune::engine
