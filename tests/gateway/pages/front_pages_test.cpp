// The list, the information page and the search form.
#include <regex>

#include "tests/gateway/support/gateway_test.h"

namespace kestrune::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;
using FrontPages = GatewayTest;

// Each KBX entry names the section that holds the infobase's PATH and TITLE, and the two uses are
// encoded differently. The link carries the section name percent-encoded, so `My Book>` becomes
// `My%20Book%3E`; the HREF has no quotes, and a bare space or '>' would end it. The text shown is
// the title with HTML entities.
TEST_F(FrontPages, ListsTheInfobases) {
  StartWith(
      "[WWW_OPTIONS]\nKestruneLogo=YES\n[VIREZUDUS]\nKBX1=My Book>\nKBX2=a\n[My Book>]\nPATH=" +
      path_ + "\nTITLE=<Tom> & Co\n[a]\nPATH=" + path_ + "\nTITLE=Zoo");
  EXPECT_EQ(Ask("/"), HtmlPage("Raraduzi List - Kestrune Raraduzi", R"(<UL>
<LI>
<A HREF=/kbx/My%20Book%3E?>
&lt;Tom&gt; &amp; Co</A>
</LI>
<LI>
<A HREF=/kbx/a?>
Zoo</A>
</LI>
</UL>
)"));
}

TEST_F(FrontPages, ShowsTheInformationPageWithTheConfiguredOptions) {
  // The infobase's options come back in two ways: RECORDSWHITS and WORDSAROUNDHITS reappear as
  // `/words=3/hits_only` in the links into the book, and the help address is written with `&amp;`
  // and `&quot;`, since a bare quote would close the attribute.
  Start("KestruneLogo=YES\nKestruneLogoURL=/about",
        "BUTTONS=text,graphic\nINFOHELPURL=/help?a&\"b\"x\nRECORDSWHITS=YES\nWORDSAROUNDHITS=3");
  // Masks what differs from run to run: the picture's ID, such as {12,0,0,0}, and the revision
  // date up to the next '<'. Positions such as {@1} have no digit after the brace, so they stay
  // and are still compared.
  const std::regex varying(R"(\{\d+,0,0,0\}|\d+/\d+/\d+ [^<]*)");
  EXPECT_EQ(
      std::regex_replace(Ask("/guide"), varying, "#"),
      HtmlPage(
          "A Field Guide - Kestrune Raraduzi",
          R"(<A HREF=/kbx/stdobject/buttoni.gif/guide/words=3/hits_only><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttoni.gif?" ISMAP></A>
<A HREF="/help?a&amp;&quot;b&quot;x">
 <IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttonh.gif?" ></A>
<A HREF="/about">
 <IMG ALIGN=MIDDLE SRC="/kbx/stdobject/kestrunekbx.gif?" ></A>
<BR>
<A HREF="/kbx/guide/query=*/doc/{@1}/words=3/hits_only?firsthit">[Document]</A>
<A HREF="/kbx/guide/query=*/toc/{@1}/words=3/hits_only?">[Table of Contents]</A>
<A HREF="/kbx/guide/query=*/doc/{@1}/words=3/hits_only?querydlg">[Search]</A>
<A HREF="/help?a&amp;&quot;b&quot;x">
[Help]</A>
<A HREF="/about">
[Kestrune Raraduzi]</A>
<HR>
<H1>A Field Guide</H1><HR>
<IMG SRC="/kbx/guide/object/#/object.gif?" >
<DL>
<DT><B>Author:</B></DT> <DD>A. Walker</DD>
<DT><B>Subject:</B></DT> <DD>Birds &amp; mammals</DD>
<DT><B>Abstract:</B></DT> <DD>What lives in the fields.</DD>
<DT><B>Comment:</B></DT> <DD>Second edition</DD>
<DT><B>Revision Date:</B></DT> <DD>#</DD>
</DL>
)"));
  // An option in the address wins over the configured BUTTONS. With no bar written, the heading
  // follows the BODY tag at once, without a rule between them.
  EXPECT_THAT(Ask("/guide/buttons=none"), HasSubstr("<BODY>\n<H1>"));
}

TEST_F(FrontPages, ShowsTheSearchForm) {
  Start("", "QUERYHELPURL=/help");
  // The links repeat the request's words and buttons options, but the form's ACTION keeps only the
  // buttons: the word count is a field of the form itself, and the answer to the form has to take
  // it from there.
  EXPECT_EQ(
      Ask("/guide/query=kestrel/words=6/buttons=textgraphic?querydlg"),
      HtmlPage(
          "Query",
          R"(<A HREF="/kbx/stdobject/buttonq.gif/guide/query=kestrel/words=6/buttons=textgraphic"><IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttonq.gif?" ISMAP></A>
<A HREF="/help">
 <IMG ALIGN=MIDDLE SRC="/kbx/stdobject/buttonh.gif?"></A>
<BR>
<A HREF="/kbx/guide/query=kestrel/doc/{@1}/words=6/buttons=textgraphic?firsthit">[Document]</A>
<A HREF="/kbx/guide/query=kestrel/toc/{@1}/words=6/buttons=textgraphic?">[Table of Contents]</A>
<A HREF="/kbx/guide/query=kestrel/doc/{@1}/words=6/buttons=textgraphic?querydlg">[Search]</A>
<A HREF="/kbx/guide/query=*/doc/{@1}/words=6/buttons=textgraphic?querydlg">[Clear Search]</A>
<A HREF="/help">
[Help]</A>
<HR>
<B>Records With Hits - 5</B><BR>
<FORM METHOD="POST" ACTION="http://host/kbx/guide/query=kestrel/buttons=textgraphic?evaluate">
<B>Query For:</B><BR>
<TEXTAREA NAME="query" ROWS=3 COLS=60 >kestrel</TEXTAREA><BR><INPUT TYPE="submit" VALUE="Search"><HR>
<B>Results Map</B><BR><IMG SRC="/kbx/guide/query=kestrel/map.gif?map"><BR>
<HR><B>Display Options:</B>
<DL>
<dd><input type="checkbox" name="RecWithHits" value="ON"  >Records w/Hits Only )"
          R"(
<dd><input type="checkbox" name="HeadWithHits" value="ON"  >Headings w/Hits
<dd><input type="checkbox" name="WordAroundHits" value="ON" checked >Words Around Hits - Words:<input type="text" size="2" name="WCount" value="6" >
</DL>
<INPUT TYPE="submit" VALUE="Search"></FORM>)"));
  // The query `*` is what an address holds when nothing is searched for, so the field shows it as
  // empty.
  EXPECT_THAT(Ask("/guide/query=*?querydlg"), HasSubstr("COLS=60 ></TEXTAREA>"));
  // The query decodes to `</textarea>`, which would end the field early if it were written
  // unescaped.
  EXPECT_THAT(Ask("/guide/query=%3C%2Ftextarea%3E?querydlg"),
              HasSubstr("COLS=60 >&lt;/textarea&gt;</TEXTAREA>"));
}

TEST_F(FrontPages, AnswersTheFormWithARedirectionToIt) {
  Start();
  // The posted fields move into the path: the byte E9 is written as `!E9`, and the ticked box
  // becomes `/hits_only`. The browser is then sent to an address that holds the whole search.
  EXPECT_EQ(Exchange({"/guide/query=*?evaluate", "query=caf%E9&RecWithHits=ON"}).text,
            RedirectionTo("/guide/query=caf!E9/hits_only?querydlg"));
  // Shows that `!E9` is read back as the byte it came from, since the word is found. The '<' after
  // the 1 rules out counts such as 10.
  EXPECT_THAT(Ask("/guide/query=caf!E9?querydlg"), HasSubstr("Records With Hits - 1<"));
}

// Where a browser takes an address that a page at `page` writes, or "" when it is not ours.
std::string Resolved(const std::string& page, const std::string& address) {
  constexpr std::string_view SCRIPT = "/kbx";
  if (address.find("://") != std::string::npos) return "";
  std::string whole = address;
  // A relative address replaces what follows the last '/' of the path, and a '/' after the '?'
  // does not count. From `/kbx/guide` the address `toc` gives `/kbx/toc`, but from `/kbx/guide/`
  // it gives `/kbx/guide/toc`.
  if (!address.starts_with('/'))
    whole = page.substr(0, page.rfind('/', page.find('?')) + 1) + address;
  return whole.starts_with(SCRIPT) ? whole.substr(SCRIPT.size()) : "";
}

// A page's address may reach the gateway with or without its trailing '/' (the web server may
// drop it), and the browser resolves the page's addresses from whichever it had.
TEST_F(FrontPages, WritesAddressesThatHoldWithOrWithoutATrailingSlash) {
  Start("KestruneLogo=YES", "BUTTONS=text,graphic");
  // Group 3 is a quoted value and group 4 an unquoted one, which ends at a space or '>'. The raw
  // string needs its own delimiter because the pattern itself contains `)"`.
  const std::regex addresses(R"re((SRC|HREF|href)=("([^"]*)"|([^ >]*)))re");
  for (const std::string page :
       {"/guide", "/guide/query=kestrel/doc/{@1}", "/guide/query=kestrel/toc/{@1}",
        "/guide/query=kestrel?querydlg"}) {
    // The matches point into this string, so it has to outlive the loop over them.
    const std::string reply = Ask(page);
    for (auto match = std::sregex_iterator(reply.begin(), reply.end(), addresses);
         match != std::sregex_iterator(); ++match) {
      const std::string address = (*match)[3].matched ? (*match)[3] : (*match)[4];
      const bool picture = (*match)[1] == "SRC";
      // A link to a standard object is an image map: the browser adds the place of the click to
      // it. The place 26,18 used below is the middle of a button of 53 by 37 pixels.
      const bool image_map = !picture && address.find("stdobject/") != std::string::npos;
      for (const std::string& base : {"/kbx" + page, "/kbx" + page + "/"}) {
        const std::string target = Resolved(base, address);
        if (target.empty()) continue;
        const std::string answer = Ask(image_map ? target + "?26,18" : target);
        // A picture; a button bar's click, which redirects; a page, or a command that redirects.
        const bool redirects = image_map || answer.starts_with("Location: ");
        using Reply = testing::Matcher<std::string>;
        // An image map has to redirect, whatever it answers; for other links the answer itself
        // decides which of the two forms is checked. Reply gives the arms of the conditional one
        // common type, which the matchers do not have by themselves.
        EXPECT_THAT(answer, picture     ? Reply(HasSubstr("Content-type: image/gif\r\n\r\nGIF"))
                            : redirects ? Reply(StartsWith("Location: http://host/kbx/"))
                                        : Reply(StartsWith("Content-type: text/html\r\n")))
            << address << " on " << base;
      }
    }
  }
}

}  // namespace
}  // namespace kestrune::test
