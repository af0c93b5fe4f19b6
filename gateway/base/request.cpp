#include "gateway/base/request.h"

#include <algorithm>
#include <utility>

#include "gateway/base/text_string.h"
#include "platform/system/ascii.h"

namespace kestrune::gateway {
namespace {

using namespace std::string_view_literals;

// Takes `prefix` off `text` if it is there.
bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

class PathParser {
 public:
  explicit PathParser(Request& request) : request_(request), path_(request.path) { Take(); }

  void Parse() {
    if (TakeIf("stdobject")) request_.standard_object = Take();
    request_.alias = Take();
    while (TakePrefix(token_, "query=")) {
      request_.mode = RequestMode::DOCUMENT;
      request_.query = Trim(Take());
    }
    if (TakeIf("object")) return ParseObject();
    if (!token_.empty()) ParseView();
  }

 private:
  // Empty at the end of the path.
  std::string_view Take() {
    return std::exchange(token_, path_.NextToken(position_, "/").value_or(""));
  }

  bool TakeIf(std::string_view word) { return token_ == word && !Take().empty(); }

  void ParseObject() {
    request_.mode = RequestMode::OBJECT;
    request_.object_class = Take();
    if (!request_.object_class.starts_with('{')) request_.object_name = Take();
    request_.object_file_name = Take();
  }

  void ParseView() {
    if (TakeIf("toc")) {
      request_.mode = RequestMode::CONTENTS;
    } else if (TakeIf("doc")) {
      request_.mode = RequestMode::DOCUMENT;
    }
    if (token_.empty()) request_.record_address = "@1";
    if (token_.starts_with('{')) request_.record_address = Take();
    while (!token_.empty()) ParseOption(Take());
  }

  void ParseOption(std::string_view option) {
    if (option == "hit_headings") {
      request_.options.headings_with_hits = true;
    } else if (option == "hits_only") {
      request_.options.hits_only = true;
    } else if (TakePrefix(option, "depth=")) {
      request_.depth = option.starts_with('a') ? ALL_LEVELS : std::max(LeadingInt32(option), 0);
    } else if (TakePrefix(option, "words=")) {
      request_.options.words_around_hits = LeadingInt32(option);
    } else if (TakePrefix(option, "buttons=")) {
      request_.buttons = Buttons::Named(option);
    }
  }

  Request& request_;
  const TextString path_;
  size_t position_ = 0;
  std::string_view token_;
};

void ReadVariables(std::string_view variables, const GatewayOptions& options, Request& request) {
  const auto value = [&](std::string_view name) {
    return std::string(FindRequestField(variables, '\0', name).value_or(""));
  };
  request.remote_address = value("remote_addr");
  request.remote_name = value("remote_name");
  request.path = value("path_info");
  request.command = value("query_string");
  request.script_path = "/" + value("script_name");
  request.server_name = options.server_name.empty() ? value("server_name") : options.server_name;
  if (request.server_name.empty()) request.server_name = options.host_name;
}

DisplayOptions OptionsOfForm(std::string_view form) {
  const auto field = [&](std::string_view name) { return FindRequestField(form, '&', name); };
  DisplayOptions options;
  options.hits_only = field("recwithhits").has_value();
  options.headings_with_hits = field("headwithhits").has_value();
  if (field("wordaroundhits")) {
    const std::string_view count = field("wcount").value_or("");
    options.words_around_hits = count.empty() ? DEFAULT_WORD_COUNT : LeadingInt32(count);
  }
  return options;
}

void ReadQuery(std::string_view form, Request& request) {
  if (const auto typed = FindRequestField(form, '&', "query")) request.query = *typed;
  if (request.query.empty() && request.mode == RequestMode::NONE) {
    request.mode = RequestMode::INFORMATION;
  }
  request.query = DecodeQuery(request.query);
  if (request.query.empty()) request.query = NO_QUERY;
  request.encoded_query = EncodeForLink(request.query);
}

}  // namespace

Url DisplayOptions::Suffix() const {
  Url suffix;
  if (headings_with_hits) suffix.Append("/hit_headings");
  if (words_around_hits) suffix.Append("/words=%d", *words_around_hits);
  if (hits_only) suffix.Append("/hits_only");
  return suffix;
}

Url Request::ButtonsSuffix() const {
  if (!buttons) return {};
  if (*buttons == Buttons{}) return Url("/buttons=none");
  return Url("/buttons=%s%s", buttons->text ? "text" : "", buttons->graphic ? "graphic" : "");
}

std::optional<std::string_view> FindRequestField(std::string_view fields, char separator,
                                                 std::string_view name) {
  while (!fields.empty()) {
    std::string_view field = TakeUntil(fields, separator);
    if (!TakePrefix(field, name) || !(field.starts_with('=') || field.starts_with(' '))) continue;
    TakeUntil(field, '=');
    return field.substr(std::min(field.find_first_not_of(' '), field.size()));
  }
  return std::nullopt;
}

Request ParseRequest(std::string_view message, const GatewayOptions& options) {
  Request request;
  if (message.empty() || message.front() == '\0') return request;

  TextString text(message);
  text.Lower();
  // The two are kept apart, so that a form cannot pass for the web server's variables.
  constexpr std::string_view END_OF_VARIABLES = "\0\0"sv;
  std::string_view form = text;
  const std::string_view variables = form.substr(0, text.Find(END_OF_VARIABLES));
  form.remove_prefix(std::min(variables.size() + END_OF_VARIABLES.size(), form.size()));

  ReadVariables(variables, options, request);
  PathParser(request).Parse();
  ReadQuery(form, request);
  if (request.command == "evaluate") {
    request.options = OptionsOfForm(form);
    request.depth = 0;
  }
  return request;
}

}  // namespace kestrune::gateway
