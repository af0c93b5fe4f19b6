#include "platform/system/module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <filesystem>

#include "platform/system/ascii.h"

namespace kestrune::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> LibraryFileName(std::string_view name) {
  constexpr std::string_view SUFFIX = ".dll";
  std::string stem = ToLowerAscii(name);
  if (!stem.ends_with(SUFFIX)) return std::nullopt;
  stem.resize(stem.size() - SUFFIX.size());
  if (!std::ranges::all_of(stem, IsAsciiLetterOrDigit)) return std::nullopt;
  return "lib" + stem + ".so";
}

std::string FindOwnModule() {
  Dl_info info;
  link_map* map = nullptr;
  const bool in_library = dladdr1(reinterpret_cast<void*>(&FindOwnModule), &info,
                                  reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
                          map->l_name[0] != '\0';
  std::error_code ignored;
  return fs::weakly_canonical(in_library ? map->l_name : "/proc/self/exe", ignored);
}

}  // namespace

std::optional<Module> Module::Load(std::string_view name) {
  const auto file_name = LibraryFileName(name);
  if (!file_name) return std::nullopt;
  const fs::path folder = fs::path(OwnModulePath()).parent_path();
  for (const fs::path& path : {folder / *file_name, folder / "../lib" / *file_name}) {
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return Module(handle);
  }
  return std::nullopt;
}

std::optional<ByteView> Module::Resource(const std::string& name) const {
  const auto* resource = static_cast<const DataResource*>(Symbol(name));
  if (resource == nullptr) return std::nullopt;
  return ByteView(resource->bytes, resource->size);
}

void* Module::Symbol(const std::string& name) const { return dlsym(handle_.get(), name.c_str()); }

void Module::Unloader::operator()(void* handle) const { dlclose(handle); }

std::string OwnModulePath() {
  static const std::string path = FindOwnModule();
  return path;
}

}  // namespace kestrune::platform
