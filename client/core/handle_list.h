// The lists by which a session or an infobase knows the handles that were made in it.
#pragma once

#include "client/core/heap_pool.h"

namespace kestrune::client {

// A place in a ring. It leaves the ring when it is destroyed.
class ListLink {
 public:
  ListLink() = default;
  ListLink(const ListLink&) = delete;
  ~ListLink() { ListUnlink(); }

  void ListInsertAfter(ListLink& place) {
    previous_ = &place;
    next_ = place.next_;
    previous_->next_ = next_->previous_ = this;
  }

  void ListUnlink() {
    previous_->next_ = next_;
    next_->previous_ = previous_;
    previous_ = next_ = this;
  }

 private:
  template <typename Handle>
  friend class HandleList;

  ListLink* next_ = this;
  ListLink* previous_ = this;
};

// The base of the handles that callers hold. Deleting one takes it off its list.
struct ListedHandle : ListLink, PoolObject {};

// Does not own its handles, and never allocates.
template <typename Handle>
class HandleList {
 public:
  void Append(Handle& handle) { handle.ListInsertAfter(*ends_.previous_); }
  void Prepend(Handle& handle) { handle.ListInsertAfter(ends_); }

  // Null at the end.
  Handle* First() const { return After(ends_); }
  Handle* After(const ListLink& link) const {
    return link.next_ == &ends_ ? nullptr : static_cast<Handle*>(link.next_);
  }

  template <typename Predicate>
  Handle* Find(Predicate matches) const {
    Handle* handle = First();
    while (handle != nullptr && !matches(*handle)) handle = After(*handle);
    return handle;
  }

  // Empties the list with the export that frees a handle.
  template <typename Close>
  void CloseAll(Close close) {
    while (Handle* handle = First()) close(handle);
  }

 private:
  ListLink ends_;
};

}  // namespace kestrune::client
