#include "engine/storage/index/btree_pages.h"

#include <algorithm>

#include "engine/storage/index/field_codec.h"

namespace kestrune::engine {
namespace {

// Compares one record with many packed keys. Where keys begin with a number, it nearly always
// decides, and the record's layout need not be walked.
class KeyComparer {
 public:
  explicit KeyComparer(const TypedRecord& record) : record_(record) {
    if (record.GetLayout().fields.empty()) return;
    const RecordField& first = record.GetLayout().fields.front();
    const FieldRef field(first, record);
    if (first.letter == 'L') Lead(first.letter, field.Get<int32_t>());
    if (first.letter == 'T' && !field.As<Tumbler>().IsEmpty()) Lead('T', field.As<Tumbler>()[0]);
  }

  int operator()(ByteView packed) const {
    ByteView rest = packed;
    int64_t number = number_;
    if (letter_ == 'L') number = static_cast<int32_t>(ReadVarint(rest));
    if (letter_ == 'T' && TakeComponentCount(rest) != 0) number = ReadVarint(rest);
    if (number == number_) return record_.Compare(packed);
    return number_ < number ? -1 : 1;
  }

 private:
  void Lead(char letter, int64_t number) {
    letter_ = letter;
    number_ = number;
  }

  const TypedRecord& record_;
  char letter_ = 0;
  int64_t number_ = 0;
};

}  // namespace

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

// Both searches try the last item first, since records and words mostly arrive in order.

LeafPage::Probe LeafPage::Search(const TypedRecord& record) const {
  const KeyComparer compare(record);
  int low = 0;
  int high = Count() - 1;
  for (int index = high;; index = (low + high + 1) / 2) {
    const int comparison = compare(Entry(index));
    if (comparison < 0) {
      high = index - 1;
    } else {
      low = index + 1;
    }
    if (comparison == 0 || low > high) return {index, comparison};
  }
}

// For one who seeks keys in order: the key is most often among the next few entries, and failing
// that, most often beyond the leaf. So those are tried first, and then entries ever further on, in
// steps that double, so that a key a few entries on costs a few comparisons.
LeafPage::Probe LeafPage::SearchFrom(const TypedRecord& record, int first) const {
  constexpr int NEAR_ENTRIES = 3;
  const KeyComparer compare(record);
  const int last = Count() - 1;
  const Probe beyond{last + 1, 1};
  int low = first;  // The key sorts after the entry before it.
  for (; low <= std::min(last, first + NEAR_ENTRIES - 1); ++low) {
    if (const int order = compare(Entry(low)); order <= 0) return {low, order};
  }
  if (low > last) return beyond;
  Probe found{last, compare(Entry(last))};
  if (found.comparison > 0) return beyond;
  // From here on the key sorts after the entry before `low`, and not after the one found.
  for (int step = 1; low < found.index; step *= 2) {
    const int index = std::min(low + step - 1, found.index - 1);
    if (const int order = compare(Entry(index)); order <= 0) {
      found = {index, order};
      break;
    }
    low = index + 1;
  }
  while (low < found.index) {
    const int middle = (low + found.index) / 2;
    if (const int order = compare(Entry(middle)); order <= 0) {
      found = {middle, order};
    } else {
      low = middle + 1;
    }
  }
  return found;
}

bool LeafPage::IsInOrder(const TypedRecord& record) const {
  for (int i = 1; i < Count(); ++i) {
    if (record.CompareSeparator(Entry(i - 1), Entry(i)) > 0) return false;
  }
  return true;
}

NodePage NodePage::Init(PageBytes page, uint32_t first_child) {
  Format(page, SHAPE, CAPACITY);
  NodePage node(page);
  node.SetChild(0, first_child);
  StoreU16(page, node.Row(0) + sizeof first_child, DISK_PAGE_SIZE);
  return node;
}

int NodePage::Search(const TypedRecord& record) const {
  const KeyComparer compare(record);
  int low = 0;
  int high = Count() - 1;
  for (int middle = high - 1; low < high; middle = (low + high) / 2) {
    if (compare(Separator(middle)) < 0) {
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
