// Texts that may be sent as they are, and the formatting that makes them. A plain string is never
// one of them: it comes from outside, and is escaped for the place where it goes.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace kestrune::gateway {

// A text of the gateway's own. Only a constant can be one.
class Markup {
 public:
  consteval Markup(const char* text = "") : text_(text) {}
  std::string_view Text() const { return text_; }

 private:
  std::string_view text_;
};

// Hands `write` the pieces of `format`, with the next argument in the place of each "%s" or "%d".
// Numbers and markup go as they are; any other argument goes to `escape` instead.
template <typename Write, typename Escape, typename... Arguments>
void FormatMarkup(Write write, Escape escape, Markup format, const Arguments&... arguments) {
  std::string_view rest = format.Text();
  [[maybe_unused]] const auto place = [&]<typename Argument>(const Argument& argument) {
    const size_t slot = rest.find('%');
    write(rest.substr(0, slot));
    rest = rest.substr(slot).substr(2);
    if constexpr (std::integral<Argument>) {
      write(std::to_string(argument));
    } else if constexpr (requires { argument.Text(); }) {
      write(argument.Text());
    } else {
      escape(argument);
    }
  };
  (place(arguments), ...);
  write(rest);
}

// An address, or a piece of one, that can stand in an attribute and in a header line.
class Url {
 public:
  Url() = default;

  // In a plain string, whatever could end or change the address is written as '%' and two digits.
  template <typename... Arguments>
  explicit Url(Markup format, const Arguments&... arguments) {
    Append(format, arguments...);
  }
  template <typename... Arguments>
  void Append(Markup format, const Arguments&... arguments) {
    FormatMarkup([this](std::string_view piece) { text_ += piece; },
                 [this](std::string_view text) { AppendEscaped(text); }, format, arguments...);
  }

  std::string_view Text() const { return text_; }
  bool IsEmpty() const { return text_.empty(); }

 private:
  friend Url EncodeForLink(std::string_view text);
  void AppendEscaped(std::string_view text);
  void AppendCode(char mark, char c);

  std::string text_;
};

// A query or a name as the gateway's links carry it: a blank is '+', and most other characters
// are '!' and two digits.
Url EncodeForLink(std::string_view text);
// The reverse. It also undoes a browser's '%'.
std::string DecodeQuery(std::string_view text);

}  // namespace kestrune::gateway
