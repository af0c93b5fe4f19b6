/*
 * Checks where hits and excerpts fall by a round trip through the content format. Encode turns
 * markup into a content stream, and Read finds the query's hits in it and decodes it back to
 * markup with the hits in brackets. Both use the fixture's catalog_, so a change to its tables or
 * its form affects every later call in the same test. Expected results are therefore plain
 * strings, with the damaged content at the end as the exception: there, only a complete read or a
 * certain error is asked for.
 */
#include <gtest/gtest.h>

#include <random>

#include "client/content/content_decoder.h"
#include "client/content/content_encoder.h"
#include "client/content/hit_location.h"
#include "tests/client/content/fake_catalog.h"
#include "tests/client/content/markup.h"

namespace kestrune::test {
namespace {

using namespace client;

constexpr MarkupItems ITEMS = {FakeCatalog::TITLE, FakeCatalog::YEAR, FakeCatalog::YELLOW};

class Hits : public testing::Test {
 protected:
  Bytes Encode(std::string_view markup) {
    Bytes stream;
    ContentWriterState writer(catalog_, [&](ByteView piece) { AppendBytes(stream, piece); });
    WriteMarkup(markup, ITEMS, std::bind_front(&ContentWriterState::WriteContentMessage, &writer));
    // Flush must come before the return, so that whatever the writer still holds reaches the
    // stream.
    writer.Flush();
    return stream;
  }

  // Each step needs the one before: the query gives the terms, the terms give the hits, and the
  // hits give the excerpts. The decoder then gets hits and excerpts together and reports them
  // among the content.
  std::string Read(ByteView content, std::string_view query, const ReadOptions& options) {
    const HitTermLists terms = BuildHitTermLists(catalog_, BuildQueryNodeList(catalog_, query));
    const RangeList hits = LocateHits(catalog_, content, terms);
    const uint32_t width = options.excerpt_width;
    // A width of 0 means no excerpts, and BuildExcerpts is not called at all.
    const RangeList excerpts = width ? BuildExcerpts(catalog_, content, hits, width) : RangeList{};
    MarkupReader reader{ITEMS};
    DecodeContent(catalog_, content, &options, hits, excerpts, MarkupReader::OnMessage, &reader);
    return reader.markup;
  }

  static ReadOptions Options(bool all, uint32_t excerpt_width = 0) {
    // The record is filled by position, starting with its own size, so the order here must follow
    // the declaration.
    return {sizeof(ReadOptions), all, 0, 0, nullptr, nullptr, excerpt_width};
  }

  FakeCatalog catalog_;
};

TEST_F(Hits, FallOnWhatTheQueryAsksFor) {
  // The query holds 127 letters and the text a word of 131 that begins with them. The whole longer
  // word is still expected as a hit.
  const std::string long_word(127, 'w');
  const std::pair<std::string, std::string> cases[] = {
      {"run*", "[Running], [run] and rerun"},
      {"r?n", "[run] rn [RAN]"},
      {"=r?n", "[run] rn"},
      {"'r?n' 'a*'", "run and"},
      {"king", "king's [king]'"},
      {"a | b", "[a]|[b]/[a]#[b]#ab"},
      {"<b", "[a] b c"},
      {">=b", "a [b] [c]"},
      {"<>b", "[a] b [c]"},
      {long_word, "[" + long_word + "more]"},

      // Formats lie within words; fields, objects and groups end them.
      {"word", "[wo*rd] wo<trdt> wo%rd [word]%"},
      {"king's", "*[king*'s] *king*"},
      {"there", "@there@[there] @x@[there]"},
      {"a", "[a]{b [a]}[a](p[a]}[a]"},

      {"[F Title:a]", "a <t[a] b <h[a]t> ah>"},
      {"[H Yellow]", "a [<hb c]h> d [<he]"},
      {"[F Title] [H Yellow] c", "[<ta <hbt> c]h>"},
      {"[Note]", "a{[b{c}]}d"},
      {"[Popup b]", "b{b(p[b]}}"},
      {"[F Year:>=1900]", "<y1899y> [<y1900]y> <ynoney> [<y2000]"},
      {"[F Year:=7]", "7 [<y007]y>"},
      {"[F Year]", "[<ynone]y>"},
      {"[F Year:0]", "[<ynone]y> <y1y> <y y>"},
      {"[Jump there]", "@there@there"},

      {"\"son of man\"", "son of a man, [Son] [of], [man] son of"},
      {"\"a a b\"", "a [a] [a] [b] [a] [a] [b]"},
      {"\"a b\"/1", "[a] x [b], a x x b, b a"},
      {"\"a b c d\"/1", "[a] [b] [c] [d]"},
      {"\"a b\"@1", "[b] x x x [a]"},
      {"\"a, b\"", "a b; [a,] [b]"},
      {"\"(a b\"", "a b [(a] [b])"},
      {"[F Title:\"a b\"]", "a b <t[a] [b]t> <tat> b"},
  };
  for (const auto& [query, marked] : cases) {
    std::string markup = marked;
    // The input is the expected text without its brackets, so each case is written once. A bracket
    // can therefore not serve as text here. The '$' is added because the reader writes it for
    // CONTENT_END.
    std::erase_if(markup, [](char c) { return c == '[' || c == ']'; });
    EXPECT_EQ(Read(Encode(markup), query, Options(true)), marked + '$') << query;
  }
}

TEST_F(Hits, ExcerptsShowTheWordsAroundThem) {
  // The width counts words on each side of a hit, and excerpts that meet become one. With width 2,
  // the hits in "c d x f x h i" share the word f, so one excerpt runs from c to i. With width 1,
  // "x b c d e f x" gives two.
  const struct {
    const char* markup;
    uint32_t width;
    const char* read;
  } cases[] = {
      {"a b c d x f x h i j k", 2, "`(c d [x] f [x] h i `)$"},
      {"x b c d e f x", 1, "`([x] b `)$`(f [x`)]$"},
      {"a b x|c x/d", 3, "`(a b [x]|`)$`(c [x]/`)$"},
      {"a x", UINT32_MAX, "`(a [x`)]$"},
      {"a x{b c d}e f", 1, "`(a [x]$"},  // It ends inside the note.
      {"no hit", 2, "$"},
  };
  for (const auto& [markup, width, read] : cases) {
    EXPECT_EQ(Read(Encode(markup), "x", Options(false, width)), read) << markup;
  }
}

TEST_F(Hits, OptionsSelectTheHeadingOrFields) {
  const Bytes content = Encode("a#x*y{note}z#b#c# <tx<y1y>{n}/t> <y2y>");
  ReadOptions options = Options(false);
  // Only the first heading is delivered, from its opening toggle to its closing one. The bold sign
  // and the note inside it are dropped, and so are the later heading c and the fields.
  options.heading_text = 1;
  EXPECT_EQ(Read(content, "z", options), "#xy[z]#$");

  const ItemId title = {{FakeCatalog::TITLE}};
  options = Options(false);
  options.field_count = 1;
  // The options keep a pointer to `title`, which must live until the last Read that uses them. Of
  // the field x, 1 and the line break remain, without the inner field's marks or the note.
  options.fields = &title;
  EXPECT_EQ(Read(content, "", options), "<tx1/$t>");

  // A hit that is open when delivery starts or stops is opened or closed with it.
  EXPECT_EQ(Read(Encode("<ha<tbt>ch>"), "[H Yellow]", options), "[<tb]$t>");
}

TEST_F(Hits, PhrasesTakeTimeInProportionToTheText) {
  Bytes content;
  for (int i = 0; i < 200'000; ++i) AppendBytes(content, AsBytes("a "));
  content.push_back('b');
  const std::string marked = Read(content, "\"a b\"/32767", Options(true));
  // The distance counts the words between the two, so 32767 of them may stand between an a and the
  // b. That marks the last 32768 a's, and each unmarked one before them takes two characters.
  // Nothing is timed: a search that slows down with the distance shows only in a long run.
  EXPECT_EQ(marked.find('['), 2 * (200'000 - 32768u));
}

TEST_F(Hits, DamagedContentIsReadOrRefused) {
  const Bytes sound = Encode("@a@#a *b#<t a<y12y>{b(p%a b}}|t> a, b");
  std::mt19937 random(1);
  for (int round = 0; round < 5000; ++round) {
    catalog_.older_form = round % 2;
    // Up to seven bytes are cut from the end, then four places get values from 0 to 39. The
    // generator starts from a fixed seed, so a failing round comes back on the next run. Odd
    // rounds read the same bytes as the older form.
    Bytes content(sound.begin(), sound.end() - random() % 8);
    for (int i = 0; i < 4; ++i) content[random() % content.size()] = random() % 40;
    const std::string failure = FailureOf([&] {
      const std::string read = Read(content, "\"a b\" [F Year:>3] [Note] a*", Options(true, 1));
      EXPECT_EQ(read.back(), '$');
    });
    // Two outcomes are allowed: a read that reaches the end message, or an error that begins with
    // these words.
    EXPECT_TRUE(failure.empty() || failure.starts_with("Invalid VMX")) << failure;
  }
}

}  // namespace
}  // namespace kestrune::test
