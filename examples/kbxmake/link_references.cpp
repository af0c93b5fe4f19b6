// Learns where the link references of a document lead, so that it can still be read in parts.
//
// md4c tells nothing of a definition but the links that it serves. So each label that a part may
// define, a "[label]:" in it anywhere, is asked after by a reference placed after the part: where
// that leads, the part defines it. The definitions are then written anew, one to a line, and read
// back once to make sure that md4c finds in them what it found in the parts.
#include <md4c.h>

#include <cctype>
#include <climits>
#include <optional>
#include <set>

#include "document.h"

namespace kbxmake {
namespace {

constexpr size_t MAX_LABEL = 999;
// Definitions stand before every part, so that many more would make each part slow to read.
constexpr size_t MAX_DEFINITIONS_BYTES = size_t{64} << 10;

bool IsEscaped(std::string_view text, size_t at) {
  size_t backslashes = 0;
  while (at > backslashes && text[at - backslashes - 1] == '\\') ++backslashes;
  return backslashes % 2 == 1;
}

// The labels of every "[label]:" in the text, as they are written. A label holds no bracket that
// is not escaped, nor a blank line, and no more than 999 characters.
std::vector<std::string> LabelsIn(std::string_view text) {
  std::vector<std::string> labels;
  for (size_t end = text.find(LinkReferences::LABEL_END); end != text.npos;
       end = text.find(LinkReferences::LABEL_END, end + 1)) {
    if (IsEscaped(text, end)) continue;
    size_t start = end;
    while (start > 0 && end - start <= MAX_LABEL) {
      const char c = text[--start];
      if ((c == '[' || c == ']') && !IsEscaped(text, start)) break;
    }
    const std::string_view label = text.substr(start + 1, end - start - 1);
    if (text[start] != '[' || label.size() > MAX_LABEL || label.find("\n\n") != label.npos ||
        label.find_first_not_of(" \t\r\n") == label.npos) {
      continue;
    }
    labels.emplace_back(label);
  }
  return labels;
}

// Each label as a reference of its own, after the text and a blank line.
std::string WithProbes(std::string_view text, const std::vector<std::string>& labels) {
  std::string probed(text);
  for (const std::string& label : labels) probed += "\n\n[" + label + "][]";
  return probed += '\n';
}

// What md4c makes of the text's last blocks, where the probes stand: for each probe, the address
// that its reference leads to, or none when it is no link. Null when the last blocks are not one
// paragraph for each probe, as the end of an open code block or HTML would have it, or when
// `alone` and the text makes blocks of its own.
std::optional<std::vector<std::optional<std::string>>> ReadProbes(std::string_view text,
                                                                  size_t probes, bool alone) {
  struct TopBlock {
    MD_BLOCKTYPE type;
    std::optional<std::string> address;  // Of its first link.
  };
  struct Reading {
    std::vector<TopBlock> blocks;
    int depth = 0;
  } reading;
  MD_PARSER parser = {};
  parser.flags = MD_FLAG_NOHTMLSPANS;
  parser.enter_block = [](MD_BLOCKTYPE type, void*, void* self) {
    auto& reading = *static_cast<Reading*>(self);
    if (++reading.depth == 2) reading.blocks.push_back({type, std::nullopt});
    return 0;
  };
  parser.leave_block = [](MD_BLOCKTYPE, void*, void* self) {
    --static_cast<Reading*>(self)->depth;
    return 0;
  };
  parser.enter_span = [](MD_SPANTYPE type, void* detail, void* self) {
    auto& reading = *static_cast<Reading*>(self);
    if (type == MD_SPAN_A && reading.depth == 2 && !reading.blocks.back().address) {
      reading.blocks.back().address = AttributeText(static_cast<MD_SPAN_A_DETAIL*>(detail)->href);
    }
    return 0;
  };
  parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
  parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void*) { return 0; };
  if (text.size() > INT32_MAX || md_parse(text.data(), text.size(), &parser, &reading) != 0 ||
      reading.blocks.size() < probes || (alone && reading.blocks.size() != probes)) {
    return std::nullopt;
  }
  std::vector<std::optional<std::string>> addresses;
  for (auto block = reading.blocks.end() - probes; block != reading.blocks.end(); ++block) {
    if (block->type != MD_BLOCK_P) return std::nullopt;
    addresses.push_back(block->address);
  }
  return addresses;
}

// "<address>" with every mark escaped, which md4c reads back as it stands. Null for an address
// with a line's end, which a definition can't hold.
std::optional<std::string> Destination(const std::string& address) {
  std::string destination = "<";
  for (const char c : address) {
    if (c == '\n' || c == '\r') return std::nullopt;
    if (std::ispunct(static_cast<unsigned char>(c))) destination += '\\';
    destination += c;
  }
  return destination += '>';
}

}  // namespace

// The first definition of a label is the one that counts.
void LinkReferences::Learn(std::string_view part) {
  if (failed_) return;
  std::vector<std::string> labels;
  std::set<std::string> asked;
  for (std::string& label : LabelsIn(part)) {
    if (!defined_.contains(label) && asked.insert(label).second) labels.push_back(std::move(label));
  }
  if (labels.empty()) return;
  const auto addresses = ReadProbes(WithProbes(part, labels), labels.size(), false);
  if (!addresses) {
    failed_ = true;
    return;
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    if (!(*addresses)[i]) continue;
    bytes_ += labels[i].size() + (*addresses)[i]->size();
    defined_.insert(labels[i]);
    found_.emplace_back(labels[i], *(*addresses)[i]);
  }
  if (bytes_ > MAX_DEFINITIONS_BYTES) {
    failed_ = true;
    found_ = {};
    defined_ = {};
  }
}

std::optional<std::string> LinkReferences::Definitions() const {
  if (failed_) return std::nullopt;
  if (found_.empty()) return "";
  std::string definitions;
  std::vector<std::string> labels;
  for (const auto& [label, address] : found_) {
    const std::optional<std::string> destination = Destination(address);
    if (!destination) return std::nullopt;
    definitions += '[' + label + "]: " + *destination + '\n';
    labels.push_back(label);
  }
  if (definitions.size() > MAX_DEFINITIONS_BYTES) return std::nullopt;
  definitions += '\n';
  // Alone they make no block, and lead each label where the parts did.
  const auto addresses = ReadProbes(WithProbes(definitions, labels), labels.size(), true);
  if (!addresses) return std::nullopt;
  for (size_t i = 0; i < labels.size(); ++i) {
    if ((*addresses)[i] != found_[i].second) return std::nullopt;
  }
  return definitions;
}

}  // namespace kbxmake
