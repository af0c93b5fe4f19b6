// A master with a shadow, and ways to look at all that one of them shows.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "tests/engine/manager/support/older_formats.h"
#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using Texts = std::vector<std::string>;

constexpr uint16_t STYLE_CLASS = 18;
constexpr uint16_t FIELD_FORMAT_CLASS = 20;

// Contents are written and shown in a small markup:
//
//   |heading|   [field]   (note)   <link>   * bold   / paragraph break
//
// Merge marks show as {L+local addition}, {L-...}, {M+...} and {M-...}.
std::string Content(const Infobase& book, std::string_view markup);
std::string Markup(const Infobase& book, const std::string& content);

// The words of a text in that markup. Those in notes are not part of the record's own text.
std::set<std::string> WordsOf(std::string_view markup, bool with_notes);

struct ShownRecord {
  uint32_t id;
  uint32_t level_id;
  std::string text;
  bool marked;
};

// Found by their IDs, without the index.
std::map<Place, ShownRecord> RecordsOf(const Infobase& book);
Texts TextsOf(const Infobase& book);
uint32_t ItemId(const Infobase& book, const char* name, uint16_t kind);
Places Members(const Infobase& book, uint32_t item_id);
Places ReconcileSet(const Infobase& book);

// Levels, items, resources and records, a line for each.
Texts Everything(const Infobase& book);

// Compares the words, fields, headings, levels, parents and groups with a scan of the records.
void ExpectIndexMatchesText(const Infobase& book);

Place Add(const Infobase& book, const Place& after, std::string_view markup, uint32_t level = 0);
void Rewrite(const Infobase& book, const Place& place, std::string_view markup);
void Destroy(const Infobase& book, const Place& place);
void SetLevel(const Infobase& book, const Place& place, uint32_t level_id);
void SetMember(const Infobase& book, uint32_t group, const Place& place, bool member);

// The master begins with the records (1) "one", (2) "two" and (3) "three".
class ShadowTest : public testing::Test {
 protected:
  explicit ShadowTest(const std::optional<OlderFormat>& format = {});

  // Commits the master, and makes a new shadow of it.
  void StartShadow();

  // Commits both and reconciles. The master must stay as it is, and the shadow's index be right.
  void Reconcile(uint32_t three_way = 1, uint32_t omissions = 0);

  // The master must then show what the shadow showed.
  void CommitToMaster(const Infobase& shadow);

  TestEngine engine_;
  Infobase master_;
  Infobase shadow_{protocol::OpenVirezuduBlock{}};
  int shadow_count_ = 0;
  std::string shadow_name_;
};

}  // namespace kestrune::test
