/*
 * Turns a web request into one exchange over the gateway's pipe and the gateway's reply into a
 * Response. Answer refuses or redirects what needs no gateway, packs the rest with Variables and
 * hands it to AskGateway. That sends the message, lets the access lists judge the peer, returns
 * the verdict and collects the reply, which ParseReply checks for failures and for a complete
 * body. Nothing is kept between requests except the caller's AccessListCache.
 */
#include "platform/programs/httpsd/gateway_client.h"

#include <algorithm>
#include <charconv>

#include "platform/system/ascii.h"
#include "platform/system/pipe.h"

namespace kestrune::httpsd {
namespace {

using namespace std::string_view_literals;
constexpr size_t npos = std::string_view::npos;

constexpr std::string_view PIPE_NAME = R"(\\.\pipe\kestrune.wgx)";
constexpr platform::Milliseconds PIPE_TIMEOUT{60'000};
constexpr std::string_view SCRIPT_PATH = "/kbx";
constexpr size_t MAX_HOST_SIZE = 255;

// A failure that the gateway meets before, or in the middle of, its reply ends that reply so.
constexpr std::string_view FAILURE_MARK = "\0Content-type: text/plain\r\n\r\nERROR: "sv;
constexpr std::string_view UNKNOWN_ALIAS = " Failed to find infobase alias -- ";

// Without the cast, a byte such as 0xE9 would be negative where char is signed, and count as a
// control character.
bool IsControl(char c) { return static_cast<uint8_t>(c) < ' '; }

bool IsHost(std::string_view host) {
  return !host.empty() && host.size() <= MAX_HOST_SIZE && std::ranges::all_of(host, [](char c) {
    return IsAsciiLetterOrDigit(c) || ".-_:[]"sv.find(c) != npos;
  });
}

// Escapes of a slash or a control character stay as they are: they must not split anything.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // Near the end of the text this is shorter than two characters, and the '%' is then copied as
    // it is.
    const std::string_view digits = text.substr(i + 1, 2);
    uint8_t byte = 0;
    if (text[i] == '%' && digits.size() == 2 &&
        std::from_chars(digits.begin(), digits.end(), byte, 16).ptr == digits.end() &&
        !IsControl(static_cast<char>(byte)) && byte != '/') {
      decoded += static_cast<char>(byte);
      // Skips the digits, and the loop skips the '%'. Decoded text is not looked at again: "%2541"
      // becomes "%41", not "A".
      i += digits.size();
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The gateway decodes a query itself, and decoding it twice would change it.
std::string PathInfo(std::string_view path) {
  // The path starts with a slash, so this first part is empty. "/sales/query=a%20b/x%20y" becomes
  // "/sales/query=a%20b/x y".
  std::string info = PercentDecoded(TakeUntil(path, '/'));
  while (!path.empty()) {
    const std::string_view part = TakeUntil(path, '/');
    info += '/';
    info +=
        EqualIgnoringCase(part.substr(0, 6), "query=") ? std::string(part) : PercentDecoded(part);
  }
  return info;
}

// A NUL ends each value and another ends the block, so no value may contain one. Answer's checks
// on the method, host and target, and the escapes that PercentDecoded leaves alone, see to that.
std::string Variables(const Request& request, std::string_view path, std::string_view query) {
  const std::pair<std::string_view, std::string> variables[] = {
      {"request_method", request.method}, {"remote_addr", request.peer.Text()},
      {"server_name", request.host},      {"script_name", std::string(SCRIPT_PATH.substr(1))},
      {"path_info", PathInfo(path)},      {"query_string", PercentDecoded(query)}};
  std::string text;
  for (const auto& [name, value] : variables) text += std::string(name) + '=' + value + '\0';
  return text + '\0';
}

bool WriteFramed(platform::Pipe& pipe, std::string_view data) {
  Bytes message;
  // The length leaves out its own four bytes. It fits in 32 bits because Answer limits the message
  // to MAX_PIPE_REQUEST_SIZE.
  AppendU32(message, static_cast<uint32_t>(data.size()));
  AppendBytes(message, AsBytes(data));
  return pipe.Write(message);
}

Response Unavailable() { return {Status::UNAVAILABLE, "The gateway is not available.\n"}; }

Response FailureResponse(std::string_view reply) {
  // The text is always found, as ParseReply passes a reply that starts with FAILURE_MARK, which
  // ends in it.
  const std::string_view text = reply.substr(reply.find("ERROR: "));
  std::string_view reason = text;
  TakeUntil(reason, ')');  // The failure's numbers.
  const bool unknown_alias = reason.starts_with(UNKNOWN_ALIAS);
  return {unknown_alias ? Status::NOT_FOUND : Status::INTERNAL_ERROR, std::string(text)};
}

// `reply` begins with the NUL of the access check. To the gateway, that NUL may already have been
// the start of a failure.
Response ParseReply(std::string_view reply) {
  // This comes first because a failure also has a header and an empty line, and would otherwise
  // pass as a plain text with the status OK. Whatever was sent before the mark is dropped.
  if (const size_t failure = reply.rfind(FAILURE_MARK); failure != npos) {
    return FailureResponse(reply.substr(failure));
  }
  const size_t head_end = reply.find("\r\n\r\n");
  if (head_end == npos) return Unavailable();

  Response response = {.body = std::string(reply.substr(head_end + 4))};
  // Starts at 1 to pass over the NUL. Header names are compared in lower case, and lines with
  // other names are ignored.
  for (std::string_view head = reply.substr(1, head_end - 1); !head.empty();) {
    std::string_view line = TakeUntil(head, '\n');
    const std::string name = ToLowerAscii(TakeUntil(line, ':'));
    if (name == "content-type") response.content_type = Trim(line);
    if (name == "location") response.location = Trim(line);
  }

  // A gateway that is killed disconnects just as one that is done, so the body must show its end.
  if (!response.location.empty()) {
    // A redirect is accepted whatever its body, so the checks for a complete body do not apply to
    // it.
    response.status = Status::FOUND;
  } else if (response.content_type == "text/html") {
    if (!response.body.ends_with("</HTML>\n")) return Unavailable();
  } else if (response.content_type == "image/gif") {
    // A GIF ends with an empty block, the NUL, and the trailer ';'. The sv suffix keeps that NUL
    // in the literal.
    if (!response.body.ends_with("\0;"sv)) return Unavailable();
  } else if (response.body.starts_with("Error: ")) {
    response.status = Status::INTERNAL_ERROR;
  }
  return response;
}

Response AskGateway(std::string_view message, const NetworkAddress& peer,
                    AccessListCache& access_lists) {
  auto pipe = platform::Pipe::Connect(PIPE_NAME, PIPE_TIMEOUT);
  if (!pipe || !WriteFramed(*pipe, message)) return Unavailable();

  std::string reply(AsText(pipe->ReadMessage()));
  const size_t list_end = reply.find('\0');
  if (list_end == npos) return Unavailable();
  // An empty path means that no list applies, and the cache is not asked.
  const bool allowed = list_end == 0 || access_lists.Allows(reply.substr(0, list_end), peer);
  // The verdict is sent on a refusal too, and before the rest of the reply is read. The sv suffix
  // matters here: a plain literal would be cut at its first NUL.
  WriteFramed(*pipe, allowed ? "\1\0\0\0"sv : "\0\0\0\0"sv);
  if (!allowed) return {Status::FORBIDDEN, "Access is refused.\n"};

  // Keeps the NUL itself, which ParseReply expects in front and which may be the first byte of
  // FAILURE_MARK.
  reply.erase(0, list_end);
  for (ByteView more; !(more = pipe->ReadMessage()).empty();) reply += AsText(more);
  return pipe->EndedInOrder() ? ParseReply(reply) : Unavailable();
}

}  // namespace

Response Answer(const Request& request, AccessListCache& access_lists) {
  if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
    return {Status::METHOD_NOT_ALLOWED, "Only GET, HEAD and POST are served.\n"};
  }
  if (!IsHost(request.host) || std::ranges::any_of(request.target, IsControl)) {
    return {Status::BAD_REQUEST, "The request is malformed.\n"};
  }

  const std::string home = std::string(SCRIPT_PATH) + "/";
  std::string_view query = request.target;
  // TakeUntil leaves in `query` what follows the '?'. For "/kbx/sales?x=1" the path is
  // "/kbx/sales" and the query "x=1"; Variables then gets "/sales", with its slash.
  const std::string_view path = TakeUntil(query, '?');
  if (path == "/" || path == SCRIPT_PATH) return {.status = Status::FOUND, .location = home};
  if (!path.starts_with(home)) return {Status::NOT_FOUND, "There is nothing at this address.\n"};

  std::string message = Variables(request, path.substr(SCRIPT_PATH.size()), query);
  // Measured before the body is added, to tell an address that is too long from a form that is too
  // large. Variables of 300 bytes leave 9939 for the form.
  if (message.size() > MAX_PIPE_REQUEST_SIZE)
    return {Status::URI_TOO_LONG, "The address is too long.\n"};
  message += request.body;
  if (message.size() > MAX_PIPE_REQUEST_SIZE) {
    return {Status::CONTENT_TOO_LARGE, "The form is too large.\n"};
  }
  return AskGateway(message, request.peer, access_lists);
}

}  // namespace kestrune::httpsd
