/*
 * Turns failed kbx.h calls into exceptions and the content sent to a callback into strings, and
 * keeps one session and one infobase for a test. The constructor logs in and creates the file,
 * Append fills it and notes the ids, and Reopen commits and puts a new handle in infobase_. The
 * ids in appended_ stay in use after that.
 */
#include "tests/client/support/client_test.h"

#include <stdexcept>

namespace kestrune::test {

void Must(KbxStatus status) {
  if (status == STATUS_OK) return;
  throw std::runtime_error("result class " + std::to_string(status) + ": " + Kbx_GetError());
}

int CollectText(void* text, int message, uintptr_t value1, uintptr_t value2) {
  std::string& collected = *static_cast<std::string*>(text);
  // For text, value1 is the address of the characters and value2 their count. For a hit, value1 is
  // nonzero at its start and 0 at its end.
  if (message == CONTENT_TEXT) collected.append(reinterpret_cast<const char*>(value1), value2);
  if (message == CONTENT_HIT) collected += value1 ? '[' : ']';
  if (message == CONTENT_RECORD_DONE) collected += '\n';
  return 1;
}

Texts TextsOf(SetHandle* set, const ReadOptions* options) {
  Texts texts(Kbx_GetRecordCount(set));
  for (uint32_t i = 0; i < texts.size(); ++i) {
    Must(Kbx_ReadSetRecords(set, i, 1, options, CollectText, &texts[i]));
    // Drops the line end that CollectText adds after a record of a set. A read through a view adds
    // none, so the overload below keeps the text as it is.
    texts[i].pop_back();
  }
  return texts;
}

Texts TextsOf(ViewHandle* view) {
  Texts texts(Get<uint32_t>(KbxX_GetRecordCount, view));
  for (uint32_t i = 0; i < texts.size(); ++i) {
    Must(KbxX_ReadRecord(view, i + 1, CollectText, &texts[i]));
  }
  return texts;
}

Texts NamesOf(IteratorHandle* iterator) {
  Texts names;
  char name[KBX_NAME_SIZE];
  KbxStatus status = Kbx_First(iterator, 0, name);
  for (; status == STATUS_OK; status = Kbx_Next(iterator, 0, name)) names.push_back(name);
  // Running out of names is the normal end; other statuses throw.
  if (status != STATUS_END_OF_DATA) Must(status);
  return names;
}

ClientTest::ClientTest() {
  session_ = Get<SessionHandle*>(Kbx_Login, "Owner", nullptr);
  infobase_ = Get<VirezuduHandle*>(Kbx_CreateVirezudu, session_, path_.c_str(), "ENU", 0);
}

ClientTest::~ClientTest() { Kbx_Logout(session_); }

void ClientTest::Reopen() {
  Must(Kbx_Commit(infobase_));
  Kbx_CloseVirezudu(infobase_);
  infobase_ = OpenAgain();
}

VirezuduHandle* ClientTest::OpenAgain() {
  return Get<VirezuduHandle*>(Kbx_OpenVirezudu, session_, path_.c_str());
}

ItemId ClientTest::AddLevel(const std::string& name) {
  const Formats formats;
  return Get<ItemId>(Kbx_AddLevel, infobase_, name.c_str(), "Normal Level", &formats.header,
                     &formats.paragraph, &formats.character);
}

RecordId ClientTest::Append(std::string_view text, const ItemId& level) {
  // Placing the record behind the last one keeps appended_ in record order. The pointer leads into
  // the vector, so it must not be used after emplace_back, which may move the elements.
  const RecordId* last = appended_.empty() ? nullptr : &appended_.back();
  RecordId id;
  auto* record = Get<RecordHandle*>(Kbx_CreateRecord, infobase_, last, &level, &id);
  const bool is_heading = level != TEXT_LEVEL;
  // The toggle encloses the text: B1 is written as toggle, B1, toggle.
  if (is_heading) Must(Kbx_WriteRecord(record, CONTENT_HEADING_TOGGLE, 0, 0));
  Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value(text.data()), text.size()));
  if (is_heading) Must(Kbx_WriteRecord(record, CONTENT_HEADING_TOGGLE, 0, 0));
  Must(Kbx_CloseRecord(record));
  return appended_.emplace_back(id);
}

std::string ClientTest::TextOf(const RecordId& id) {
  std::string text;
  Must(Kbx_ReadRecord(infobase_, &id, nullptr, CollectText, &text));
  return text;
}

SetHandle* ClientTest::Search(const std::string& query) {
  return Get<SetHandle*>(Kbx_CreateQuerySet, infobase_, query.c_str());
}

SetHandle* ClientTest::AllRecords() { return Get<SetHandle*>(Kbx_CreateUniverseSet, infobase_); }

}  // namespace kestrune::test
