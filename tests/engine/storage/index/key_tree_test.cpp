#include "engine/storage/index/key_tree.h"

#include <map>

#include "engine/storage/pages/mmpool.h"
#include "tests/engine/storage/index/sample_records.h"
#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

using KeyTrees = test::MemoryStoreTest;

TEST_F(KeyTrees, SortAscendingDescendingAndRandomInputAndRefuseDuplicates) {
  HeapAllocator heap;
  PoolAllocator pool;
  for (HeapAllocator* allocator : std::initializer_list<HeapAllocator*>{&heap, &pool}) {
    KeyTree tree(*allocator, {});
    std::map<std::string, std::string> model;
    for (uint32_t i = 0; i < 9000; ++i) {
      test::WordRecord record(test::WordOf(i < 3000   ? i
                                           : i < 6000 ? 20000 - i
                                                      : Below(20000)),
                              "1");
      const bool found = tree.FindAndUpdate(record, [&](bool& changed) {
        record.text = "2";
        changed = true;
      });
      ASSERT_EQ(found, model.contains(record.word));
      ASSERT_EQ(ResultOf([&] { tree.Insert(record); }),
                found ? CodeOf(Message::ALREADY_EXISTS) : 0);
      model[record.word] = found ? "2" : "1";
    }

    std::vector<std::pair<const std::string, std::string>> walked;
    test::WordRecord record;
    tree.Walk(record, [&](bool&) { walked.emplace_back(record.word, record.text); });
    EXPECT_TRUE(std::ranges::equal(walked, model));
    EXPECT_EQ(tree.Count(), model.size());
  }
}

}  // namespace
}  // namespace kestrune::engine
