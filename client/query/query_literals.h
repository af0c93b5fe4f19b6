// Single quotes, which make a query take a word or a name as it stands.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::client {

// Quotes `text` if the parser would otherwise read more into it, or if forced.
std::string InsertQueryLiterals(std::string_view text, bool is_name, bool force);

// Text that doesn't begin with a quote is left as it is.
std::string RemoveQueryLiterals(std::string_view text, bool escape_wildcards);

}  // namespace kestrune::client
