#include "engine/storage/index/btree_pages.h"

#include <algorithm>
#include <optional>

#include "engine/storage/index/field_codec.h"

namespace kestrune::engine {
namespace {

// Compares one record with many packed keys. Where keys begin with a number, it nearly always
// decides, and the record's layout need not be walked; a key that is a tumbler alone is compared
// whole against the packed bytes.
class KeyComparer {
 public:
  explicit KeyComparer(const TypedRecord& record) : record_(record) {
    const std::span<const RecordField> fields = record.GetLayout().fields;
    if (fields.empty()) return;
    const FieldRef field(fields.front(), record);
    letter_ = fields.front().letter;
    if (letter_ == 'L') lead_ = field.Get<int32_t>();
    if (letter_ == 'T') {
      tumbler_ = &field.As<Tumbler>();
      if (!tumbler_->IsEmpty()) lead_ = (*tumbler_)[0];
      tumbler_alone_ = fields.size() == 1 || !IsKeyLetter(fields[1].letter);
    }
  }

  int operator()(ByteView packed) const {
    ByteView rest = packed;
    if (letter_ == 'T') {
      const int order = CompareTumbler(*tumbler_, rest);
      return order != 0 || tumbler_alone_ ? order : record_.Compare(packed);
    }
    if (letter_ == 'L') {
      if (const int order = Order<int64_t>(*lead_, TakeSigned(rest)); order != 0) return order;
    }
    return record_.Compare(packed);
  }

  // Where among the entries from `first` to `last` the key would stand if their leading numbers
  // ran evenly from the one to the other, as the numbers of records mostly do; `first` where
  // nothing can be told.
  int Guess(ByteView at_first, int first, ByteView at_last, int last) const {
    const std::optional<int64_t> low = LeadOf(at_first), high = LeadOf(at_last);
    if (!lead_ || !low || !high || *high <= *low) return first;
    const int64_t within = std::clamp(*lead_, *low, *high) - *low;
    return first + static_cast<int>(within * (last - first) / (*high - *low));
  }

 private:
  std::optional<int64_t> LeadOf(ByteView packed) const {
    if (letter_ == 'L') return TakeSigned(packed);
    if (letter_ == 'T' && TakeComponentCount(packed) != 0) return ReadVarint(packed);
    return std::nullopt;
  }

  const TypedRecord& record_;
  char letter_ = 0;
  const Tumbler* tumbler_ = nullptr;
  bool tumbler_alone_ = false;  // No other key field follows the tumbler.
  std::optional<int64_t> lead_;
};

LeafPage::Stop ProbeAt(const LeafPage& leaf, const KeyComparer& compare, int index) {
  const ByteSpan entry = leaf.Entry(index);
  return {index, compare(entry), entry};
}

// Narrows the entries from `low` to the one found, where the key lies, in steps that double away
// from the end at which a guess fell, until a step crosses the key.
void StepAway(const LeafPage& leaf, const KeyComparer& compare, bool forward, int& low,
              LeafPage::Stop& found) {
  for (int step = 1; low < found.index && found.comparison != 0; step *= 2) {
    const int index =
        forward ? std::min(low + step - 1, found.index - 1) : std::max(low, found.index - step);
    const LeafPage::Stop probe = ProbeAt(leaf, compare, index);
    if (probe.comparison > 0) low = index + 1;
    if (probe.comparison <= 0) found = probe;
    if ((probe.comparison <= 0) == forward) return;
  }
}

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

// For one who seeks keys in order: the key is most often the next entry, and failing that, most
// often beyond the leaf, or where its number says among the entries between. So those are tried
// first, and then entries ever further from the guess, in steps that double, so that a guess a few
// entries out costs a few comparisons more; the last steps halve what is left. Keys are unique, so
// an entry equal to the key ends the search.
LeafPage::Stop LeafPage::SearchFrom(const TypedRecord& record, int first) const {
  const KeyComparer compare(record);
  const int last = Count() - 1;
  const Stop beyond{last + 1, 1, {}};
  if (first > last) return beyond;
  const Stop at_first = ProbeAt(*this, compare, first);
  if (at_first.comparison <= 0) return at_first;
  Stop found = ProbeAt(*this, compare, last);
  if (found.comparison > 0) return beyond;
  // From here on the key sorts after the entry before `low`, and not after the one found.
  int low = first + 1;
  if (low < last && found.comparison != 0) {
    const int guess =
        std::clamp(compare.Guess(at_first.entry, first, found.entry, last), low, last - 1);
    const Stop at_guess = ProbeAt(*this, compare, guess);
    if (at_guess.comparison > 0) {
      low = guess + 1;
      StepAway(*this, compare, true, low, found);
    } else {
      found = at_guess;
      StepAway(*this, compare, false, low, found);
    }
  }
  while (low < found.index && found.comparison != 0) {
    const Stop middle = ProbeAt(*this, compare, (low + found.index) / 2);
    if (middle.comparison <= 0) {
      found = middle;
    } else {
      low = middle.index + 1;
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
