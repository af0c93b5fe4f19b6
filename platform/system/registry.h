// The registry: settings that every program of a home shares, kept in its file "registry.ini".
//
//   [HKEY_LOCAL_MACHINE\Software\Kestrune\Server\Cache]
//   Bytes=4194304
//
// A key is a section; the value of each of its subkeys is a line. Names ignore case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::platform {

enum class RegistryRoot { LOCAL_MACHINE, CLASSES_ROOT };

class RegistryKey {
 public:
  RegistryKey(RegistryRoot root, std::string_view path);

  bool Exists() const;
  std::optional<std::string> Read(std::string_view subkey) const;
  // Makes the key when it is missing. False when the registry cannot be written.
  bool Write(std::string_view subkey, std::string_view value) const;

 private:
  std::string section_;
};

}  // namespace kestrune::platform
