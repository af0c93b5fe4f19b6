// The gateway's way to the infobases: one session of the client library, used by one thread at a
// time.
#pragma once

#include <kbx.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::gateway {

// Held around every call into the client library, and never while writing to or reading from the
// pipe: a stalled client must not stop the others. So a page is first read, and then written.
class [[nodiscard]] ClientLock {
 public:
  ClientLock() : guard_(mutex_) {}

 private:
  static inline std::recursive_mutex mutex_;
  std::lock_guard<std::recursive_mutex> guard_;
};

// Starts the library and logs in as its guest. Answers the library's text when that fails.
std::optional<std::string> LogInAsGuest();
void LogOutGuest();
// Null when there is none.
SessionHandle* GuestSession();

// Names the page that a request asks for while it lives, so that the client failures which the
// request raises say where they happened: "At guide/doc/{@9}."
class [[nodiscard]] FailurePlace {
 public:
  explicit FailurePlace(std::string words);
  FailurePlace(const FailurePlace&) = delete;
  ~FailurePlace();

 private:
  friend void Require(KbxStatus status, int line, std::string_view preface);

  std::string words_;
  const FailurePlace* outer_;
};

// Raises a request error with the library's text, after `preface` and followed by the page's
// place, unless `status` is STATUS_OK. The ClientLock must still be held.
void Require(KbxStatus status, int line, std::string_view preface = {});

// A record of kbx.h that is empty but for its size.
template <typename Record>
constexpr Record Sized() {
  Record record = {};
  record.size = sizeof record;
  return record;
}

// The four numbers of an address such as "{1,0,0,0}". Those that are missing are 0.
RecordId ParseIdentifier(std::string_view text);

}  // namespace kestrune::gateway
