// A leaf of a file whose keys are out of order takes no change, since a change moves where a search
// looks, and would lose entries that were found before it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/storage/index/btree.h"
#include "tests/engine/storage/index/sample_records.h"
#include "tests/engine/storage/sharing/shared_file_fixture.h"

namespace kestrune::engine {
namespace {

using test::WordRecord;

constexpr uint16_t TREE = 10;
constexpr int KEYS = 12;

std::string Key(int i) {
  char key[8];
  std::snprintf(key, sizeof key, "k%02d", i);
  return key;
}

class DamagedLeafTest : public SharedFileTest {
 protected:
  // One leaf of keys in order, but for the second, which reads as the fourth.
  DamagedLeafTest() {
    User user(path_);
    uint32_t root = 0;
    BTree tree(user.store, root);
    for (int i = 0; i < KEYS; ++i) tree.Insert(WordRecord(Key(i), "text"));
    user.store.SetRoot(TREE, root);
    const PinnedPage leaf(user.store, PageAccess::WRITE, root);
    const std::string wrong = Key(1);
    const auto place = std::ranges::search(leaf.Data(), wrong).begin();
    EXPECT_NE(place, leaf.Data().end());
    if (place != leaf.Data().end()) place[2] = '3';
    user.Commit();
  }

  static std::vector<std::string> Found(const BTree& tree) {
    std::vector<std::string> found;
    for (int i = 0; i < KEYS + 1; ++i) {
      if (WordRecord record(Key(i)); tree.Find(record)) found.push_back(Key(i));
    }
    return found;
  }
};

TEST_F(DamagedLeafTest, ALeafOutOfOrderIsReadButNotChanged) {
  std::vector<std::string> found;
  {
    User user(path_);
    uint32_t root = user.store.GetRoot(TREE);
    BTree tree(user.store, root);
    found = Found(tree);
    EXPECT_EQ(found.size(), KEYS - 1u);  // The wrong key is the one that is missed.
    // As the engine makes each change: in a level of its own, which a failure aborts.
    const auto change = [&](auto action) {
      user.store.BeginLevel();
      const std::string raised = test::RaiseOf(action);
      raised == "none" ? user.store.CommitLevel() : user.store.AbortLevel();
      return raised;
    };
    EXPECT_EQ(change([&] { tree.Insert(WordRecord(Key(KEYS), "text")); }), "48.896");
    EXPECT_EQ(Found(tree), found);
    user.Write(4, 40);  // Other pages still take changes.
    user.Commit();
  }
  User next(path_);
  uint32_t root = next.store.GetRoot(TREE);
  EXPECT_EQ(Found(BTree(next.store, root)), found);
  EXPECT_EQ(next.Read(4), 40u);
}

}  // namespace
}  // namespace kestrune::engine
