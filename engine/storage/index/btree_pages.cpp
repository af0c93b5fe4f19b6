#include "engine/storage/index/btree_pages.h"

#include <algorithm>

namespace kestrune::engine {

void SlottedPage::Format(PageBytes page, Shape shape, size_t free_bytes) {
  std::ranges::fill(page.subspan(DiskPage::HEADER_SIZE), 0);
  DiskPage(page).SetKind(shape.kind);
  StoreU16(page, COUNT_OFFSET, static_cast<uint16_t>(shape.extra_rows));
  StoreU16(page, FREE_OFFSET, static_cast<uint16_t>(free_bytes));
}

size_t SlottedPage::LowestOffset() const {
  const size_t lowest = ItemEnd(ItemCount());
  CheckSound(Row(Count()) + FreeBytes() <= lowest && lowest <= DISK_PAGE_SIZE);
  return lowest;
}

int SlottedPage::MiddleItem() const {
  const size_t middle = DISK_PAGE_SIZE - (DISK_PAGE_SIZE - LowestOffset()) / 2;
  int index = 0;
  while (index < ItemCount() && ItemOffset(index) > middle) ++index;
  return index;
}

void SlottedPage::InsertItem(int index, ByteView item) {
  CheckSound(index <= ItemCount() && HasRoomFor(item.size()));
  const size_t lowest = LowestOffset();
  const size_t end = ItemEnd(index);
  CheckSound(lowest <= end && end <= DISK_PAGE_SIZE);

  StoreBytes(page_, lowest - item.size(), page_.subspan(lowest, end - lowest));
  StoreBytes(page_, end - item.size(), item);
  StoreBytes(page_, Row(index + 1), page_.subspan(Row(index), Row(Count()) - Row(index)));
  StoreU16(page_, OffsetField(index), static_cast<uint16_t>(end));
  Account(1, static_cast<int>(item.size()));
  AdjustRows(index, -static_cast<int>(item.size()));
}

void SlottedPage::RemoveItem(int index) {
  const size_t size = Item(index).size();
  const size_t lowest = LowestOffset();
  CheckSound(lowest <= ItemOffset(index));

  StoreBytes(page_, lowest + size, page_.subspan(lowest, ItemOffset(index) - lowest));
  StoreBytes(page_, Row(index), page_.subspan(Row(index + 1), Row(Count()) - Row(index + 1)));
  Account(-1, -static_cast<int>(size));
  AdjustRows(index, static_cast<int>(size));
}

// Follows a move of the items from `first` on. A row without an item repeats the lowest offset.
void SlottedPage::AdjustRows(int first, int distance) {
  const int items = ItemCount();
  for (int i = first; i < items; ++i) {
    StoreU16(page_, OffsetField(i), static_cast<uint16_t>(ItemOffset(i) + distance));
  }
  if (items < Count()) StoreU16(page_, OffsetField(items), static_cast<uint16_t>(ItemEnd(items)));
}

void SlottedPage::Account(int rows, int item_bytes) {
  const int cost = item_bytes + rows * static_cast<int>(shape_.row_size);
  StoreU16(page_, COUNT_OFFSET, static_cast<uint16_t>(Count() + rows));
  StoreU16(page_, FREE_OFFSET, static_cast<uint16_t>(FreeBytes() - cost));
}

LeafPage LeafPage::Init(PageBytes page) {
  Format(page, SHAPE, CAPACITY);
  return LeafPage(page);
}

LeafPage::Probe LeafPage::Search(const TypedRecord& record) const {
  int low = 0;
  int high = Count() - 1;
  Probe probe;
  do {
    probe.index = (low + high + 1) / 2;
    probe.comparison = record.Compare(Entry(probe.index));
    if (probe.comparison < 0) {
      high = probe.index - 1;
    } else {
      low = probe.index + 1;
    }
  } while (probe.comparison != 0 && low <= high);
  return probe;
}

NodePage NodePage::Init(PageBytes page, uint32_t first_child) {
  Format(page, SHAPE, CAPACITY);
  NodePage node(page);
  node.SetChild(0, first_child);
  StoreU16(page, node.Row(0) + sizeof first_child, DISK_PAGE_SIZE);
  return node;
}

int NodePage::Search(const TypedRecord& record) const {
  int low = 0;
  int high = Count() - 1;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (record.Compare(Separator(middle)) < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

void NodePage::InsertAt(int index, uint32_t child, ByteView separator) {
  InsertItem(index, separator);
  SetChild(index + 1, child);
}

// A row holds a separator and the child on its left, so that child is saved first.
void NodePage::RemoveAt(int index) {
  CheckSound(index < Count());
  if (index == 0) return RemoveItem(0);
  SetChild(index, Child(index - 1));
  RemoveItem(index - 1);
}

}  // namespace kestrune::engine
