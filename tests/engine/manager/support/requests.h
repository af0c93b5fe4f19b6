// The requests that tests send again and again, as plain functions.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::test {

// A record's path in a form that sorts and prints.
using Place = std::vector<uint32_t>;
using Places = std::vector<Place>;

Place PlaceOf(const protocol::RecordPath& path);
protocol::RecordPath PathOf(const Place& place);

// A level or an item, as an enumeration reports it.
struct Named {
  uint32_t id;
  std::string name;

  bool operator==(const Named&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Named& named) {
    return out << named.id << ':' << named.name;
  }
};
using NamedList = std::vector<Named>;

uint32_t AddLevel(const Infobase& book, const std::string& name, uint32_t after = 0);
uint32_t AddItem(const Infobase& book, const std::string& name, uint16_t kind,
                 uint16_t value_type = protocol::VALUE_TEXT);
uint32_t WholeTextItem(const Infobase& book);

// These two fill in the callback, and leave the rest of the steps in `block`.
NamedList Enumerate(const Infobase& book, protocol::EnumLevelsBlock& block);
NamedList Enumerate(const Infobase& book, protocol::EnumFieldsBlock& block);
NamedList Levels(const Infobase& book);
NamedList Resources(const Infobase& book, uint16_t resource_class);
NamedList Items(const Infobase& book, uint16_t kind);

std::vector<std::string> Terms(const Infobase& book, uint32_t item_id);
Places Parents(const Infobase& book, const Place& place);

// "result message.site" of a request that fails, as in "-121 18.618"; "0" of one that does not.
std::string DescribeFailure(protocol::EntryFunction entry, int16_t result);
template <typename Block>
std::string Failure(protocol::EngineHandle* target, protocol::MethodCode code, Block block) {
  const protocol::EntryFunction entry = target->entry;
  return DescribeFailure(entry, Attempt(target, code, block));
}

// Pieces of a content stream.
std::string Heading(const std::string& text);
std::string InItem(uint32_t item_id, const std::string& text);

struct Node {
  uint16_t type;
  uint32_t value = 0;
  std::string text = {};
};
using Query = std::vector<Node>;

// A query, given in postfix order, as the engine takes it.
class NodeList {
 public:
  explicit NodeList(Query query);
  NodeList(const NodeList&) = delete;

  protocol::QueryNode* First() { return nodes_.empty() ? nullptr : nodes_.data(); }
  std::vector<int32_t> Counts() const;

 private:
  Query query_;
  std::vector<protocol::QueryNode> nodes_;
};

// A set, destroyed with its holder.
class RecordSet {
 public:
  explicit RecordSet(protocol::EngineObjectHandle* handle) : handle_(handle) {}
  RecordSet(protocol::EngineHandle* infobase, const Query& query);
  RecordSet(const RecordSet&) = delete;
  ~RecordSet();

  operator protocol::EngineObjectHandle*() const { return handle_; }
  Places Records() const;
  NamedList GroupsOf(uint32_t index) const;

 private:
  protocol::EngineObjectHandle* handle_;
};

inline Places Find(const Infobase& book, const Query& query) {
  return RecordSet(book, query).Records();
}

}  // namespace kestrune::test
