/*
 * Turns the engine's numbered error text into a sentence that says what was being done, on what,
 * and why it failed. The subjects form a stack on each thread: a constructor makes its subject the
 * current one, and the destructor brings back the one outside it. EngineFailureWords takes the
 * message index from the text, looks its reason up in a table, prefers the system's own reason for
 * messages about the file, and puts the current subject's action in front.
 */
#include "client/core/failure_words.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/system/file.h"
#include "platform/system/process.h"

namespace kestrune::client {
namespace {

constexpr std::string_view IN_USE = "the file is in use by another program";

// By the engine's message index.
constexpr std::string_view REASONS[] = {
    /* 0 */ "the file cannot be created",
    /* 1 */ "the file cannot be opened",
    /* 2 */ "the file cannot be read",
    /* 3 */ "the file cannot be read",
    /* 4 */ "the file cannot be written, as when the disk is full",
    /* 5 */ IN_USE,
    /* 6 */ "a lock on the file cannot be released",
    /* 7 */ "the file cannot be closed",
    /* 8 */ "the language tables are missing",
    /* 9 */ "the file is in use: a lock on it was not granted in time",
    /* 10 to 16 */ "",
    "",
    "",
    "",
    "",
    "",
    "",
    /* 17 */ "that name exists already",
    /* 18 */ "it does not exist",
    /* 19 */ "the user name or the password is wrong",
    /* 20 */ "",
    /* 21 */ "the account is refused",
    /* 22 */ "it changed while it was being read",
    /* 23 */ "the word dictionary cannot be opened",
    /* 24 */
    "the file is damaged, or another program never finished its commit: a page is newer "
    "than the file",
    /* 25 */ "there is no page memory left",
    /* 26 */ "write access is needed",
    /* 27 */ "no layer above the file can be written",
    /* 28 */ "the file is read-only",
    /* 29 */ "the file is in use and cannot be had alone",
    /* 30 to 33 */ "the levels do not allow it",
    "the levels do not allow it",
    "there are too many levels",
    "the levels do not allow it",
    /* 34 */ "the record does not exist",
    /* 35 */ "the account has no right to that level",
    /* 36 */ "the resource is refused",
    /* 37, 38 */ "the Owner account is protected",
    "the Owner account is protected",
    /* 39 */ "the Guest account takes no password",
    /* 40 */ "all 32 rights groups are taken",
    /* 41 */ "another user has claimed the record",
    /* 42 */ "a companion file belongs to another infobase",
    /* 43 */ "the transaction log belongs to another infobase",
    /* 44 */ "too many infobases are open",
    /* 45 */ "the file is not an infobase",
    /* 46 */ "the infobase has a format that this engine does not read",
    /* 47 */ "the file is of the wrong kind",
    /* 48 */ "the file is damaged, or is not an infobase: a page fails its check",
    /* 49 */ "the file cannot be written",
    /* 50 */ "a connection that died left a commit unfinished",
    /* 51 */ "the infobase's counter table is full",
    /* 52 */ "",
    /* 53 */ "the infobase refuses the connection",
    /* 54 */ "too many connections have the infobase open",
    /* 55 */ "the outline is nested too deeply",
    /* 56 */ "",
    /* 57 */ "the shared infobase refuses",
    /* 58 */ "",
    /* 59 */ "the library and the engine are of different versions",
    /* 60 */ "the file does not exist",
};

// The messages about the file itself, whose reason the system can tell better.
bool IsFileMessage(int message) { return message <= 9 || message == 60; }

// The innermost subject of this thread; outer_ links it to the ones around it.
thread_local const FailureSubject* current_subject = nullptr;

// "ERROR m.s: " and the message index m, or nothing when the text has no such prefix.
std::optional<std::pair<std::string_view, int>> ReadPrefix(std::string_view text) {
  constexpr std::string_view START = "ERROR ";
  constexpr std::string_view END = ": ";
  if (!text.starts_with(START)) return std::nullopt;
  int message = 0;
  const char* digits = text.data() + START.size();
  // For "ERROR 60.0: " the number ends at the point, so the message is 60 and the site is passed
  // over. No advance means that there are no digits.
  if (std::from_chars(digits, text.data() + text.size(), message).ptr == digits) {
    return std::nullopt;
  }
  const size_t end = text.find(END);
  if (end == text.npos) return std::nullopt;
  return std::pair{text.substr(0, end + END.size()), message};
}

// Why the system would not let us have the file, where it can say: as the engine would have it,
// to read and then to write, beside whatever other programs have it open.
std::string FileReason(const std::string& path) {
  if (!platform::FileExists(path)) return "the file does not exist";
  if (platform::FolderExists(path)) return "that is a folder";
  // Reading is tried first, so a file that may be read but not written passes once and then gives
  // the reason for the write.
  for (const platform::Access access : {platform::Access::READ, platform::Access::READ_WRITE}) {
    if (platform::File::Open(path, access, platform::Sharing::READ_WRITE)) continue;
    // Fetched at once, before another system call can replace it.
    const int error = platform::LastSystemError();
    if (error == EBUSY) return std::string(IN_USE);
    std::string text = platform::SystemErrorText(error);
    if (!text.empty()) {
      // The reason will follow a colon inside a sentence. The cast to unsigned char is needed
      // because tolower is undefined for most negative values.
      text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
  }
  // Both openings worked, so the caller keeps the table's reason, such as the full disk of message
  // 4.
  return {};
}

}  // namespace

// path_ looks into own_path_, so own_path_ must stay declared before it. As a subject cannot be
// copied or moved, the view stays good.
FailureSubject::FailureSubject(std::string action, std::string path)
    : action_(std::move(action)),
      own_path_(std::move(path)),
      path_(own_path_),
      inside_infobase_(false),
      outer_(current_subject) {
  current_subject = this;
}

FailureSubject::FailureSubject(std::string_view action, std::string_view infobase_path)
    : action_(action), path_(infobase_path), inside_infobase_(true), outer_(current_subject) {
  current_subject = this;
}

// The function runs only when Action() is called, so whatever it refers to must live as long as
// the subject.
FailureSubject::FailureSubject(Words action, std::string_view infobase_path)
    : words_(std::move(action)),
      path_(infobase_path),
      inside_infobase_(true),
      outer_(current_subject) {
  current_subject = this;
}

std::string FailureSubject::Action() const {
  std::string action = words_ ? words_() : action_;
  if (!inside_infobase_) return action;
  // Only the last part of the path is shown: "/data/guide.kbx" gives "in 'guide.kbx'".
  return action + " in '" + std::filesystem::path(path_).filename().string() + "'";
}

// Subjects must end on their own thread and in the reverse order of their making, or
// current_subject would point to a dead one.
FailureSubject::~FailureSubject() { current_subject = outer_; }

std::string RecordIdText(const RecordId& id) {
  std::string text;
  for (const uint32_t part : id.parts) text += (text.empty() ? "" : ":") + std::to_string(part);
  return text;
}

std::string RecordWords(const RecordId& id) { return "the record " + RecordIdText(id); }

std::string PositionWords(uint32_t position, std::string_view list) {
  return "the record at " + std::to_string(position) + " of " + std::string(list);
}

std::string ObjectWords(uint32_t id) { return "the object " + std::to_string(id); }

std::string ObjectWords(const char* name) {
  return "the object '" + std::string(name != nullptr ? name : "") + "'";
}

std::string EngineFailureWords(std::string_view engine_text) {
  const auto prefix = ReadPrefix(engine_text);
  // A text without the prefix goes back unchanged, and the subject is not mentioned.
  if (!prefix) return std::string(engine_text);
  const auto [numbers, message] = *prefix;

  // The index may be negative, since from_chars takes a minus sign, or lie beyond the table, as 99
  // does. Those and the empty entries, such as 12, get the general words, so `reason` has a first
  // character to change below.
  std::string reason = message >= 0 && message < static_cast<int>(std::size(REASONS))
                           ? std::string(REASONS[message])
                           : std::string();
  if (reason.empty()) reason = "the engine failed with its message " + std::to_string(message);
  // Only the current subject's path is tried, not those of the subjects outside it. An empty
  // answer leaves the table's reason in place.
  if (IsFileMessage(message) && current_subject != nullptr && !current_subject->path_.empty()) {
    if (std::string known = FileReason(std::string(current_subject->path_)); !known.empty()) {
      reason = std::move(known);
    }
  }
  std::string words(numbers);
  if (current_subject != nullptr) words += "Cannot " + current_subject->Action() + ": ";
  if (current_subject == nullptr) {
    // Without a subject the reason begins the sentence: "ERROR 60.0: The file does not exist."
    reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
  }
  return words + reason + ".";
}

}  // namespace kestrune::client
