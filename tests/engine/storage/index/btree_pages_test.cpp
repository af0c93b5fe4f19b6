#include "engine/storage/index/btree_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "engine/storage/index/field_codec.h"

namespace kestrune::engine {
namespace {

// Keyed by a number, by a tumbler alone, and by a tumbler and then a name: what the search guesses
// from the leading number must not decide where the rest of the key has a say.
struct Numbered : TypedRecord {
  Numbered() : TypedRecord(LAYOUT<Field<'L', &Numbered::id>, Field<'p', &Numbered::text>>) {}
  int32_t id = 0;
  std::string text;
};

struct Placed : TypedRecord {
  Placed() : TypedRecord(LAYOUT<Field<'T', &Placed::place>, Field<'p', &Placed::text>>) {}
  Tumbler place;
  std::string text;
};

struct PlacedName : TypedRecord {
  PlacedName()
      : TypedRecord(LAYOUT<Field<'T', &PlacedName::place>, Field<'N', &PlacedName::name>>) {}
  Tumbler place;
  std::string name;
};

// A key as the sample records hold it: the tumbler's components, and the name, if any.
struct Key {
  std::vector<uint32_t> place;
  std::string name;
  auto operator<=>(const Key&) const = default;
};

void Fill(Numbered& record, const Key& key) { record.id = static_cast<int32_t>(key.place[0]); }
void Fill(Placed& record, const Key& key) { record.place = Tumbler(key.place); }
void Fill(PlacedName& record, const Key& key) {
  record.place = Tumbler(key.place);
  record.name = key.name;
}

// Sorted keys, spread as the numbers of records come to be: in a row, evenly apart, in clusters
// with great gaps between, and deeper tumblers between those of one component.
std::vector<std::vector<Key>> Spreads(bool deeper, bool named) {
  std::mt19937 random(7);
  std::vector<std::vector<Key>> spreads(4);
  uint32_t clustered = 5;
  for (uint32_t n = 0; n < 120; ++n) {
    spreads[0].push_back({{300 + n}, {}});
    spreads[1].push_back({{1000 * n + 16}, {}});
    clustered += random() % 5 == 0 ? 1 + random() % 100000 : 1;
    spreads[2].push_back({{clustered}, {}});
    spreads[3].push_back({{40 + n / 4}, {}});
    if (deeper) spreads[3].back().place.push_back(n % 4 * 100);
    if (named) spreads[3].back().name = std::string(1, static_cast<char>('a' + n % 4));
  }
  if (!deeper && !named) spreads.pop_back();  // Numbers cannot repeat.
  return spreads;
}

// Against a sorted list: from every entry, keys just before, on and after the entries ahead, and
// keys before and beyond them all.
template <typename Record>
void ExpectSearchFromLikeALowerBound(bool deeper, bool named) {
  std::array<uint8_t, DISK_PAGE_SIZE> bytes{};
  const PageBytes page(bytes);
  for (const std::vector<Key>& keys : Spreads(deeper, named)) {
    LeafPage leaf = LeafPage::Init(page);
    for (const Key& key : keys) {
      Record entry;
      Fill(entry, key);
      leaf.InsertAt(leaf.Count(), entry.Pack(StoredForm{}));
    }
    ASSERT_EQ(leaf.Count(), static_cast<int>(keys.size()));
    std::vector<Key> sought;
    for (const Key& key : keys) {
      for (const int64_t shift : {-1, 0, 1}) {
        Key near = key;
        near.place.back() = static_cast<uint32_t>(near.place.back() + shift);
        sought.push_back(near);
      }
      if (named) sought.push_back({key.place, key.name + "a"});
    }
    sought.push_back({{keys.back().place[0] + 100000}, {}});
    for (int first = 0; first <= leaf.Count(); ++first) {
      for (const Key& key : sought) {
        // The search needs the key to sort after the entry before `first`.
        if (first > 0 && !(keys[first - 1] < key)) continue;
        Record record;
        Fill(record, key);
        const LeafPage::Stop found = leaf.SearchFrom(record, first);
        const auto expected = std::lower_bound(keys.begin() + first, keys.end(), key);
        const int index = static_cast<int>(expected - keys.begin());
        ASSERT_EQ(found.index, index) << "from " << first << " for " << key.place[0];
        const int order = expected == keys.end() ? 1 : key == *expected ? 0 : -1;
        ASSERT_EQ((found.comparison > 0) - (found.comparison < 0), order);
        if (index < leaf.Count()) {
          ASSERT_EQ(found.entry.data(), leaf.Entry(index).data());
          ASSERT_EQ(found.entry.size(), leaf.Entry(index).size());
        }
      }
    }
  }
}

TEST(LeafPages, SearchFromFindsWhatALowerBoundFindsHoweverTheKeysAreSpread) {
  ExpectSearchFromLikeALowerBound<Numbered>(false, false);
  ExpectSearchFromLikeALowerBound<Placed>(false, false);
  ExpectSearchFromLikeALowerBound<Placed>(true, false);
  ExpectSearchFromLikeALowerBound<PlacedName>(false, true);
  ExpectSearchFromLikeALowerBound<PlacedName>(true, true);
}

}  // namespace
}  // namespace kestrune::engine
