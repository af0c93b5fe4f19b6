// The words of a failure. The engine says only "ERROR message.site: "; the library knows what it
// was asked to do, and on which file, record or object, and what each message means.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::client {

// What the library is doing while it lives, as "open the infobase 'a.kbx'". `path` is the file it
// works on, if any, which it may examine to say why the file failed.
class FailureSubject {
 public:
  explicit FailureSubject(std::string action, std::string path = {});
  FailureSubject(const FailureSubject&) = delete;
  ~FailureSubject();

 private:
  friend std::string EngineFailureWords(std::string_view engine_text);

  std::string action_;
  std::string path_;
  const FailureSubject* outer_;
};

// The engine's text, with its numbered prefix unchanged, followed by what failed, on what, and
// why: "ERROR 60.0: Cannot open the infobase 'a.kbx': the file does not exist."
std::string EngineFailureWords(std::string_view engine_text);

}  // namespace kestrune::client
