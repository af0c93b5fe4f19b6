// A browser's request, as the web server passes it on. docs/gateway-protocol.md has its grammar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/base/configuration.h"
#include "gateway/base/markup.h"
#include "gateway/base/request_log.h"

namespace kestrune::gateway {

enum class RequestMode { NONE = 0, DOCUMENT = 1, CONTENTS = 2, OBJECT = 4, INFORMATION = 8 };

// The query that searches nothing and shows everything.
constexpr std::string_view NO_QUERY = "*";
constexpr int32_t ALL_LEVELS = 127;
constexpr int32_t DEFAULT_WORD_COUNT = 4;

// The display options that travel from page to page in the links.
struct DisplayOptions {
  // "/hit_headings/words=4/hits_only", or as much of it as applies.
  Url Suffix() const;

  bool hits_only = false;
  bool headings_with_hits = false;
  std::optional<int32_t> words_around_hits;
};

// All texts are in lower case, but for what the query had encoded.
struct Request {
  Url ButtonsSuffix() const;
  Url OptionSuffix() const { return Url("%s%s", options.Suffix(), ButtonsSuffix()); }
  // "http://server", which redirections and the form begin with.
  Url Server() const { return Url("http://%s", server_name); }

  // A record in the name of this visitor and this infobase.
  void Log(LogType type, std::string_view action, std::string_view detail) const {
    WriteLogRecord(type, remote_address, alias, action, detail);
  }

  std::string remote_address;
  std::string remote_name;
  std::string path;
  std::string command;  // What follows the '?'.
  std::string script_path;
  std::string server_name;

  std::string standard_object;
  std::string alias;
  RequestMode mode = RequestMode::NONE;
  std::string query;
  Url encoded_query;
  std::string record_address;
  std::string object_class;  // Or an identifier, which begins with '{'.
  std::string object_name;
  std::string object_file_name;

  DisplayOptions options;
  int32_t depth = 0;  // 0 leaves the contents as they are.
  std::optional<Buttons> buttons;
};

// The value of the first of `fields`, which are divided by `separator`, that is "name=value".
std::optional<std::string_view> FindRequestField(std::string_view fields, char separator,
                                                 std::string_view name);

// `message` is the variables, each ended by a NUL, then another NUL, then the form.
Request ParseRequest(std::string_view message, const GatewayOptions& options);

}  // namespace kestrune::gateway
