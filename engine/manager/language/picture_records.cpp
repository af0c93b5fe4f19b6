/*
 * Turns compiled pictures into byte records of fixed size and back. A record starts with a 16-bit
 * size word, and the fields of its kind follow from offset 2. A size word of 0 means no picture,
 * so the zeros of an unused page record unpack to nothing.
 */
#include "engine/manager/language/picture_records.h"

#include <algorithm>

namespace kestrune::engine {
namespace {

constexpr size_t FLAGS = 2;
constexpr size_t DATE_ELEMENTS = 3;
constexpr size_t DATE_SEPARATORS = 7;
constexpr size_t NUMBER_WIDTH = 3;
constexpr size_t NUMBER_DECIMALS = 4;

bool HoldsPicture(ByteView record, size_t size) {
  // The size word is only tested for 0, not compared with `size`.
  return record.size() >= size && LoadU16(record, 0) != 0;
}

Bytes NewRecord(uint16_t size) {
  Bytes record(size);
  StoreU16(record, 0, size);
  return record;
}

}  // namespace

std::optional<DatePicture> DatePicture::Unpack(ByteView record) {
  if (!HoldsPicture(record, SIZE)) return std::nullopt;
  DatePicture picture;
  picture.flags = record[FLAGS];
  picture.elements = Load<decltype(elements)>(record, DATE_ELEMENTS);
  for (size_t i = 0; i < picture.separators.size(); ++i) {
    picture.separators[i] =
        TextInField(Slice(record, DATE_SEPARATORS + i * SEPARATOR_SIZE, SEPARATOR_SIZE));
  }
  return picture;
}

Bytes DatePicture::Pack() const {
  // A date picture without a first element packs to zeros alone, which Unpack reads as no picture.
  if (elements[0] == Element::NONE) return Bytes(SIZE);
  Bytes record = NewRecord(SIZE);
  StoreU8(record, FLAGS, flags);
  Store(record, DATE_ELEMENTS, elements);
  for (size_t i = 0; i < separators.size(); ++i) {
    // Longer separators are cut to the field; shorter ones leave zeros behind them.
    StoreBytes(record, DATE_SEPARATORS + i * SEPARATOR_SIZE,
               AsBytes(std::string_view(separators[i]).substr(0, SEPARATOR_SIZE)));
  }
  return record;
}

template <PictureKind PICTURE_KIND>
auto FlagPicture<PICTURE_KIND>::Unpack(ByteView record) -> std::optional<FlagPicture> {
  if (!HoldsPicture(record, SIZE)) return std::nullopt;
  return FlagPicture{LoadU16(record, FLAGS)};
}

template <PictureKind PICTURE_KIND>
Bytes FlagPicture<PICTURE_KIND>::Pack() const {
  Bytes record = NewRecord(SIZE);
  StoreU16(record, FLAGS, flags);
  return record;
}

// The members are defined in this file, so other files can link only to the kinds instantiated
// here.
template struct FlagPicture<PictureKind::TIME>;
template struct FlagPicture<PictureKind::INTEGER>;

std::optional<NumberPicture> NumberPicture::Unpack(ByteView record) {
  if (!HoldsPicture(record, SIZE)) return std::nullopt;
  // The width is limited on reading, not in Pack, so a larger stored byte comes back as
  // MAX_DIGITS.
  return NumberPicture{record[FLAGS], std::min(record[NUMBER_WIDTH], MAX_DIGITS),
                       record[NUMBER_DECIMALS]};
}

Bytes NumberPicture::Pack() const {
  Bytes record = NewRecord(SIZE);
  StoreU8(record, FLAGS, flags);
  StoreU8(record, NUMBER_WIDTH, width);
  StoreU8(record, NUMBER_DECIMALS, decimals);
  return record;
}

}  // namespace kestrune::engine
