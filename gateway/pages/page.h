// A page of an infobase while it is written: what it was asked for, and the links and buttons that
// all such pages share.
#pragma once

#include <kbx.h>

#include "gateway/base/configuration.h"
#include "gateway/base/request.h"
#include "gateway/pages/page_writer.h"

namespace kestrune::gateway {

// A blank and a no-break space, which browsers do not collapse.
constexpr Markup SPACER = " \xA0";

class Page : public PageWriter {
 public:
  Page(RequestContext& context, const Request& request, const Configuration& configuration,
       const DisplaySettings& display);

  void Begin(std::string_view title) { BeginPage(title, configuration.options.logo); }

  // ".../alias/query=x", without options.
  const Url& QueryUrl() const { return query_url_; }
  const Url& OptionSuffix() const { return option_suffix_; }
  // These two end in the options; a command may follow.
  Url DocUrl(uint32_t position) const;
  Url TocUrl(uint32_t position) const;
  Url ObjectUrl(const uint32_t (&id)[4]) const;
  Url StandardObjectUrl(std::string_view name) const;

  // "guide/doc/{@9}", for the words of a failure on a page of that `kind`.
  std::string PlaceWords(std::string_view kind) const;

  void WriteLink(const Url& address, Markup command, Markup text);
  void WriteDocLink(Markup text, uint32_t position, Markup command);
  void WriteTocLink(Markup text, uint32_t position, Markup command);
  // Nothing when `address` is empty.
  void WriteHelpLink(std::string_view address);
  void WriteIcon(std::string_view name);
  void WriteHitMark(bool begin);

  // A picture whose clicks come back with the query, `place` and the options.
  void WriteImageMap(std::string_view name, const Url& place);
  // When graphic buttons are wanted: that, and a help button if `help_address` is not empty.
  void WriteButtonBar(std::string_view name, const Url& place, std::string_view help_address);
  // When text buttons are wanted: writes the three that every page has, and answers true.
  bool BeginTextButtons();
  void EndButtons();

  const Request& request;
  const Configuration& configuration;
  const DisplaySettings& display;
  const Buttons buttons;

 private:
  const Url query_url_;
  const Url option_suffix_;
};

// Where the page before the one at `position` begins, and the one after it.
uint32_t PreviousPage(uint32_t position, uint32_t page_size);
uint32_t NextPage(uint32_t position, uint32_t page_size, uint32_t record_count);
// The position after the last record of the page.
uint32_t EndOfPage(uint32_t position, uint32_t page_size, uint32_t record_count);

}  // namespace kestrune::gateway
