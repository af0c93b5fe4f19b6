// The exports that work on the text of a query.
#include <kbx.h>

#include <string_view>

#include "client/core/virezudu_handle.h"
#include "client/query/encoded_query.h"
#include "client/query/query_literals.h"
#include "client/query/query_prompt.h"

using namespace kestrune::client;

namespace {

// The check must come before the conversion, which reads the text up to its NUL.
std::string_view CheckedText(const char* text) {
  CheckArgument(text != nullptr);
  return text;
}

// Null is accepted for an empty text. The text needs no NUL, as its length is given.
std::string_view CheckedText(const char* text, uint32_t length) {
  CheckArgument(text != nullptr || length == 0);
  return {text, length};
}

// A NUL follows the text where there is room for it.
void CopyOut(std::string_view text, char* buffer, uint32_t size, uint32_t* length) {
  CheckArgument(buffer != nullptr);
  // A text that doesn't fit fails before anything is written, rather than being cut short.
  if (text.size() > size) Fail(CLIENT_ERR_NO_MEMORY);
  // With "abcde" and a size of 5, all five bytes are used and no NUL is written; with a size of 6,
  // the NUL goes to offset 5. The caller has to rely on the length.
  if (text.copy(buffer, size) < size) buffer[text.size()] = '\0';
  if (length != nullptr) *length = static_cast<uint32_t>(text.size());
}

void CopyOutTerminated(std::string_view text, char* buffer, uint32_t size) {
  // One byte is kept for the NUL, so a size of 0 fails even for an empty text, and CopyOut is sure
  // to find room.
  if (text.size() >= size) Fail(CLIENT_ERR_NO_MEMORY);
  CopyOut(text, buffer, size, nullptr);
}

}  // namespace

KbxStatus Kbx_EncodeQuery(VirezuduHandle* infobase, const char* query, char* buffer,
                          uint32_t size) {
  return Guarded([&] {
    // The view refers to a temporary string, which lives until the copy is done.
    CopyOutTerminated(EncodeQuery(*infobase->catalog, CheckedText(query)), buffer, size);
  });
}

KbxStatus Kbx_DecodeQuery(VirezuduHandle* infobase, const char* encoded, char* buffer,
                          uint32_t size) {
  return Guarded([&] {
    CopyOutTerminated(DecodeQuery(*infobase->catalog, CheckedText(encoded)), buffer, size);
  });
}

KbxStatus Kbx_InsertQueryLiterals(const char* source, uint32_t source_length, char* destination,
                                  uint32_t size, uint32_t* length, int is_name, int force) {
  return Guarded([&] {
    // The result is complete in a string of its own before the first byte is copied, so source and
    // destination may overlap.
    CopyOut(InsertQueryLiterals(CheckedText(source, source_length), is_name, force), destination,
            size, length);
  });
}

KbxStatus Kbx_RemoveQueryLiterals(const char* source, uint32_t source_length, char* destination,
                                  uint32_t size, uint32_t* length, int escape_wildcards) {
  return Guarded([&] {
    CopyOut(RemoveQueryLiterals(CheckedText(source, source_length), escape_wildcards), destination,
            size, length);
  });
}

KbxStatus Kbx_ParseQueryInfo(VirezuduHandle* infobase, const char* query, uint32_t cursor,
                             QueryPromptInfo* info) {
  return Guarded([&] {
    // The result is assigned only when parsing has returned, so a failure leaves `info` as it was.
    CheckArgument(info != nullptr);
    *info = ParseQueryInfo(*infobase->catalog, CheckedText(query), cursor);
  });
}
