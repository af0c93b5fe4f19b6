#include "gateway/pages/query_page.h"

namespace kestrune::gateway {
namespace {

uint32_t HitCount(const DocumentView& view) {
  const ClientLock lock;
  uint32_t count = 0;
  return KbxX_GetHitCount(view.Handle(), &count) == STATUS_OK ? count : 0;
}

void WriteButtons(Page& page) {
  page.WriteButtonBar("buttonq.gif", {}, page.display.query_help_url);
  if (page.BeginTextButtons()) {
    page.WriteLink(Url("%s/%s/query=%s/doc/{@1}%s", page.request.script_path, page.request.alias,
                       NO_QUERY, page.OptionSuffix()),
                   "?querydlg", "[Clear Search]");
    page.WriteHelpLink(page.display.query_help_url);
  }
  page.EndButtons();
}

void WriteDisplayOptions(Page& page) {
  const auto check_box = [&](Markup name, bool checked) {
    page.Write("<dd><input type=\"checkbox\" name=\"%s\" value=\"ON\" %s >", name,
               checked ? "checked" : "");
  };
  const DisplayOptions& options = page.request.options;
  page.Write("<HR><B>Display Options:</B>\n<DL>\n");
  check_box("RecWithHits", options.hits_only);
  page.Write("Records w/Hits Only \n");
  check_box("HeadWithHits", options.headings_with_hits);
  page.Write("Headings w/Hits\n");
  check_box("WordAroundHits", options.words_around_hits.has_value());
  page.Write(
      "Words Around Hits - Words:<input type=\"text\" size=\"2\" name=\"WCount\" value=\"%d\" >\n",
      options.words_around_hits.value_or(DEFAULT_WORD_COUNT));
  page.Write("</DL>\n");
}

}  // namespace

void ShowQueryPage(const DocumentView& view, Page& page) {
  const Request& request = page.request;
  request.Log(LogType::QUERY, "Dialog", "");
  if (view.IsSearched()) request.Log(LogType::QUERY, "Search", request.query);
  const uint32_t hit_count = HitCount(view);

  page.Begin("Query");
  WriteButtons(page);
  page.Write("<B>Records With Hits - %d</B><BR>\n", hit_count);
  page.Write("<FORM METHOD=\"POST\" ACTION=\"%s%s%s?evaluate\">\n", request.Server(),
             page.QueryUrl(), request.ButtonsSuffix());
  page.Write("<B>Query For:</B><BR>\n<TEXTAREA NAME=\"query\" ROWS=3 COLS=60 >");
  if (view.IsSearched()) page.Write("%s", request.query);
  page.Write("</TEXTAREA><BR><INPUT TYPE=\"submit\" VALUE=\"Search\"><HR>\n");
  page.Write("<B>Results Map</B><BR><IMG SRC=\"%s/map.gif?map\"><BR>\n", page.QueryUrl());
  WriteDisplayOptions(page);
  page.Write("<INPUT TYPE=\"submit\" VALUE=\"Search\"></FORM>");
  page.EndPage();
}

void RedirectToQueryPage(Page& page) {
  page.Redirect(
      Url("%s%s%s?querydlg", page.request.Server(), page.QueryUrl(), page.OptionSuffix()));
}

}  // namespace kestrune::gateway
