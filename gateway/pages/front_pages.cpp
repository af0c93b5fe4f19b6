#include "gateway/pages/front_pages.h"

#include "gateway/base/client_library.h"

namespace kestrune::gateway {
namespace {

constexpr size_t PROPERTY_SIZE = 1024;

constexpr struct {
  Markup label;
  KbxStatus (*get)(VirezuduHandle*, char*, uint32_t);
} PROPERTIES[] = {{"Author", Kbx_GetAuthor},
                  {"Subject", Kbx_GetSubject},
                  {"Abstract", Kbx_GetAbstract},
                  {"Comment", Kbx_GetComment}};

struct Information {
  std::string title;
  std::optional<RecordId> title_page;
  std::vector<std::pair<Markup, std::string>> properties;  // Those that are not empty.
};

Information ReadInformation(VirezuduHandle* infobase) {
  const ClientLock lock;
  Information information;
  char text[PROPERTY_SIZE];
  information.title = Kbx_GetTitle(infobase, text) == STATUS_OK ? text : "No Title";
  if (RecordId id; Kbx_GetTitlePage(infobase, &id) == STATUS_OK) information.title_page = id;

  const auto keep = [&](Markup label, KbxStatus status) {
    if (status == STATUS_OK && text[0] != '\0') information.properties.emplace_back(label, text);
  };
  for (const auto& [label, get] : PROPERTIES) keep(label, get(infobase, text, sizeof text));
  keep("Revision Date", Kbx_GetRevDate(infobase, text));
  return information;
}

void WriteButtons(Page& page) {
  const Request& request = page.request;
  const GatewayOptions& options = page.configuration.options;
  const std::string& help_url = page.display.info_help_url;
  const std::string logo_url =
      options.logo_url.empty() ? request.script_path + "/" : options.logo_url;

  if (page.buttons.graphic) {
    // The page's address may reach us with or without its trailing '/', so every address that it
    // writes is whole. No blank ends a link, where the browser would underline it.
    const auto write_button = [&](std::string_view address, std::string_view name) {
      page.Write("<A HREF=\"%s\">\n <IMG ALIGN=MIDDLE SRC=\"%s?\" ></A>\n", address,
                 page.StandardObjectUrl(name));
    };
    const Url bar = page.StandardObjectUrl("buttoni.gif");
    page.Write("<A HREF=%s><IMG ALIGN=MIDDLE SRC=\"%s?\" ISMAP></A>\n",
               Url("%s/%s%s", bar, request.alias, page.OptionSuffix()), bar);
    if (!help_url.empty()) write_button(help_url, "buttonh.gif");
    if (options.logo) write_button(logo_url, "kestrunekbx.gif");
  }
  if (page.BeginTextButtons()) {
    page.WriteHelpLink(help_url);
    if (options.logo) page.Write("<A HREF=\"%s\">\n[Kestrune Raraduzi]</A>\n", logo_url);
  }
  page.EndButtons();
}

}  // namespace

void ShowInfobaseList(PageWriter& page, const Request& request,
                      const Configuration& configuration) {
  WriteLogRecord(LogType::SYSTEM, request.remote_address, "KBXLIST", "List", "*");
  page.BeginPage("Raraduzi List", configuration.options.logo);
  page.Write("<UL>\n");
  for (const VirezuduEntry& entry : configuration.entries) {
    page.Write("<LI>\n<A HREF=%s>\n%s</A>\n</LI>\n",
               Url("%s/%s?", request.script_path, entry.alias), entry.title);
  }
  page.Write("</UL>\n");
  page.EndPage();
}

void ShowInformationPage(VirezuduHandle* infobase, Page& page) {
  const Information information = ReadInformation(infobase);
  page.request.Log(LogType::DOC, "Information", "*");

  page.Begin(information.title);
  WriteButtons(page);
  page.Write("<H1>%s</H1><HR>\n", information.title);
  if (information.title_page) {
    page.Write("<IMG SRC=\"%s/object.gif?\" >\n", page.ObjectUrl(information.title_page->parts));
  }
  page.Write("<DL>\n");
  for (const auto& [label, text] : information.properties) {
    page.Write("<DT><B>%s:</B></DT> <DD>%s</DD>\n", label, text);
  }
  page.Write("</DL>\n");
  page.EndPage();
}

}  // namespace kestrune::gateway
