// The 16-byte ID by which an infobase is known in the lookup databases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/protocol/virezudu_requests.h"
#include "engine/storage/files/file_identity.h"

namespace kestrune::engine {

uint32_t ElfHashString(std::string_view text);
uint16_t Crc16String(std::string_view text);

// The version word of a file format number; 0 for an unknown one.
uint16_t FormatVersion(uint16_t format_number);

// Older files drew their identity from so small a range that the title has to tell them apart.
bool IdHoldsTitle(FileIdentity identity, uint16_t format_version);

protocol::VirezuduId MakeVirezuduId(FileIdentity identity, uint16_t format_version,
                                    std::string_view title);

// 32 hexadecimal digits, the last word first.
std::string FormatVirezuduId(const protocol::VirezuduId& id);
std::optional<protocol::VirezuduId> ParseVirezuduId(std::string_view text);

// A pattern that matches the text of `id` whatever the title.
std::string PatternOfAnyTitle(const protocol::VirezuduId& id);

}  // namespace kestrune::engine
