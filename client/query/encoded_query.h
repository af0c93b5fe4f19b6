// The form in which links store a query. It is the text as typed, but for the names of levels
// (mark 1) and of fields and highlighters (mark 2):
//
//   | leading spaces | mark | decimal ID | mark | the name as typed, blanks included | mark |
#pragma once

#include <string>
#include <string_view>

#include "client/core/catalog.h"

namespace kestrune::client {

using EncodedQuery = std::string;

// Ends where the query has a syntax error.
EncodedQuery EncodeQuery(Catalog& catalog, std::string_view query);

// Throws CLIENT_ERR_BAD_ARGUMENT for a mark that begins no such group.
std::string DecodeQuery(Catalog& catalog, std::string_view encoded);

}  // namespace kestrune::client
