/*
 * Parses request messages into an alias, a mode, a query, a record address and display options,
 * and checks the text that is written back into links. A message holds variables that each end in
 * a zero byte, then an empty one, then the form; the path is one of the variables, and a form can
 * replace what the path said. The last tests cover the server's name and the encoding of queries.
 */
#include "gateway/base/request.h"

#include "tests/gateway/support/gateway_test.h"

namespace kestrune::gateway {
namespace {

using namespace std::literals;
using enum RequestMode;

Request Parse(const test::Visit& visit) { return ParseRequest(RequestMessage(visit), {}); }

TEST(Request, ReadsThePath) {
  const struct {
    const char* path;
    RequestMode mode;
    const char *query, *address, *suffix;
    int depth = 0;
  } cases[] = {
      {"/a", INFORMATION, "*", "", ""},
      {"/a/hits_only", INFORMATION, "*", "", "/hits_only"},
      {"/A/Query=Fire", DOCUMENT, "fire", "", ""},
      {"//a/query= x y /doc", DOCUMENT, "x y", "@1", ""},
      {"/a/toc", CONTENTS, "*", "@1", ""},
      {"/a/query=x/toc/{@5}/depth=all", CONTENTS, "x", "{@5}", "", 127},
      {"/a/query=x/toc/depth=3/what", CONTENTS, "x", "", "", 3},
      {"/a/query=/doc/{1,2,3,4}/buttons=graphic,text/hits_only/words=7/hit_headings", DOCUMENT, "*",
       "{1,2,3,4}", "/hit_headings/words=7/hits_only/buttons=textgraphic"},
      {"/a/query=x/buttons=none", DOCUMENT, "x", "", "/buttons=none"},
      {"/stdobject/buttoni.gif/a/query=x", DOCUMENT, "x", "", ""},
  };
  for (const auto& [path, mode, query, address, suffix, depth] : cases) {
    SCOPED_TRACE(path);
    const Request request = Parse({path});
    EXPECT_EQ(request.alias, "a");
    EXPECT_EQ(request.mode, mode);
    EXPECT_EQ(request.query, query);
    EXPECT_EQ(request.record_address, address);
    // The suffix has an order of its own, whatever order the request used: headings, words, hits,
    // buttons.
    EXPECT_EQ(request.OptionSuffix().Text(), suffix);
    EXPECT_EQ(request.depth, depth);
  }
}

TEST(Request, ReadsThePathsOfObjects) {
  // Joins the five fields with bars so that one comparison also proves the unused ones empty.
  const auto parts = [](const char* path) {
    const Request r = Parse({path});
    return r.standard_object + "|" + r.alias + "|" + r.object_class + "|" + r.object_name + "|" +
           r.object_file_name;
  };
  EXPECT_EQ(parts("/stdobject/plus.gif"), "plus.gif||||");
  EXPECT_EQ(parts("/a/object/{1,2,3,4}/96,48/object.gif"), "|a|{1,2,3,4}||96,48");
  EXPECT_EQ(parts("/a/object/bitmap/logo/object.gif"), "|a|bitmap|logo|object.gif");
}

TEST(Request, TakesQueryAndOptionsFromTheForm) {
  const auto result = [](const char* form) {
    const Request r = Parse({"/a/query=old/hit_headings/buttons=text?evaluate", form});
    return r.query + std::string(r.OptionSuffix().Text());
  };
  // The form decides the hit options as a group: the path's hit_headings goes because the form
  // does not repeat it, while the query and the buttons stay. A word count without its switch is
  // ignored.
  EXPECT_EQ(result("RecWithHits=ON&WCount=9"), "old/hits_only/buttons=text");
  EXPECT_EQ(result("query=Caf%E9+%26+tea&WordAroundHits=ON&WCount=9&HeadWithHits=ON"),
            "caf\xE9 & tea/hit_headings/words=9/buttons=text");
  // An empty query means everything, and the switch without a count gives four words.
  EXPECT_EQ(result("query=&WordAroundHits=ON"), "*/words=4/buttons=text");
}

TEST(Request, KeepsVariablesAndFormApart) {
  // The `sv` suffix keeps the zero bytes, at which a plain C string would end. What follows two of
  // them is form data and sets no variable.
  EXPECT_EQ(ParseRequest("path_info=/a\0\0x=1&remote_addr=1.2.3.4"sv, {}).remote_address, "");
  EXPECT_EQ(ParseRequest("path_info=/a\nremote_addr=1.2.3.4\0\0"sv, {}).remote_address, "");
  // A name must match as a whole, though its case and the spaces round the equals sign do not
  // matter.
  EXPECT_EQ(ParseRequest("remote_addrs=1\0REMOTE_ADDR = 2\0\0"sv, {}).remote_address, "2");
  EXPECT_EQ(ParseRequest("path_info=/a\0query=x\0\0"sv, {}).query, "*");
}

TEST(Request, NamesTheServerAsConfiguredElseAsAskedButNeverAsReferred) {
  GatewayOptions options;
  options.host_name = "machine";
  const auto server = [&](std::string_view message) {
    return std::string(ParseRequest(message, options).Server().Text());
  };
  EXPECT_EQ(server("http_referer=http://elsewhere/\0\0"sv), "http://machine");
  // The line break is percent-encoded, so the name stays on one line.
  EXPECT_EQ(server("server_name=a:80\r\nset-cookie: x\0\0"sv), "http://a:80%0D%0Aset-cookie:%20x");
  options.server_name = "www.example.org";
  EXPECT_EQ(server("server_name=a\0\0"sv), "http://www.example.org");
}

TEST(Query, IsEncodedForLinksAndDecodedAgain) {
  EXPECT_EQ(EncodeForLink("a b/c*\\z[\"\xE9").Text(), "a+b!2Fc*!5C!7A[!22!E9");
  // Each slash takes three characters, so the cut at 1023 falls after 341 whole codes.
  EXPECT_EQ(EncodeForLink(std::string(2000, '/')).Text().size(), 1023u);

  // A code with one digit counts it as the high one, so "%4" is 0x40, '@'. A decoded zero byte
  // ends the query, and a raw control or accented character is dropped.
  const std::pair<std::string, std::string> cases[] = {
      {"a b%2Fc", "a b/c"},
      {"a+!7a", "a z"},
      {"a%", "a"},
      {"a%4", "a@"},
      {"a\t\xE9", "a"},
      {"a%00b", "a"},
      {std::string(2000, 'x'), std::string(1021, 'x')}};
  for (const auto& [sent, query] : cases) EXPECT_EQ(DecodeQuery(sent), query);

  std::string all;
  // The counter is an int because a char could not pass 0xFF to end the loop. Even at three
  // characters each, the 224 codes make 672, below both length limits.
  for (int code = ' '; code <= 0xFF; ++code) all += static_cast<char>(code);
  EXPECT_EQ(DecodeQuery(EncodeForLink(all).Text()), all);
}

}  // namespace
}  // namespace kestrune::gateway
