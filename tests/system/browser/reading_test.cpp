// A reader's visit, in a real browser. The pages are left as pictures in build/screenshots.
#include <gmock/gmock.h>

#include <filesystem>

#include "tests/gateway/support/web_site.h"
#include "tests/system/browser/browser.h"

namespace kestrune::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// The places of the buttons in their bar.
enum Button {
  // Press turns these values into pixels, so their order must be that of the buttons from left to
  // right.
  DOCUMENT,
  CONTENTS,
  SEARCH,
  PREVIOUS,
  NEXT,
  PREVIOUS_HIT,
  NEXT_HIT,
  // On the search form the fourth place clears the query instead of turning back a page.
  CLEAR = PREVIOUS
};

// The addresses of the page's pictures that did not load, and of its links that lead to an error.
// Links that open or close a branch are left alone: following them changes the page.
constexpr char BROKEN_THINGS[] = R"(
  Promise.all([...document.links]
      .filter(a => a.origin == location.origin && !/[?](expand|collapse)/.test(a.href))
      .map(a => fetch(a.href).then(reply => reply.ok ? '' : a.href)))
    .then(links => links.join('') +
        [...document.images].filter(i => !i.naturalWidth).map(i => i.src).join('')))";

// browser_ is declared after site_ and so destroyed first: the site outlives the browser that
// reads it.
class Reading : public testing::Test {
 protected:
  // Takes the first link that contains the text, which must hold no single quote, as that would
  // end the XPath string.
  void Follow(const std::string& text) { browser_.Follow("//a[contains(., '" + text + "')]"); }
  void FollowPicture(const std::string& name) { browser_.Follow(Picture(name)); }
  // Buttons are 53 pixels wide, and 26 more aims at the middle of one: NEXT, at place 4, is
  // clicked at 53 * 4 + 26 = 238.
  void Press(Button button) { browser_.FollowAt(Picture("button"), 53 * button + 26, 18); }
  static std::string Picture(const std::string& name) {
    return "//img[contains(@src, '/" + name + "')]";
  }

  void Search(const std::string& query) {
    browser_.Type("//textarea", query);
    browser_.Follow("//input[@type='submit']");
  }

  std::string PictureSizes(const std::string& name) {
    // Gives the sizes of the matching pictures in page order, as "32x16 192x96", and an empty
    // string when there are none. A picture that did not load counts as 0x0.
    return browser_.Evaluate("[...document.images].filter(i => i.src.includes('" + name +
                             "')).map(i => i.naturalWidth + 'x' + i.naturalHeight).join(' ')");
  }

  std::string LeftOf(const std::string& link_text) {
    return browser_.Evaluate("[...document.links].find(a => a.text == '" + link_text +
                             "').getBoundingClientRect().left");
  }

  // The text of a page on which nothing is broken.
  std::string Look(const std::string& name) {
    // An expectation, not an assertion, so that a page with something broken still leaves its
    // picture to look at.
    EXPECT_EQ(browser_.Evaluate(BROKEN_THINGS), "") << name;
    std::filesystem::create_directories(SCREENSHOTS);
    browser_.SaveScreenshot(SCREENSHOTS "/" + name + ".png");
    return browser_.Text();
  }

  WebSite site_{"HTTPBROWSER=browser\nKestruneLogo=YES\n"};
  Browser browser_;
};

TEST_F(Reading, FromTheListThroughTheContentsToEveryKindOfLink) {
  browser_.Open(site_.Url("/"));
  Look("list");
  browser_.Follow("//li/a");
  EXPECT_THAT(Look("information"), AllOf(HasSubstr("A Field Guide"), HasSubstr("Birds & mammals")));

  Press(CONTENTS);
  EXPECT_THAT(browser_.Text(), AllOf(HasSubstr("Mammals"), Not(HasSubstr("Falcons"))));
  // The first plus belongs to Birds. It must open that branch alone, so Rodents stays hidden.
  FollowPicture("plus.gif");
  EXPECT_THAT(browser_.Text(), AllOf(HasSubstr("Falcons"), Not(HasSubstr("Rodents"))));
  EXPECT_LT(std::stoi(LeftOf("Birds")), std::stoi(LeftOf("Falcons"))) << "a section stands in";
  FollowPicture("minus.gif");
  EXPECT_THAT(browser_.Text(), Not(HasSubstr("Falcons")));
  // The level picture is one image with 21 pixels to a level. 2 * 21 + 10 = 52 falls in the middle
  // of the third, which opens the contents far enough to show the vole.
  browser_.FollowAt(Picture("level"), 2 * 21 + 10, 10);
  EXPECT_THAT(Look("contents"), HasSubstr("The vole"));

  Follow("The kestrel");
  EXPECT_THAT(Look("document"), AllOf(HasSubstr("The kestrel hovers over the café."),
                                      HasSubstr("See the barn owl, all owls or a web site.")));
  EXPECT_EQ(PictureSizes("/object/"), "32x16 192x96");
  Press(NEXT);
  // The second page starts right at Sighting 15, so the one before it must not show.
  EXPECT_THAT(browser_.Text(), AllOf(HasSubstr("Sighting 15 "), Not(HasSubstr("Sighting 14 "))));
  Press(PREVIOUS);

  // The ampersand must reach the browser as one plain character, however the page's HTML writes
  // it.
  EXPECT_EQ(browser_.Evaluate("document.querySelector('a[href*=example]').href"),
            "https://example.org/?a=1&b=2");
  FollowPicture("note.gif");
  // Compares the whole text: a note stands alone on its page, with no buttons or headings in
  // words.
  EXPECT_EQ(Look("note"), "Seen in May.");
  browser_.Back();
  Follow("voice");
  EXPECT_EQ(Look("popup"), "A shrill call.");
  browser_.Back();
  Follow("all owls");
  EXPECT_THAT(browser_.Text(), AllOf(HasSubstr("hunts at dusk"), Not(HasSubstr("Burrow"))));
  browser_.Back();
  Follow("the barn owl");
  EXPECT_THAT(Look("jump"), AllOf(HasSubstr("hunts at dusk"), Not(HasSubstr("Sighting"))));
}

TEST_F(Reading, SearchesFromTheFormAndWalksTheHits) {
  browser_.Open(site_.Url("/kbx/guide"));
  Press(SEARCH);
  // The text has "café" in small letters, so case must not matter, even for the accented letter.
  Search("CAFÉ");
  EXPECT_THAT(browser_.Text(), HasSubstr("Records With Hits - 1\n"));

  Search("(kestrel | vole) ^hovers");
  EXPECT_THAT(Look("query"), HasSubstr("Records With Hits - 5\n"));
  EXPECT_EQ(PictureSizes("map.gif"), "400x180");
  Press(DOCUMENT);
  Press(NEXT_HIT);
  EXPECT_THAT(Look("hits"), AllOf(HasSubstr("Sighting 15 "), Not(HasSubstr("Sighting 14 "))));
  // Two left marks mean two hits on this page. The next hit after them is therefore on another
  // page, the one that starts at Sighting 45.
  EXPECT_EQ(PictureSizes("hitleft.gif"), "10x10 10x10");
  Follow("next hit");
  EXPECT_THAT(browser_.Text(), AllOf(HasSubstr("Sighting 45 "), Not(HasSubstr("Sighting 44 "))));
  Press(PREVIOUS_HIT);
  EXPECT_THAT(browser_.Text(), HasSubstr("Sighting 30 "));

  Press(SEARCH);
  // Click, not Follow: ticking a box loads no page, and Follow would throw after waiting for one.
  browser_.Click("//input[@name='HeadWithHits']");
  browser_.Click("//input[@name='WordAroundHits']");
  Search("kestrel");
  Press(CONTENTS);
  // 218 / 21 is a little over 10, so this is the eleventh level, deep enough for single sightings.
  // Headings without a hit, such as Mammals, must now be left out.
  browser_.FollowAt(Picture("level"), 218, 10);
  EXPECT_THAT(Look("contents-with-hits"),
              AllOf(HasSubstr("Sighting 30"), Not(HasSubstr("Mammals"))));

  Press(SEARCH);
  Press(CLEAR);
  EXPECT_EQ(browser_.Evaluate("document.querySelector('textarea').value"), "");
}

// The kestrel's page hides the word "secretly": a hit on it shows no mark, and leads nowhere.
TEST_F(Reading, MarksOnlyTheHitsThatShow) {
  browser_.Open(site_.Url("/kbx/guide"));
  Press(SEARCH);
  Search("secretly | hovers");
  Press(DOCUMENT);
  EXPECT_THAT(Look("hidden-hit"), HasSubstr("The kestrel hovers over the café."));
  // Two words match, but only "hovers" can be seen, so there is just one pair of marks.
  EXPECT_EQ(PictureSizes("hitleft.gif"), "10x10");
  EXPECT_EQ(PictureSizes("hitright.gif"), "10x10");

  Press(SEARCH);
  Search("secretly");
  Press(DOCUMENT);
  EXPECT_THAT(Look("hidden-hit-only"), HasSubstr("The kestrel hovers over the café."));
  // With the only hit hidden, the page has no mark at all, and no link to a next hit.
  EXPECT_EQ(PictureSizes("hitright.gif"), "");
  EXPECT_THAT(browser_.Text(), Not(HasSubstr("next hit")));
}

// The web server may pass a page's address on without its trailing '/', while the browser
// resolves the page's addresses from the one it asked for.
TEST_F(Reading, LeadsOnFromEveryPageWithOrWithoutATrailingSlash) {
  // A browser resolves a relative address from the last '/': toc leads from /kbx/guide to
  // /kbx/toc, but from /kbx/guide/ to /kbx/guide/toc. Links must work from both.
  for (const std::string slash : {"", "/"}) {
    // The suffix keeps the second round from overwriting the pictures of the first.
    const std::string name = slash.empty() ? "" : "-slash";
    browser_.Open(site_.Url("/kbx/guide" + slash));
    EXPECT_THAT(Look("information" + name), HasSubstr("A Field Guide"));
    Press(CONTENTS);
    EXPECT_THAT(browser_.Text(), HasSubstr("Mammals"));

    browser_.Open(site_.Url("/kbx/guide/query=kestrel/doc/{@1}" + slash));
    EXPECT_THAT(Look("document" + name), HasSubstr("kestrel"));
    // No text is checked after this click, but Press itself throws if it leads to no page.
    Press(NEXT_HIT);
    browser_.Open(site_.Url("/kbx/guide/query=kestrel/toc/{@1}" + slash));
    EXPECT_THAT(Look("contents" + name), HasSubstr("Birds"));
    FollowPicture("plus.gif");
    EXPECT_THAT(browser_.Text(), HasSubstr("Falcons"));
  }
}

TEST_F(Reading, KeepsTheBrowsersFilesInTheTestsFolder) {
  // The browser's own page names the profile folder in use, which must lie below the test's folder
  // and not in the user's home.
  browser_.Open("chrome://version");
  EXPECT_THAT(browser_.Text(), HasSubstr(browser_.Home()));
}

}  // namespace
}  // namespace kestrune::test
