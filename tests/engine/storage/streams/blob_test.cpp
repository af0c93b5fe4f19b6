/*
 * Byte streams are stored as chains of blocks, and blocks of several chains share a page. Most
 * tests make a round trip: Put writes a chain and gives its address, Get reads it in both
 * directions, and Free returns its room. Other tests look at the bytes of a page, count page
 * accesses through a listener, or damage lengths and links by hand and expect an error instead of
 * wrong data. A LevelGuard that is never committed takes such changes back at the end of its
 * scope.
 */
#include "engine/storage/streams/blob.h"

#include <algorithm>
#include <numeric>

#include "engine/storage/streams/virtual_blocks.h"
#include "engine/storage/streams/virtual_page.h"
#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

constexpr BlockCategory CATEGORY = BlockCategory::HIT_LISTS;
// The root that names the first page with room for blocks of this category, or 0 when no page is
// listed.
constexpr uint16_t LIST_HEAD = 30;

class Blobs : public test::MemoryStoreTest {
 protected:
  BlockAddress Put(ByteView data) {
    BlobStream stream;
    stream.OpenWrite(CATEGORY, store_);
    for (size_t at = 0, count; at < data.size(); at += count) {
      // The data goes in as random pieces, the first byte of a piece through WriteByte and the
      // rest through Write, so that both meet block ends at odd places. Empty data skips the loop
      // and still gives a chain with an address.
      count = std::min<size_t>(1 + Below(5000), data.size() - at);
      stream.WriteByte(data[at]);
      stream.Write(data.subspan(at + 1, count - 1));
    }
    // A stream that closes without Flush takes its chain with it, and the address would lead
    // nowhere.
    stream.Flush();
    return stream.StartAddress();
  }

  // Reads the chain forward, and then back again.
  Bytes Get(BlockAddress address) {
    BlobStream stream;
    stream.OpenRead(CATEGORY, store_, address);
    // No chain read here reaches 13000 bytes, so a single Read takes in all of it.
    Bytes data(20000);
    data.resize(stream.Read(data));
    Bytes backward;
    while (stream.HasEarlier()) backward.push_back(static_cast<uint8_t>(stream.ReadByteBackward()));
    EXPECT_TRUE(std::equal(data.rbegin(), data.rend(), backward.begin(), backward.end()));
    return data;
  }

  std::vector<size_t> BlockSizes(BlockAddress address) {
    BlobStream stream;
    stream.OpenRead(CATEGORY, store_, address);
    // An empty chain still has one block, and gives the single size 0.
    std::vector<size_t> sizes{stream.Window().size()};
    while (stream.NextBlock()) sizes.push_back(stream.Window().size());
    return sizes;
  }

  void Free(BlockAddress address) { FreeBlockChain(store_, address, CATEGORY); }
};

TEST_F(Blobs, ChainsOfAllSizesComeAndGoWithoutHarmingEachOther) {
  std::vector<std::pair<BlockAddress, Bytes>> model;
  size_t most_bytes = 0;
  for (size_t step = 0, bytes = 0; step < 6000; ++step) {
    // The first hundred steps only add chains; after that, adding and removing are equally likely.
    if (model.size() < 100 || Below(2)) {
      const size_t limits[] = {8, 40, 300, 300, 2000, 13000};
      const Bytes data = Noise(Below(limits[Below(6)]));
      model.emplace_back(Put(data), data);
      most_bytes = std::max(most_bytes, bytes += data.size());
    } else {
      // The chosen chain changes places with the last, so that it can be removed without moving
      // the others.
      std::swap(model[Below(model.size())], model.back());
      ASSERT_EQ(Get(model.back().first), model.back().second);
      Free(model.back().first);
      bytes -= model.back().second.size();
      model.pop_back();
    }
  }
  for (const auto& [address, data] : model) ASSERT_EQ(Get(address), data);
  EXPECT_LT(store_.PageCount() * DISK_PAGE_SIZE, 2 * most_bytes);  // Freed room is used again.
}

TEST_F(Blobs, ABlockEndsWhereItsPageIsFull) {
  // The first block of a long chain ends after 4068 bytes and the next after 4062. Thus 4068 bytes
  // stay in one block, one more byte starts a second, and 8131 bytes make blocks of 4068, 4062 and
  // 1.
  const std::vector<size_t> cases[] = {{0}, {4068}, {4068, 1}, {4068, 4062}, {4068, 4062, 1}};
  for (const auto& sizes : cases) {
    EXPECT_EQ(BlockSizes(Put(Bytes(std::accumulate(sizes.begin(), sizes.end(), 0u)))), sizes);
  }
  // An empty page has room for 4072 bytes, so these sizes lie at and just over what one page can
  // take. Freeing has to give back each page that was added.
  for (const size_t size : {4072, 4073, 4074}) {
    const size_t pages = store_.PageCount();
    const Bytes data = Noise(size);
    const BlockAddress address = WriteBlocks(store_, {}, data, CATEGORY);
    EXPECT_EQ(Get(address), data);
    Free(address);
    EXPECT_EQ(store_.PageCount(), pages);
  }
}

TEST_F(Blobs, ABlockIsSpreadOverTheGapsOfAPage) {
  const BlockAddress gap = Put(Bytes(16));
  // This block stays behind the gap, so the freed room cannot join the free rest of the page.
  Put(Bytes{0xAA});
  Free(gap);
  // The 18 characters do not fit in the 16 bytes of the gap. Ten go there, and the other eight
  // follow the block that holds 0xAA.
  const BlockAddress spread = Put(AsBytes("0123456789abcdefgh"));
  EXPECT_EQ(spread, gap);

  const Bytes expected = {2,    0,   0,   0,   0,    0,   0,    0,    0,   0,    0xC5, 0x0F, 57, 0,
                          0xC0, 16,  '0', '1', '2',  '3', '4',  '5',  '6', '7',  '8',  '9',  1,  0,
                          0,    0,   41,  0,   0x80, 1,   0xAA, 0xA0, 14,  1,    0,    0,    0,  20,
                          0,    'a', 'b', 'c', 'd',  'e', 'f',  'g',  'h', 0x0F, 0xC5};
  const PinnedPage page = Page(1);
  EXPECT_EQ(Bytes(&page.Data()[6], &page.Data()[6 + expected.size()]), expected);
}

// Taking a block is one walk over the page, which either takes the room or leaves the page as it
// was: never in between, where the room of scattered gaps runs out.
TEST_F(Blobs, APageGivesABlockWhereItCanTakeItAndIsLeftAsItWasWhereNot) {
  std::vector<BlockAddress> blocks;
  for (const size_t size : {30, 5, 60, 7, 200, 9, 17, 3000, 11}) {
    blocks.push_back(WriteBlocks(store_, {}, Bytes(size), CATEGORY));
  }
  // The freed blocks of 30, 60, 200 and 17 bytes are kept apart by blocks in use, so the room is
  // scattered.
  for (const size_t gap : {0, 2, 4, 6}) Free(blocks[gap]);
  const uint32_t number = blocks[0].page;
  int refused = 0;
  for (size_t size = 1; size < 1500; size += 7) {
    // The page is put back after each size, so that each one meets the same gaps.
    const LevelGuard undo(store_);
    const PinnedPage page = Page(number);
    const Bytes before(page.Data().begin(), page.Data().end());
    VirtualPage view(page.Data(), number);
    const bool can_take = view.CanTake(size);
    EXPECT_EQ(view.AllocBlock(size) != 0, can_take) << size;
    if (!can_take) {
      EXPECT_TRUE(std::ranges::equal(page.Data(), before)) << size;
      ++refused;
    }
    EXPECT_TRUE(view.IsTiled()) << size;
  }
  // The blocks in use hold 3032 of some 4072 bytes, so the largest sizes cannot fit. Without a
  // refusal the comparison above would never have run.
  EXPECT_GT(refused, 0);
}

// A list that is written anew goes where the old one was, when its page can take it.
TEST_F(Blobs, AReplacedChainTakesTheRoomThatItLeaves) {
  // The last block takes the page off its list, where it stays even once `old` is free.
  const BlockAddress full = Put(Bytes(3850));
  const BlockAddress old = WriteBlocks(store_, {}, Noise(60), CATEGORY);
  ASSERT_EQ(WriteBlocks(store_, {}, Noise(40), CATEGORY).page, full.page);
  ASSERT_EQ(old.page, full.page);
  ASSERT_EQ(store_.GetRoot(LIST_HEAD), 0u);
  const Bytes grown = Noise(50);
  const BlockAddress replaced = ReplaceBlocks(store_, old, grown, CATEGORY);
  // The page is on no list, so a search for room would not find it; the new chain gets there
  // because the page of the old one is tried as well. Its 50 bytes fit in the room of the 60.
  EXPECT_EQ(replaced, old);
  EXPECT_EQ(Get(replaced), grown);

  const size_t pages = store_.PageCount();
  const Bytes larger = Noise(1000);
  const BlockAddress moved = ReplaceBlocks(store_, replaced, larger, CATEGORY);
  // Even with the old chain gone the page has less than 200 bytes free, so 1000 bytes have to go
  // to a new page.
  EXPECT_NE(moved.page, full.page);
  EXPECT_EQ(Get(moved), larger);
  EXPECT_EQ(store_.PageCount(), pages + 1);

  const Bytes shorter = Noise(10);
  const BlockAddress from_long = ReplaceBlocks(store_, Put(Noise(9000)), shorter, CATEGORY);
  EXPECT_EQ(Get(from_long), shorter);
  EXPECT_EQ(Get(moved), larger);
  EXPECT_EQ(store_.PageCount(), pages + 1);  // The long chain's own pages went back.
}

TEST_F(Blobs, APageIsListedWhileItHasRoom) {
  const BlockAddress large = Put(Bytes(3872));  // Leaves 200 bytes.
  EXPECT_EQ(store_.GetRoot(LIST_HEAD), large.page);
  const BlockAddress small = Put(Bytes(98));
  // About a hundred bytes are still free, but a page with so little room is no longer listed.
  EXPECT_EQ(store_.GetRoot(LIST_HEAD), 0u);
  Free(small);
  EXPECT_EQ(store_.GetRoot(LIST_HEAD), large.page);
  Free(large);
  // The empty page was given back, and the next chain starts at the same place.
  EXPECT_EQ(Put(Bytes(4000)), large);
}

TEST_F(Blobs, FindingRoomDoesNotSlowDownAsTheListGrows) {
  struct Counter : PageListener {
    void OnPageAccess() override { ++accesses; }
    int accesses = 0;
  } counter;
  // Each chain leaves its page too little room for another like it, yet enough to stay listed.
  for (int i = 0; i < 300; ++i) Put(Bytes(3000));
  store_.SetPageListener(&counter);
  Put(Bytes(3000));
  // The counter is local to the test and the store outlives it, so the listener has to be taken
  // off.
  store_.SetPageListener(nullptr);
  // The chains fill more than 200 pages, so a search that visited them one by one would go far
  // beyond this limit.
  EXPECT_LT(counter.accesses, 20);
}

TEST_F(Blobs, AnUnfinishedOrTemporaryChainGoesWithItsStream) {
  // The first round never calls Flush; the second does, but asks for the chain to be dropped on
  // closing. Neither may leave a page behind.
  for (const bool finished : {false, true}) {
    {
      BlobStream stream;
      stream.OpenWrite(CATEGORY, store_);
      stream.Write(Bytes(12100));
      if (finished) stream.Flush();
      stream.SetDiscardOnClose(finished);
    }
    EXPECT_EQ(pool_.PageCount(), 0u);
  }
}

// A scan reads the records one after another, and neighbouring ones begin on one page.
TEST_F(Blobs, AReaderGoingOnToAChainOfItsPageReadsThePageOnceWhileTheVersionLasts) {
  struct Counter : PageListener {
    void OnPageAccess() override { ++accesses; }
    int accesses = 0;
  } counter;
  const Bytes first_data = Noise(100), second_data = Noise(200), third_data = Noise(300);
  const BlockAddress first = Put(first_data), second = Put(second_data);
  ASSERT_EQ(first.page, second.page);
  BlobStream stream;
  store_.SetPageListener(&counter);
  // Three openings on one page, one of them going back to an earlier chain, cost a single access
  // because the stream keeps the page.
  for (const BlockAddress start : {first, second, first}) {
    stream.OpenNextRead(CATEGORY, store_, start);
  }
  EXPECT_EQ(counter.accesses, 1);
  EXPECT_EQ(stream.ReadRest(), first_data);

  // A later version of the page holds other bytes.
  const LevelGuard later(store_);
  const BlockAddress third = ReplaceBlocks(store_, second, third_data, CATEGORY);
  ASSERT_EQ(third.page, first.page);
  counter.accesses = 0;
  stream.OpenNextRead(CATEGORY, store_, third);
  // The replacement gave the page a new version, so the kept one may not serve and the page is
  // read once more.
  EXPECT_EQ(counter.accesses, 1);
  EXPECT_EQ(stream.ReadRest(), third_data);
  store_.SetPageListener(nullptr);

  // A next chain that cannot be read on the kept page leaves nothing of the last to read.
  stream.OpenNextRead(CATEGORY, store_, first);
  EXPECT_EQ(ResultOf([&] {
              stream.OpenNextRead(CATEGORY, store_, {first.page, 4095});
            }),
            test::DAMAGED);
  EXPECT_FALSE(stream.HasMore());
  stream.Close();
}

TEST_F(Blobs, SkipsAndBookmarksCrossBlocks) {
  const Bytes data = Noise(9000);
  BlobStream stream;
  stream.OpenRead(CATEGORY, store_, Put(data));
  EXPECT_EQ(stream.Skip(5000), 0u);
  const BlobStream::Bookmark bookmark = stream.Tell();
  // Skip returns how many bytes it could not pass. From 5000 there are 4000 left of the 9000, so
  // 1000 remain.
  EXPECT_EQ(stream.Skip(5000), 1000u);
  EXPECT_EQ(stream.ReadByte(), BlobStream::END_OF_DATA);
  stream.SeekTo(bookmark);
  EXPECT_EQ(stream.ReadByte(), data[5000]);
}

TEST_F(Blobs, AReaderRefusesAPageThatChangedAfterItWasOpened) {
  struct Restarter : PageListener {
    // Any access to a page now fails as if another process had changed the data.
    void OnPageAccess() override { Throw(RESTART_REQUEST); }
  } restarter;
  BlobStream stream;
  stream.OpenRead(CATEGORY, store_, Put(Bytes(5000)));
  store_.SetPageListener(&restarter);
  // NextBlock turns the restart into an error of the chain, while ReadRest lets it through
  // unchanged.
  EXPECT_EQ(ResultOf([&] { stream.NextBlock(); }), BLOCK_CHAIN_CHANGED);
  EXPECT_EQ(ResultOf([&] { stream.ReadRest(); }), RESTART_REQUEST);
  store_.SetPageListener(nullptr);

  const LevelGuard later(store_);
  // Taking the second page of the chain for a change gives it a later version than the stream was
  // opened on.
  Page(2);
  EXPECT_EQ(ResultOf([&] { stream.NextBlock(); }), CodeOf(Message::CHAIN_CHANGED));
  EXPECT_TRUE(LastErrorText().starts_with("ERROR 22.665"));
}

TEST_F(Blobs, AChainThatLoopsOrLeadsIntoAnotherIsDamage) {
  const BlockAddress first = Put(Bytes(12000));
  const Bytes other_data = Noise(100);
  const BlockAddress other = Put(other_data);
  // In turn the link leads back to the first block, to the block itself, into another chain, and
  // to a place where no block begins.
  for (const BlockAddress wrong : {first, BlockAddress{2, 20}, other, BlockAddress{2, 4095}}) {
    // A failed Free may have released part of the chain by the time it meets the link, so each
    // case starts from restored pages.
    const LevelGuard undo(store_);
    VirtualPage(Page(2).Data(), 2).SetNextBlockLink(20, wrong);
    EXPECT_EQ(ResultOf([&] { Get(first); }), test::DAMAGED);
    EXPECT_EQ(ResultOf([&] { Free(first); }), test::DAMAGED);
    EXPECT_EQ(Get(other), other_data);
  }
}

// A block whose length is too long hides the blocks behind it, and a walk over the page meets what
// look like free blocks among them. Room is taken elsewhere, and nothing is written over them.
TEST_F(Blobs, NoBlockIsWrittenOverWhereALengthIsWrong) {
  std::vector<std::pair<BlockAddress, Bytes>> chains;
  for (int i = 0; i < 20; ++i) {
    const Bytes data(40, i);  // Mostly zeros, which read as short free blocks.
    chains.emplace_back(Put(data), data);
    ASSERT_EQ(chains.back().first.page, chains[0].first.page);
  }
  const BlockAddress lengthened = chains[3].first;
  // The length goes from 40 to 240, so the block now seems to cover several of the chains written
  // after it.
  Page(lengthened.page).Data()[lengthened.offset + 1] += 200;
  // Its contents can no longer be compared, so it leaves the model. The chains it hides stay,
  // since their own addresses still lead to them.
  chains.erase(chains.begin() + 3);

  // These ten chains lie on both sides of the lengthened block, so room is freed in front of it,
  // inside its false length and behind it.
  for (int i = 0; i < 10; ++i) {
    Free(chains[i].first);
    const Bytes data = Noise(Below(300));
    chains[i] = {Put(data), data};
  }
  for (const auto& [address, data] : chains) ASSERT_EQ(Get(address), data);
  EXPECT_FALSE(VirtualPage(Page(lengthened.page).Data(), lengthened.page).IsTiled());
  Free(lengthened);
  // The last chain lies beyond the false length, so freeing the block may not touch it.
  EXPECT_EQ(Get(chains.back().first), chains.back().second);
}

TEST_F(Blobs, DamagedPagesGiveAResultOrAClearError) {
  std::vector<BlockAddress> chains;
  // The sizes mix chains that share a page with chains that run over several.
  for (const size_t size : {5, 9000, 20, 700, 3000, 3, 1500, 4500})
    chains.push_back(Put(Noise(size)));
  const int reports = CountDamageReports(1000, store_.PageCount(), [&] {
    // Each chain is walked, freed and followed by a new one, so damage can show up in reading, in
    // freeing and in the search for room.
    for (const BlockAddress chain : chains) {
      BlockSizes(chain);
      Free(chain);
      Put(Bytes(Below(900)));
    }
  });
  // Enough of the runs have to report damage, or the test would pass without having met it.
  EXPECT_GT(reports, 100);
}

}  // namespace
}  // namespace kestrune::engine
