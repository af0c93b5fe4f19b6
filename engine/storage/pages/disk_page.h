// What every page of a file or a store begins with.
//
//   0            2       6      8                          4096
//   | check word | stamp | kind | the kind's own header, data |
//
// The stamp is that of the commit or level that wrote the page last. A free page keeps the number
// of the next free page at 8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/system/bytes.h"

namespace kestrune::engine {

inline constexpr size_t DISK_PAGE_SIZE = 4096;

using PageNumber = uint32_t;
using PageBytes = std::span<uint8_t, DISK_PAGE_SIZE>;
using PageView = std::span<const uint8_t, DISK_PAGE_SIZE>;
using PageImage = std::array<uint8_t, DISK_PAGE_SIZE>;

inline PageImage ImageOf(PageView page) {
  PageImage image;
  StoreBytes(image, 0, page);
  return image;
}

enum class PageKind : uint16_t {
  NONE = 0,
  FREE = 1,
  VIRTUAL = 2,
  BTREE_NODE = 3,
  BTREE_LEAF = 4,
  REGISTRY = 5,
  LANGUAGE = 6,
  TEXT_MODEL = 7,
};

class DiskPage {
 public:
  static constexpr size_t CHECK_WORD_OFFSET = 0;
  static constexpr size_t STAMP_OFFSET = 2;
  static constexpr size_t KIND_OFFSET = 6;
  static constexpr size_t HEADER_SIZE = 8;
  static constexpr size_t NEXT_FREE_OFFSET = 8;

  explicit DiskPage(ByteSpan page) : page_(page) {}

  uint32_t Stamp() const { return LoadU32(page_, STAMP_OFFSET); }
  void SetStamp(uint32_t stamp) { StoreU32(page_, STAMP_OFFSET, stamp); }

  PageKind Kind() const { return PageKind{LoadU16(page_, KIND_OFFSET)}; }
  void SetKind(PageKind kind) { StoreU16(page_, KIND_OFFSET, static_cast<uint16_t>(kind)); }

  PageNumber NextFree() const { return LoadU32(page_, NEXT_FREE_OFFSET); }
  void SetNextFree(PageNumber number) { StoreU32(page_, NEXT_FREE_OFFSET, number); }

 private:
  ByteSpan page_;
};

}  // namespace kestrune::engine
