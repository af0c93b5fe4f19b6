// The two kinds of B+tree page, as views of a pinned page. Every count and offset is checked before
// it is used, and one that cannot be right raises "damaged page".
#pragma once

#include "engine/storage/index/typed_record.h"
#include "engine/storage/pages/damage.h"
#include "engine/storage/pages/disk_page.h"

namespace kestrune::engine {

// What the two have in common: a table that grows up from the header, each row of which holds the
// offset of an item, and the items, which lie one below the other from the end of the page.
class SlottedPage {
 public:
  // The number of rows.
  int Count() const { return LoadU16(page_, COUNT_OFFSET); }
  size_t FreeBytes() const { return LoadU16(page_, FREE_OFFSET); }

  // Whether one more row and an item of `size` bytes fit.
  bool HasRoomFor(size_t size) const { return size + shape_.row_size <= FreeBytes(); }

  // The first item that reaches down to the middle of the bytes that the items take.
  int MiddleItem() const;

 protected:
  struct Shape {
    PageKind kind;
    size_t table;     // Where the rows begin.
    size_t row_size;  // The item's offset is the last two bytes of a row.
    int extra_rows;   // Rows without an item, at the end.
  };

  SlottedPage(PageBytes page, Shape shape) : page_(page), shape_(shape) {
    CheckSound(DiskPage(page).Kind() == shape.kind && Count() >= shape.extra_rows &&
               Row(Count()) <= DISK_PAGE_SIZE);
  }

  static void Format(PageBytes page, Shape shape, size_t free_bytes);

  int ItemCount() const { return Count() - shape_.extra_rows; }
  size_t Row(int index) const { return shape_.table + index * shape_.row_size; }

  ByteSpan Item(int index) const {
    const int count = Count();
    CheckSound(index >= 0 && index < count - shape_.extra_rows);
    const size_t begin = ItemOffset(index);
    const size_t end = ItemEnd(index);
    CheckSound(Row(count) <= begin && begin < end && end <= DISK_PAGE_SIZE);
    return page_.subspan(begin, end - begin);
  }

  // The new row is a copy of the one that it pushes up, but for the offset.
  void InsertItem(int index, ByteView item);
  void RemoveItem(int index);

  PageBytes page_;

 private:
  static constexpr size_t COUNT_OFFSET = 8;
  static constexpr size_t FREE_OFFSET = 10;

  size_t OffsetField(int index) const { return Row(index + 1) - sizeof(uint16_t); }
  size_t ItemOffset(int index) const { return LoadU16(page_, OffsetField(index)); }
  size_t ItemEnd(int index) const { return index == 0 ? DISK_PAGE_SIZE : ItemOffset(index - 1); }
  size_t LowestOffset() const;
  void AdjustRows(int first, int distance);
  void Account(int rows, int item_bytes);

  Shape shape_;
};

// A leaf holds packed records in key order. A row is the offset of one.
//
//   0        8       10     12         16     20
//   | header | count | free | previous | next | offsets ->      <- entries |
class LeafPage : public SlottedPage {
 public:
  static constexpr size_t SLOT_SIZE = 2;
  static constexpr size_t FIRST_SLOT = 20;
  // The free bytes of an empty leaf. The stored count has always kept one slot's bytes back.
  static constexpr size_t CAPACITY = DISK_PAGE_SIZE - FIRST_SLOT - SLOT_SIZE;

  struct Probe {
    int index;
    int comparison;  // Of the record against the entry at `index`.
  };

  // A probe with the bytes of its entry, which are empty past the last.
  struct Stop {
    int index;
    int comparison;
    ByteSpan entry;
  };

  explicit LeafPage(PageBytes page) : SlottedPage(page, SHAPE) {}
  static LeafPage Init(PageBytes page);

  uint32_t Previous() const { return LoadU32(page_, PREVIOUS_OFFSET); }
  uint32_t Next() const { return LoadU32(page_, NEXT_OFFSET); }
  void SetPrevious(uint32_t number) { StoreU32(page_, PREVIOUS_OFFSET, number); }
  void SetNext(uint32_t number) { StoreU32(page_, NEXT_OFFSET, number); }

  ByteSpan Entry(int index) const { return Item(index); }

  // The entry with the record's key, or else one of the two between which it would go.
  Probe Search(const TypedRecord& record) const;

  // The first entry from `first` on that does not sort before the record's key, the order of the
  // record against it, and its bytes; Count() and 1 when every one of them does.
  Stop SearchFrom(const TypedRecord& record, int first) const;

  // Whether the entries follow the order of the record's keys.
  bool IsInOrder(const TypedRecord& record) const;

  void InsertAt(int index, ByteView entry) { InsertItem(index, entry); }
  void RemoveAt(int index) { RemoveItem(index); }

 private:
  static constexpr size_t PREVIOUS_OFFSET = 12;
  static constexpr size_t NEXT_OFFSET = 16;
  static constexpr Shape SHAPE{PageKind::BTREE_LEAF, FIRST_SLOT, SLOT_SIZE, 0};
};

// A node has `count` children and one separator fewer. The keys of child i sort before separator
// i, and those of child i + 1 at or after it. The last row's offset means nothing.
//
//   0        8       10     12        16         18
//   | header | count | free | child 0 | offset 0 | child 1 ... ->      <- separators |
class NodePage : public SlottedPage {
 public:
  static constexpr size_t ROW_SIZE = 6;
  static constexpr size_t FIRST_ROW = 12;
  // The free bytes of a new node, whose one row is that of child 0.
  static constexpr size_t CAPACITY = DISK_PAGE_SIZE - FIRST_ROW - ROW_SIZE;

  explicit NodePage(PageBytes page) : SlottedPage(page, SHAPE) {}
  static NodePage Init(PageBytes page, uint32_t first_child);

  uint32_t Child(int index) const {
    CheckSound(index < Count() && LoadU32(page_, Row(index)) != 0);
    return LoadU32(page_, Row(index));
  }
  void SetChild(int index, uint32_t number) { StoreU32(page_, Row(index), number); }

  ByteView Separator(int index) const { return Item(index); }

  // The index of the child under which the record's key belongs.
  int Search(const TypedRecord& record) const;

  // The separator takes `index`, and the child goes to its right.
  void InsertAt(int index, uint32_t child, ByteView separator);

  // Removes a child with the separator on its left, or the first with the one on its right.
  void RemoveAt(int index);

 private:
  static constexpr Shape SHAPE{PageKind::BTREE_NODE, FIRST_ROW, ROW_SIZE, 1};
};

}  // namespace kestrune::engine
