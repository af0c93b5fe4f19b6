#include "engine/storage/index/typed_record.h"

#include "engine/storage/streams/varint.h"
#include "engine/storage/streams/virtual_blocks.h"
#include "tests/engine/storage/index/sample_records.h"
#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

using TypedRecords = test::MemoryStoreTest;

// Every kind of key field, then every other kind.
struct Sample : TypedRecord {
  using S = Sample;
  struct Name {
    std::string text;
    Bytes mask;
  };

  Sample()
      : TypedRecord(
            LAYOUT<Field<'S', &S::kind>, Field<'L', &S::id>, Field<'N', &S::name, &Name::text>,
                   Field<'T', &S::place>, Field<'D', &S::number>, Field<'b', &S::name, &Name::mask>,
                   Field<'m', &S::in_memory>, Field<'c', &S::side>, Field<'R', &S::data>,
                   Field<'o', &S::old_chain>, Field<'i', &S::hits>>) {}

  auto Key() const { return std::tie(kind, id, name.text, place, number); }

  uint16_t kind = 0;
  int32_t id = 0;
  Name name;
  Tumbler place;
  double number = 0;
  uint32_t in_memory = 0;
  uint8_t side = 0;
  BlockAddress data;
  BlockAddress old_chain;
  HitLists hits;
};

Sample Filled() {
  Sample sample;
  sample.kind = 300;
  sample.id = 5;
  sample.name = {"ab", {0xEE}};
  sample.place = {3, 128};
  sample.number = 2.0;
  sample.in_memory = 9;
  sample.side = 0xCC;
  sample.old_chain = {4, 20};
  sample.hits = {{5, 21}, {6, 22}, {7, 23}};
  sample.flags = 0x109;
  return sample;
}

TEST(Varint, PacksWithABiasPerContinuationByte) {
  const struct {
    uint32_t value;
    Bytes packed;
  } cases[] = {{0, {0}},
               {127, {0x7F}},
               {128, {0x80, 0x00}},
               {300, {0x81, 0x2C}},
               {16511, {0xFF, 0x7F}},
               {16512, {0x80, 0x80, 0x00}},
               {2113663, {0xFF, 0xFF, 0x7F}},
               {270549119, {0xFF, 0xFF, 0xFF, 0x7F}},
               {4294967295, {0x8E, 0xFE, 0xFE, 0xFE, 0x7F}}};
  for (const auto& [value, packed] : cases) {
    Bytes written(VarintSize(value));
    WriteVarint(value, written);
    EXPECT_EQ(written, packed);
    ByteView in = packed;
    EXPECT_EQ(ReadVarint(in), value);
    EXPECT_TRUE(in.empty());
  }
}

TEST_F(TypedRecords, TheLayerAndTheFormatDecideWhichFieldsArePacked) {
  const Bytes head = {0x81, 0x2C, 5, 'a', 'b', 0, 2, 3,    0x80, 0,
                      0,    0,    0, 0,   0,   0, 0, 0x40, 1,    0xEE};
  const struct {
    uint16_t layer;
    StoredForm form;
    Bytes tail;
  } cases[] = {{0, {16, false}, {0xCC, 0, 5, 21}},
               {0, {15, false}, {0xCC, 0, 4, 20, 5, 21}},
               {0, {16, true}, {0xCC, 0, 5, 21, 6, 22}},
               {1, {16, false}, {0xCC, 0, 4, 20, 5, 21, 7, 23, 9}},
               {2, {16, true}, {9, 0xCC, 0, 4, 20, 5, 21, 6, 22, 7, 23, 9}}};
  for (const auto& [layer, form, tail] : cases) {
    Bytes packed = head;
    AppendBytes(packed, tail);
    Sample sample = Filled();
    sample.layer = layer;
    EXPECT_EQ(sample.Pack(form), packed);

    // What a layer does not store must not linger from another.
    sample.Unpack(packed, form);
    EXPECT_EQ(sample.hits.removed.IsNull(), layer == 0);
    EXPECT_EQ(sample.in_memory, layer == 2 ? 9u : 0u);
    EXPECT_EQ(sample.flags, layer == 0 ? 0 : 9);

    sample.Init(sample.GetLayout());
    EXPECT_EQ(sample.Pack(form), Sample().Pack(form));
    sample.layer = layer;
    sample.Unpack(packed, form);
    EXPECT_EQ(sample.Pack(form), packed);

    for (size_t size = 0; size < packed.size(); ++size) {
      EXPECT_EQ(ResultOf([&] { sample.Unpack({packed.data(), size}, form); }), test::DAMAGED);
    }
  }
}

// The first four fields are read; what follows them, and the flags, stay as they were.
TEST_F(TypedRecords, UnpackingTheLeadingFieldsLeavesTheRestAlone) {
  const StoredForm form;
  Sample filled = Filled();
  filled.layer = SHADOW_LAYER;
  const Bytes packed = filled.Pack(form);
  Sample sample;
  sample.layer = SHADOW_LAYER;
  sample.number = 7.5;
  sample.side = 0x11;
  sample.flags = 0x3;
  sample.UnpackLeading(packed, form, 4);
  EXPECT_EQ(sample.Key(),
            std::make_tuple(filled.kind, filled.id, filled.name.text, filled.place, 7.5));
  EXPECT_EQ(sample.side, 0x11);
  EXPECT_EQ(sample.flags, 0x3);

  sample.UnpackLeading(packed, form, SIZE_MAX);
  EXPECT_EQ(sample.Pack(form), packed);
  EXPECT_EQ(ResultOf([&] { sample.UnpackLeading({packed.data(), 5}, form, 4); }), test::DAMAGED);
}

TEST_F(TypedRecords, KeysAndSeparatorsSortAsTheirFieldsDo) {
  const auto random_sample = [&] {
    Sample sample;
    sample.kind = Below(8) ? 1 : 40000;
    sample.id = Below(8) ? 200 : -1;
    for (size_t n = Below(3); n > 0; --n) sample.name.text += Below(2) ? 'a' : '\xE9';
    for (size_t n = Below(3); n > 0; --n) sample.place.Append(Below(2) ? 1 : 0x80000000);
    sample.number = Below(3) - 1.5;
    sample.side = static_cast<uint8_t>(Below(9));
    return sample;
  };
  for (int round = 0; round < 5000; ++round) {
    const Sample a = random_sample();
    const Sample b = random_sample();
    ASSERT_EQ(a.Compare(b.Pack({})) <=> 0, a.Key() <=> b.Key());
    ASSERT_EQ(a.CompareSeparator(a.Pack({}), b.Pack({})) <=> 0, a.Key() <=> b.Key());
    if (a.Key() >= b.Key()) continue;
    const Bytes separator = a.MakeSeparator(a.Pack({}), b.Pack({}));
    ASSERT_LT(a.Compare(separator), 0);
    ASSERT_GE(b.Compare(separator), 0);
  }
}

TEST_F(TypedRecords, ASeparatorEndsAtTheFirstCharacterThatDiffers) {
  const char* const cases[][3] = {
      {"apple", "apricot", "apr"}, {"same", "same", "same"}, {"ab", "abc", "abc"}};
  for (const auto& [left, right, expected] : cases) {
    const test::WordRecord record(left, "text");
    EXPECT_EQ(AsText(record.MakeSeparator(record.Pack({}), test::WordRecord(right).Pack({}))),
              std::string(expected) + '\0');
  }
}

TEST_F(TypedRecords, CopiesNeverShareAChain) {
  const Sample source = Filled();
  Sample copy;
  copy.CopyKey(source);
  EXPECT_EQ(copy.Key(), source.Key());
  EXPECT_EQ(copy.name.mask, source.name.mask);
  EXPECT_EQ(std::tuple(copy.in_memory, copy.side, copy.flags), std::tuple(0, 0, 0));

  copy.layer = MEMORY_LAYER;
  copy.data = {9, 20};
  copy.CopyAll(source);
  EXPECT_EQ(std::tuple(copy.in_memory, copy.side, copy.flags), std::tuple(9, 0xCC, 0x109));
  EXPECT_FALSE(copy.data || copy.old_chain || copy.hits != HitLists{});
}

TEST_F(TypedRecords, FreeBlocksFreesEveryStoredAddress) {
  Sample sample;
  sample.layer = SHADOW_LAYER;
  for (BlockAddress* address :
       {&sample.data, &sample.old_chain, &sample.hits.added, &sample.hits.removed}) {
    *address = WriteBlocks(store_, {}, Bytes(4000), BlockCategory::HIT_LISTS);
  }
  sample.FreeBlocks(store_);
  EXPECT_EQ(store_.PageCount(), 0u);
  EXPECT_FALSE(sample.data || sample.old_chain || sample.hits != HitLists{});
}

}  // namespace
}  // namespace kestrune::engine
