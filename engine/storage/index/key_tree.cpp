#include "engine/storage/index/key_tree.h"

#include <array>
#include <bit>
#include <new>
#include <vector>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

// The packed record follows. The struct is packed because a pool's pieces are not aligned.
struct [[gnu::packed]] KeyTree::Node {
  ByteSpan Entry() { return {reinterpret_cast<uint8_t*>(this + 1), size}; }

  // Visits the subtree in order. `visit` may free its node.
  template <typename Visit>
  static void InOrder(Node* node, const Visit& visit) {
    while (node) {
      InOrder(node->left, visit);
      Node* const next = node->right;
      visit(*node);
      node = next;
    }
  }

  static size_t CountOf(Node* subtree) {
    size_t count = 0;
    InOrder(subtree, [&](Node&) { ++count; });
    return count;
  }

  static Node* Balance(std::span<Node* const> sorted) {
    if (sorted.empty()) return nullptr;
    const size_t middle = sorted.size() / 2;
    sorted[middle]->left = Balance(sorted.first(middle));
    sorted[middle]->right = Balance(sorted.subspan(middle + 1));
    return sorted[middle];
  }

  static Node* Rebuilt(Node* subtree) {
    std::vector<Node*> sorted;
    InOrder(subtree, [&](Node& node) { sorted.push_back(&node); });
    return Balance(sorted);
  }

  void Show(TypedRecord& record, StoredForm form, const Callback& callback) {
    record.Unpack(Entry(), form);
    bool changed = false;
    callback(changed);
    if (!changed) return;
    if (record.PackedSize(form) != size) Throw(IMPOSSIBLE_ARGUMENT);
    record.Pack(Entry(), form);
  }

  Node* left;
  Node* right;
  uint32_t size;
};

namespace {

constexpr size_t MAX_LEVELS = 64;

}  // namespace

void KeyTree::Insert(const TypedRecord& record) {
  if (!TryInsert(record)) Raise(Message::ALREADY_EXISTS, Site{376});
}

bool KeyTree::TryInsert(const TypedRecord& record) {
  std::array<Node*, MAX_LEVELS + 1> path;
  size_t levels = 0;
  int order = 0;
  for (Node* node = root_; node; node = order < 0 ? node->left : node->right) {
    order = record.Compare(node->Entry());
    if (order == 0) return false;
    path[levels++] = node;
    if (levels > MAX_LEVELS) {
      StraightenPath(path);
      return TryInsert(record);
    }
  }

  const auto size = static_cast<uint32_t>(record.PackedSize(form_));
  void* memory = allocator_.Allocate(sizeof(Node) + size);
  if (!memory) throw std::bad_alloc();
  Node* added = new (memory) Node{nullptr, nullptr, size};
  record.Pack(added->Entry(), form_);
  if (levels == 0) {
    root_ = added;
  } else if (order < 0) {
    path[levels - 1]->left = added;
  } else {
    path[levels - 1]->right = added;
  }
  ++count_;
  return true;
}

// Rebuilds the smallest subtree on the path that is over twice as high as it need be. Rebuilding
// the whole tree each time would make sorted input quadratic.
void KeyTree::StraightenPath(std::span<Node* const> path) {
  size_t top = path.size() - 1;
  size_t count = Node::CountOf(path[top]);
  while (top > 0 && path.size() - top <= 2 * static_cast<size_t>(std::bit_width(count))) {
    Node* parent = path[top - 1];
    count += 1 + Node::CountOf(parent->left == path[top] ? parent->right : parent->left);
    --top;
  }
  if (top == 0) return Rebuild();

  Node* parent = path[top - 1];
  if (parent->left == path[top]) {
    parent->left = Node::Rebuilt(path[top]);
  } else {
    parent->right = Node::Rebuilt(path[top]);
  }
}

bool KeyTree::FindAndUpdate(TypedRecord& record, const Callback& callback) {
  for (Node* node = root_; node;) {
    const int order = record.Compare(node->Entry());
    if (order == 0) {
      node->Show(record, form_, callback);
      return true;
    }
    node = order < 0 ? node->left : node->right;
  }
  return false;
}

void KeyTree::Walk(TypedRecord& record, const Callback& callback) {
  const uint16_t layer = record.layer;  // The callback may use the record on another layer.
  Node::InOrder(root_, [&](Node& node) {
    record.layer = layer;
    node.Show(record, form_, callback);
  });
}

void KeyTree::Clear() {
  Node::InOrder(root_, [this](Node& node) { allocator_.Free(&node); });
  root_ = nullptr;
  count_ = 0;
}

void KeyTree::Rebuild() { root_ = Node::Rebuilt(root_); }

}  // namespace kestrune::engine
