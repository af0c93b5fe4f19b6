/*
 * Answers a request for the table of contents in two steps. ReadContents holds the ClientLock
 * while it applies the options, the command and the depth to the view and copies one page of lines
 * into a Contents. ShowTocPage then writes the HTML from that copy, after the lock has been let
 * go. Positions count from 1, and 0 means that there are no headings.
 */
#include "gateway/pages/toc_page.h"

#include <algorithm>

#include "gateway/pages/toc_line.h"
#include "platform/system/ascii.h"

namespace kestrune::gateway {
namespace {

// The depth bar has a picture for each depth up to this one, which stands for all deeper ones.
constexpr int32_t LAST_DEPTH_BAR = 10;

// A page as it is read under the ClientLock.
struct Contents {
  uint32_t first = 0;  // 0 when there are no headings.
  bool more_follow = false;
  int32_t depth = 0;
  std::vector<TocLine> lines;
};

// Position 5 becomes {@5}, which ReadContents resolves again like an address from the request.
std::string AddressOf(uint32_t position) { return "{@" + std::to_string(position) + "}"; }

// Answers the address at which the page is to begin; nothing for an unknown command.
std::optional<std::string> FollowCommand(TocView& view, const Request& request, uint32_t size) {
  const std::string& address = request.record_address;
  const uint32_t position = view.ResolveRecordAddress(address);
  std::string_view value = request.command;
  // Splits the command in place: "expand={@7}" leaves "expand" in name and "{@7}" in value, while
  // "next" leaves value empty.
  const std::string_view name = TakeUntil(value, '=');
  request.Log(LogType::TOC, name, value.empty() ? address : value);

  if (name == "first") return AddressOf(1);
  if (name == "last") return AddressOf(PreviousPage(view.RecordCount(), size));
  if (name == "next") return AddressOf(NextPage(position, size, view.RecordCount()));
  if (name == "prev") return AddressOf(PreviousPage(position, size));
  if (name == "collapse") {
    view.Collapse(view.ResolveRecordAddress(value));
  } else if (name == "expand" || name == "expandbranch") {
    view.Expand(view.ResolveRecordAddress(value), name == "expandbranch");
  } else {
    return std::nullopt;
  }
  // The value named the branch, but the page still begins at the request's own address.
  // ReadContents resolves that address after this call, as opening or closing a branch above it
  // can change its position.
  return address;
}

std::optional<Contents> ReadContents(TocView& view, const Request& request, uint32_t size) {
  const ClientLock lock;
  view.Show(request.options);
  std::optional<std::string> address = request.record_address;
  // With no headings the command is not looked at, so even an unknown one gives an empty page and
  // no error.
  if (view.RecordCount() > 0 && !request.command.empty()) {
    address = FollowCommand(view, request, size);
  }
  if (!address) return std::nullopt;

  request.Log(LogType::TOC, "Read", *address);
  Contents contents;
  if (view.RecordCount() > 0) {
    contents.first = view.ResolveRecordAddress(*address);
    // Depth 0 in the request keeps the view's own. If the page was to begin at 40 and only 12
    // headings are left, it begins at 12.
    if (request.depth != 0) view.SetDepth(request.depth);
    // A lesser depth may have left fewer headings.
    contents.first = std::min(contents.first, view.RecordCount());
  }
  contents.depth = view.Depth();
  if (contents.first == 0) return contents;

  const uint32_t end = EndOfPage(contents.first, size, view.RecordCount());
  for (uint32_t position = contents.first; position < end; ++position) {
    contents.lines.push_back(ReadTocLine(view, position));
  }
  // end is one past the last line read, so more follow when a heading stands at end itself: with
  // an end of 41, that takes 41 headings or more.
  contents.more_follow = end <= view.RecordCount();
  return contents;
}

void WriteButtons(Page& page, const Contents& contents) {
  const Url place("/toc/{@%d}", contents.first);
  page.WriteButtonBar("buttonc5.gif", place, page.display.toc_help_url);
  if (page.BeginTextButtons()) {
    page.WriteTocLink("[Previous]", contents.first, "?prev");
    page.WriteTocLink("[Next]", contents.first, "?next");
    page.WriteHelpLink(page.display.toc_help_url);
  }
  page.EndButtons();
  // A depth of 14 is shown with level10.gif.
  page.WriteImageMap("level" + std::to_string(std::min(contents.depth, LAST_DEPTH_BAR)) + ".gif",
                     place);
  page.Write("<HR>\n");
}

void ShowTocPage(Page& page, const Contents& contents, uint32_t size) {
  page.Begin("Table of Contents");
  WriteButtons(page, contents);
  if (contents.first > 1) {
    page.WriteTocLink("<I>...previous</I>\n", PreviousPage(contents.first, size), "?");
  }
  TocLineWriter writer(page, contents.first);
  for (const TocLine& line : contents.lines) writer.WriteTocLine(line);
  if (contents.more_follow) {
    page.WriteTocLink("<BR><I>next...</I><BR>\n", contents.first + size, "?");
  }
  page.EndPage();
}

}  // namespace

void RunTocCommand(TocView& view, Page& page) {
  const FailurePlace place(page.PlaceWords("toc"));
  const uint32_t size = page.display.toc_page.Items();
  const std::optional<Contents> contents = ReadContents(view, page.request, size);
  // Nothing of the page has been written yet, so the answer can still be plain text.
  if (!contents) return page.SendPlainText("Error: Unknown TOC command\n");
  ShowTocPage(page, *contents, size);
}

}  // namespace kestrune::gateway
