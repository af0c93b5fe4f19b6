// Ordered start-up and shut-down of modules. A module registers a static node on a chain from a
// static initialiser; the program runs the chain. Header-only: the gateway compiles it as well.
#pragma once

namespace kestrune::engine {

// What an init function answers. Any other value lets the chain go on without marking the node.
inline constexpr int INIT_FAILED = 0;
inline constexpr int INIT_SUCCEEDED = 1;

using InitFunction = int (*)();
using TermFunction = void (*)();

enum class InitOrder { FIRST, EARLY, AFTER_NODE, LAST };

struct InitNode {
  InitNode* next = nullptr;
  InitNode* previous = nullptr;
  InitFunction init = nullptr;
  TermFunction term = nullptr;
  InitOrder order = InitOrder::EARLY;
  InitNode* prerequisite = nullptr;  // With AFTER_NODE: the node that must run before this one.
  bool placed = false;               // It stands where its order wants it.
  bool done = false;                 // Its init succeeded.
};

struct InitChain {
  InitNode* first = nullptr;
  InitNode* reached = nullptr;  // The last node that succeeded; the term walk starts here.
};

namespace init_chain_detail {

// Links the run of nodes from `head` to `tail` in behind `place`, or at the front if that is null.
inline void LinkAfter(InitChain& chain, InitNode* place, InitNode& head, InitNode& tail) {
  InitNode*& link = place ? place->next : chain.first;
  head.previous = place;
  tail.next = link;
  if (link) link->previous = &tail;
  link = &head;
}

inline void Unlink(InitChain& chain, InitNode& head, InitNode& tail) {
  (head.previous ? head.previous->next : chain.first) = tail.next;
  if (tail.next) tail.next->previous = head.previous;
}

// The node behind which a new one of this order goes.
inline InitNode* PlaceFor(const InitChain& chain, InitOrder order) {
  InitNode* place = order == InitOrder::FIRST ? nullptr : chain.first;
  if (place && place->order > order) return nullptr;
  while (place && place->next && (order == InitOrder::LAST || place->next->order < order)) {
    place = place->next;
  }
  return place;
}

// Moves each dependent node behind its prerequisite, taking along those already placed behind it.
inline void PlaceDependents(InitChain& chain) {
  for (InitNode* node = chain.first; node;) {
    InitNode* following = node->next;
    if (!node->placed && node->prerequisite->order >= InitOrder::AFTER_NODE) {
      InitNode* tail = node;
      while (tail->next && tail->next->placed && tail->next->order != InitOrder::LAST &&
             tail->next != node->prerequisite) {
        tail = tail->next;
      }
      following = tail->next;
      Unlink(chain, *node, *tail);
      LinkAfter(chain, node->prerequisite, *node, *tail);
    }
    node->placed = true;
    node = following;
  }
}

}  // namespace init_chain_detail

// `init` and `term` may be null.
inline InitNode& RegisterInitNode(InitNode& node, InitChain& chain, InitFunction init,
                                  TermFunction term, InitOrder order) {
  node = {.init = init, .term = term, .order = order, .placed = order != InitOrder::AFTER_NODE};
  init_chain_detail::LinkAfter(chain, init_chain_detail::PlaceFor(chain, order), node, node);
  return node;
}

inline InitNode& RegisterInitNode(InitNode& node, InitChain& chain, InitFunction init,
                                  TermFunction term, InitNode& prerequisite) {
  RegisterInitNode(node, chain, init, term, InitOrder::AFTER_NODE).prerequisite = &prerequisite;
  return node;
}

// Runs the inits that have not succeeded yet, in order, until one fails. Answers the last result.
inline int RunInitChain(InitChain& chain) {
  init_chain_detail::PlaceDependents(chain);
  int result = INIT_SUCCEEDED;
  for (InitNode* node = chain.reached ? chain.reached->next : chain.first;
       node && result != INIT_FAILED; node = node->next) {
    if (node->init) result = node->init();
    if (!node->init || result == INIT_SUCCEEDED) {
      node->done = true;
      chain.reached = node;
    }
  }
  return result;
}

// Runs the terms backwards from the last node that succeeded. The chain can then be run afresh.
inline void RunTermChain(InitChain& chain) {
  for (; chain.reached; chain.reached = chain.reached->previous) {
    if (chain.reached->term) chain.reached->term();
    chain.reached->done = false;
  }
}

}  // namespace kestrune::engine
