// An intrusive circular list: it neither owns nor allocates its nodes.
#pragma once

#include <cstddef>

namespace kestrune::engine {

// The base of whatever goes on a RingList. A node leaves its list when it is destroyed.
class RingNode {
 public:
  RingNode() = default;
  RingNode(const RingNode&) = delete;
  RingNode& operator=(const RingNode&) = delete;
  ~RingNode() { Unlink(); }

  bool IsLinked() const { return next_ != nullptr; }

  void Unlink() {
    if (!IsLinked()) return;
    previous_->next_ = next_;
    next_->previous_ = previous_;
    next_ = previous_ = nullptr;
  }

 private:
  template <typename Node>
  friend class RingList;

  RingNode* next_ = nullptr;
  RingNode* previous_ = nullptr;
};

template <typename Node>
class RingList {
 public:
  RingList() { head_.next_ = head_.previous_ = &head_; }
  ~RingList() { Clear(); }

  bool IsEmpty() const { return head_.next_ == &head_; }

  // Null when the list is empty.
  Node* First() const { return IsEmpty() ? nullptr : static_cast<Node*>(head_.next_); }

  // A node that is on a list leaves it first.
  void Append(Node& node) {
    RingNode& added = node;
    added.Unlink();
    added.previous_ = head_.previous_;
    added.next_ = &head_;
    head_.previous_->next_ = &added;
    head_.previous_ = &added;
  }

  void Clear() {
    while (!IsEmpty()) head_.next_->Unlink();
  }

  // The first node that passes `test`, or null. `test` may unlink or destroy its own node.
  template <typename Test>
  Node* FindFirst(Test test) const {
    for (RingNode *node = head_.next_, *next; node != &head_; node = next) {
      next = node->next_;
      if (test(static_cast<Node&>(*node))) return static_cast<Node*>(node);
    }
    return nullptr;
  }

  // Returns the number of nodes visited. `visit` may unlink or destroy its own node.
  template <typename Visit>
  size_t ForEach(Visit visit) const {
    size_t count = 0;
    FindFirst([&](Node& node) {
      visit(node);
      ++count;
      return false;
    });
    return count;
  }

  size_t Count() const {
    return ForEach([](Node&) {});
  }

 private:
  RingNode head_;
};

}  // namespace kestrune::engine
