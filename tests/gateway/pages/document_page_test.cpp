/*
 * Asks the gateway for document pages and compares the HTML, redirections and errors that come
 * back. Start sets up the server with options for the server and for the infobase, and Ask sends
 * one path. The first tests use the infobase the fixture provides; the others write their own at
 * path_ and must commit it before Start. Commands after the question mark answer with a
 * redirection to a record, and HiddenHits checks that marks and steps agree on which hits can be
 * seen.
 */
#include "gateway/pages/record_collector.h"
#include "tests/client/support/client_test.h"
#include "tests/gateway/support/gateway_test.h"

namespace kestrune::test {
namespace {

using testing::HasSubstr;

class DocumentPage : public GatewayTest {
 protected:
  // The HTML of each record of an infobase without headings.
  std::string Records(const std::string& query = "*") {
    // Starts the server itself, so the infobase must be complete by now and a test calls this
    // once. The two resolutions differ to reveal width and height exchanged in a picture's size.
    Start("PIXELSPERINCH=96,192", "BUTTONS=none");
    return BodyOf(Ask("/guide/query=" + query + "/doc"));
  }
};

TEST_F(DocumentPage, ShowsARunOfRecordsWithItsButtonsAndHeadings) {
  // Three records a page from record 4 show 4 to 6. So "previous" leads to 1, "next" to 7, and the
  // next hit is sought from 6, the last record shown.
  Start("MAXREFERENCELINES=2", "DOCPAGESIZE=3\nBUTTONS=text graphic\nDOCHELPURL=/help");
  // The literal is split after "\xA0" because the escape would otherwise take the "Fa" of
  // "Falcons" as more hex digits. The same split recurs below wherever a letter from a to f
  // follows such an escape.
  EXPECT_EQ(
      Ask("/guide/query=kestrel/doc/{@4}"),
      HtmlPage(
          "Document",
          R"(<A HREF="/kbx/stdobject/buttond7.gif/guide/query=kestrel/DOC/{@4}"><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttond7.gif?" ISMAP></A>
<A HREF="/help">
 <IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttonh.gif?"></A>
<BR>
<A HREF="/kbx/guide/query=kestrel/doc/{@1}?firsthit">[Document]</A>
<A HREF="/kbx/guide/query=kestrel/toc/{@1}?">[Table of Contents]</A>
<A HREF="/kbx/guide/query=kestrel/doc/{@1}?querydlg">[Search]</A>
<A HREF="/kbx/guide/query=kestrel/doc/{@4}?prev">[Previous]</A>
<A HREF="/kbx/guide/query=kestrel/doc/{@4}?next">[Next]</A>
<A HREF="/kbx/guide/query=kestrel/doc/{@4}?prevhit">[Prev. Hit]</A>
<A HREF="/kbx/guide/query=kestrel/doc/{@4}?nexthit">[Next Hit]</A>
<A HREF="/help">
[Help]</A>
<HR>
)"
          " \xA0"
          "Falcons<BR>\n \xA0 \xA0The kestrel<BR>\n"
          R"(<HR>
<A HREF="/kbx/guide/query=kestrel/doc/{@1}?"><I>...previous</I>
</A>
<P>The <B><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/hitleft.gif?">kestrel</B><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/hitright.gif?"> <I>hovers</I> over the caf)"
          "\xE9"
          R"(.</P>
<P>See <A HREF="/kbx/guide/query=[JUMP:'Barn+owl!27!27s+page']/doc/{@1}?firsthit">the barn owl</A>, <A HREF="/kbx/guide/query=owl/doc/{@1}/hits_only?firsthit">all owls</A> or <A HREF="https://example.org/?a=1&amp;b=2">a web site</A>.</P>
<P>It nests on ledges.<A HREF="/kbx/guide/query=kestrel/doc/{@6}?popup=1"><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/note.gif?"></A> Hear its <A HREF="/kbx/guide/query=kestrel/doc/{@6}?popup=2">voice</A>.</P>
<A HREF="/kbx/guide/query=kestrel/doc/{@7}?"><BR><I>next...</I><BR>
</A>
<A HREF="/kbx/guide/query=kestrel/doc/{@6}?nexthit"><I>next hit...</I><BR>
</A>
)"));
  // The number picks one of the two popups in record 6, in the order in which they occur.
  EXPECT_EQ(Ask("/guide/doc/{@6}?popup=1"), HtmlPage("Popup", "Seen in May."));
  EXPECT_EQ(Ask("/guide/doc/{@6}?popup=2"), HtmlPage("Popup", "A shrill call."));
}

// The hits of "kestrel" are the records 3, 4, 23, 38 and 53.
TEST_F(DocumentPage, RedirectsToWhereACommandLeads) {
  // Without options a page holds 20 records, and the infobase has 70.
  Start();
  const struct {
    std::string from, command;
    int to;
  } cases[] = {{"{@9}", "first", 1},     {"{@9}", "last", 70},    {"{@50}", "next", 70},
               {"{@51}", "next", 51},    {"{@22}", "prev", 2},    {"{@20}", "prev", 1},
               {"{@0}", "next", 21},     {"{@-5}", "next", 21},   {"{@99999999999}", "prev", 50},
               {"{@9}", "firsthit", 3},  {"{@9}", "lasthit", 53}, {"{@4}", "nexthit", 23},
               {"{@53}", "nexthit", 70}, {"{@23}", "prevhit", 4}, {"{@3}", "prevhit", 1}};
  // "Next" adds 20 but stays put when that passes the end: 50 leads to 70, and 51 stays at 51.
  // "Prev" stops at 1. Addresses are first brought into range, so 0 and -5 count as 1, and the
  // huge one as 70. A step past the outermost hit goes to the last or first record.
  for (const auto& [from, command, to] : cases) {
    EXPECT_EQ(Ask("/guide/query=kestrel/doc/" + from + "?" + command),
              RedirectionTo("/guide/query=kestrel/doc/{@" + std::to_string(to) + "}?"))
        << from << command;
  }
  // With hits_only the positions count within the five hits, so the last is 5.
  EXPECT_EQ(Ask("/guide/query=kestrel/doc/hits_only?last"),
            RedirectionTo("/guide/query=kestrel/doc/{@5}/hits_only?"));
  // Without a query there are no hits to step through, and the page is shown as if no command
  // came.
  EXPECT_EQ(Ask("/guide/doc/{@9}?nexthit"), Ask("/guide/doc/{@9}"));
  EXPECT_EQ(Ask("/guide/doc?dance"),
            "Content-type: text/plain\r\n\r\nError: unknown DOC command\n");
  EXPECT_EQ(Ask("/guide/query=dodo/doc/hits_only"),
            HtmlPage("Document", "<H2>There were <B>0</B> results for this operation</H2>"));
}

// After the numbers, what failed, on what, and on which page.
TEST_F(DocumentPage, SaysWhichRecordItCannotFind) {
  Start();
  // The reply starts with a zero byte, which has to be built separately because a literal would
  // end there. The address {999} is filled up with zeros to four parts, and the page is named
  // without its query.
  EXPECT_EQ(
      Ask("/guide/query=kestrel/doc/{999}"),
      std::string(1, '\0') +
          "Content-type: text/plain\r\n\r\nERROR: (1:5:165:617) ERROR 18.998: Cannot find "
          "the record 999:0:0:0 in 'guide.kbx': it does not exist. At guide/doc/{999}.\n\n\n");
}

TEST_F(DocumentPage, FollowsAJumpLinkWithoutTreatingItAsASearch) {
  Start();
  // The redirection writes the query in its normal form: lower case, with the colon and the quotes
  // encoded as !3A and !27.
  const std::string place = "/guide/query=[jump!3A!27barn+owl!27!27s+page!27]/doc/{@55}/hits_only?";
  EXPECT_EQ(Ask("/guide/query=[JUMP:'Barn+owl!27!27s+page']/doc/{@1}/hits_only?firsthit"),
            RedirectionTo(place));
  // The page of a search has seven links before Help and uses buttond7.gif; buttond5.gif shows
  // that this one is not treated as a search.
  EXPECT_THAT(Ask(place), AllOf(HasSubstr("buttond5.gif"), HasSubstr("hunts at dusk")));
}

TEST_F(DocumentPage, ShowsHiddenTextAndLongPagesWhenConfiguredTo) {
  // The page size has to be an infobase option, because a negative one given for the server
  // becomes 1. Here -1 puts the whole set on one page, down to its last record.
  Start("DISPLAYHIDDEN=YES", "DOCPAGESIZE=-1\nBUTTONS=text");
  const std::string page = Ask("/guide/query=burrow/doc");
  EXPECT_THAT(page, HasSubstr("</I> secretly over"));
  EXPECT_THAT(page, HasSubstr("42 of a hobby.</P>\n<P>Sighting 43 of"));  // Two reads meet here.
  // Without graphic buttons a hit is marked with the characters \xAB and \xBB in place of the two
  // pictures.
  EXPECT_THAT(page, testing::EndsWith("<P>\xAB"
                                      "Burrow\xBB 11 is under a hedge.</P>\n</BODY></HTML>\n"));
}

TEST_F(DocumentPage, ChoosesEachParagraphsTagByTheSizeOfItsStyle) {
  {
    InfobaseMaker book(path_, "Book");
    // Only '<' and '&' are escaped in text; '>' and the quote pass through. A tab turns into a
    // space.
    book.Record("a<b&c>\"").Write(CONTENT_TAB, 1).Write(CONTENT_LINE_BREAK);
    for (const int points : {13, 14, 16, 23, 25, 40}) {
      const ItemId style = book.AddParagraphStyle(std::to_string(points), points);
      book.Write(CONTENT_PARAGRAPH_BREAK).Text(std::to_string(points));
      // The style is written after the text, yet it holds for the whole paragraph.
      book.Write(CONTENT_PARA_STYLE, Value(&style));
    }
    book.Write(CONTENT_PARAGRAPH_BREAK).Text("plain").Commit();
  }
  // Sizes map to tags by range: 13 is still a plain paragraph, 14 is the smallest heading, and 25
  // and 40 share the largest.
  EXPECT_EQ(Records(),
            "<P>a&lt;b&amp;c>\" <BR>\n</P>\n<P>13</P>\n<H6>14</H6><H5>16</H5><H2>23</H2><H1>25</H1>"
            "<H1>40</H1><P>plain</P>\n");
}

TEST_F(DocumentPage, TakesEachAttributeFromTheStrongestFormatThatSetsIt) {
  {
    InfobaseMaker book(path_, "Book");
    const auto format = [](uint32_t mask, bool on) {
      auto made = Sized<CharFormat>();
      // The mask tells which attributes a format decides. The others are set here as well, so one
      // that leaked past its mask would show: "1" would be struck out.
      made.mask = mask;
      made.bold = made.italic = made.strikeout = on;
      return made;
    };
    // The highlighter beats the field, and the field beats the character style, one attribute at a
    // time. "2" loses bold to the field but keeps the style's italic; "3" gets bold back from the
    // highlighter and is struck out; "4" is bold and italic again once both have ended.
    const CharFormat loud = format(CHAR_BOLD | CHAR_ITALIC, true), thin = format(CHAR_BOLD, false),
                     struck = format(CHAR_BOLD | CHAR_STRIKEOUT, true);
    const auto style = Get<ItemId>(Kbx_AddCharStyle, book.Handle(), "Loud", &loud);
    const auto field =
        Get<ItemId>(Kbx_AddField, book.Handle(), "Thin", FIELD_TYPE_TEXT, 0, &thin, nullptr);
    const auto marker = Get<ItemId>(Kbx_AddHighlighter, book.Handle(), "Struck", &struck);
    book.Record().Write(CONTENT_CHAR_STYLE, Value(&style)).Text("1");
    book.Write(CONTENT_FIELD, 1, Value(&field)).Text("2");
    book.Write(CONTENT_HIGHLIGHTER, 1, Value(&marker)).Text("3");
    book.Write(CONTENT_HIGHLIGHTER, 0, Value(&marker)).Write(CONTENT_FIELD, 0, Value(&field));
    book.Text("4").Write(CONTENT_CHAR_STYLE).Text("5").Text("6", CHAR_UNDERLINE).Commit();
  }
  EXPECT_EQ(Records(), "<P><B><I>1</B>2<B><STRIKE>3</STRIKE>4</B></I>5<U>6</U></P>\n");
}

TEST_F(DocumentPage, LinksToObjectsAndOtherInfobasesButNotToPrograms) {
  // Declared outside the block because the expected links need the id after the maker is gone.
  ItemId picture;
  {
    InfobaseMaker book(path_, "Book");
    picture = book.AddObject("Bitmap", "Picture", {});
    // The size is in 1440ths of an inch: 1440 at 96 pixels an inch gives 96, and 360 at 192 gives
    // 48.
    book.Record().Object(picture, 1440, 360).ObjectLink("large", picture);
    // Titles are matched without regard to case. One that is not found still makes a link, to the
    // alias Unknown_Title.
    book.JumpLink("there", "a\\b", "a field GUIDE").JumpLink("lost", "x", "No such title");
    // A program link leaves its text, "run", and no link.
    book.ProgramLink("run", "rm -rf").Commit();
  }
  const std::string object = "/kbx/guide/object/{" + std::to_string(picture.parts[0]) + ",0,0,0}";
  EXPECT_EQ(
      Records(),
      "<P><IMG SRC=\"" + object + "/96,48/object.gif?\" ><A HREF=\"" + object +
          R"(/object.gif?">large</A><A HREF="/kbx/guide/query=[JUMP:'a!5Cb']/doc/{@1}?firsthit">there</A><A HREF="/kbx/Unknown_Title/query=[JUMP:'x']/doc/{@1}?firsthit">lost</A>run</P>
)");
}

// Hidden text shows nothing, so a hit marks only what of it shows.
class HiddenHits : public DocumentPage {
 protected:
  HiddenHits() {
    InfobaseMaker book(path_, "Book");
    auto hidden = Sized<CharFormat>();
    // The flag counts only together with its mask bit.
    hidden.mask = CHAR_HIDDEN;
    hidden.hidden = 1;
    const auto style = Get<ItemId>(Kbx_AddCharStyle, book.Handle(), "Secret", &hidden);
    const auto field =
        Get<ItemId>(Kbx_AddField, book.Handle(), "Secret", FIELD_TYPE_TEXT, 0, &hidden, nullptr);

    // Tests name these records by position, so a new one belongs at the end; it would also move
    // the last record, 13, to which a step without a hit leads.
    book.Record("Nothing here.");
    book.Record("Only ").Text("omega", CHAR_HIDDEN).Text(" hides.");
    book.Record("An omega shows.");
    book.Record("Only ").Text("omega", CHAR_HIDDEN).Text(" hides.");
    // The word in the note is found by a note query but not by a plain one, so the record does not
    // count as a hit for "omega".
    book.Record("A note.").Note("An omega in it.");
    // The cases of the table below, from record 6 on.
    book.Record("Visible start ").Text("alpha", CHAR_HIDDEN).Text(" visible end");
    book.Record("Visible start ").Text("beta ", CHAR_HIDDEN).Text("visible end");
    book.Record("Visible ga").Text("mma hidden", CHAR_HIDDEN).Text(" end");
    book.Record("Visible ").Text("del", CHAR_HIDDEN).Text("ta end");
    book.Record("Visible ").Write(CONTENT_CHAR_STYLE, Value(&style)).Text("epsilon");
    book.Write(CONTENT_CHAR_STYLE).Text(" end");
    book.Record("Visible ").Write(CONTENT_FIELD, 1, Value(&field)).Text("zeta");
    book.Write(CONTENT_FIELD, 0, Value(&field)).Text(" end");
    book.Record("Visible eta ").Text("theta", CHAR_HIDDEN).Text(" end");
    book.Record("Visible iota ").Text("kappa", CHAR_HIDDEN).Text(" lambda end").Commit();
  }

  std::string Record(uint32_t position, const std::string& query) {
    return BodyOf(Ask("/guide/query=" + query + "/doc/{@" + std::to_string(position) + "}"));
  }
  std::string Command(const std::string& query, const std::string& from, const std::string& to) {
    return Ask("/guide/query=" + query + "/doc/{@" + from + "}?" + to);
  }
  // The query has to be given as the gateway rewrites it, in lower case with its own encoding:
  // "[note:+omega]" comes back as "[note!3A+omega]".
  std::string To(const std::string& query, int position) {
    return RedirectionTo("/guide/query=" + query + "/doc/{@" + std::to_string(position) + "}?");
  }
};

TEST_F(HiddenHits, MarkOnlyWhatOfAHitShows) {
  // One record to a page, so that the text belongs to the record asked for and the next hit is
  // sought from it.
  Start("", "DOCPAGESIZE=1\nBUTTONS=none");
  const struct {
    uint32_t position;
    std::string query, shown;
  } cases[] = {
      {6, "alpha", "Visible start  visible end"},  // A hidden word, shown again after it.
      {7, "beta", "Visible start visible end"},    // The hidden text ends after the word.
      {8, "gamma", "Visible \xABga\xBB end"},      // It begins shown and ends hidden.
      {9, "delta", "Visible \xABta\xBB end"},      // It begins hidden and ends shown.
      {10, "epsilon", "Visible  end"},             // Hidden by a character style,
      {11, "zeta", "Visible  end"},                // by a field.
      // A phrase's words are its hits: one of them hidden,
      {12, "!22eta+theta!22",
       "Visible \xAB"
       "eta\xBB  end"},
      {13, "!22iota+kappa+lambda!22", "Visible \xABiota\xBB  \xABlambda\xBB end"},  // between two.
  };
  for (const auto& [position, query, shown] : cases) {
    // The paragraph is compared from tag to tag. The spaces on both sides of a hidden word remain,
    // which explains the double ones.
    EXPECT_THAT(Record(position, query), HasSubstr("<P>" + shown + "</P>\n")) << query;
  }
}

TEST_F(HiddenHits, LeadOnlyToRecordsWhereAHitShows) {
  Start("", "DOCPAGESIZE=1\nBUTTONS=none");
  // Record 2 contains the word, but hidden, so the step passes over it.
  EXPECT_EQ(Command("omega", "1", "firsthit"), To("omega", 3));
  EXPECT_EQ(Command("omega", "1", "nexthit"), To("omega", 3));
  EXPECT_EQ(Command("omega", "3", "nexthit"), To("omega", 13));  // None: the last record.
  EXPECT_EQ(Command("omega", "9", "prevhit"), To("omega", 3));
  EXPECT_EQ(Command("omega", "3", "prevhit"), To("omega", 1));
  // The last hit, in record 4, is hidden, so the search goes back to 3.
  EXPECT_EQ(Command("omega", "1", "lasthit"), To("omega", 3));
  EXPECT_EQ(Command("alpha", "1", "firsthit"), To("alpha", 1));  // Nothing of it shows.
  EXPECT_EQ(Command("[note:+omega]", "1", "firsthit"), To("[note!3A+omega]", 5));  // In a note.
  EXPECT_THAT(Record(1, "omega"), HasSubstr("{@1}?nexthit\"><I>next hit...</I>"));
  // Only the hidden hit in record 4 follows, so no link is offered; the link and the command must
  // agree.
  EXPECT_THAT(Record(3, "omega"), testing::Not(HasSubstr("next hit...")));
  EXPECT_THAT(Record(1, "alpha"), testing::Not(HasSubstr("next hit...")));
  // Where no word of the set is a hit, every record of it leads on, at once.
  EXPECT_EQ(Command("!5Eomega", "1", "nexthit"), To("^omega", 5));
  EXPECT_THAT(Record(1, "!5Eomega"), HasSubstr("{@1}?nexthit\"><I>next hit...</I>"));

  // The server has to be stopped before it can start with other options. With hidden text
  // displayed, record 2 counts as a hit again.
  Stop();
  Start("", "DOCPAGESIZE=1\nBUTTONS=none\nDISPLAYHIDDEN=YES");
  EXPECT_EQ(Command("omega", "1", "firsthit"), To("omega", 2));
  EXPECT_THAT(Record(6, "alpha"), HasSubstr("<P>Visible start \xAB"
                                            "alpha\xBB visible end</P>\n"));
}

// A step to the next hit reads a bounded number of records to find one that shows a hit: one
// request at a time is served, and hidden hits everywhere must not make each page read them all.
TEST_F(DocumentPage, LeadsWhereTheEnginesHitsLeadPastABoundOfHiddenHits) {
  {
    InfobaseMaker book(path_, "Book");
    // The one visible hit is record 101, behind a hundred hidden ones.
    for (int i = 0; i < 100; ++i) book.Record("Only ").Text("psi", CHAR_HIDDEN).Text(" hides.");
    book.Record("A psi shows.").Commit();
  }
  Start("", "DOCPAGESIZE=1\nBUTTONS=none");
  // The search gives up before it reaches 101 and falls back to record 2, the next hit whether it
  // shows or not.
  EXPECT_EQ(Ask("/guide/query=psi/doc/{@1}?nexthit"), RedirectionTo("/guide/query=psi/doc/{@2}?"));
}

TEST(WebLink, IsKeptOnlyForABrowserAndAHarmlessAddress) {
  const std::string browsers[] = {"browser"};
  // The program is compared without its folder, extension and case. A colon after the question
  // mark is not a scheme, so the page with a time is kept. A tab inside "javascript" does not hide
  // the scheme.
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\Web\BROWSER.EXE   HTTP://a/b)", "HTTP://a/b"},
      {"browser mailto:a@b", "mailto:a@b"},
      {"/usr/bin/browser page?at=1:30", "page?at=1:30"},
      {"browser ", "dropped"},
      {"editor http://a", "dropped"},
      {"browser javascript:alert(1)", "dropped"},
      {"browser java\tscript:alert(1)", "dropped"},
      {"browser data:text/html,x", "dropped"}};
  for (const auto& [line, address] : cases) {
    EXPECT_EQ(gateway::WebAddress(line, browsers).value_or("dropped"), address) << line;
  }
}

}  // namespace
}  // namespace kestrune::test
