/*
 * Checks the table of contents by asking the gateway for pages and comparing them, mostly in a
 * shortened form. Lines() builds on Readable(), which builds on Replaced(), to turn a page into
 * one short string of icons, hit counts and headings. The gateway remembers which headings are
 * open from one request to the next, so the order of requests within a test matters.
 */
#include <regex>

#include "tests/gateway/support/gateway_test.h"

namespace kestrune::test {
namespace {

using testing::HasSubstr;
using TocPage = GatewayTest;

std::string Replaced(const std::string& text, const char* pattern, const char* by) {
  return std::regex_replace(text, std::regex(pattern), by);
}

// With '_' for a spacer and '#' for a record's ID.
std::string Readable(const std::string& page) {
  // Only full IDs of four numbers are masked; positions such as {@2} stay readable, because the
  // tests check them.
  return Replaced(Replaced(page, " \xA0", "_"), R"(\{\d+(,\d+){3}\})", "#");
}

// The lines of a page as text, with '+', '-' and '.' for their icons.
std::string Lines(const std::string& target) {
  std::string text = Readable(BodyOf(Ask("/guide/" + target)));
  // The icons and list ends have to be replaced before the last step, which removes the remaining
  // tags along with line feeds and spacers. A plain text reply has no tags and keeps its header,
  // so its blank line is left as two carriage returns.
  text = Replaced(text, "<IMG[^>]*plus[^>]*>", "+");
  text = Replaced(text, "<IMG[^>]*minus[^>]*>", "-");
  text = Replaced(text, "<IMG[^>]*empty[^>]*>", ".");
  text = Replaced(text, "<IMG[^>]*hit(left|right)[^>]*>", "*");
  return Replaced(Replaced(text, "</DD>", "|"), "<[^>]*>|[\n_]", "");
}

TEST_F(TocPage, ShowsHeadingsAsNestedListsWithTheirHits) {
  Start("", "TOCPAGESIZE=3\nBUTTONS=text graphic\nTOCHELPURL=/help");
  // With three headings to a page, the page from {@2} shows 2 to 4: "next" leads to {@5}, and
  // "previous" stops at {@1} because there is no full page before it. The 43 hits of The hobby
  // also count for Falcons above it, while The kestrel gets blanks of the same width.
  EXPECT_EQ(
      Readable(Ask("/guide/query=hobby/toc/{@2}/depth=all")),
      HtmlPage(
          "Table of Contents",
          R"(<A HREF="/kbx/stdobject/buttonc5.gif/guide/query=hobby/toc/{@2}"><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttonc5.gif?" ISMAP></A>
<A HREF="/help">
 <IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttonh.gif?"></A>
<BR>
<A HREF="/kbx/guide/query=hobby/doc/{@1}?firsthit">[Document]</A>
<A HREF="/kbx/guide/query=hobby/toc/{@1}?">[Table of Contents]</A>
<A HREF="/kbx/guide/query=hobby/doc/{@1}?querydlg">[Search]</A>
<A HREF="/kbx/guide/query=hobby/toc/{@2}?prev">[Previous]</A>
<A HREF="/kbx/guide/query=hobby/toc/{@2}?next">[Next]</A>
<A HREF="/help">
[Help]</A>
<HR>
<A HREF="/kbx/stdobject/level10.gif/guide/query=hobby/toc/{@2}"><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/level10.gif?" ISMAP></A>
<HR>
<A HREF="/kbx/guide/query=hobby/toc/{@1}?"><I>...previous</I>
</A>
<DL>
<DD>
<DL>
<DD>
_43_<A HREF="/kbx/guide/query=hobby/toc/{@2}?collapse={@2}"><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/minus.gif?" ></A>_<A href="/kbx/guide/query=hobby/doc/#?">Falcons</A>
</DD>
<DD>
<DL>
<DD>
____<IMG ALIGN=MIDDLE SRC="/kbx/stdobject/empty.gif?" >_<A href="/kbx/guide/query=hobby/doc/#?">The kestrel</A>
</DD>
<DD>
_43_<IMG ALIGN=MIDDLE SRC="/kbx/stdobject/empty.gif?" >_<A href="/kbx/guide/query=hobby/doc/#?">The hobby</A>
</DD>
<A HREF="/kbx/guide/query=hobby/toc/{@5}?"><BR><I>next...</I><BR>
</A>
)"));
}

TEST_F(TocPage, ExpandsCollapsesAndPages) {
  Start("", "TOCPAGESIZE=4");
  // Each step starts from the headings the one before left open. Positions count only the headings
  // in view: with Birds closed, {@2} is Mammals, and `expandbranch` opens it with all below it.
  // With all nine open and four to a page, `next` from {@1} starts at 5 and `prev` from {@6} at 2.
  // A position past the end falls on the last heading, as {@9} does once only two are left.
  const std::pair<const char*, const char*> steps[] = {
      {"toc", "+Birds|+Mammals|"},
      {"toc/{@1}?expand={@1}", "-Birds|+Falcons|+Owls|+Mammals|"},
      {"toc/{@1}?collapse={@1}", "+Birds|+Mammals|"},
      {"toc/{@1}?expandbranch={@2}", "+Birds|-Mammals|-Rodents|.The vole|"},
      {"toc/{@1}/depth=3", "-Birds|-Falcons|.The kestrel|.The hobby|next..."},
      {"toc/{@1}?next", "...previous-Owls|.The barn owl|-Mammals|-Rodents|next..."},
      {"toc/{@9}?next", "...previous.The vole|"},
      {"toc/{@1}?last", "...previous-Owls|.The barn owl|-Mammals|-Rodents|next..."},
      {"toc/{@6}?prev", "...previous-Falcons|.The kestrel|.The hobby|-Owls|next..."},
      {"toc/{@6}?first", "-Birds|-Falcons|.The kestrel|.The hobby|next..."},
      {"toc/{@1}?collapse={@1}", "+Birds|-Mammals|-Rodents|.The vole|"},
      {"toc/{@1}/depth=3", "-Birds|-Falcons|.The kestrel|.The hobby|next..."},
      {"toc/{@9}/depth=1", "...previous+Mammals|"},
      {"toc?dance", "Content-type: text/plain\r\rError: Unknown TOC command"}};
  for (const auto& [target, lines] : steps) EXPECT_EQ(Lines(target), lines) << target;
}

TEST_F(TocPage, ShowsOnlyWhatThisRequestsOptionsAskFor) {
  Start();
  const std::string plain = Lines("query=dusk/toc");
  EXPECT_EQ(plain, "1+Birds|+Mammals|");
  EXPECT_EQ(Lines("query=dusk/toc/hit_headings"), "1+Birds|");
  EXPECT_THAT(Lines("query=dusk/toc/words=2"), HasSubstr("hunts at *dusk*"));
  // Asked again to show that the options of the two requests before it were not remembered, unlike
  // open headings. The 1 before Birds is its hit count.
  EXPECT_EQ(Lines("query=dusk/toc"), plain);
  // No heading has a hit, so there is nothing to page through, and the list is empty rather than
  // an error.
  EXPECT_EQ(Lines("query=dodo/toc/hit_headings?next"), "");
}

TEST_F(TocPage, LeadsToTheDocumentAtAHeading) {
  Start("", "BUTTONS=none");
  const std::string page = Ask("/guide/toc");
  std::smatch link;
  // The link is read from the page because it holds a record ID that the test does not know. The
  // group leaves out `/kbx`, as Ask() takes addresses without it.
  ASSERT_TRUE(std::regex_search(page, link, std::regex("href=\"/kbx([^\"]*)\">Mammals")));
  EXPECT_THAT(Ask(link[1]), HasSubstr("</A>\n<H1>Mammals</H1><H2>Rodents</H2><H3>The vole</H3>"));
}

TEST_F(TocPage, EscapesHeadingsAndCapsTheHitCount) {
  {
    InfobaseMaker book(path_, "Book");
    const ItemId level = book.AddLevel("Part", 26);
    for (const int hits : {1000, 100, 9}) {
      book.Heading(level, "<b>&");
      for (int i = 0; i < hits; ++i) book.Record("word");
    }
    book.Commit();
  }
  Start();
  const std::string page = Readable(Ask("/guide/query=word/toc"));
  // The count is three characters wide: 9 gets two spacers before it, 100 fills it, and 1000 is
  // shown as `>999`. In the heading '<' and '&' are escaped, and '>' stays as it is.
  for (const char* text : {"\n&gt;999_<", "\n100_<", "\n__9_<", ">&lt;b>&amp;</A>"}) {
    EXPECT_THAT(page, HasSubstr(text));
  }
}

}  // namespace
}  // namespace kestrune::test
