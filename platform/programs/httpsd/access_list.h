// Access-control lists: text files of rules, of which the first that matches decides.
//
//   # The office, but for the guests' corner.
//   deny  192.168.7.0/24
//   allow 192.168.0.0/16
//   allow ::1
//
// No match refuses. So does a list that cannot be read, or has a line that is not a rule: what
// that line was meant to deny must not get in by a later one.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/programs/httpsd/network_address.h"

namespace kestrune::httpsd {

class AccessList {
 public:
  // Refuses everybody.
  AccessList() = default;
  // Nothing when a line is not a rule.
  static std::optional<AccessList> Parse(std::string_view text);

  bool Allows(const NetworkAddress& address) const;

 private:
  struct Rule {
    bool allows;
    NetworkAddress network;
    int prefix_bits;
  };
  static std::optional<Rule> ParseRule(std::string_view line);

  std::vector<Rule> rules_;
};

// The lists in use. Each is read again when its file changes, or after Flush. Thread-safe.
class AccessListCache {
 public:
  bool Allows(const std::string& path, const NetworkAddress& address);
  void Flush();

 private:
  struct Entry {
    std::filesystem::file_time_type modified;
    uintmax_t size;
    AccessList list;
  };

  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace kestrune::httpsd
