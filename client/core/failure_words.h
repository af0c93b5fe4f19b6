// The words of a failure. The engine says only "ERROR message.site: "; the library knows what it
// was asked to do, and on which file, record or object, and what each message means.
#pragma once

#include <kbx.h>

#include <functional>
#include <string>
#include <string_view>

namespace kestrune::client {

// What the library is doing while it lives, as "open the infobase 'a.kbx'". `path` is the file it
// works on, if any, which it may examine to say why the file failed. Most calls succeed, so the
// words of a subject inside an infobase are put together only when a failure reports them.
class FailureSubject {
 public:
  // Gives the words of the action, as "read the record 1:2:3:4".
  using Words = std::function<std::string()>;

  explicit FailureSubject(std::string action, std::string path = {});
  // "read the record 1:2:3:4 in 'guide.kbx'": something inside the infobase at `infobase_path`,
  // which is named by its file's name alone. The path must outlive the subject.
  FailureSubject(std::string_view action, std::string_view infobase_path);
  FailureSubject(Words action, std::string_view infobase_path);
  FailureSubject(const FailureSubject&) = delete;
  ~FailureSubject();

 private:
  friend std::string EngineFailureWords(std::string_view engine_text);

  std::string Action() const;

  std::string action_;
  Words words_;  // Makes the action when it is not held in `action_`.
  std::string own_path_;
  std::string_view path_;
  bool inside_infobase_;
  const FailureSubject* outer_;
};

// A record's ID as a caller writes it, "1:2:3:4", and the record so named: "the record 1:2:3:4".
std::string RecordIdText(const RecordId& id);
std::string RecordWords(const RecordId& id);
// "the record at 12 of a view".
std::string PositionWords(uint32_t position, std::string_view list);
// "the object 7", "the object 'logo'".
std::string ObjectWords(uint32_t id);
std::string ObjectWords(const char* name);

// The engine's text, with its numbered prefix unchanged, followed by what failed, on what, and
// why: "ERROR 60.0: Cannot open the infobase 'a.kbx': the file does not exist."
std::string EngineFailureWords(std::string_view engine_text);

}  // namespace kestrune::client
