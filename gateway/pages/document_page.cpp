#include "gateway/pages/document_page.h"

#include <algorithm>
#include <variant>

#include "gateway/base/text_string.h"
#include "gateway/pages/record_collector.h"
#include "gateway/pages/record_html.h"
#include "platform/system/ascii.h"

namespace kestrune::gateway {
namespace {

// A longer page is read in several goes, so that it holds neither the lock nor much memory.
constexpr uint32_t RECORDS_PER_READ = 50;
constexpr int64_t MAX_REFERENCE_INDENT = 9;
// The records that a step to the next hit reads to find one whose hit shows. The gateway serves one
// request at a time, so a query whose hits are hidden nearly everywhere must not read the whole
// infobase for every page; past this many, the step goes where the engine's hits lead.
constexpr int MAX_RECORDS_FOR_A_SHOWN_HIT = 64;

// The answers, as they are read under the ClientLock and written without it.
struct NoResults {};
struct UnknownCommand {};
struct Redirection {
  uint32_t position;
};
struct Popup {
  uint32_t position;
  TokenList tokens;
};
struct Run {
  uint32_t first = 0;
  uint32_t end = 0;
  bool more_follow = false;
  bool hit_follows = false;
  std::vector<std::string> parents;
  std::vector<TokenList> first_records;
};
using Answer = std::variant<NoResults, UnknownCommand, Redirection, Popup, Run>;

int CollectParentHeading(void* parents, const ItemId*, const char* heading) {
  static_cast<std::vector<std::string>*>(parents)->emplace_back(heading);
  return 1;
}

class DocumentPage {
 public:
  DocumentPage(DocumentView& view, Page& page)
      : view_(view), page_(page), request_(page.request), size_(page.display.doc_page.Items()) {}

  Answer Read() {
    const ClientLock lock;
    view_.Show(request_.options);
    if (view_.RecordCount() == 0) return NoResults{};
    if (request_.command.empty()) return ReadRun();
    request_.Log(LogType::DOC, request_.command, request_.record_address);
    return FollowCommand(view_.ResolveRecordAddress(request_.record_address));
  }

  void operator()(const NoResults&) {
    page_.Begin("Document");
    page_.Write("<H2>There were <B>0</B> results for this operation</H2>");
    page_.EndPage();
  }
  void operator()(const UnknownCommand&) { page_.SendPlainText("Error: unknown DOC command\n"); }
  void operator()(const Redirection& to) { RedirectToDocument(to.position); }
  void operator()(const Popup& popup) { ShowPopupPage(popup); }
  void operator()(const Run& run) { ShowDocumentPage(run); }

 private:
  Answer FollowCommand(uint32_t position) {
    std::string_view value = request_.command;
    const std::string_view name = TakeUntil(value, '=');
    const uint32_t last = view_.RecordCount();
    const auto to_hit = [&](bool applies, int mode, uint32_t otherwise) -> Answer {
      if (!applies) return ReadRun();
      return Redirection{FindShownHit(mode, position).value_or(otherwise)};
    };
    const bool hits = view_.HasHitsToVisit();

    if (name == "first") return Redirection{1};
    if (name == "last") return Redirection{last};
    if (name == "next") return Redirection{NextPage(position, size_, last)};
    if (name == "prev") return Redirection{PreviousPage(position, size_)};
    if (name == "firsthit") return to_hit(view_.IsSearched(), FIND_FIRST_HIT, 1);
    if (name == "lasthit") return to_hit(hits, FIND_LAST_HIT, last);
    if (name == "nexthit") return to_hit(hits, FIND_NEXT_HIT, last);
    if (name == "prevhit") return to_hit(hits && position > 1, FIND_PREVIOUS_HIT, 1);
    if (name != "popup") return UnknownCommand{};
    request_.Log(LogType::DOC, "Read", request_.record_address);
    return Popup{position, Collector().ReadPopup(position, LeadingNumber(value))};
  }

  RecordCollector Collector() const { return {view_, page_.configuration.options.browsers}; }

  // A record whose hits all lie in hidden text is passed over, as its page would mark none. A jump
  // query leads to its destination, which is never marked.
  std::optional<uint32_t> FindShownHit(int mode, uint32_t position) {
    const bool forward = mode == FIND_FIRST_HIT || mode == FIND_NEXT_HIT;
    const int onward = forward ? FIND_NEXT_HIT : FIND_PREVIOUS_HIT;
    const std::optional<uint32_t> first = view_.FindHit(mode, position);
    int looked_at = 0;
    for (auto found = first; found; found = view_.FindHit(onward, *found)) {
      if (!view_.HasHitsToVisit() || ShowsHit(*found)) return found;
      if (++looked_at == MAX_RECORDS_FOR_A_SHOWN_HIT) return first;
    }
    return std::nullopt;
  }

  // On its page or in one of its notes and popups; a record in which no word is a hit, as in the
  // set of a query such as "^word", leads on as every record of the set does.
  bool ShowsHit(uint32_t position) {
    RecordCollector collector = Collector();
    const TokenList tokens = collector.ReadRecord(position);
    const bool has_hits = std::ranges::any_of(
        tokens, [](const Token& token) { return std::holds_alternative<token::Hit>(token); });
    if (!has_hits && collector.PopupsWithHits().empty()) return true;
    if (MarksHit(page_, tokens)) return true;
    return std::ranges::any_of(collector.PopupsWithHits(), [&](int64_t popup) {
      return MarksHit(page_, collector.ReadPopup(position, popup));
    });
  }

  Run ReadRun() {
    request_.Log(LogType::DOC, "Read", request_.record_address);
    Run run;
    run.first = view_.ResolveRecordAddress(request_.record_address);
    run.end = EndOfPage(run.first, size_, view_.RecordCount());
    run.more_follow = run.end <= view_.RecordCount();
    run.hit_follows =
        run.more_follow && view_.HasHitsToVisit() && FindShownHit(FIND_NEXT_HIT, run.end - 1);

    RecordId id;
    Require(KbxX_GetRecordID(view_.Handle(), run.first, &id), 574);
    Require(KbxX_GetRecordParents(view_.Infobase(), &id, CollectParentHeading, &run.parents), 574);
    run.first_records = ReadRecords(run.first, run.end);
    return run;
  }

  std::vector<TokenList> ReadRecords(uint32_t first, uint32_t end) {
    std::vector<TokenList> records(std::min(end - first, RECORDS_PER_READ));
    const ClientLock lock;
    view_.Show(request_.options);  // Another request may have had the view since the last read.
    RecordCollector collector = Collector();
    for (TokenList& record : records) record = collector.ReadRecord(first++);
    return records;
  }

  void RedirectToDocument(uint32_t position) {
    page_.Redirect(Url("%s%s?", request_.Server(), page_.DocUrl(position)));
  }

  void ShowPopupPage(const Popup& popup) {
    page_.Begin("Popup");
    WriteRecordHtml(page_, popup.position, popup.tokens);
    page_.EndPage();
  }

  void ShowDocumentPage(const Run& run) {
    page_.Begin("Document");
    WriteButtons(run.first);
    WriteReferenceLines(run.parents);
    if (run.first > 1) {
      page_.WriteDocLink("<I>...previous</I>\n", PreviousPage(run.first, size_), "?");
    }
    uint32_t position = WriteRecords(run.first, run.first_records);
    while (position < run.end) position = WriteRecords(position, ReadRecords(position, run.end));
    if (run.more_follow) page_.WriteDocLink("<BR><I>next...</I><BR>\n", run.end, "?");
    if (run.hit_follows) page_.WriteDocLink("<I>next hit...</I><BR>\n", run.end - 1, "?nexthit");
    page_.EndPage();
  }

  void WriteButtons(uint32_t position) {
    const bool hits = view_.HasHitsToVisit();
    page_.WriteButtonBar(hits ? "buttond7.gif" : "buttond5.gif", Url("/DOC/{@%d}", position),
                         page_.display.doc_help_url);
    if (page_.BeginTextButtons()) {
      page_.WriteDocLink("[Previous]", position, "?prev");
      page_.WriteDocLink("[Next]", position, "?next");
      if (hits) {
        page_.WriteDocLink("[Prev. Hit]", position, "?prevhit");
        page_.WriteDocLink("[Next Hit]", position, "?nexthit");
      }
      page_.WriteHelpLink(page_.display.doc_help_url);
    }
    page_.EndButtons();
  }

  void WriteReferenceLines(const std::vector<std::string>& parents) {
    if (parents.empty()) return;
    const int64_t count = std::ssize(parents);
    const int64_t first = std::max<int64_t>(count - page_.configuration.options.reference_lines, 0);
    for (int64_t i = first; i < count; ++i) {
      for (int64_t n = std::min(i, MAX_REFERENCE_INDENT); n > 0; --n) page_.Write(SPACER);
      page_.Write("%s<BR>\n", RunningText{parents[i]});
    }
    page_.Write("<HR>\n");
  }

  // Answers the position after them.
  uint32_t WriteRecords(uint32_t position, const std::vector<TokenList>& records) {
    for (const TokenList& record : records) WriteRecordHtml(page_, position++, record);
    return position;
  }

  DocumentView& view_;
  Page& page_;
  const Request& request_;
  const uint32_t size_;
};

}  // namespace

void RunDocumentCommand(DocumentView& view, Page& page) {
  const FailurePlace place(page.PlaceWords("doc"));
  DocumentPage document(view, page);
  std::visit(document, document.Read());
}

}  // namespace kestrune::gateway
