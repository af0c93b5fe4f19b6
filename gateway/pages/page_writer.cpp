#include "gateway/pages/page_writer.h"

#include <array>

namespace kestrune::gateway {
namespace {

// What stands for each byte; null where it stands for itself.
using Replacements = std::array<const char*, 256>;

// A NUL is left out of every text: the web server takes it for the start of a failure.
constexpr Replacements IN_PLAIN_TEXT = {""};

constexpr Replacements IN_RUNNING_TEXT = [] {
  Replacements replacements = IN_PLAIN_TEXT;
  replacements['<'] = "&lt;";
  replacements['&'] = "&amp;";
  return replacements;
}();

constexpr Replacements ANYWHERE = [] {
  Replacements replacements = IN_RUNNING_TEXT;
  replacements['>'] = "&gt;";
  replacements['"'] = "&quot;";
  return replacements;
}();

void WriteReplacing(RequestContext& context, std::string_view text,
                    const Replacements& replacements) {
  size_t written = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* replacement = replacements[static_cast<uint8_t>(text[i])];
    if (replacement == nullptr) continue;
    context.WriteText(text.substr(written, i - written));
    context.WriteText(replacement);
    written = i + 1;
  }
  context.WriteText(text.substr(written));
}

}  // namespace

void PageWriter::BeginPage(std::string_view title, bool logo) {
  WriteContentType("text/html");
  Write("<!DOCTYPE HTML SYSTEM \"html.dtd\">\n<HTML><HEAD><TITLE>%s%s</TITLE></HEAD>\n<BODY>\n",
        title, logo ? " - Kestrune Raraduzi" : "");
}

void PageWriter::Redirect(const Url& address) { Write("Location: %s\r\n\r\n", address); }

void PageWriter::SendPlainText(std::string_view text) {
  WriteContentType("text/plain");
  WriteReplacing(context_, text, IN_PLAIN_TEXT);
}

void PageWriter::SendGif(ByteView gif, bool with_length) {
  if (with_length) Write("Content-length: %d\r\n", gif.size());
  WriteContentType("image/gif");
  context_.WriteBytes(gif);
}

void PageWriter::WriteEscaped(std::string_view text) { WriteReplacing(context_, text, ANYWHERE); }

void PageWriter::WriteEscaped(RunningText text) {
  WriteReplacing(context_, text.text, IN_RUNNING_TEXT);
}

}  // namespace kestrune::gateway
