// How the two copies of the change block are read. Both are checked, since two flipped bits pass a
// check word about once in 150 times: a copy that is sound by its check word can still be wrong.
//
// At rest the copies are the same: every commit writes the primary, then the mirror, and flushes
// both before its connection leaves mode 3. They differ otherwise only while a commit is under way
// or after one was cut short, and then a slot is in mode 3 and the stamps are one or two apart (a
// commit that fails withdraws its header and then skips a stamp). The primary is trusted then, and
// the log of that connection decides the rest. Any other difference is damage to one of them, and
// the copy that holds together is used, and written over the other by an opener that may write.

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/storage/files/paged_file.h"
#include "engine/storage/pages/page_store.h"

namespace kestrune::engine {
namespace {

constexpr uint64_t MIRROR_OFFSET = MIRROR_PAGE * DISK_PAGE_SIZE;
constexpr uint16_t LAST_ROOT_ID = 255;
// The copies are read again once they have been seen to differ with no commit to explain it, in
// case one began and ended meanwhile. Copies that are still moving belong to somebody's commits.
constexpr int MAX_ROUNDS = 4;

// Roots that hold a number rather than a page: a lock file's count of parked pages, and a shadow's
// stamp of its master and ticket of a commit to it (engine/manager/shadow/master_link.h).
bool HoldsPage(uint16_t id) {
  return id != 23 && id != ROOT_NEXT_UNUSED_PAGE && id != 42 && id != 43;
}

bool IsStepOfACommit(const ChangeBlock& primary, const ChangeBlock& mirror) {
  const uint32_t ahead = primary.Stamp() - mirror.Stamp();
  return ahead == 1 || ahead == 2 || ahead == UINT32_MAX || ahead == UINT32_MAX - 1;
}

enum class Choice { NONE, PRIMARY, MIRROR };

// Tells which of two copies that differ is right, by checks that cost a few page reads at most.
class Judge {
 public:
  Judge(PagedFile& file, const ChangeBlock& primary, const ChangeBlock& mirror)
      : file_(file),
        pages_in_file_(file.File().Size() / DISK_PAGE_SIZE),
        copies_{primary, mirror},
        roots_{primary.Roots(), mirror.Roots()} {}

  // PRIMARY also when the copies differ in nothing that matters. NONE when they do and the checks
  // do not agree.
  Choice Decide() {
    std::vector<Choice> choices;
    if (copies_[0].Stamp() != copies_[1].Stamp()) choices.push_back(ByStamp());
    for (uint16_t id = 1; id <= LAST_ROOT_ID; ++id) {
      if (Root(0, id) != Root(1, id)) choices.push_back(ByRoot(id));
    }
    if (choices.empty()) return Choice::PRIMARY;  // Counters, which only tell caches what to drop.
    std::erase(choices, Choice::NONE);
    if (choices.empty() || std::ranges::count(choices, choices[0]) != ssize(choices)) {
      return Choice::NONE;
    }
    return choices[0];
  }

 private:
  struct PageFacts {
    bool sound;
    uint32_t stamp;
    PageKind kind;
  };

  static Choice For(int copy) { return copy == 0 ? Choice::PRIMARY : Choice::MIRROR; }
  uint32_t Root(int copy, uint16_t id) const { return roots_[copy].Get(id).value_or(0); }
  uint32_t Stamp(int copy) const { return copies_[copy].Stamp(); }

  const PageFacts& Facts(PageNumber number) {
    auto [place, is_new] = pages_.try_emplace(number);
    if (is_new) {
      PageImage page{};
      const bool sound = number < pages_in_file_ && file_.ReadPageAsItIs(number, page);
      place->second = {sound, DiskPage(page).Stamp(), DiskPage(page).Kind()};
    }
    return place->second;
  }

  // The pages that the copy's roots name, as far as they lie in the file.
  template <typename Visit>
  void ForEachRootPage(int copy, Visit visit) {
    for (uint16_t id = 1; id <= LAST_ROOT_ID; ++id) {
      const uint32_t number = Root(copy, id);
      if (HoldsPage(id) && number >= FIRST_DATA_PAGE && number < pages_in_file_) {
        visit(Facts(number));
      }
    }
  }

  // A stamp must be no older than the pages that the copy names and its own counters, and a newer
  // one must show in them: else the commits that it stands for left no trace. A stamp that a
  // commit could not raise is wrong in any case.
  Choice ByStamp() {
    const int newer = Stamp(0) > Stamp(1) ? 0 : 1;
    const int older = 1 - newer;
    const uint32_t older_stamp = Stamp(older);
    const uint32_t distance = Stamp(newer) - older_stamp;
    const auto is_between = [&](uint32_t stamp) {
      return stamp > older_stamp && stamp <= Stamp(newer);
    };
    // A counter is the low half of a stamp.
    const auto has_counter_between = [&](int copy) {
      for (size_t i = 0; distance <= UINT16_MAX && i < ChangeBlock::COUNTER_COUNT; ++i) {
        if (static_cast<uint16_t>(copies_[copy].Counter(i) - older_stamp - 1) < distance) {
          return true;
        }
      }
      return false;
    };

    bool older_is_behind = has_counter_between(older);
    ForEachRootPage(older, [&](const PageFacts& page) {
      older_is_behind |= page.sound && page.stamp > older_stamp;
    });
    bool newer_is_shown = has_counter_between(newer);
    ForEachRootPage(newer, [&](const PageFacts& page) {
      newer_is_shown |= page.sound && is_between(page.stamp);
    });
    const bool newer_is_wrong = Stamp(newer) > ChangeBlock::LAST_STAMP || !newer_is_shown;

    if (older_is_behind == newer_is_wrong) return Choice::NONE;
    return For(older_is_behind ? newer : older);
  }

  // A root that names a page must name a sound one of a kind in use, no newer than the copy, that
  // no other root names in either copy: of the right tree. No root at all beats a wrong one.
  Choice ByRoot(uint16_t id) {
    if (id == ROOT_NEXT_UNUSED_PAGE) return ByPagesInUse();
    if (!HoldsPage(id)) return Choice::NONE;
    enum Rating { WRONG, ABSENT, RIGHT };
    Rating ratings[2];
    for (int copy = 0; copy < 2; ++copy) {
      ratings[copy] = Root(copy, id) == 0 ? ABSENT : NamesRightPage(copy, id) ? RIGHT : WRONG;
    }
    if (ratings[0] == ratings[1]) return Choice::NONE;
    return For(ratings[0] > ratings[1] ? 0 : 1);
  }

  bool NamesRightPage(int copy, uint16_t id) {
    const uint32_t number = Root(copy, id);
    if (number < FIRST_DATA_PAGE || number >= NextUnused(copy) || number >= pages_in_file_) {
      return false;
    }
    for (uint16_t other = 1; other <= LAST_ROOT_ID; ++other) {
      if (other == id || !HoldsPage(other)) continue;
      if (Root(0, other) == number || Root(1, other) == number) return false;
    }
    const PageFacts& page = Facts(number);
    const bool in_use = page.kind != PageKind::NONE && page.kind != PageKind::FREE &&
                        page.kind != PageKind::REGISTRY;
    const bool right_kind = id == ROOT_FREE_PAGES ? page.kind == PageKind::FREE : in_use;
    return page.sound && page.stamp <= Stamp(copy) && right_kind;
  }

  uint32_t NextUnused(int copy) const {
    return roots_[copy].Get(ROOT_NEXT_UNUSED_PAGE).value_or(FIRST_DATA_PAGE);
  }

  // Every page in use lies in the file, and every root names one of them.
  Choice ByPagesInUse() {
    bool right[2];
    for (int copy = 0; copy < 2; ++copy) {
      const uint32_t next_unused = NextUnused(copy);
      right[copy] = next_unused >= FIRST_DATA_PAGE && next_unused <= pages_in_file_;
      for (uint16_t id = 1; id <= LAST_ROOT_ID; ++id) {
        if (HoldsPage(id) && Root(copy, id) >= next_unused) right[copy] = false;
      }
    }
    if (right[0] == right[1]) return Choice::NONE;
    return For(right[0] ? 0 : 1);
  }

  PagedFile& file_;
  const PageNumber pages_in_file_;
  const ChangeBlock copies_[2];
  const IdValueTable roots_[2];
  std::map<PageNumber, PageFacts> pages_;
};

}  // namespace

void PagedFile::ReadChangeBlock(ByteSpan block) {
  const uint64_t offsets[2] = {ChangeBlock::RANGE.offset,
                               MIRROR_OFFSET + ChangeBlock::RANGE.offset};
  const uint8_t mask = MaskOf(ChangeBlock::MASK);
  changes_in_doubt_ = false;
  ChangeBlock copies[2];
  std::array<Bytes, 2> stored;
  std::optional<std::array<Bytes, 2>> seen;
  Choice choice = Choice::PRIMARY;
  bool repairs = false;
  for (int round = 1;; ++round) {
    for (int copy = 0; copy < 2; ++copy) {
      file_.ReadPresent(offsets[copy], copies[copy].bytes);
      stored[copy].assign(copies[copy].bytes.begin(), copies[copy].bytes.end());
    }
    if (!UnmaskBlock(copies[0].bytes, mask)) return ReadMirror(offsets[0], block, mask);
    repairs = !UnmaskBlock(copies[1].bytes, mask);
    if (repairs || copies[0].bytes == copies[1].bytes) break;
    if (IsStepOfACommit(copies[0], copies[1]) && MayBeCommitting()) break;
    if (seen == stored) {
      choice = Judge(*this, copies[0], copies[1]).Decide();
      repairs = choice != Choice::NONE;
      break;
    }
    if (round == MAX_ROUNDS) break;
    seen = stored;
  }
  changes_in_doubt_ = choice == Choice::NONE;

  const int used = choice == Choice::MIRROR ? 1 : 0;
  if (repairs && IsWritable()) {
    file_.WriteAt(offsets[1 - used], stored[used]);
    stored[0] = stored[used];
  }
  StoreBytes(block, 0, copies[used].bytes);
  last_block_ = {offsets[0], mask, stored[0], Bytes(block.begin(), block.end())};
}

}  // namespace kestrune::engine
