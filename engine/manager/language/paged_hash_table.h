// A hash table of fixed size that is kept in a chain of pages. Collisions are chained through the
// free slots of the same array, which are taken from its top.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrune::engine {

class PageStore;

// The nearest odd prime at or above, and at or below, `n`; never less than 3.
uint32_t NextPrime(uint32_t n);
uint32_t PreviousPrime(uint32_t n);

// The records are 16-bit values that stand for their keys: the caller says which key a record has.
// The table is worked on in memory, and moved to and from its pages whole.
//
//   0      2        4
//   | link | record |     one slot; 1020 of them to a page
class PagedHashTable {
 public:
  static constexpr size_t NO_PROBE_LIMIT = 0xFFFF;

  static uint16_t Hash(std::string_view key) {
    uint16_t hash = 0;
    for (const uint8_t byte : key) hash = std::rotl(static_cast<uint16_t>(hash ^ byte), ROTATION);
    return hash;
  }

  // An empty table with NextPrime(wanted_buckets) home slots and at least `spare_slots` more: as
  // many as fill its last page.
  static PagedHashTable Create(uint16_t wanted_buckets, uint16_t spare_slots);

  // Makes nearly every slot a home slot. Only for an empty table, or one about to be read.
  void Shrink();
  void Clear();

  size_t BucketCount() const { return bucket_count_; }
  size_t SlotCount() const { return slots_.size(); }

  // Stores the slots in a new chain and gives the number of its first page.
  uint32_t Write(PageStore& store) const;

  // Takes the slots that a table of the same size wrote. Raises message 48 for a broken link.
  void Read(PageStore& store, uint32_t first_page);

  // Enters `record` under `key`, unless a record that `has_key` is met, `probe_limit` taken slots
  // have been passed, or no slot is free.
  template <typename HasKey>
  void Insert(std::string_view key, uint16_t record, size_t probe_limit, HasKey has_key) {
    size_t index = Home(key);
    if (slots_[index].link == EMPTY) {
      slots_[index] = {CHAIN_END, record};
      return;
    }
    for (size_t steps = 0; steps < probe_limit && !has_key(slots_[index].record); ++steps) {
      if (slots_[index].link == CHAIN_END) return AppendToChain(index, record);
      index = slots_[index].link;
    }
  }

  template <typename HasKey>
  std::optional<uint16_t> Find(std::string_view key, HasKey has_key) const {
    const Slot* slot = &slots_[Home(key)];
    if (slot->link == EMPTY) return std::nullopt;
    while (!has_key(slot->record)) {
      if (slot->link == CHAIN_END) return std::nullopt;
      slot = &slots_[slot->link];
    }
    return slot->record;
  }

 private:
  static constexpr int ROTATION = 5;
  static constexpr uint16_t EMPTY = 0xFFFE;
  static constexpr uint16_t CHAIN_END = 0xFFFF;

  struct Slot {
    uint16_t link = EMPTY;
    uint16_t record = 0;
  };

  PagedHashTable(uint32_t bucket_count, size_t slot_count);

  size_t Home(std::string_view key) const { return Hash(key) % bucket_count_; }
  void AppendToChain(size_t last, uint16_t record);
  bool LinksAreSound() const;

  uint32_t bucket_count_;
  std::vector<Slot> slots_;
  size_t free_cursor_;  // The highest slot not yet tried for a collision.
};

}  // namespace kestrune::engine
