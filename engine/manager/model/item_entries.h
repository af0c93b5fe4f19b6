// The entries of an item (a field, a highlighter, a group): under its ID, and under its name.
#pragma once

#include <string>
#include <string_view>

#include "engine/manager/model/change_bits.h"
#include "engine/manager/model/name_key.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

// Two items of the whole-text kind. One encloses every record's text; the members of the other are
// the records that a reconcile left marked.
inline constexpr std::string_view WHOLE_TEXT_ITEM_NAME = "\001txt";
inline constexpr std::string_view RECONCILE_SET_NAME = "\001reconcileset";

// Values and pictures need a language: give it to the constructor, or to Bind.
class ItemDefinition final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 4;

  ItemDefinition() : IndexRecord(Layout()) {}
  explicit ItemDefinition(const Language& language) : ItemDefinition() { Bind(language); }
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return TYPE_ID; }
  void Bind(const Language& language) override { language_ = &language; }
  bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) override;

  // An integer, a date or a time.
  bool HasInt32Values() const;

  // `text` as a date or a time for an item of those types, and else as an integer.
  int32_t ParseInt32Value(std::string_view text) const;

  // 0 unless the item's values are numbers.
  double ParseNumberValue(std::string_view text) const;

  // An item of text, or of no value type, keeps no picture.
  void CompilePicture(std::string_view text);
  std::string PictureText() const;

  std::string FormatValue(int32_t value) const;
  std::string FormatValue(double value) const;

  uint32_t item_id = 0;
  HitLists hits;  // The records that carry the item.
  std::string name;
  uint16_t kind = 0;        // One of protocol::ITEM_*.
  uint16_t value_type = 0;  // One of protocol::VALUE_*.
  uint16_t index_options = 0;
  Bytes picture;

 private:
  const Language* language_ = nullptr;
};

class ItemNameEntry final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 3;

  ItemNameEntry() : IndexRecord(Layout()) {}
  explicit ItemNameEntry(const Language& language) : ItemNameEntry() { Bind(language); }
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return TYPE_ID; }
  void Bind(const Language& language) override { name.Bind(language); }

  void SetFromDefinition(const ItemDefinition& definition);

  uint16_t kind = 0;
  NameKey name;
  uint32_t item_id = 0;
  uint32_t hidden_id = 0;  // In an entry that hides another: the item that had the name.
  uint16_t value_type = 0;
};

}  // namespace kestrune::engine
