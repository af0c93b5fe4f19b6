#include "engine/manager/core/layer_stack.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/manager/model/resource_entries.h"
#include "engine/storage/pages/versioned_page_store.h"
#include "engine/storage/streams/blob.h"
#include "engine/storage/streams/virtual_blocks.h"

namespace kestrune::engine {
namespace {

constexpr BlockCategory CATEGORY = BlockCategory::RESOURCE_DATA;

// ID to name and data.
using View = std::map<uint32_t, std::pair<std::string, std::string>>;

class ThreeLayers : public LayerStack {
 public:
  ThreeLayers() {
    for (size_t i = 0; i < LAYER_COUNT; ++i) (layers_[i] = &stores_[i])->BeginLevel();
  }

  // Carries a layer into the one below, and empties it.
  void Lower(uint16_t layer) {
    top_index_ = layer;
    writable_index_ = layer - 1;
    ResourceEntry source, spare;
    source.layer = layer;
    source.ForEach(TopStore(), [&] { FlushEntry(spare, source); });
    TopStore().AbortLevel();
    TopStore().BeginLevel();
    top_index_ = MEMORY_LAYER;
  }

  void SetData(ResourceEntry& entry, const std::string& data) {
    FreeBlockChain(TopStore(), entry.data, CATEGORY);
    entry.data = WriteBlocks(TopStore(), {}, AsBytes(data), CATEGORY);
  }

  View Read() const {
    View view;
    ResourceEntry entry;
    ForEachEntry(entry, [&] {
      ResourceEntry part = entry;
      EXPECT_TRUE(FindEntryPart(part, CHANGED_DATA));
      BlobStream stream;
      stream.OpenRead(CATEGORY, *Layer(part.layer), part.data);
      Bytes data(100);
      data.resize(stream.Read(data));
      view[entry.resource_id] = {entry.name, std::string(AsText(data))};
      return true;
    });
    return view;
  }

 private:
  VersionedPageStore stores_[LAYER_COUNT];
};

TEST(LayerStack, ShowsAModelWhicheverLayersHoldTheChanges) {
  const PagePool pool;
  ThreeLayers layers;
  View model;
  std::mt19937 random(104);
  for (int step = 0; step < 5000; ++step) {
    const uint32_t id = random() % 6 + 1;
    const std::string text = std::to_string(step);
    const bool live = model.contains(id);
    ResourceEntry entry;
    entry.resource_id = id;
    switch (random() % 6) {
      case 0:
        entry.name = text;
        layers.SetData(entry, text);
        layers.WriteEntry(entry);
        model[id] = {text, text};
        break;
      case 1:
        ASSERT_EQ(layers.ChangeEntry(entry, CHANGED_NAME, [&] { entry.name = text; }), live);
        if (live) model[id].first = text;
        break;
      case 2:
        ASSERT_EQ(layers.ChangeEntry(entry, CHANGED_DATA, [&] { layers.SetData(entry, text); }),
                  live);
        if (live) model[id].second = text;
        break;
      case 3: ASSERT_EQ(layers.RemoveEntry(entry), model.erase(id) == 1); break;
      default: layers.Lower(random() % 3 ? MEMORY_LAYER : SHADOW_LAYER);
    }
    ASSERT_EQ(layers.Read(), model) << "step " << step;
  }
}

}  // namespace
}  // namespace kestrune::engine
