/*
 * Works on a hash table held as one array, whose first `bucket_count_` slots are home slots and
 * whose free slots, from the top down, take the collisions. Insert walks a chain and calls
 * AppendToChain at its end. The bucket count is not stored, so a reader must set up its table just
 * as the writer did, including any Shrink, before calling Read.
 */
#include "engine/manager/language/paged_hash_table.h"

#include <algorithm>

#include "engine/manager/language/fixed_record_table.h"

namespace kestrune::engine {
namespace {

constexpr uint32_t FIRST_ODD_PRIME = 3;
constexpr size_t SLOT_SIZE = 4;
constexpr size_t LINK_OFFSET = 0;
constexpr size_t RECORD_OFFSET = 2;

bool IsOddPrime(uint32_t odd) {
  // Dividing instead of squaring the divisor avoids overflow. 25 fails at 5, as 5 <= 25 / 5.
  for (uint32_t divisor = FIRST_ODD_PRIME; divisor <= odd / divisor; divisor += 2) {
    if (odd % divisor == 0) return false;
  }
  return true;
}

}  // namespace

uint32_t NextPrime(uint32_t n) {
  n = std::max(n | 1, FIRST_ODD_PRIME);
  while (!IsOddPrime(n)) n += 2;
  return n;
}

uint32_t PreviousPrime(uint32_t n) {
  // Gives the odd number at or below `n`: both 9 and 10 start at 9 and end at 7. The search stops
  // at 3 at the latest.
  n = (std::max(n, FIRST_ODD_PRIME) - 1) | 1;
  while (!IsOddPrime(n)) n -= 2;
  return n;
}

PagedHashTable::PagedHashTable(uint32_t bucket_count, size_t slot_count)
    : bucket_count_(bucket_count), slots_(slot_count), free_cursor_(slot_count - 1) {}

PagedHashTable PagedHashTable::Create(uint16_t wanted_buckets, uint16_t spare_slots) {
  const uint32_t buckets = NextPrime(wanted_buckets);
  // 1000 wanted buckets and 100 spare slots give 1009 + 100 = 1109, rounded up to two pages of
  // 1020, or 2040 slots.
  const size_t slots = FixedRecordTable::Capacity(SLOT_SIZE, buckets + spare_slots);
  if (slots > EMPTY) Throw(IMPOSSIBLE_ARGUMENT);  // A link could not name them all.
  return PagedHashTable(buckets, slots);
}

void PagedHashTable::Shrink() {
  // Changes the home of nearly every key, so records already entered could no longer be found.
  // 2040 slots give 2039 buckets.
  bucket_count_ = PreviousPrime(static_cast<uint32_t>(slots_.size()));
}

void PagedHashTable::Clear() {
  std::ranges::fill(slots_, Slot{});
  free_cursor_ = slots_.size() - 1;
}

void PagedHashTable::AppendToChain(size_t last, uint16_t record) {
  while (free_cursor_ > 0 && slots_[free_cursor_].link != EMPTY) --free_cursor_;
  // Slot 0 is not given to collisions, so a cursor of 0 means full and the record is left out.
  if (free_cursor_ == 0) return;
  slots_[free_cursor_] = {CHAIN_END, record};
  slots_[last].link = static_cast<uint16_t>(free_cursor_--);
}

uint32_t PagedHashTable::Write(PageStore& store) const {
  FixedRecordTable table(SLOT_SIZE, slots_.size());
  table.SetUpFixedRecordTable(store, PageAccess::WRITE);
  for (size_t i = 0; i < slots_.size(); ++i) {
    StoreU16(table.FixedRecordAddress(i), LINK_OFFSET, slots_[i].link);
    StoreU16(table.FixedRecordAddress(i), RECORD_OFFSET, slots_[i].record);
  }
  return table.FirstPage();
}

void PagedHashTable::Read(PageStore& store, uint32_t first_page) {
  FixedRecordTable table(SLOT_SIZE, slots_.size());
  table.SetUpFixedRecordTable(store, PageAccess::READ, first_page);
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i] = {LoadU16(table.FixedRecordAddress(i), LINK_OFFSET),
                 LoadU16(table.FixedRecordAddress(i), RECORD_OFFSET)};
  }
  if (!LinksAreSound()) {
    // Emptied first, so a caller that catches the error holds no broken links.
    Clear();
    RaiseDamaged();
  }
}

// Whether every chain runs through taken slots to an end, so that Find needs no checks of its own.
bool PagedHashTable::LinksAreSound() const {
  std::vector<bool> leads_to_end(slots_.size());
  std::vector<size_t> path;
  for (size_t start = 0; start < slots_.size(); ++start) {
    if (slots_[start].link == EMPTY) continue;
    path.clear();
    for (size_t at = start; at != CHAIN_END; at = slots_[at].link) {
      // The first test also catches a link to an empty slot, whose own link, 0xFFFE, is no index.
      // The second catches a loop: the path has as many steps as there are slots.
      if (at >= slots_.size() || path.size() == slots_.size()) return false;
      // The rest of this chain was walked before, so no slot is put on a path twice in a sound
      // table.
      if (leads_to_end[at]) break;
      path.push_back(at);
    }
    for (const size_t at : path) leads_to_end[at] = true;
  }
  return true;
}

}  // namespace kestrune::engine
