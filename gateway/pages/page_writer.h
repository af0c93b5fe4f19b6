// The one way by which a reply reaches the pipe.
#pragma once

#include <optional>
#include <string_view>

#include "gateway/base/markup.h"
#include "gateway/base/request_context.h"

namespace kestrune::gateway {

// A record's own text. It never stands inside a tag, so only '<' and '&' are escaped.
struct RunningText {
  std::string_view text;
};

class PageWriter {
 public:
  explicit PageWriter(RequestContext& context) : context_(context) {}

  // Each of these four begins a reply, and all but the first are the whole of it.
  void BeginPage(std::string_view title, bool logo);
  void Redirect(const Url& address);
  void SendPlainText(std::string_view text);
  void SendGif(ByteView gif, bool with_length = true);

  // Writes `format` with an argument in the place of each "%s" or "%d". Unless an argument is a
  // number, Markup or a Url, it is escaped so that it can stand in text and in a quoted attribute.
  template <typename... Arguments>
  void Write(Markup format, const Arguments&... arguments) {
    FormatMarkup([this](std::string_view piece) { context_.WriteText(piece); },
                 [this](const auto& text) { this->WriteEscaped(text); }, format, arguments...);
  }

  void EndPage() { Write("</BODY></HTML>\n"); }

 private:
  void WriteContentType(Markup type) { Write("Content-type: %s\r\n\r\n", type); }
  void WriteEscaped(std::string_view text);
  void WriteEscaped(RunningText text);

  RequestContext& context_;
};

}  // namespace kestrune::gateway
