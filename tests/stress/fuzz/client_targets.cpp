#include "client/content/content_decoder.h"
#include "client/content/content_encoder.h"
#include "client/content/hit_location.h"
#include "client/query/encoded_query.h"
#include "client/query/query_literals.h"
#include "client/query/query_prompt.h"
#include "tests/client/content/fake_catalog.h"
#include "tests/stress/fuzz/fuzz_targets.h"
#include "tests/stress/support/rich_infobase.h"
#include "tests/stress/support/sample_content.h"

namespace kestrune::test {
namespace {

using namespace client;

void MayBeRefused(auto work) try { work(); } catch (const ClientFailure&) {
}

std::vector<Bytes> QuerySeeds() {
  FakeCatalog catalog;
  std::vector<Bytes> seeds = {ToBytes("(a and 'b?''c') or not <=d xor \"e, f* 'g'\"")};
  for (const char* query : RICH_QUERIES) {
    seeds.push_back(ToBytes(query));
    seeds.push_back(ToBytes(EncodeQuery(catalog, query)));
  }
  return seeds;
}

void RunQuery(ByteView input) {
  static FakeCatalog catalog;
  const std::string_view query = TextInField(input);
  MayBeRefused([&] { BuildHitTermLists(catalog, BuildQueryNodeList(catalog, query)); });
  MayBeRefused([&] { DecodeQuery(catalog, query); });
  MayBeRefused([&] { DecodeQuery(catalog, EncodeQuery(catalog, query)); });
  for (const size_t cursor : {query.size() / 2, query.size(), query.size() + 1}) {
    MayBeRefused([&] {
      const QueryPromptInfo info = ParseQueryInfo(catalog, query, cursor);
      Promise(info.partial_length == 0 ||
                  (info.partial_text >= query.data() &&
                   info.partial_text + info.partial_length <= query.data() + query.size()),
              "the partial text lies in the query");
    });
  }
  RemoveQueryLiterals(query, true);
  Promise(RemoveQueryLiterals(InsertQueryLiterals(query, false, true), false) == query,
          "quoting can be undone");
}

struct OpenRichInfobase {
  OpenRichInfobase() {
    const std::string shadow_path = folder.Path("shadow.kbx");
    MakeRichInfobase(folder.Path("master.kbx"), shadow_path);
    session = Get<SessionHandle*>(Kbx_Login, "Guest", nullptr);
    shadow = Get<VirezuduHandle*>(Kbx_OpenVirezudu, session, shadow_path.c_str());
  }

  TempFolder folder;
  SessionHandle* session;
  VirezuduHandle* shadow;
};

// What a query meets behind the parser: the engine's evaluation, and the marking of real hits.
void RunSearch(ByteView input) {
  static const OpenRichInfobase infobase;
  SetHandle* hits;
  const std::string query(TextInField(input));
  if (Kbx_CreateQuerySet(infobase.shadow, query.c_str(), &hits) != STATUS_OK) return;
  const ReadOptions options = {sizeof options, 1, 0, 0, nullptr, hits, 0};
  if (std::string text; Kbx_GetRecordCount(hits) > 0) {
    Must(Kbx_ReadSetRecords(hits, 0, 1, &options, CollectText, &text));
  }
  Kbx_DestroySet(hits);
}

// An input for the content target is a byte that chooses the form, a query, a NUL, and the content.
std::vector<Bytes> ContentSeeds() {
  constexpr SampleItems ITEMS = {.title = {{FakeCatalog::TITLE}},
                                 .year = {{FakeCatalog::YEAR}},
                                 .highlighter = {{FakeCatalog::YELLOW}},
                                 .picture = {{FakeCatalog::PICTURE}}};
  std::vector<Bytes> seeds;
  for (const bool older_form : {false, true}) {
    for (const char* query : RICH_QUERIES) {
      FakeCatalog catalog;
      catalog.older_form = older_form;
      Bytes& seed = seeds.emplace_back(ToBytes(char(older_form) + std::string(query) + '\0'));
      ContentWriterState writer(catalog, [&](ByteView piece) { AppendBytes(seed, piece); });
      WriteSampleContent(ITEMS, 60, !older_form,
                         std::bind_front(&ContentWriterState::WriteContentMessage, &writer));
      writer.Flush();
    }
  }
  return seeds;
}

// Writing a message reads all that it points to, as any program may.
int WriteAgain(void* writer, int code, uintptr_t value1, uintptr_t value2) {
  MayBeRefused(
      [&] { static_cast<ContentWriterState*>(writer)->WriteContentMessage(code, value1, value2); });
  return 1;
}

void RunContent(ByteView input) {
  if (input.empty()) return;
  FakeCatalog catalog;
  catalog.older_form = input[0] % 2;
  catalog.names.assign(8, {ResourceClass(), "name"});
  const std::string_view query = TextInField(input.subspan(1));
  const ByteView content = input.subspan(std::min(query.size() + 2, input.size()));

  RangeList hits;
  RangeList excerpts;
  MayBeRefused([&] {
    const HitTermLists terms = BuildHitTermLists(catalog, BuildQueryNodeList(catalog, query));
    hits = LocateHits(catalog, content, terms);
    excerpts = BuildExcerpts(catalog, content, hits, 1 + input[0] / 2);
  });
  for (const RangeList& ranges : {hits, excerpts}) {
    Promise(ranges.size() % 2 == 0 && std::ranges::is_sorted(ranges), "ranges are in order");
  }

  const ItemId title = {{FakeCatalog::TITLE}};
  for (const bool all_content : {true, false}) {
    const ReadOptions options = {sizeof options, all_content, 1, 1, &title, nullptr, 0};
    ContentWriterState writer(catalog, [](ByteView) {});
    MayBeRefused(
        [&] { DecodeContent(catalog, content, &options, hits, excerpts, WriteAgain, &writer); });
  }
}

}  // namespace

const FuzzTarget QUERY_TARGET = {"query", QuerySeeds, RunQuery};
const FuzzTarget SEARCH_TARGET = {"search", QuerySeeds, RunSearch};
const FuzzTarget CONTENT_TARGET = {"content", ContentSeeds, RunContent};

}  // namespace kestrune::test
