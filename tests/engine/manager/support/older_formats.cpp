#include "tests/engine/manager/support/older_formats.h"

#include "engine/storage/files/paged_file.h"

namespace kestrune::test {

void WriteOlderHeader(const std::string& path, const OlderFormat& format, engine::FileKind kind) {
  engine::PagedFile().Open(path, engine::OPEN_CREATE,
                           {.kind = kind,
                            .tag = FILE_KIND,
                            .creation_values = {3, 11, format.wide_ids},
                            .scramble_mode = format.scramble_mode,
                            .format = format.number,
                            .identity = format.identity});
}

}  // namespace kestrune::test
