// Pictures: the short patterns, such as "Mmm d, yyyy" or "$,.2", through which the values of typed
// fields are read from text and written as text.
//
// A compiled picture is a small stored record (see picture_records.h). Wherever one is taken, an
// empty view or a size word of 0 means "no picture".
//
// A date is (year << 16) | (month << 8) | day; a time is (hour << 16) | (minute << 8) | second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/manager/language/picture_records.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

class Language;

Bytes CompileDatePicture(const Language& language, std::string_view text);
Bytes CompileTimePicture(const Language& language, std::string_view text);
Bytes CompileIntegerPicture(const Language& language, std::string_view text);
Bytes CompileNumberPicture(const Language& language, std::string_view text);

// A text that compiles to `picture` again; empty for no picture.
std::string DatePictureText(const Language& language, ByteView picture);
std::string TimePictureText(const Language& language, ByteView picture);
std::string IntegerPictureText(const Language& language, ByteView picture);
std::string NumberPictureText(const Language& language, ByteView picture);

// Tries `picture`, then each of the language's own. 0 when none of them reads `text`.
int32_t ParseDateText(const Language& language, ByteView picture, std::string_view text);

// These read any text, whatever the picture; a number that is missing counts as 0.
int32_t ParseTimeText(const Language& language, std::string_view text);
int32_t ParseIntegerText(const Language& language, std::string_view text);
double ParseNumberText(const Language& language, std::string_view text);

// Writes values through one picture. `language` must outlive it.
template <typename Picture, typename Value>
class ValueFormat {
 public:
  // No picture stands for the language's first picture of the kind.
  ValueFormat(const Language& language, ByteView picture);

  std::string Format(Value value) const;

 private:
  const Language& language_;
  std::optional<Picture> picture_;
};

using DateFormat = ValueFormat<DatePicture, int32_t>;
using TimeFormat = ValueFormat<TimePicture, int32_t>;
using IntegerFormat = ValueFormat<IntegerPicture, int32_t>;
using NumberFormat = ValueFormat<NumberPicture, double>;

}  // namespace kestrune::engine
