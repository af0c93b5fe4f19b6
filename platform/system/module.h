// Libraries loaded at run time, for their functions or their data.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/bytes.h"

namespace kestrune::platform {

// A library offers a data resource by exporting one of these under the resource's name.
struct DataResource {
  const uint8_t* bytes;
  size_t size;
};

class Module {
 public:
  // Loads one of the system's own libraries: "KBXSRV.DLL", in any letter case, is libkbxsrv.so
  // beside the library that asks, or in ../lib beside a program. A name that holds anything but
  // letters and digits before its ".dll" is never looked for.
  static std::optional<Module> Load(std::string_view name);

  // Null when the library does not export `name`.
  template <typename Signature>
  Signature* Function(const std::string& name) const {
    return reinterpret_cast<Signature*>(Symbol(name));
  }

  // The bytes stay valid while the module is loaded.
  std::optional<ByteView> Resource(const std::string& name) const;

 private:
  struct Unloader {
    void operator()(void* handle) const;
  };

  explicit Module(void* handle) : handle_(handle) {}
  void* Symbol(const std::string& name) const;

  std::unique_ptr<void, Unloader> handle_;
};

// The absolute path of the library or program that holds the calling code.
std::string OwnModulePath();

}  // namespace kestrune::platform
