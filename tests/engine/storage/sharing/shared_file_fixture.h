#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/storage/sharing/claim_table.h"
#include "engine/storage/sharing/transaction.h"
#include "tests/engine/storage/support/raises.h"
#include "tests/support/temp_folder.h"

namespace kestrune::test {

// The fields of a registry slot.
inline constexpr size_t PREVIOUS = 8;
inline constexpr size_t NEXT = 9;
inline constexpr size_t LOG_NUMBER = 10;
inline constexpr size_t MODE = 11;
inline constexpr size_t NAME = 12;

// Where the field of the slot lies in page 1.
inline size_t SlotByte(uint16_t id, size_t field) { return id * 32 + field; }

}  // namespace kestrune::test

namespace kestrune::engine {

// One user with a handle of its own on a file, inside its outermost level.
struct User {
  static constexpr size_t VALUE_OFFSET = 100;

  explicit User(const std::string& path, OpenFlags flags = OPEN_SHARED_WRITE) {
    file.Open(path, flags);
    store.Bind(file, "Ann", !(flags & OPEN_WRITE));
    store.BeginLevel();
  }

  uint32_t Read(PageNumber number) {
    return LoadU32(PinnedPage(store, PageAccess::READ, number).Data(), VALUE_OFFSET);
  }

  void Write(PageNumber number, uint32_t value) {
    StoreU32(PinnedPage(store, PageAccess::WRITE, number).Data(), VALUE_OFFSET, value);
  }

  PageNumber Add(uint32_t value) {
    const PinnedPage page = PinnedPage::New(store);
    DiskPage(page.Data()).SetKind(PageKind::VIRTUAL);
    StoreU32(page.Data(), VALUE_OFFSET, value);
    return page.Number();
  }

  // Ends the outermost level and begins the next.
  void Commit() {
    store.CommitLevel();
    store.BeginLevel();
  }

  void Take(auto claim) {
    ClaimTable table(store);
    table.Claim(claim);
    table.Detach();
  }

  SharedVirezuduFile file;
  Transaction store;
};

// A file whose pages 3 to 6 hold their own numbers.
class SharedFileTest : public testing::Test {
 protected:
  SharedFileTest() { Create({}); }
  ~SharedFileTest() override { EXPECT_EQ(pool_.PageCount(), 0u); }

  void Create(const FileDescription& description) {
    std::filesystem::remove(path_);
    PagedFile().Open(path_, OPEN_CREATE, description);
    User user(path_);
    for (uint32_t number = 3; number <= 6; ++number) EXPECT_EQ(user.Add(number), number);
    user.Commit();
  }

  // Writes page 1 anew with a good check word, as a forger would.
  void ForgeRegistry(const std::function<void(PageBytes)>& forge) {
    PagedFile file;
    file.Open(path_, OPEN_SHARED_WRITE);
    RegistryPage registry;
    file.ReadPage(REGISTRY_PAGE, registry.Data());
    forge(registry.Data());
    file.WritePage(REGISTRY_PAGE, registry.Data());
  }

  // The names of all files but the infobase.
  std::set<std::string> Companions() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path())) {
      if (entry.is_directory() || entry.path() == path_) continue;
      names.insert(entry.path().lexically_relative(folder_.Path()));
    }
    return names;
  }

  PagePool pool_{64};
  test::TempFolder folder_;
  const std::string path_ = folder_.Path("my long book.kbx");
};

}  // namespace kestrune::engine
