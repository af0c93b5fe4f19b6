/*
 * Writes record text in its packed form, reads it back and checks both the text and the stored
 * bytes. Text goes through RecordWriter and RecordReader, codes through CodeStream and raw bytes
 * through BlobStream, all in the one store_ of the fixture. Since the helpers hand over block
 * addresses, a test can write on one layer and read on another, for example to store damaged bytes
 * and read them as text.
 */
#include <random>

#include "engine/manager/content/record_reader.h"
#include "engine/manager/content/record_writer.h"
#include "engine/storage/support/errmsg.h"
#include "tests/engine/manager/language/english_store.h"

namespace kestrune::test {
namespace {

using namespace engine;
using namespace std::string_literals;
using Codes = CodeStream::Codes;

class StoredContent : public EnglishStore {
 protected:
  BlockAddress Write(std::string_view text, size_t max_chunk = SIZE_MAX) {
    writer_.Open(store_);
    while (!text.empty()) {
      // With the default limit the first chunk nearly always holds the whole text, as the random
      // number is mostly far larger than its length.
      const std::string_view chunk = text.substr(0, 1 + random_() % max_chunk);
      writer_.Encode(AsBytes(chunk));
      text.remove_prefix(chunk.size());
    }
    return writer_.Finish();
  }

  std::string Read(BlockAddress address, size_t chunk = 512) {
    reader_.Open(store_, address);
    std::string text;
    Bytes buffer(chunk);
    // A short read marks the end. A text of exactly 512 bytes therefore takes a second read, which
    // returns 0.
    for (size_t count = chunk; count == chunk;) {
      count = reader_.ReadText(buffer);
      text += AsText(buffer).substr(0, count);
    }
    return text;
  }

  BlockAddress WriteCodes(const Codes& codes) {
    CodeStream stream;
    stream.OpenForWriting(store_);
    stream.WriteCodes(codes);
    return stream.Flush();
  }

  Codes ReadCodes(BlockAddress address) {
    CodeStream stream;
    stream.OpenForReading(store_, address);
    Codes codes;
    while (codes.emplace_back(stream.ReadCode()) != CodeStream::END) continue;
    // The loop has stored the END mark as well, and it is no code of the record.
    codes.pop_back();
    return codes;
  }

  Codes ReadAllCodes(BlockAddress address) {
    CodeStream stream;
    stream.OpenForReading(store_, address);
    Codes codes;
    while (stream.ReadMoreCodes(codes)) continue;
    return codes;
  }

  BlockAddress WriteBytes(const Bytes& bytes) {
    BlobStream blob;
    blob.OpenWrite(BlockCategory::RECORD_CONTENT, store_);
    blob.Write(bytes);
    blob.Flush();
    return blob.StartAddress();
  }

  Bytes ReadBytes(BlockAddress address) {
    BlobStream blob;
    blob.OpenRead(BlockCategory::RECORD_CONTENT, store_, address);
    Bytes bytes;
    while (blob.HasMore()) bytes.push_back(static_cast<uint8_t>(blob.ReadByte()));
    return bytes;
  }

  // Dictionary words in every case, long words, items whose payload looks like text, and noise.
  std::string RandomContent(size_t pieces) {
    std::string text;
    while (pieces-- > 0) {
      const std::string word(dictionary_.WordOfCode(1 + random_() % 1000));
      const std::string choices[] = {
          " " + word,
          word,
          " " + language_.ToUpper(word),
          language_.ToUpper(word.substr(0, 1 + random_() % 2)) + word.substr(1),
          " Administration" + word,
          " RESPONSIBILITYTHE",
          " ",
          ",",
          "'",
          "-7",
          "\xC9t\xE9",
          std::string(random_() % 140, 'x'),
          std::string(1, static_cast<char>(random_() % 16)),
          "\x16\x05\x04 the",
          "\x14\x0E\x80\x08 of the ",
          std::string(1, static_cast<char>(32 + random_() % 224))};
      text += choices[random_() % std::size(choices)];
    }
    return text;
  }

  // Each test gets a new fixture and so starts from the same seed. The helpers share this
  // generator, so an added call changes the random content after it.
  std::mt19937 random_{3};
  // Built from members of the base class, which exist before these two.
  RecordWriter writer_{dictionary_, language_};
  RecordReader reader_{dictionary_, language_};
};

// The low half of a byte comes first: 7, 1 is 0x17. Codes up to 7 take one nibble, 8 to 70 two,
// and 71 takes three. Three equal codes are written out, but a fourth makes them a run, and a
// hundred 2s fit in three bytes.
TEST_F(StoredContent, PacksCodesAndRunsIntoNibbles) {
  const std::pair<Codes, Bytes> cases[] = {{{}, {}},
                                           {{7, 1}, {0x17}},
                                           {{8}, {0x18}},
                                           {{70}, {0x7F}},
                                           {{71, 1}, {0x88, 0x10}},
                                           {{5, 5, 5, 1}, {0x55, 0x15}},
                                           {{5, 5, 5, 5}, {0x85, 0x00}},
                                           {{0, 0, 0, 0, 1}, {0x08, 0x11}},
                                           {Codes(100, 2), {0x82, 0x80, 0x0B}}};
  for (const auto& [codes, bytes] : cases) {
    EXPECT_EQ(ReadBytes(WriteCodes(codes)), bytes);
    EXPECT_EQ(ReadCodes(WriteBytes(bytes)), codes);
    EXPECT_EQ(ReadAllCodes(WriteBytes(bytes)), codes);
  }
  // The single code fills half a byte, and the empty other half reads back as a code 0.
  EXPECT_EQ(ReadCodes(WriteCodes({3})), (Codes{3, 0}));
  EXPECT_EQ(ReadCodes(WriteCodes({0xFFFE})), Codes{0xFFFE});
}

// Runs and long numbers fall anywhere, also where one batch of bytes ends and the next begins.
TEST_F(StoredContent, GivesAllItsCodesAtOnceAsOneByOne) {
  for (int stream = 0; stream < 50; ++stream) {
    Codes codes;
    for (size_t pieces = random_() % 400; pieces-- > 0;) {
      // A third of the codes are drawn from a wide range and the rest are small, so numbers of one
      // and of several nibbles mix.
      const auto code =
          static_cast<uint16_t>(random_() % 3 == 0 ? random_() % 2000 : random_() % 9);
      codes.insert(codes.end(), random_() % 4 == 0 ? 1 + random_() % 70 : 1, code);
    }
    const BlockAddress address = WriteCodes(codes);
    // The two ways are compared with each other and not with `codes`, since a filled-up last byte
    // may add a 0.
    EXPECT_EQ(ReadAllCodes(address), ReadCodes(address));
    // Some one by one, then the rest in pieces.
    CodeStream reader;
    reader.OpenForReading(store_, address);
    Codes pieces;
    for (size_t count = random_() % 30; count-- > 0;) pieces.push_back(reader.ReadCode());
    // Up to 29 single reads can run past the end of a short stream and collect END marks, which
    // the bulk read does not deliver.
    std::erase(pieces, CodeStream::END);
    while (reader.ReadMoreCodes(pieces)) continue;
    EXPECT_EQ(pieces, ReadCodes(address));
  }
}

// Code 0 switches between characters and words: " the of" is one switch, then 1 and 3, with the
// spaces implied. In these cases 257 precedes a word with no space in front, 258 a capitalised
// word and 259 one in capitals. Inside the payload " a" is spelled out as 1, 4, while after it the
// same text is word 5.
TEST_F(StoredContent, CodesDictionaryWordsOutsidePayloadsOnly) {
  const auto literal = [&](uint16_t symbol) { return dictionary_.Model().LiteralCode(symbol); };
  const uint16_t administration = dictionary_.CodeOfWord("administration").value();
  const std::pair<std::string, Codes> cases[] = {
      {" the of", {0, 1, 3}},
      {"\tThe", {literal('\t'), 257, 258, 0, 1}},
      {" THE tHe", {259, 0, 1, 0, 1, 3, literal('H'), 2}},
      {" the \t", {0, 1, 0, 1, literal('\t')}},
      {"\x16\x05\x02 a a", {literal(0x16), literal(5), literal(2), 1, 4, 0, 5}},
      {" Administrationthe", {258, 0, administration, 0, 257, 0, 1}},
      {" ADMINISTRATIONS", {259, 0, administration, 0, literal('S')}}};
  for (const auto& [text, codes] : cases) {
    EXPECT_EQ(ReadBytes(Write(text)), ReadBytes(WriteCodes(codes))) << text;
  }
  // Fixed bytes, because the cases above pack both sides with the same code and would not notice a
  // change of the packing.
  EXPECT_EQ(ReadBytes(Write("The oat")), (Bytes{0xFA, 0xA2, 0x3F, 0x10, 0x10, 0x45, 0x03}));
}

TEST_F(StoredContent, ReadsBackAndIsStoredTheSameInAnyChunks) {
  std::vector<std::string> texts = {"",
                                    " ",
                                    "\x10",
                                    "\x10\0\x81"s,
                                    std::string(512, 'q'),
                                    std::string(140000, ' '),
                                    RandomContent(20000)};
  for (int round = 0; round < 300; ++round) {
    texts.push_back(RandomContent(random_() % 200));
    // std::ref matters here: a copy of the generator would leave random_ where it was and repeat
    // the same bytes later.
    std::ranges::generate(texts.emplace_back(random_() % 600, ' '), std::ref(random_));
  }
  for (const std::string& text : texts) {
    const BlockAddress whole = Write(text);
    ASSERT_EQ(Read(whole), text);
    ASSERT_EQ(Read(whole, 1 + random_() % 20), text);
    // The stored bytes must not depend on how the text was cut for Encode, even inside a word or
    // an item.
    ASSERT_EQ(ReadBytes(Write(text, 1 + random_() % 300)), ReadBytes(whole));
  }
  // Reading and writing must have given back all the pages they pinned.
  EXPECT_EQ(store_.PinCount(), 0u);
}

TEST_F(StoredContent, ThatIsDamagedIsSkippedOrRefused) {
  // Codes that stand for nothing, such as word 1001, are skipped, and the text around them is
  // kept.
  EXPECT_EQ(Read(WriteCodes({2, 260, 0, 1001, 1, 0, 9999, 3})), "e thet");
  EXPECT_EQ(Read(WriteBytes({0x32, 0x08})), "et");
  EXPECT_EQ(ResultOf([&] { Read(WriteBytes(Bytes(1000, 0xFF))); }), CodeOf(Message::DAMAGED_PAGE));
  EXPECT_EQ(ResultOf([&] { ReadAllCodes(WriteBytes(Bytes(1000, 0xFF))); }),
            CodeOf(Message::DAMAGED_PAGE));
  for (int round = 0; round < 500; ++round) {
    Bytes bytes(random_() % 40);
    std::ranges::generate(bytes, std::ref(random_));
    // Noise may give some text or DAMAGED_PAGE, but no other result.
    const ResultCode result = ResultOf([&] { Read(WriteBytes(bytes)); });
    ASSERT_TRUE(result == 0 || result == CodeOf(Message::DAMAGED_PAGE));
  }
  // The same reader must work again after it has refused a record, so opening it has to clear the
  // state that the failure left.
  EXPECT_EQ(Read(Write("sound again")), "sound again");
}

}  // namespace
}  // namespace kestrune::test
