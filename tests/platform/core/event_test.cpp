/*
 * Checks how an Event<int> copes when its handlers change: removal during a dispatch, removal by
 * Subscription, a destroyed owner, and adds made while dispatching.
 */
#include <gtest/gtest.h>

#include "platform/core/event.h"
#include "platform/core/objects.h"
#include "support/harness.h"

using namespace engine;

namespace {

struct Listener : Component {
  // Sums the values received, not the calls, so the total shows which dispatches arrived.
  int hits = 0;
  Event<int>* source = nullptr;
  Listener* other = nullptr;
  void OnValue(int v) { hits += v; }
  // Removes itself and `other` from the event being dispatched.
  void RemoveBoth(int v) {
    hits += v;
    source->Remove(this, &Listener::RemoveBoth);
    if (other) source->Remove(other, &Listener::OnValue);
  }
};

TEST(Events, HandlerRemovingItselfAndAnotherDuringDispatch) {
  cstest::Harness h;
  Event<int> e;
  auto* a = GameObject::Create("a")->AddComponent<Listener>();
  auto* b = GameObject::Create("b")->AddComponent<Listener>();
  a->source = &e;
  a->other = b;
  e.Add(a, &Listener::RemoveBoth);
  e.Add(b, &Listener::OnValue);
  int closure = 0;
  Subscription s = e.Add([&](int v) { closure += v; });
  e.Invoke(1);
  // b was removed before its turn: it is not called, even in this dispatch.
  EXPECT_EQ(a->hits, 1);
  EXPECT_EQ(b->hits, 0);
  EXPECT_EQ(closure, 1);
  // Only the closure is still registered: it goes from 1 to 3 while a stays at 1.
  e.Invoke(2);
  EXPECT_EQ(a->hits, 1);
  EXPECT_EQ(closure, 3);
  e.Remove(s);
  e.Invoke(5);
  EXPECT_EQ(closure, 3);
  EXPECT_TRUE(e.empty());
}

TEST(Events, HandlersOfDestroyedOwnersAreDroppedAndAddsWaitForNextDispatch) {
  cstest::Harness h;
  Event<int> e;
  auto* a = GameObject::Create("a")->AddComponent<Listener>();
  e.Add(a, &Listener::OnValue);
  int late = 0;
  e.Add([&](int) { e.Add([&](int) { ++late; }); });
  DestroyImmediate(a->gameObject());
  // The destroyed owner's handler is gone before any Invoke; the ownerless lambda remains.
  EXPECT_EQ(e.size(), 1u);
  e.Invoke(1);
  EXPECT_EQ(late, 0);
  // Runs the handler added by the first dispatch; the one added during this dispatch waits, so
  // late is 1, not 2.
  e.Invoke(1);
  EXPECT_EQ(late, 1);
}

}  // namespace
