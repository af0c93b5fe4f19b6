#include "tests/engine/manager/support/requests.h"

#include "engine/protocol/content_stream.h"

namespace kestrune::test {

using namespace protocol;
namespace {

template <typename List, typename... Fields>
int16_t Collect(void* list, Fields... fields) {
  static_cast<List*>(list)->push_back({fields...});
  return 0;
}

}  // namespace

Place PlaceOf(const RecordPath& path) {
  Place place;
  for (size_t i = 0; i < path.count; ++i) place.push_back(uint32_t{path.components[i]});
  return place;
}

RecordPath PathOf(const Place& place) {
  RecordPath path;
  for (const uint32_t component : place) path.components[path.count++] = component;
  return path;
}

uint32_t AddLevel(const Infobase& book, const std::string& name, uint32_t after) {
  const AddLevelBlock block{.name = name.c_str(), .after_level_id = after};
  return Send(book, FE_ADD_LEVEL, block).level_id;
}

uint32_t AddItem(const Infobase& book, const std::string& name, uint16_t kind,
                 uint16_t value_type) {
  const AddFieldBlock block{.name = name.c_str(), .kind = kind, .value_type = value_type};
  return Send(book, FE_ADD_FIELD, block).item_id;
}

uint32_t WholeTextItem(const Infobase& book) {
  const GetFieldIdBlock block{.name = "\001txt", .kind = ITEM_WHOLE_TEXT};
  return Send(book, FE_GET_FIELD_ID, block).item_id;
}

NamedList Enumerate(const Infobase& book, EnumLevelsBlock& block) {
  NamedList levels;
  block.user_value = &levels;
  block.callback = [](const char* name, uint32_t id, int32_t, void* list) {
    return Collect<NamedList>(list, id, name);
  };
  block = Send(book, FE_ENUM_LEVELS, block);
  return levels;
}

NamedList Enumerate(const Infobase& book, EnumFieldsBlock& block) {
  NamedList items;
  block.user_value = &items;
  block.callback = [](const char* name, uint16_t, uint32_t id, uint16_t, void* list) {
    return Collect<NamedList>(list, id, name);
  };
  block = Send(book, FE_ENUM_FIELDS, block);
  return items;
}

NamedList Resources(const Infobase& book, uint16_t resource_class) {
  NamedList resources;
  const ResourceCallback collect = [](const char* name, uint16_t, uint32_t id, uint16_t,
                                      void* list) -> int16_t {
    static_cast<NamedList*>(list)->push_back({id, name});
    return 0;
  };
  Send(book, FE_ENUM_RESOURCES,
       EnumResourcesBlock{.pattern = "*",
                          .resource_class = resource_class,
                          .callback = collect,
                          .user_value = &resources});
  return resources;
}

NamedList Levels(const Infobase& book) {
  EnumLevelsBlock block{.pattern = "*"};
  return Enumerate(book, block);
}

NamedList Items(const Infobase& book, uint16_t kind) {
  EnumFieldsBlock block{.pattern = "*", .kind = kind};
  return Enumerate(book, block);
}

std::vector<std::string> Terms(const Infobase& book, uint32_t item_id) {
  std::vector<std::string> terms;
  const TermCallback collect = [](const char* term, uint16_t, void* list) {
    return Collect<std::vector<std::string>>(list, term);
  };
  Send(book, FE_ENUM_FIELD_TERMS,
       EnumTermsBlock{
           .item_id = item_id, .pattern = "*", .callback = collect, .user_value = &terms});
  return terms;
}

Places Parents(const Infobase& book, const Place& place) {
  Places parents;
  const RecordPath path = PathOf(place);
  const ParentCallback collect = [](const RecordPath* parent, uint32_t, void* list) {
    return Collect<Places>(list, PlaceOf(*parent));
  };
  Send(book, FE_ENUM_RECORD_PARENTS,
       EnumRecordParentsBlock{.path = &path, .callback = collect, .user_value = &parents});
  return parents;
}

std::string DescribeFailure(EntryFunction entry, int16_t result) {
  if (result == FE_OK) return "0";
  LastErrorBlock error;
  entry(Address(error, FE_GET_LAST_ERROR, nullptr));
  const std::string text = +error.text;  // "ERROR 18.618: "
  const size_t space = text.find(' ');
  return std::to_string(result) + text.substr(space, text.find(':') - space);
}

std::string Heading(const std::string& text) { return '\0' + text + '\0'; }

std::string InItem(uint32_t item_id, const std::string& text) {
  Bytes stream;
  AppendIdItem(stream, TAG_ITEM_RANGE, RANGE_BEGIN, item_id);
  AppendBytes(stream, AsBytes(text));
  AppendIdItem(stream, TAG_ITEM_RANGE, RANGE_END, item_id);
  return std::string(AsText(stream));
}

NodeList::NodeList(Query query) : query_(std::move(query)), nodes_(query_.size()) {
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const auto& [type, value, text] = query_[i];
    nodes_[i] = {i + 1 < nodes_.size() ? &nodes_[i + 1] : nullptr, type, value, text.data(),
                 static_cast<uint16_t>(text.size())};
  }
}

std::vector<int32_t> NodeList::Counts() const {
  std::vector<int32_t> counts;
  for (const QueryNode& node : nodes_) counts.push_back(node.hit_count);
  return counts;
}

RecordSet::RecordSet(EngineHandle* infobase, const Query& query)
    : RecordSet(
          Send(infobase, FE_CREATE_SET, CreateSetBlock{.nodes = NodeList(query).First()}).handle) {}

RecordSet::~RecordSet() { Attempt(handle_, FE_DESTROY_SET); }

Places RecordSet::Records() const {
  Places places(Send<RecordCountBlock>(handle_, FE_GET_RECORD_COUNT).count);
  for (uint32_t index = 0; index < places.size(); ++index) {
    RecordPath path;
    Send(handle_, FE_GET_SET_RECORD, GetSetRecordBlock{.index = index, .path = &path});
    places[index] = PlaceOf(path);
  }
  return places;
}

NamedList RecordSet::GroupsOf(uint32_t index) const {
  NamedList groups;
  const GroupCallback collect = [](const char* name, uint32_t id, void* list) {
    return Collect<NamedList>(list, id, name);
  };
  Send(handle_, FE_ENUM_RECORD_GROUPS,
       EnumRecordGroupsBlock{.index = index, .callback = collect, .user_value = &groups});
  return groups;
}

}  // namespace kestrune::test
