// Infobases of the formats that the engine still serves, though no request creates them.
#pragma once

#include <ostream>

#include "engine/storage/files/file_header.h"
#include "tests/engine/manager/support/engine_fixture.h"

namespace kestrune::test {

struct OlderFormat {
  uint16_t number;
  bool wide_ids = false;
  engine::ScrambleMode scramble_mode = engine::ScrambleMode::B;
  engine::FileIdentity identity = {7, 12345};  // So small that the ID holds the title.

  friend std::ostream& operator<<(std::ostream& out, const OlderFormat& format) {
    return out << "Format" << format.number << (format.wide_ids ? "Wide" : "");
  }
};

inline constexpr OlderFormat OLDER_FORMATS[] = {
    {10, false, engine::ScrambleMode::A}, {14}, {15}, {15, true, engine::ScrambleMode::A}};

// Writes a bare header at `path`. The request that then creates an infobase or a shadow there keeps
// it, and fills the file in its format.
void WriteOlderHeader(const std::string& path, const OlderFormat& format,
                      engine::FileKind kind = engine::FileKind::INFOBASE);

inline Infobase CreateOlder(const TestEngine& engine, const std::string& name,
                            const OlderFormat& format) {
  WriteOlderHeader(engine.Path(name), format);
  return engine.Create(name);
}

}  // namespace kestrune::test
