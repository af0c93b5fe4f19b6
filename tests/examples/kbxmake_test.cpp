/*
 * Runs the kbxmake program on Markdown texts and examines the infobase it makes through the client
 * API. Make writes the input, runs the program and opens the result; Records then turns each
 * record into a short notation, built by Describe, that the tests compare. Refused input is tested
 * through Run, whose status and output tell why, with an old output file in place to show that it
 * is left alone. The long tests use texts large enough to be read in parts and written in several
 * commits.
 */
#include <filesystem>

#include "gateway/images/picture_converter.h"
#include "tests/client/content/markup.h"
#include "tests/client/support/client_test.h"
#include "tests/gateway/support/pictures.h"
#include "tests/system/support/running_program.h"

namespace kestrune::test {
namespace {

using platform::Color;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr Color BLUE = {0, 0, 255};

// Three pixels by two: red, blue, blue above red, red, blue.
const BitmapParts SMALL_BITMAP = {3, 2, 1, {platform::RED, BLUE}, {0x20, 0, 0, 0, 0x60, 0, 0, 0}};

// A record's content, much as a page would show it.
int Describe(void* description, int code, uintptr_t value1, uintptr_t value2) {
  std::string& text = *static_cast<std::string*>(description);
  switch (code) {
    // Text comes with its length in value2, while the names below are read up to their terminating
    // zero.
    case CONTENT_TEXT: text.append(&At<char>(value1), value2); break;
    case CONTENT_HEADING_TOGGLE: text += '#'; break;
    case CONTENT_LINE_BREAK: text += "<br>"; break;
    case CONTENT_PARAGRAPH_BREAK: text += "<p>"; break;
    case CONTENT_LINK_END: text += "</a>"; break;
    case CONTENT_OBJECT: text += "<img>"; break;
    case CONTENT_JUMP_DESTINATION: text += '@' + std::string(&At<char>(value1)) + '@'; break;
    case CONTENT_PROGRAM_LINK: text += '<' + std::string(&At<char>(value2)) + '>'; break;
    case CONTENT_JUMP_LINK:
      text += "<jump " + std::string(At<JumpLinkData>(value2).destination_name) + '>';
      break;
    case CONTENT_CHAR_FORMAT: {
      const uint32_t mask = At<CharFormat>(value1).mask;
      // Drops the mark that was just written, so that bold followed at once by italic reads {bi}
      // and not {b}{bi}. An empty {} is the return to plain text.
      if (text.ends_with('}')) text.erase(text.rfind('{'));  // One change of several attributes.
      text += std::string("{") + (mask & CHAR_BOLD ? "b" : "") + (mask & CHAR_ITALIC ? "i" : "") +
              (mask & CHAR_TYPEFACE ? "c" : "") + '}';
    }
  }
  return 1;
}

class Kbxmake : public ClientTest {
 protected:
  int Run(const Texts& arguments) {
    RunningProgram program("kbxmake", arguments);
    const int status = program.Wait();
    output_ = program.Output();
    return status;
  }

  // Leaves the new infobase open.
  void Make(std::string_view markdown, Texts arguments = {}) {
    WriteFile(in_, markdown);
    // The options come first and the two paths last.
    arguments.insert(arguments.end(), {in_, out_});
    // The program's own output becomes the message of the exception, so a failing test shows the
    // reason.
    if (Run(arguments) != 0) throw std::runtime_error(output_);
    if (infobase_ != nullptr) Kbx_CloseVirezudu(infobase_);
    infobase_ = Get<VirezuduHandle*>(Kbx_OpenVirezudu, session_, out_.c_str());
  }

  // The data of the only object of the class.
  std::string ObjectData(const char* object_class) {
    const Texts names =
        NamesOf(Get<IteratorHandle*>(Kbx_CreateObjectIterator, infobase_, object_class, "*"));
    // This also proves that a picture used several times was stored once.
    if (names.size() != 1) throw std::runtime_error("not one object");
    const auto id = Get<ItemId>(Kbx_GetObjectID, infobase_, object_class, names[0].c_str());
    ObjectHandle* object = Get<ObjectHandle*>(Kbx_OpenObject, infobase_, &id);
    std::string data(Get<uint32_t>(Kbx_GetObjectSize, object), '\0');
    data.resize(Get<uint32_t>(Kbx_ReadObject, object, data.data(), data.size()));
    Kbx_CloseObject(object);
    return data;
  }

  Texts Records() {
    SetHandle* all = AllRecords();
    Texts records(Kbx_GetRecordCount(all));
    for (uint32_t i = 0; i < records.size(); ++i) {
      // One record is read per call, as Describe appends to a single string and has no mark
      // between records.
      Must(Kbx_ReadSetRecords(all, i, 1, nullptr, Describe, &records[i]));
    }
    return records;
  }

  const TempFolder work_;
  // These paths are built from `work_`, which therefore has to be declared before them.
  const std::string in_ = work_.Path("My notes.md"), out_ = work_.Path("out.kbx");
  std::string output_;
};

TEST_F(Kbxmake, MakesARecordOfEachBlock) {
  Make(
      "# Read & *search*\n\n"
      "Plain *it **both*** `a<b` &amp; &#233;,\nsoft  \nhard <x>\n\n"
      "---\n\n"
      "> [on](#why) [again](#why-1) [web](<http://example.org/a b?c&amp;d>)\n\n"
      "- one\n  1. first\n  1. second\n- two\n\n  more\n\n"
      "```\nif (a)\n  b  c;\n```\n"
      "### Why?\n### Why?\n");
  EXPECT_EQ(output_, "");
  EXPECT_EQ(GetText(Kbx_GetTitle, infobase_), "My notes");
  // \x95 is a bullet and \xA0 a no-break space, which keeps the indents of lists and code. The
  // rule makes no record, and the second \"1.\" is counted on to 2. The second Why? is the third
  // heading, so it is also reachable as #3, which is where #why-1 leads.
  EXPECT_THAT(
      Records(),
      ElementsAre(
          "@Read & search@#Read & {i}search#",
          "Plain {i}it {bi}both{} {bc}a<b{} & \xE9, soft<br>hard <x>",
          "<jump Why?>on</a> <jump #3>again</a> <browser http://example.org/a%20b?c&d>web</a>",
          "\x95\xA0one",
          "\xA0\xA0\xA0\xA0"
          "1.\xA0"
          "first",
          "\xA0\xA0\xA0\xA0"
          "2.\xA0"
          "second",
          "\x95\xA0two<p>more",
          "{c}if (a)<br>\xA0\xA0"
          "b \xA0"
          "c;",
          "@Why?@#Why?#", "@Why?@@#3@#Why?#"));
  EXPECT_THAT(TextsOf(Search("[Jump 'read & search']")), ElementsAre("Read & search"));
  EXPECT_EQ(Kbx_GetRecordCount(Search("[Level Heading 3/'Why?']")), 2u);
}

TEST_F(Kbxmake, LeadsEachLinkToItsOwnHeading) {
  // The names of destinations are cut to 127 characters, so the two headings made from this one
  // get the same name. The first is reached by it, the second by its number among the headings,
  // #5.
  const std::string long_name(127, 'x');
  // The heading \"A 1\" claims a-1 for itself, so the second A, third of the headings, becomes a-2
  // and is linked as #3.
  Make("[a](#a-1) [b](#a-2) [c](#" + long_name + "2) [d](#caf%C3%A9-&szlig;) [e](#a-3)\n\n" +
       "# A\n# A 1\n# A\n# " + long_name + "1\n# " + long_name + "2\n# CAF&Eacute; \u00DF\n" +
       "# Back to [a](#a)\n\n[f](#a-2) [g](#a-1) [h](#" + long_name + "1)\n");
  // A link without a heading is reported but kept, as a jump to the name it gave.
  EXPECT_EQ(output_, "kbxmake: warning: no heading #a-3\n");
  EXPECT_EQ(Records().front(),
            "<jump A 1>a</a> <jump #3>b</a> <jump #5>c</a> <jump CAF\xC9 \xDF>d</a> "
            "<jump a-3>e</a>");
  // Links after their headings.
  const auto records = Records();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records.end()[-2], "@Back to a@#Back to <jump A>a</a>#");
  EXPECT_EQ(records.back(), "<jump #3>f</a> <jump A 1>g</a> <jump " + long_name + ">h</a>");
  EXPECT_THAT(TextsOf(Search("[Jump #5]")), ElementsAre(long_name + "2"));
}

TEST_F(Kbxmake, SizesTheLevelsAsHeadings) {
  Make("", {"--title", "Caf\u00E9"});
  // The title arrives as UTF-8 and is stored with one byte for each character.
  EXPECT_EQ(GetText(Kbx_GetTitle, infobase_), "Caf\xE9");
  for (int depth = 1; depth <= 6; ++depth) {
    const std::string name = "Heading " + std::to_string(depth);
    const auto level = Get<ItemId>(Kbx_GetLevelID, infobase_, name.c_str());
    EXPECT_EQ(Get<uint32_t>(Kbx_GetLevelDepth, infobase_, &level), depth);
    Formats read;
    Must(Kbx_ReadLevel(infobase_, &level, &read.header, &read.paragraph, &read.character));
    // There are 20 twips to a point. Depth 1 needs 24 or 25 points, as (27 - 24) / 2 is 1, and
    // depth 6 needs 14 or 15.
    EXPECT_EQ((27 - read.character.twips / 20) / 2, depth);  // The gateway's rule.
  }
}

TEST_F(Kbxmake, StoresEachPictureOnceAndWarnsOfWhatIsLost) {
  const Bytes bitmap = MakeBitmapFile(SMALL_BITMAP);
  WriteFile(work_.Path("a.BMP"), AsText(bitmap));
  WriteFile(work_.Path("b.wmf"), AsText(SampleMetafile()));
  Make(
      "![*a*](a.BMP)![](b.wmf)![](a.BMP) ![alt](c.png) \u20AC\u03B1\u4E2D [x](#none)\n\n<!-- c "
      "-->\n");
  // A picture of an unsupported kind leaves its alternative text. The euro sign has a place in the
  // one-byte character set; the Greek and the Chinese letter have none and become question marks,
  // which are the \"2 characters\" of the warning.
  EXPECT_THAT(Records(), ElementsAre("<img><img><img> alt \x80?? <jump none>x</a>"));
  for (const char* warning : {"2 characters", "c.png", "#none", "HTML"}) {
    EXPECT_THAT(output_, HasSubstr(warning));
  }
  // The object is the file byte for byte, behind two bytes of its own, 1 and 0. The later picture
  // test skips them before drawing.
  EXPECT_EQ(ObjectData("bitmap"), std::string("\1\0", 2) + std::string(AsText(bitmap)));
}

// Each form is stored as it stands, and the gateway draws it from there.
TEST_F(Kbxmake, TakesEachFormOfPictureAndRefusesOneThatCantBeRead) {
  constexpr platform::Size SCREEN = {96, 96};
  const Bytes metafile = SampleMetafile(), bitmap = MakeBitmapFile(SMALL_BITMAP);
  const auto cut = [](const Bytes& file, size_t lost) {
    return Bytes(file.begin(), file.end() - static_cast<ptrdiff_t>(lost));
  };
  Bytes endless = metafile;  // Its last record, the end, says that it has no size.
  // The end record is 6 bytes long, a size of four and a function of two, so this clears the size
  // alone.
  std::fill(endless.end() - 6, endless.end() - 2, 0);
  // Rows with a refusal must fail, the others be stored and drawn. plain.wmf is the same metafile
  // without its 22-byte placeable header; the size went with it, so it is shown at 288 by 288
  // instead of 192 by 96.
  const struct {
    const char* name;
    Bytes file;
    const char* refusal;
    platform::Size shown = {};  // By the gateway.
    Color corner = {};          // The pixel at the top left.
  } cases[] = {
      {"placeable.wmf", metafile, nullptr, {192, 96}, platform::BUTTON_FACE},
      {"plain.wmf",
       Bytes(metafile.begin() + 22, metafile.end()),
       nullptr,
       {288, 288},
       platform::BUTTON_FACE},
      {"file.bmp", bitmap, nullptr, {3, 2}, platform::RED},
      {"plain.bmp", MakeBitmap(SMALL_BITMAP), nullptr, {3, 2}, platform::RED},
      {"short.bmp", cut(bitmap, 1), "the bitmap is cut short"},
      {"short.wmf", cut(metafile, 6), "the metafile is cut short"},
      {"endless.wmf", endless, "the metafile has a record of no size"},
      {"text.bmp", Bytes{'t', 'e', 'x', 't'}, "neither a bitmap nor a metafile"},
  };
  WriteFile(out_, "old");
  for (const auto& [name, file, refusal, shown, corner] : cases) {
    SCOPED_TRACE(name);
    WriteFile(work_.Path(name), AsText(file));
    WriteFile(in_, std::string("![](") + name + ")");
    if (refusal != nullptr) {
      EXPECT_NE(Run({in_, out_}), 0);
      EXPECT_THAT(output_, testing::AllOf(HasSubstr(name), HasSubstr(refusal)));
      // A refused picture must not touch the output that was there before.
      EXPECT_EQ(ReadFile(out_), "old");
      continue;
    }
    Make(std::string("![](") + name + ")");
    const bool is_bitmap = std::string_view(name).ends_with(".bmp");
    const std::string data = ObjectData(is_bitmap ? "bitmap" : "metafile");
    ASSERT_EQ(data, std::string("\1\0", 2) + std::string(AsText(file)));
    const ByteView picture = AsBytes(data).subspan(2);
    const DecodedGif image = DecodeGif(is_bitmap ? gateway::BitmapToGif(picture, {})
                                                 : gateway::MetafileToGif(picture, {}, SCREEN));
    EXPECT_EQ((platform::Size{image.width, image.height}), shown);
    EXPECT_EQ(image.At(0, 0), corner);
    // The output now holds an infobase, so the old content is put back for the next refusal to be
    // checked against.
    WriteFile(out_, "old");
  }
}

TEST_F(Kbxmake, SaysWhyItFailedAndLeavesTheOldFile) {
  std::filesystem::create_directory(out_ + ".7.tmp");  // As a crash leaves it, to be removed.
  WriteFile(out_ + ".7.tmp/new.kbx", "part");
  WriteFile(out_, "old");
  WriteFile(in_, "text");
  WriteFile(work_.Path("picture.md"), "![](missing.bmp)");
  // The link stands in the middle of a text, so the failure comes after some content has been
  // read.
  WriteFile(work_.Path("link.md"), "text\n\n[a](" + std::string(600, 'a') + ")\n\nmore");
  // Failures of every stage: a picture, a link, reading the input, writing the output, equal paths
  // and incomplete arguments.
  const std::pair<Texts, const char*> cases[] = {
      {{work_.Path("picture.md"), out_}, "missing.bmp"},
      {{work_.Path("link.md"), out_}, "too long a link"},
      {{work_.Path(), out_}, "Is a directory"},
      {{work_.Path("none.md"), out_}, "none.md: No such file"},
      {{in_, work_.Path("none/out.kbx")}, "cannot write"},
      {{out_, out_}, "same file"},
      {{in_}, "usage:"},
      {{in_, out_, "--title"}, "usage:"}};
  for (const auto& [arguments, reason] : cases) {
    EXPECT_NE(Run(arguments), 0);
    EXPECT_THAT(output_, HasSubstr(reason));
  }
  EXPECT_EQ(ReadFile(out_), "old");
  // The four entries are the three Markdown files and out.kbx. The folder left by the crash is
  // gone, and none of the failed runs has left one of its own.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_.Path()), {}), 4);
  // Asking for help counts as success, unlike the usage errors above.
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_THAT(output_, HasSubstr("--title"));
}

// So many paragraphs, numbered from `first`, that a document of them is read in several parts.
std::string Paragraphs(int first, size_t bytes) {
  std::string text;
  // Stops at the first paragraph that reaches the size, so the text may be slightly longer. Each
  // paragraph holds two newlines, which the tests use for counting.
  for (int i = first; text.size() < bytes; ++i) text += "Paragraph " + std::to_string(i) + ".\n\n";
  return text;
}

// Blank lines within code and HTML, and lines after them that could begin a paragraph, may fall
// where a part would end; links and references reach from the first part to the last.
TEST_F(Kbxmake, ReadsALongDocumentInPartsAsTheWhole) {
  constexpr size_t PART = 256 << 10;
  std::string code = "```\n", comment = "<!--\n";
  for (int i = 0; code.size() < PART / 4; ++i) code += "line " + std::to_string(i) + "\n\nword\n";
  for (int i = 0; comment.size() < PART / 4; ++i) comment += "\nhidden " + std::to_string(i) + "\n";
  // Stops an eighth of a part short. The code that follows is a quarter of a part long, so the end
  // of the first part falls within it.
  const std::string before = Paragraphs(0, PART - PART / 8);
  // Numbering goes on from the byte length of `before`, which is larger than its number of
  // paragraphs, so no number occurs twice.
  const std::string after = Paragraphs(before.size(), 2 * PART);
  Make("[to the end](#the-end)\n\n" + before + code + "```\n\n" + comment + "-->\n\n" + after +
       "# The end\n");
  const Texts records = Records();
  const auto paragraphs = [](const std::string& text) {
    return std::ranges::count(text, '\n') / 2;
  };
  // The three others are the link, the code and the heading. The HTML comment makes no record.
  ASSERT_EQ(records.size(), paragraphs(before) + paragraphs(after) + 3);
  EXPECT_EQ(records.front(), "<jump The end>to the end</a>");
  EXPECT_EQ(records[1], "Paragraph 0.");
  // Record 0 is the link, followed by the paragraphs of `before`, so the code comes right after
  // them.
  const std::string code_record = records[paragraphs(before) + 1];
  EXPECT_TRUE(code_record.starts_with("{c}line 0<br><br>word<br>line 1<br>")) << code_record;
  // The letter w occurs once in each \"word\" line and nowhere else in the code, so equal counts
  // mean that no such line was lost or doubled at a border.
  EXPECT_EQ(std::ranges::count(code_record, 'w'), std::ranges::count(code, 'w'));
  EXPECT_EQ(records.back(), "@The end@#The end#");
  EXPECT_THAT(TextsOf(Search("[Jump 'the end']")), ElementsAre("The end"));
  EXPECT_EQ(Kbx_GetRecordCount(Search("hidden")), 0u);

  // A reference is defined anywhere in the document.
  Make("[web][far]\n\n" + Paragraphs(0, 2 * PART) + "[far]: http://example.org/\n");
  EXPECT_EQ(Records().front(), "<browser http://example.org/>web</a>");
}

// A definition counts wherever it stands, in a quotation or a list too, and the first of a label
// first; one in code is none. A text that ends within code that may hold one is read whole.
TEST_F(Kbxmake, LeadsReferencesAsTheWholeDocumentWould) {
  // Two parts long, so that the definitions before and after it are far apart from each other and
  // from the links that use them.
  const std::string filler = Paragraphs(0, 2 * (256 << 10));
  Make("[a][] [B][] [c][] [d][] [e][]\n\n" + filler +
       "[a]: http://a.example/\n\n> [b]: http://b.example/\n\n" + filler +
       "- [c]: <http://c.example/x y>\n\n```\n[d]: http://d.example/\n```\n\n" +
       "[a]: http://second.example/\n[e]: #the-end\n\n# The end\n");
  // Labels match without regard to case, as [B] finds [b], and the space in a target becomes %20.
  // The second definition of a is ignored, d stays as text because its definition is code, and e
  // leads to a heading of this document.
  EXPECT_EQ(Records().front(),
            "<browser http://a.example/>a</a> <browser http://b.example/>B</a> "
            "<browser http://c.example/x%20y>c</a> [d][] <jump The end>e</a>");

  // The code block at the end is never closed, so it runs to the end of the text, and z must still
  // be found.
  Make("[z][]\n\n" + filler + "[z]: http://z.example/\n\n```\n[y]: http://y.example/\n");
  EXPECT_EQ(Records().front(), "<browser http://z.example/>z</a>");
}

// The counts are twice those of a plain scan of the text, which is written in several commits; a
// link in the first leads to the last heading, numbered as the 2 * 1255th. A text that defines a
// reference is read in parts as well, and written in as many commits: a record's version is the
// stamp of the commit that wrote it.
TEST_F(Kbxmake, MakesTheBibleSearchable) {
  RunningProgram bible(BIBLE_MARKDOWN);
  ASSERT_EQ(bible.Wait(), 0) << bible.Output();
  // Doubling the text gives every heading a namesake, so the link has to pick the second
  // Revelation 22.
  const std::string text = bible.Output() + "\n" + bible.Output();
  const auto last_version = [&] {
    const auto id =
        Get<RecordId>(Kbx_GetRecordID, AllRecords(), Kbx_GetRecordCount(AllRecords()) - 1);
    return Get<uint32_t>(Kbx_GetRecordVersion, infobase_, &id);
  };
  Make("[web][far]\n\n" + text + "\n[far]: http://example.org/\n");
  // Read now, because the next Make replaces the infobase that last_version looks into.
  const uint32_t commits_of_parts = last_version();
  Make("[the last](#revelation-22-1)\n\n" + text);
  EXPECT_EQ(commits_of_parts, last_version());
  // The one extra record is the paragraph with the link.
  EXPECT_EQ(Kbx_GetRecordCount(AllRecords()), 2 * 32357u + 1);
  std::string first;
  Must(Kbx_ReadSetRecords(AllRecords(), 0, 1, nullptr, Describe, &first));
  EXPECT_EQ(first, "<jump #2510>the last</a>");
  EXPECT_THAT(TextsOf(Search("[Jump #2510]")), ElementsAre("Revelation 22"));
  // Counts for a single copy. They fit together: 8 records with both words and 223 with faith but
  // not hope make 231 with faith, which leaves 113 of the 344 with hope alone.
  const std::pair<const char*, uint32_t> cases[] = {{"jerusalem", 764},    {"faith hope", 8},
                                                    {"faith | hope", 344}, {"faith ^hope", 223},
                                                    {"shep*", 92},         {"\"son of man\"", 192}};
  for (const auto& [query, count] : cases) {
    auto options = Sized<ReadOptions>();
    options.all_content = 1;
    options.query_set = Search(query);
    EXPECT_THAT(TextsOf(options.query_set, &options),
                testing::AllOf(testing::SizeIs(2 * count), testing::Each(HasSubstr("["))))
        << query;
  }
}

}  // namespace
}  // namespace kestrune::test
