#pragma once

#include <gtest/gtest.h>

#include <random>

#include "engine/storage/pages/versioned_page_store.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::test {

inline constexpr engine::ResultCode DAMAGED = engine::CodeOf(engine::Message::DAMAGED_PAGE);

// A page pool, an in-memory store with one level open, and seeded chance. No page may stay pinned.
class MemoryStoreTest : public testing::Test {
 protected:
  MemoryStoreTest() { store_.BeginLevel(); }
  ~MemoryStoreTest() override {
    EXPECT_EQ(store_.PinCount(), 0u);
    EXPECT_EQ(pool_.PinnedPageCount(), 0u);
  }

  uint32_t Below(size_t limit) { return static_cast<uint32_t>(random_() % limit); }

  Bytes Noise(size_t size) {
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random_());
    return bytes;
  }

  engine::PinnedPage Page(uint32_t number) { return {store_, engine::PageAccess::WRITE, number}; }

  // Runs `use` on many damaged versions of the store's first `pages` pages. It must end, with a
  // result or an engine error. Returns how often the damage was reported.
  template <typename Use>
  int CountDamageReports(int rounds, size_t pages, Use use) {
    int reports = 0;
    for (int round = 0; round < rounds; ++round) {
      const engine::LevelGuard undo(store_);
      for (int hit = 0; hit < 3; ++hit) {
        // Counts and links lie at the front of a page, and small numbers make plausible ones.
        const size_t offset = 6 + Below(Below(2) ? 40 : engine::DISK_PAGE_SIZE - 6);
        Page(1 + Below(pages)).Data()[offset] = static_cast<uint8_t>(Below(Below(2) ? 8 : 256));
      }
      const engine::ResultCode result = engine::ResultOf(use);
      EXPECT_TRUE(result == 0 || result == DAMAGED) << "round " << round << ": " << result;
      reports += result == DAMAGED;
    }
    return reports;
  }

  engine::PagePool pool_{1024};
  engine::VersionedPageStore store_;
  std::mt19937 random_{7};
};

}  // namespace kestrune::test
