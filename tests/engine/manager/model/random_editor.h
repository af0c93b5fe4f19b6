// Makes the same random changes to an open infobase and to its plain model.
#pragma once

#include <random>

#include "tests/engine/manager/model/plain_infobase.h"

namespace kestrune::test {

class RandomEditor {
 public:
  // `book` is new and empty. It may later be replaced by another handle, or by a shadow.
  RandomEditor(const Infobase& book, unsigned seed);

  // One change to the records, the levels, the groups or the fields.
  void Edit();

  size_t Below(size_t limit) { return random_() % limit; }

  PlainInfobase plain;
  bool has_record_ids = true;  // The oldest format has none, and answers 0.
  std::set<uint32_t> issued_ids;
  std::set<uint32_t> protected_levels;  // In a shadow, those of the master.

 private:
  template <typename List>
  auto& AnyOf(List& list) {
    return *std::next(list.begin(), Below(list.size()));
  }

  std::string AnyName();
  void ComposeContent(PlainRecord& record);

  void CreateRecord();
  void RewriteRecord();
  void DestroyRecord();
  void MoveRecordToLevel();
  void ChangeOneMembership();
  void ChangeMembershipsOfSet();
  void AddOrRemoveLevel();
  void RenameLevel();
  void AddOrRemoveItem(NamedList& items, uint16_t kind);
  void RenameItem(NamedList& items, uint16_t kind);

  const Infobase& book_;
  std::mt19937 random_;
};

}  // namespace kestrune::test
