// What a request answers: a result, and on success perhaps a status in the block's header.
#pragma once

#include <stdint.h>

namespace kestrune::protocol {

// The results that callers act on. Every other negative value is a failure too.
constexpr int16_t FE_OK = 0;
constexpr int16_t FE_ERROR_INTERNAL = -1;  // An impossible argument, such as a hit beyond its set.
constexpr int16_t FE_ERROR_CLAIMED = -4;   // Another connection is changing the object.
constexpr int16_t FE_ERROR_EXISTS = -5;
constexpr int16_t FE_ERROR_NO_RECORD = -6;
constexpr int16_t FE_ERROR_DAMAGED = -10;
constexpr int16_t FE_ERROR_NO_ROOM = -12;  // Out of memory, pages or open infobases.
constexpr int16_t FE_ERROR_NO_FILE = -100;
constexpr int16_t FE_ERROR_NOT_SUPPORTED = -112;  // At all, or at this transaction depth.
constexpr int16_t FE_ERROR_NO_WRITE_ACCESS = -116;
constexpr int16_t FE_ERROR_NOT_FOUND = -121;
constexpr int16_t FE_ERROR_NO_ENGINE = -124;  // The engine library could not be loaded.
constexpr int16_t FE_ERROR_CHANGED = -126;    // A stream's data changed under its reader.
constexpr int16_t FE_ERROR_NO_MASTER = -127;
constexpr int16_t FE_ERROR_ACCESS_DENIED = -128;
constexpr int16_t FE_ERROR_INTERFACE_VERSION = -135;
constexpr int16_t FE_ERROR_OLD_MASTER = -136;
constexpr int16_t FE_ERROR_FILE_SHARED = -143;  // The request needs the file to itself.
constexpr int16_t FE_ERROR_RESTART = -16000;    // The file changed under the request.

// Remarks on a success.
constexpr uint16_t FE_STATUS_RECONCILE_NEEDED = 0xC000;  // The opened shadow's master has changed.
constexpr uint16_t FE_STATUS_RECORD_MARKED = 0xBFFF;     // A reconcile left the record marked.
constexpr uint16_t FE_STATUS_GUEST_ACCESS = 0xBFFE;      // Guest stood in for an unknown user.

}  // namespace kestrune::protocol
