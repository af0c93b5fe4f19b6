/*
 * Reads a whole infobase into memory through the kbx library, then answers topics from that copy
 * without the library. The constructor walks the records in order, and OnContent fills each one
 * with text, jump destinations and a mark for headings. TextOfTopic relies on that order and on
 * the heading depths to find where a topic ends.
 */
#include "platform/programs/rendle/document.h"

#include <kbx.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/system/ascii.h"

namespace kestrune::viewer {
namespace {

// Not every terminal can show these.
constexpr char NO_BREAK_SPACE = '\xA0';
constexpr char BULLET = '\x95';

void Check(KbxStatus status) {
  if (status != STATUS_OK) throw std::runtime_error(Kbx_GetError());
}

// When Kbx_Initialize fails, the constructor throws and the destructor does not run, so only a
// successful start is matched by Kbx_Terminate.
struct Library {
  Library() { Check(Kbx_Initialize()); }
  ~Library() { Kbx_Terminate(); }
};

}  // namespace

Document::Document(const std::string& path) {
  // Declared before the login, so that it is destroyed after it: the logout must come before
  // Kbx_Terminate, also when a Check below throws.
  const Library library;
  SessionHandle* session = nullptr;
  Check(Kbx_Login("Guest", "", &session));
  // Logging out closes the infobase and the set too.
  const std::unique_ptr<SessionHandle, decltype(&Kbx_Logout)> login(session, Kbx_Logout);
  VirezuduHandle* infobase = nullptr;
  Check(Kbx_OpenVirezudu(session, path.c_str(), &infobase));
  SetHandle* all = nullptr;
  Check(Kbx_CreateUniverseSet(infobase, &all));

  for (uint32_t position = 0; position < Kbx_GetRecordCount(all); ++position) {
    Record& record = records_.emplace_back();
    RecordId id;
    Check(Kbx_GetRecordID(all, position, &id));
    Check(Kbx_ReadRecord(infobase, &id, nullptr, OnContent, &record));
    // OnContent has set the depth to 0 only as a mark that this is a heading. The real depth
    // replaces it here, and other records keep none.
    if (!record.heading_depth) continue;
    ItemId level;
    Check(Kbx_GetRecordLevel(infobase, &id, &level));
    Check(Kbx_GetLevelDepth(infobase, &level, &*record.heading_depth));
  }
}

// Called back during Kbx_ReadRecord, with the record as user_value. Text comes with its length in
// value2, while a destination's name is read up to its NUL. Codes not listed add nothing.
int Document::OnContent(void* user_value, int code, uintptr_t value1, uintptr_t value2) {
  Record& record = *static_cast<Record*>(user_value);
  const char* text = reinterpret_cast<const char*>(value1);
  switch (code) {
    case CONTENT_TEXT: record.text.append(text, value2); break;
    case CONTENT_TAB: record.text += ' '; break;
    case CONTENT_LINE_BREAK:
    case CONTENT_PARAGRAPH_BREAK: record.text += '\n'; break;
    case CONTENT_JUMP_DESTINATION: record.destinations.emplace_back(text); break;
    case CONTENT_HEADING_TOGGLE: record.heading_depth = 0; break;
  }
  return 1;
}

std::optional<std::string> Document::TextOfTopic(std::string_view destination) const {
  const auto is_wanted = [&](const std::string& name) {
    return EqualIgnoringCase(name, destination);
  };
  const auto first = std::ranges::find_if(records_, [&](const Record& record) {
    return std::ranges::any_of(record.destinations, is_wanted);
  });
  if (first == records_.end()) return std::nullopt;

  // When the topic starts at a record that is no heading, the largest depth makes the next heading
  // of any depth end it.
  const uint32_t depth = first->heading_depth.value_or(UINT32_MAX);
  std::string text;
  for (auto record = first; record != records_.end(); ++record) {
    // From a heading of depth 2, one of depth 3 is still part of the topic, and the next of depth
    // 2 or 1 ends it.
    if (record != first && record->heading_depth && *record->heading_depth <= depth) break;
    text += record->text + "\n";
    // The underline has one dash for each byte of the heading's text, so "Setup" gets five.
    if (record->heading_depth) text += std::string(record->text.size(), '-') + "\n";
    text += "\n";
  }
  std::ranges::replace(text, NO_BREAK_SPACE, ' ');
  std::ranges::replace(text, BULLET, '*');
  return text;
}

}  // namespace kestrune::viewer
