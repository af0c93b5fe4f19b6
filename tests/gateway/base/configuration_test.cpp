/*
 * Writes INI text to a temporary file, reads it back through ReadGatewayIni and compares the
 * options, infobase entries and log settings that result. The fixture owns the folder, the file
 * and a scripted user interface; a test that expects warnings must queue their messages before it
 * reads. Many cases pair a full setting with a partial, empty or missing one to pin down the
 * defaults.
 */
#include "gateway/base/configuration.h"

#include <gmock/gmock.h>

#include "tests/platform/ui/scripted_ui.h"
#include "tests/support/temp_folder.h"

namespace kestrune::gateway {
namespace {

using platform::Size;
using testing::ElementsAre;

class ConfigurationTest : public testing::Test {
 protected:
  // Each '@' stands for a file that exists.
  Configuration Read(std::string text) {
    // The search restarts at the front after each replacement, so the loop ends only if the path
    // itself holds no '@'.
    for (size_t at; (at = text.find('@')) != text.npos;) text.replace(at, 1, file_);
    test::WriteFile(file_, text);
    return ReadGatewayIni(file_);
  }

  test::TempFolder folder_;
  // Must stay below folder_, since members are initialized in the order of their declaration.
  const std::string file_ = folder_.Path("gateway.ini");
  test::ScriptedUi ui_;
};

TEST_F(ConfigurationTest, ReadsTheServersOptions) {
  const GatewayOptions set =
      Read(
          "[www_options]\nServerName=Host:81\nUSERCACHETIME=101\nQUERYMAP=300, 100\n"
          "PIXELSPERINCH=72 120\nMAXREFERENCELINES=2,9\nACL=@\nKestruneLogo=YES\n"
          "KestruneLogoURL=/about\nHTTPBROWSER=a.exe, b c,d,e\n")
          .options;
  EXPECT_EQ(set.server_name, "Host:81");
  EXPECT_EQ(set.user_cache_seconds, 101u);
  EXPECT_EQ(set.map_size, (Size{300, 100}));
  EXPECT_EQ(set.pixels_per_inch, (Size{72, 120}));
  EXPECT_EQ(set.reference_lines, 2);
  EXPECT_EQ(set.access_list, file_);
  EXPECT_TRUE(set.logo);
  EXPECT_EQ(set.logo_url, "/about");
  // Dots, commas and spaces all separate names, and the list stops at five, so "e" is lost.
  EXPECT_THAT(set.browsers, ElementsAre("a", "exe", "b", "c", "d"));

  const GatewayOptions partial =
      Read(
          "[WWW_OPTIONS]\nUSERCACHETIME=30\nQUERYMAP=300\n"
          "PIXELSPERINCH=72\nMAXREFERENCELINES=\nKestruneLogo=yes\nACL=~")
          .options;
  // A time of 30 is raised to 100, while a missing one becomes 600.
  EXPECT_EQ(partial.user_cache_seconds, 100u);
  EXPECT_EQ(partial.map_size, (Size{300, 180}));
  // A single resolution serves both directions, but a single map width keeps the default height of
  // 180.
  EXPECT_EQ(partial.pixels_per_inch, (Size{72, 72}));
  EXPECT_EQ(partial.reference_lines, 4);
  // Key and section names may be in either case, but the value must be exactly "YES".
  EXPECT_FALSE(partial.logo);
  EXPECT_EQ(partial.access_list, "");
  EXPECT_EQ(Read("").options.user_cache_seconds, 600u);
}

// Puts the settings into one string, flags as 0 or 1, so that a failure shows them side by side.
std::string Summary(const VirezuduEntry& entry) {
  const DisplaySettings& d = entry.display;
  std::ostringstream text;
  text << "acl " << !entry.access_list.empty() << " help " << d.info_help_url << ','
       << d.query_help_url << ',' << d.doc_help_url << ',' << d.toc_help_url << " flags "
       << d.records_with_hits << d.headings_with_hits << d.display_hidden << " words "
       << d.words_around_hits << " buttons " << d.buttons.text << d.buttons.graphic << " toc "
       << d.toc_page.byte_limit << ',' << d.toc_page.item_count << " doc " << d.doc_page.item_count;
  return text.str();
}

TEST_F(ConfigurationTest, GivesEachInfobaseTheServersSettingsUnlessItHasItsOwn) {
  EXPECT_EQ(Summary(Read("[VIREZUDUS]\nKBX1=a\n[a]\nPATH=@").entries.at(0)),
            "acl 0 help ,,, flags 000 words 0 buttons 01 toc 20000,20 doc 20");

  const Configuration read = Read(
      "[WWW_OPTIONS]\nACL=@\nINFOHELPURL=i\nQUERYHELPURL=q\nDOCHELPURL=d\nTOCHELPURL=t\n"
      "RECORDSWHITS=YES\nHEADINGSWHITS=YES\nDISPLAYHIDDEN=YES\nWORDSAROUNDHITS=5\n"
      "BUTTONS=Graphic,Text\nTOCPAGESIZE=50000b, 10\nDOCPAGESIZE=-3\n"
      "[VIREZUDUS]\nKBX1=same\nKBX2=own\n[same]\nPATH=@\n"
      "[own]\nPATH=@\nACL=\nINFOHELPURL=\nDOCHELPURL=mine\nRECORDSWHITS=\nDISPLAYHIDDEN=NO\n"
      "WORDSAROUNDHITS=\nBUTTONS=Text\nTOCPAGESIZE=0\nDOCPAGESIZE=-3\n");
  // The server's page size of -3 becomes 1 when inherited.
  EXPECT_EQ(Summary(*read.FindVirezuduEntry("SAME")),
            "acl 1 help i,q,d,t flags 111 words 5 buttons 11 toc 50000,10 doc 1");
  // A key present but empty overrides the server's value with nothing, and a key left out inherits
  // it: ACL is cleared while the query help stays "q". Its own -3 is kept, and a contents size of
  // 0 items becomes 1 with the 50000 bytes inherited.
  EXPECT_EQ(Summary(*read.FindVirezuduEntry("own")),
            "acl 0 help ,q,mine,t flags 010 words 0 buttons 10 toc 50000,1 doc -3");
}

TEST_F(ConfigurationTest, ListsInfobasesByTitleAndWarnsOfWhatIsMissing) {
  ui_.Message("WWW Server Error", "Error: No path was given for pathless\n")
      .Message("WWW Server Error",
               "File '/nowhere' does not exist\nThe server may not function properly");
  // KBX6 is missing, so reading stops there and KBX7 is not listed.
  const Configuration read = Read(
      "[VIREZUDUS]\nKBX1=z\nKBX2=pathless\nKBX3=y\nKBX4=untitled\nKBX5=x\nKBX7=unread\n"
      "[z]\nPATH=@\nTITLE=Same\n[y]\nPATH=@\nTITLE=same\n[x]\nPATH=@\nTITLE=apples\n"
      "[untitled]\nPATH=/nowhere\n[unread]\nPATH=@\n");
  std::vector<std::string> aliases;
  for (const VirezuduEntry& entry : read.entries) aliases.push_back(entry.alias);
  // An entry without a title goes by its path, and '/' sorts before letters. "Same" and "same"
  // tie, so z and y keep the order of the file.
  EXPECT_THAT(aliases, ElementsAre("untitled", "x", "z", "y"));
  EXPECT_EQ(read.FindAliasByTitle("/NOWHERE"), "untitled");
  EXPECT_EQ(read.FindAliasByTitle("pears"), "Unknown_Title");
}

TEST_F(ConfigurationTest, ReadsWhatIsLogged) {
  using enum LogType;
  EXPECT_FALSE(Read("[WWW_LOG]\nLOG=YES").log.file);
  EXPECT_FALSE(Read("[WWW_LOG]\nLOG=yes\nLOGFILE=x").log.file);
  // System and error messages are logged unless switched off; the contents type below had to be
  // asked for.
  EXPECT_THAT(Read("[WWW_LOG]\nLOG=YES\nLOGFILE=x").log.types, ElementsAre(SYSTEM, ERROR));
  EXPECT_THAT(Read("[WWW_LOG]\nLOG=YES\nLOGFILE=x\nTOC=YES\nSYSTEM=NO\nERROR=NO").log.types,
              ElementsAre(TOC));
}

}  // namespace
}  // namespace kestrune::gateway
