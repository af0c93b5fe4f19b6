// Our side of the searches: an infobase as any program sees it through kbx.h.
#pragma once

#include <kbx.h>

#include <string>

namespace bench {

class Infobase {
 public:
  explicit Infobase(const std::string& path);
  Infobase(const Infobase&) = delete;
  ~Infobase();

  size_t Count(const std::string& query);

 private:
  SessionHandle* session_ = nullptr;
  VirezuduHandle* infobase_ = nullptr;
};

}  // namespace bench
