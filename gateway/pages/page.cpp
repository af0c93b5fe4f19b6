#include "gateway/pages/page.h"

#include <algorithm>

namespace kestrune::gateway {

Page::Page(RequestContext& context, const Request& request, const Configuration& configuration,
           const DisplaySettings& display)
    : PageWriter(context),
      request(request),
      configuration(configuration),
      display(display),
      buttons(request.buttons.value_or(display.buttons)),
      query_url_("%s/%s/query=%s", request.script_path, request.alias, request.encoded_query),
      option_suffix_(request.OptionSuffix()) {}

Url Page::DocUrl(uint32_t position) const {
  return Url("%s/doc/{@%d}%s", query_url_, position, option_suffix_);
}

Url Page::TocUrl(uint32_t position) const {
  return Url("%s/toc/{@%d}%s", query_url_, position, option_suffix_);
}

Url Page::ObjectUrl(const uint32_t (&id)[4]) const {
  return Url("%s/%s/object/{%d,%d,%d,%d}", request.script_path, request.alias, id[0], id[1], id[2],
             id[3]);
}

Url Page::StandardObjectUrl(std::string_view name) const {
  return Url("%s/stdobject/%s", request.script_path, name);
}

std::string Page::PlaceWords(std::string_view kind) const {
  std::string words = request.alias + "/" + std::string(kind);
  return request.record_address.empty() ? words : words + "/" + request.record_address;
}

void Page::WriteLink(const Url& address, Markup command, Markup text) {
  Write("<A HREF=\"%s%s\">%s</A>\n", address, command, text);
}

void Page::WriteDocLink(Markup text, uint32_t position, Markup command) {
  WriteLink(DocUrl(position), command, text);
}

void Page::WriteTocLink(Markup text, uint32_t position, Markup command) {
  WriteLink(TocUrl(position), command, text);
}

void Page::WriteHelpLink(std::string_view address) {
  if (!address.empty()) Write("<A HREF=\"%s\">\n[Help]</A>\n", address);
}

void Page::WriteIcon(std::string_view name) {
  Write("<IMG ALIGN=MIDDLE SRC=\"%s?\">", StandardObjectUrl(name));
}

void Page::WriteHitMark(bool begin) {
  if (buttons.graphic) return WriteIcon(begin ? "hitleft.gif" : "hitright.gif");
  Write(begin ? Markup("\xAB") : Markup("\xBB"));
}

void Page::WriteImageMap(std::string_view name, const Url& place) {
  const Url image = StandardObjectUrl(name);
  Write("<A HREF=\"%s/%s\"><IMG ALIGN=MIDDLE SRC=\"%s?\" ISMAP></A>\n", image,
        Url("%s/query=%s%s%s", request.alias, request.encoded_query, place, option_suffix_), image);
}

void Page::WriteButtonBar(std::string_view name, const Url& place, std::string_view help_address) {
  if (!buttons.graphic) return;
  WriteImageMap(name, place);
  if (help_address.empty()) return;
  Write("<A HREF=\"%s\">\n ", help_address);
  WriteIcon("buttonh.gif");
  Write("</A>\n");
}

bool Page::BeginTextButtons() {
  if (!buttons.text) return false;
  if (buttons.graphic) Write("<BR>\n");
  WriteDocLink("[Document]", 1, "?firsthit");
  WriteTocLink("[Table of Contents]", 1, "?");
  WriteDocLink("[Search]", 1, "?querydlg");
  return true;
}

void Page::EndButtons() {
  if (buttons.text || buttons.graphic) Write("<HR>\n");
}

uint32_t PreviousPage(uint32_t position, uint32_t page_size) {
  return page_size < position ? position - page_size : 1;
}

uint32_t NextPage(uint32_t position, uint32_t page_size, uint32_t record_count) {
  return uint64_t{position} + page_size <= record_count ? position + page_size : position;
}

uint32_t EndOfPage(uint32_t position, uint32_t page_size, uint32_t record_count) {
  return static_cast<uint32_t>(
      std::min(uint64_t{position} + page_size, uint64_t{record_count} + 1));
}

}  // namespace kestrune::gateway
