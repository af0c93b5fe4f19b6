/*
 * Decides whether an address may pass, by rules read from a text file. Parse turns each line into
 * a Rule through ParseRule, and Allows takes the verdict of the first rule that matches.
 * AccessListCache keeps the parsed lists by path under one mutex and reads a file again when its
 * time or size differs.
 */
#include "platform/programs/httpsd/access_list.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "platform/system/ascii.h"
#include "platform/system/file.h"

namespace kestrune::httpsd {
namespace {

constexpr size_t MAX_LIST_SIZE = 16 << 20;

AccessList ReadList(const std::string& path) {
  const auto text = platform::ReadWholeFile(path, MAX_LIST_SIZE);
  const auto list = text ? AccessList::Parse(*text) : std::nullopt;
  if (!list) {
    std::cerr << "httpsd: the access list " + path +
                     (text ? " has a line that is not a rule" : " cannot be read") +
                     ", so it refuses everybody\n";
  }
  // The empty list is cached like a good one, so the message appears once for each reading, not
  // for each request.
  return list.value_or(AccessList());
}

}  // namespace

std::optional<AccessList::Rule> AccessList::ParseRule(std::string_view line) {
  const std::string verb = ToLowerAscii(line.substr(0, line.find_first_of(" \t")));
  std::string_view range = Trim(line.substr(verb.size()));
  // Noted before TakeUntil consumes the slash, so that a slash with no number after it is refused
  // instead of passing for a whole address.
  const bool has_prefix = range.find('/') != std::string_view::npos;
  const std::string address(TakeUntil(range, '/'));
  const auto network = NetworkAddress::Parse(address);
  if (!network || (verb != "allow" && verb != "deny")) return std::nullopt;

  const bool ipv4 = address.find(':') == std::string::npos;
  const int all_bits = ipv4 ? NetworkAddress::IPV4_BITS : NetworkAddress::BITS;
  int bits = all_bits;
  if (has_prefix) {
    const auto [end, error] = std::from_chars(range.begin(), range.end(), bits);
    // Comparing `end` refuses trailing characters, as in "24x", which from_chars alone would read
    // as 24.
    if (error != std::errc() || end != range.end() || bits < 0 || bits > all_bits)
      return std::nullopt;
  }
  // Prefixes count from the start of the full-length address, so an IPv4 /24 becomes BITS -
  // IPV4_BITS + 24, and an address without a prefix must match in all BITS.
  return Rule{verb == "allow", *network, NetworkAddress::BITS - all_bits + bits};
}

std::optional<AccessList> AccessList::Parse(std::string_view text) {
  AccessList list;
  while (!text.empty()) {
    std::string_view line = TakeUntil(text, '\n');
    line = Trim(TakeUntil(line, '#'));
    if (line.empty()) continue;
    const auto rule = ParseRule(line);
    if (!rule) return std::nullopt;
    list.rules_.push_back(*rule);
  }
  return list;
}

bool AccessList::Allows(const NetworkAddress& address) const {
  const auto rule = std::ranges::find_if(
      rules_, [&](const Rule& r) { return address.SharesPrefix(r.network, r.prefix_bits); });
  return rule != rules_.end() && rule->allows;
}

bool AccessListCache::Allows(const std::string& path, const NetworkAddress& address) {
  std::error_code ignored;  // A missing file has a time and a size of its own.
  // Taken before the file is read: should it change in between, the entry holds the older time or
  // size, and the next call reads it again.
  const auto modified = std::filesystem::last_write_time(path, ignored);
  const auto size = std::filesystem::file_size(path, ignored);

  // Held through the reading and the decision, since another thread could replace or clear the
  // entry.
  const std::lock_guard lock(mutex_);
  auto entry = entries_.find(path);
  if (entry == entries_.end() || entry->second.modified != modified || entry->second.size != size) {
    entry = entries_.insert_or_assign(path, Entry{modified, size, ReadList(path)}).first;
  }
  return entry->second.list.Allows(address);
}

void AccessListCache::Flush() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace kestrune::httpsd
