/*
 * Checks compressed streams in two ways: small inputs against the exact bytes they turn into, and
 * larger random ones by reading them back. Compress returns the stored bytes after a round trip,
 * and Escaped feeds those bytes to a bare WindowDecoder, which shows what lies between the run
 * stage and the coder. The last test drives ResourceStream through several sessions on one chain,
 * with a plain byte vector as the model of what it should hold.
 */
#include "engine/storage/streams/resource.h"

#include "engine/storage/streams/compressed_data_stream.h"
#include "engine/storage/streams/virtual_blocks.h"
#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

constexpr BlockCategory CATEGORY = BlockCategory::RESOURCE_DATA;

class Resources : public test::MemoryStoreTest {
 protected:
  static Bytes ReadRest(auto& stream) {
    Bytes all;
    // The loop ends at the first read that returns 0. After a short read the tail of the piece
    // still holds older bytes, so no more than `count` of them are taken.
    for (Bytes piece(777); const size_t count = stream.Read(piece);) {
      AppendBytes(all, {piece.data(), count});
    }
    return all;
  }

  // The stored bytes, after checking that they read back.
  Bytes Compress(const Bytes& data) {
    CompressedDataStream stream;
    stream.OpenWrite(store_, CATEGORY);
    // Splitting at a third puts the border between two writes inside runs: four equal bytes arrive
    // as 1 and 3, yet must come out as one run of 4.
    stream.Write(ByteView(data).first(data.size() / 3));
    stream.Write(ByteView(data).subspan(data.size() / 3));
    stream.Flush();
    EXPECT_TRUE(ReadRest(stream) == data);
    // Reading back through the decoder has moved the chain's position, so it returns to the start
    // before the raw bytes are collected.
    stream.Chain().Rewind();
    return ReadRest(stream.Chain());
  }

  // What the run stage passed on.
  Bytes Escaped(const Bytes& data) {
    BlobStream chain;
    chain.OpenRead(CATEGORY, store_, WriteBlocks(store_, {}, Compress(data), CATEGORY));
    WindowDecoder decoder(chain);
    Bytes escaped;
    // The int keeps the negative end mark apart from the byte values 0 to 255.
    for (int byte; (byte = decoder.DecodeByte()) >= 0;)
      escaped.push_back(static_cast<uint8_t>(byte));
    return escaped;
  }

  // Words of a small vocabulary, made of the given bytes.
  Bytes Text(size_t size, const Bytes& alphabet) {
    std::vector<Bytes> words(30);
    for (Bytes& word : words) {
      for (size_t n = 1 + Below(12); n > 0; --n) word.push_back(alphabet[Below(alphabet.size())]);
    }
    // The last word is added whole, so the text can be up to 11 bytes longer than asked. Size 0
    // gives an empty text.
    Bytes text;
    while (text.size() < size) AppendBytes(text, words[Below(words.size())]);
    return text;
  }
};

// 172 introduces a run: 172, length, byte. Three equal bytes stay as they are, four become a run.
// Length 200 takes two bytes, 0x80 and 0x48, that is 128 + 72. A 172 of the data itself is written
// as 172, 0, unless there are enough of them for a run.
TEST_F(Resources, RunsAreEscaped) {
  EXPECT_EQ(Escaped(Bytes(3, 'x')), Bytes(3, 'x'));
  EXPECT_EQ(Escaped(Bytes(4, 'x')), (Bytes{172, 4, 'x'}));
  EXPECT_EQ(Escaped(Bytes(200, 0)), (Bytes{172, 0x80, 0x48, 0}));
  EXPECT_EQ(Escaped(Bytes(2, 172)), (Bytes{172, 0, 172, 0}));
  EXPECT_EQ(Escaped(Bytes(5, 172)), (Bytes{172, 5, 172}));
}

// A nibble of 8 or more says that another follows, and its low three bits count. So 7 is one
// nibble, 8 is 8 0, and 72, which is 8 + 64, is 8 8 0. Symbol 256 is 72 + 184, and 184 is octal
// 270, hence A F 0. A filler of 8 announces a nibble that doesn't come, so it can't pass for a
// number.
TEST_F(Resources, RanksAndMatchesAreStoredAsNibbles) {
  // A first byte is its own rank. A last half byte is filled with 8.
  EXPECT_EQ(Compress({}), Bytes{});
  EXPECT_EQ(Compress({7}), Bytes{0x78});
  EXPECT_EQ(Compress({8}), Bytes{0x80});
  EXPECT_EQ(Compress({72}), (Bytes{0x88, 0x08}));
  // 5 moves to rank 0, and sends 0 to rank 5.
  EXPECT_EQ(Compress({5, 5, 0}), (Bytes{0x50, 0x58}));
  // Four literals, then symbol 256 (nibbles A F 0) at distance 4.
  EXPECT_EQ(Compress({1, 2, 3, 4, 1, 2, 3, 4}), (Bytes{0x12, 0x34, 0xAF, 0x04}));
}

TEST_F(Resources, AFullCountHalvesAllRanksButTheLast) {
  RankModel model;
  for (uint16_t i = 0; i < 4 * 301; ++i) model.UpdateModel(i % 301);
  // Symbol 65 was already counted 4 times, so starting at 4 takes it to exactly 0xFFFF. The
  // halving then leaves 0x7FFF, and turns the 4 of rank 299 into 2, while rank 300 keeps its 4.
  for (int i = 4; i < 0xFFFF; ++i) model.UpdateModel(65);
  EXPECT_EQ(model.SymbolAt(0), 65);
  EXPECT_EQ(std::tuple(model.CountAt(0), model.CountAt(299), model.CountAt(300)),
            std::tuple(0x7FFF, 2, 4));
}

TEST_F(Resources, TextRunsAndNoiseReadBack) {
  const Bytes text = Text(60000, Noise(20));
  EXPECT_LT(Compress(text).size(), text.size() / 2);
  // Compress checks the round trip itself, so these calls need no expectation of their own.
  Compress(Noise(30000));
  Compress(Bytes(3000000, 0));
  // These bytes share their buckets with the zeros that the window starts with.
  for (int round = 0; round < 100; ++round) Compress(Text(Below(4000), {0, 0, 1, 0x40, 0x81, 172}));
}

TEST_F(Resources, NoiseInPlaceOfCompressedDataGivesAResultOrAClearError) {
  for (int round = 0; round < 500; ++round) {
    CompressedDataStream stream;
    stream.OpenRead(store_, WriteBlocks(store_, {}, Noise(Below(60)), CATEGORY), CATEGORY);
    const ResultCode result = ResultOf([&] { stream.Skip(10000, SeekOrigin::CURRENT); });
    ASSERT_TRUE(result == 0 || result == test::DAMAGED);
  }
}

TEST_F(Resources, AStreamBehavesLikeAFileAndLeavesOnlyItsLastChain) {
  for (const bool compressed : {false, true}) {
    Bytes model;
    BlockAddress stored;
    for (int session = 0; session < 8; ++session) {
      ResourceStream stream(compressed);
      if (session == 0) stream.OpenWrite(store_, CATEGORY);
      // Later sessions continue from the address and size that the earlier ones left, so what was
      // written must survive closing and reopening.
      if (session > 0) stream.Open(CATEGORY, &store_, model.size(), store_, stored);
      size_t position = 0;
      for (int step = 0; step < 25; ++step) {
        Bytes piece = Text(Below(3000), Noise(9));
        if (const uint32_t choice = Below(3); choice == 0) {
          // Targets run from 100 before the start to 99 past the end, to show that a seek is
          // clamped to the stream.
          const int64_t target = int64_t{Below(model.size() + 200)} - 100;
          // One offset for each origin, indexed by its number. From the end the offset counts
          // backwards: with size 500, target 480 is 20.
          const int64_t offsets[] = {target, target - static_cast<int64_t>(position),
                                     static_cast<int64_t>(model.size()) - target};
          const uint16_t origin = Below(3);
          position = std::clamp<int64_t>(target, 0, model.size());
          ASSERT_EQ(stream.Seek(offsets[origin], SeekOrigin{origin}), position);
        } else if (choice == 1) {
          // A write within the stream overwrites, and one that reaches past the end lengthens it;
          // the model is not shortened here.
          model.resize(std::max(model.size(), position + piece.size()));
          StoreBytes(model, position, piece);
          ASSERT_EQ(stream.Write(piece), position += piece.size());
        } else {
          const size_t count = std::min(piece.size(), model.size() - position);
          ASSERT_EQ(stream.Read(piece), count);
          ASSERT_TRUE(std::equal(piece.begin(), piece.begin() + count, model.begin() + position));
          position += count;
        }
      }
      stream.Close();
      ASSERT_EQ(stream.Size(), model.size());
      // A session that wrote has a new chain. Its address replaces the stored one, and the
      // exchange hands the old one over to be freed; without a write the old chain stays valid.
      if (stream.HasWritten()) {
        FreeBlockChain(store_, std::exchange(stored, stream.StartAddress()), CATEGORY);
      }
    }

    ResourceStream reader(compressed);
    reader.OpenRead(store_, stored, CATEGORY, model.size());
    EXPECT_TRUE(ReadRest(reader) == model);
    EXPECT_EQ(ResultOf([&] { reader.Write(model); }), IMPOSSIBLE_ARGUMENT);
    reader.Close();
    FreeBlockChain(store_, stored, CATEGORY);
    EXPECT_LT(store_.PageCount(), 6u);  // Only empty pages that stay listed.
  }
}

}  // namespace
}  // namespace kestrune::engine
