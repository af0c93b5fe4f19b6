// An infobase with something of everything that a file can hold: every record type, trees of
// several levels, chains of many blocks, compressed resources, and content of every kind.
#pragma once

#include <string>
#include <vector>

#include "tests/client/support/client_test.h"

namespace kestrune::test {

// Every kind of query, each with hits in that infobase.
extern const std::vector<const char*> RICH_QUERIES;

// The shadow has changes of its own, and has yet to be reconciled with the master's latest.
void MakeRichInfobase(const std::string& master_path, const std::string& shadow_path);

// Writes content of every kind into an open record. It goes on after a failure, and answers it.
KbxStatus WriteRichContent(VirezuduHandle* infobase, RecordHandle* record, uint32_t seed);

}  // namespace kestrune::test
