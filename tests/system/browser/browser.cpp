/*
 * Drives Chromium by sending WebDriver commands over HTTP to a ChromeDriver process. The
 * constructor starts the driver, then opens a session and adds its id to session_, the path that
 * Call puts before each later command. Call throws on any status but 200, so a refused command
 * ends the test. Requests are JSON put together as text, and replies are searched for a single
 * member, with page values and screenshots carried in Base64.
 */
#include "tests/system/browser/browser.h"

#include <stdexcept>

#include "tests/system/support/http_client.h"

namespace kestrune::test {
namespace {

// The key under which the driver's reply names the element that it found.
constexpr char ELEMENT_KEY[] = "element-6066-11e4-a52e-4f735466cecf";

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    // JSON allows no raw line break in a string, so it becomes a space. A script of several lines
    // can thus be sent, but must hold no // comment, which would swallow the rest.
    quoted += c == '\n' ? ' ' : c;
  }
  return quoted + '"';
}

// The text under `key`, which must need no escapes.
std::string Member(const std::string& json, const std::string& key) {
  // Takes the first match, and expects no space around the colon: {"value":"aGk="} gives aGk= for
  // value.
  const std::string start = Quoted(key) + ":\"";
  const size_t at = json.find(start);
  if (at == std::string::npos) throw std::runtime_error("no " + key + " in " + json);
  const size_t from = at + start.size();
  return json.substr(from, json.find('"', from) - from);
}

std::string FromBase64(std::string_view text) {
  constexpr std::string_view DIGITS =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char digit : text.substr(0, text.find('='))) {
    bits = bits << 6 | DIGITS.find(digit);
    // Each digit adds six bits, and a byte leaves as soon as eight are waiting. For aGk=, the
    // digits 26 and 6 make 12 bits: the upper eight are 104, h, and four stay. Then 36 makes ten:
    // i leaves and two stay. Older bits remain above, but the cast drops them.
    if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8));
  }
  return bytes;
}

}  // namespace

Browser::Browser() {
  StartDriver();
  // The sandbox is not to be had as root or in a container, and the pages are our own.
  const std::string switches = R"("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--no-sandbox", "--window-size=900,900", "--user-data-dir=)" +
                               profile_.Path() + R"(/profile")";
  const std::string options = R"({"goog:chromeOptions": {"args": [)" + switches + "]}}";
  // During this call session_ is still "/session", the path that creates one. Afterwards it is
  // "/session/" and the id.
  session_ +=
      "/" + Member(Call("POST", "", R"({"capabilities": {"alwaysMatch": )" + options + "}}"),
                   "sessionId");
}

// Uses Send, since Call throws on a refusal and a destructor must not. The driver is then
// destroyed before profile_, which is declared first.
Browser::~Browser() { Send(port_, "DELETE", session_, ""); }

// Another program may take the free port before the driver does: then it starts on another.
void Browser::StartDriver() {
  constexpr int ATTEMPTS = 5;
  for (int attempt = 1;; ++attempt) {
    port_ = FreePort();
    driver_ = std::make_unique<RunningProgram>(
        "/usr/bin/env",
        std::vector<std::string>{"TMPDIR=" + profile_.Path(), "HOME=" + profile_.Path(),
                                 "XDG_CONFIG_HOME=" + profile_.Path() + "/.config",
                                 "XDG_CACHE_HOME=" + profile_.Path() + "/.cache", "chromedriver",
                                 "--port=" + std::to_string(port_)});
    if (driver_->AwaitOutput("started successfully")) return;
    const std::string output = driver_->Output();
    // Only a taken port is worth another try. Any other failure, or a fifth taken port, throws
    // with the driver's own output.
    const bool taken = output.find("Address already in use") != std::string::npos;
    if (!taken || attempt == ATTEMPTS) throw std::runtime_error(output);
  }
}

std::string Browser::Call(const std::string& method, const std::string& path,
                          const std::string& json) {
  const HttpReply reply = Send(port_, method, session_ + path, method == "POST" ? json : "");
  if (reply.status != 200)
    throw std::runtime_error(path + " " + json + ": " + reply.body.substr(0, 300));
  return reply.body;
}

std::string Browser::Find(const std::string& element) {
  return Member(Call("POST", "/element", R"({"using": "xpath", "value": )" + Quoted(element) + "}"),
                ELEMENT_KEY);
}

void Browser::Open(const std::string& address) {
  Call("POST", "/url", R"({"url": )" + Quoted(address) + "}");
}

void Browser::Back() { Call("POST", "/back"); }

void Browser::Navigate(const std::function<void()>& action) {
  // The mark lives in the old page's window and is gone in a new one. While the old page stays,
  // the expression below gives "false"; it gives "complete" once the new page has loaded.
  Evaluate("window.left = true");
  action();
  const bool arrived = Eventually([&] {
    try {
      return Evaluate("!window.left && document.readyState") == "complete";
    } catch (const std::runtime_error&) {
      return false;  // Between two pages.
    }
  });
  if (!arrived) throw std::runtime_error("the click led nowhere");
}

void Browser::Click(const std::string& element) {
  Call("POST", "/element/" + Find(element) + "/click");
}

void Browser::Follow(const std::string& element) {
  Navigate([&] { Click(element); });
}

void Browser::FollowAt(const std::string& element, int x, int y) {
  const std::string box =
      "document.evaluate(" + Quoted(element) + ", document).iterateNext().getBoundingClientRect()";
  // Offsets count from the element's top left corner, and stoi drops a fraction: an edge at 8.5
  // and an offset of 26 give 34. Nothing here scrolls, so the spot must already be in the window.
  const auto place = [&](const char* edge, int offset) {
    return std::to_string(std::stoi(Evaluate(box + edge)) + offset);
  };
  Navigate([&] {
    Call(
        "POST", "/actions",
        R"({"actions": [{"type": "pointer", "id": "mouse", "actions": [{"type": "pointerMove", "x": )" +
            place(".left", x) + R"(, "y": )" + place(".top", y) +
            R"(}, {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})");
  });
}

void Browser::Type(const std::string& element, const std::string& text) {
  const std::string field = "/element/" + Find(element);
  // Sending a value adds to what the field holds, so it is emptied first.
  Call("POST", field + "/clear");
  Call("POST", field + "/value", R"({"text": )" + Quoted(text) + "}");
}

// The value travels in Base64, which spares us a JSON parser.
std::string Browser::Evaluate(const std::string& expression) {
  // Promise.resolve takes plain values and promises alike. btoa accepts only characters up to 255,
  // so the text is first turned into its UTF-8 bytes: é travels as two.
  const std::string script =
      "return Promise.resolve(" + expression + ").then(v => btoa(unescape(encodeURIComponent(v))))";
  return FromBase64(Member(
      Call("POST", "/execute/sync", R"({"args": [], "script": )" + Quoted(script) + "}"), "value"));
}

void Browser::SaveScreenshot(const std::string& path) {
  WriteFile(path, FromBase64(Member(Call("GET", "/screenshot"), "value")));
}

}  // namespace kestrune::test
