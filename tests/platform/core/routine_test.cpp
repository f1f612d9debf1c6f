/*
 * Checks when coroutines and timed calls owned by a component resume, by starting them and
 * stepping the harness frame by frame at 60 frames a second. The Waiter component's routines
 * record their progress in its fields, which the tests read between steps. Other tests use small
 * local components or collect letters in a string to show order. They cover game time against real
 * time, waiting for another routine, cancelling, and the end of a routine with its owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/objects.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/world.h"
#include "support/harness.h"

using namespace engine;

namespace {

struct Waiter : Component {
  int gameDone = 0, realDone = 0, steps = 0, childSteps = 0, fired = 0;
  bool endOfFrameSeen = false;
  Routine WaitGame() {
    co_await WaitForSeconds(1.f);
    ++gameDone;
  }
  Routine WaitReal() {
    co_await WaitForSecondsRealtime(1.f);
    ++realDone;
  }
  Routine Forever() {
    while (true) {
      ++steps;
      co_await NextFrame();
    }
  }
  Routine Child() {
    for (int i = 0; i < 3; ++i) {
      ++childSteps;
      co_await NextFrame();
    }
  }
  Routine Parent() {
    // Resumes only after Child has ended, so steps becomes 103 if all three child steps ran and
    // would be lower if the parent went on early.
    co_await Child();
    steps = 100 + childSteps;
  }
  Routine AtEnd() {
    co_await EndOfFrame();
    endOfFrameSeen = true;
  }
  void Tick() { ++fired; }
};

struct Routines : ::testing::Test {
  cstest::Harness h;
  // Members are initialised in the order declared, so the harness h exists before this object is
  // created.
  Waiter* w = GameObject::Create("w")->AddComponent<Waiter>();
};

TEST_F(Routines, GameTimeWaitFreezesWithTheClockRealTimeWaitDoesNot) {
  Time::timeScale = 0;
  w->StartRoutine(w->WaitGame());
  w->StartRoutine(w->WaitReal());
  h.seconds(2);
  EXPECT_EQ(w->gameDone, 0);
  EXPECT_EQ(w->realDone, 1);
  Time::timeScale = 1;
  // 0.9 s is 54 frames, counted from when the clock runs again; the six frames of the next 0.1 s
  // complete the 60.
  h.seconds(0.9);
  EXPECT_EQ(w->gameDone, 0);
  h.seconds(0.1);
  EXPECT_EQ(w->gameDone, 1) << "1 s of game time is exactly 60 frames of 1/60 s";
}

TEST_F(Routines, RoutineEndsWithDeactivationAndDestruction) {
  w->StartRoutine(w->Forever());
  EXPECT_EQ(w->steps, 1) << "runs at once up to its first wait";
  h.frame(3);
  EXPECT_EQ(w->steps, 4);
  w->gameObject()->SetActive(false);
  // No frame passes between the two calls, so it is the deactivation itself that ends the routine.
  w->gameObject()->SetActive(true);
  h.frame(3);
  EXPECT_EQ(w->steps, 4) << "deactivation stops the routine for good";
  w->StartRoutine(w->Forever());
  Destroy(w->gameObject());
  h.frame(3);
  // The object w pointed to is destroyed by now, so the check asks the scheduler and does not read
  // a field through w.
  EXPECT_EQ(World::get().routines().runningCount(), 0u);
}

TEST_F(Routines, AwaitingAnotherRoutineWaitsForItsEnd) {
  w->StartRoutine(w->Parent());
  EXPECT_EQ(w->childSteps, 1);
  h.frame(2);
  EXPECT_EQ(w->childSteps, 3);
  EXPECT_EQ(w->steps, 0);
  // Child waits once more after its third step, so it ends a frame after childSteps reaches 3, and
  // only then can the parent go on.
  h.frame(3);
  EXPECT_EQ(w->steps, 103);
}

TEST_F(Routines, StopRoutineAndEndOfFrame) {
  RoutineId id = w->StartRoutine(w->Forever());
  h.frame();
  w->StopRoutine(id);
  h.frame(2);
  // One step came from starting the routine and one from the single frame before the stop.
  EXPECT_EQ(w->steps, 2);
  w->StartRoutine(w->AtEnd());
  EXPECT_FALSE(w->endOfFrameSeen);
  h.frame();
  EXPECT_TRUE(w->endOfFrameSeen);
}

TEST_F(Routines, InvokeRepeatingFiresEightTimesASecondAndNeverWhilePaused) {
  // The period is 7.5 frames, so calls land on frames 8, 15, 23, 30, 38, 45, 53 and 60. Counting
  // each period from the frame that last fired would space them 8 frames apart and give only
  // seven.
  w->InvokeRepeating(&Waiter::Tick, 0.125f, 0.125f);
  h.seconds(1);
  EXPECT_EQ(w->fired, 8);
  Time::timeScale = 0;
  h.seconds(1);
  EXPECT_EQ(w->fired, 8);
  Time::timeScale = 1;
  // A paused clock holds the call back but leaves it scheduled.
  EXPECT_TRUE(w->IsInvoking(&Waiter::Tick));
  w->CancelInvoke(&Waiter::Tick);
  h.seconds(1);
  EXPECT_EQ(w->fired, 8);
  w->Invoke(&Waiter::Tick, 0.5f);
  // The call is due after 30 frames: 0.45 s is 27 of them and the next 0.1 s brings the total to
  // 33.
  h.seconds(0.45);
  EXPECT_EQ(w->fired, 8);
  h.seconds(0.1);
  EXPECT_EQ(w->fired, 9);
  w->Invoke([this] { w->fired += 10; }, 0.1f);
  Destroy(w->gameObject());
  h.seconds(0.5);  // the owner went first: the call never runs
}

// A frame looks at the routines only when one is polled or a timed wait is due: every way a
// wait comes about must still wake it on time.
TEST_F(Routines, TimedWaitsWakeOnTimeWhenNothingIsPolled) {
  struct Chain : Component {
    std::vector<std::string> log;
    // The name is taken by value because a coroutine keeps its parameters in its own frame; a
    // reference to the caller's temporary would dangle after the first wait.
    Routine Nap(float s, std::string name) {
      co_await WaitForSeconds(s);
      log.push_back(name);
    }
    Routine Outer() {
      co_await Nap(0.5f, "child");  // the child's end wakes the parent
      log.push_back("parent");
      StartRoutine(Nap(0.25f, "started by a routine"));
      co_await WaitForSecondsRealtime(1.f);
      log.push_back("real");
    }
  };
  auto* c = GameObject::Create("c")->AddComponent<Chain>();
  c->StartRoutine(c->Outer());
  h.frame(29);
  EXPECT_TRUE(c->log.empty());
  h.frame();  // 0.5 s
  EXPECT_EQ(c->log, (std::vector<std::string>{"child"}));
  // The parent resumes one frame after its child ends, at frame 31, and both later waits count
  // from there.
  h.frame();
  EXPECT_EQ(c->log, (std::vector<std::string>{"child", "parent"}));
  h.frame(15);  // 0.25 s after the parent went on
  EXPECT_EQ(c->log.size(), 3u);
  // The nap ended at frame 46 and these bring the count to 90; the real-time wait is due at 31 +
  // 60 = 91.
  h.frame(44);
  EXPECT_EQ(c->log.size(), 3u);
  h.frame();  // 1 s of real time after the parent went on
  EXPECT_EQ(c->log.back(), "real");
}

TEST_F(Routines, TimedCallsDueTogetherRunInTheOrderMadeAndCallsMadeByOneRunNextFrame) {
  std::string order;
  w->Invoke([&] {
    order += 'a';
    w->Invoke([&] { order += 'c'; }, 0.f);
  }, 0.1f);
  w->Invoke([&] { order += 'b'; }, 0.1f);
  w->Invoke([&] { order += 'x'; }, 0.1f);
  // Without an argument this drops all three pending calls of the component, so the nested call
  // for 'c' is never made either.
  w->CancelInvoke();
  w->Invoke([&] { order += 'a'; }, 0.1f);
  w->Invoke([&] { order += 'b'; }, 0.1f);
  h.frame(6);
  EXPECT_EQ(order, "ab") << "the cancelled calls never run";
  order.clear();
  w->Invoke([&] {
    order += '1';
    // A call made with no delay from inside another waits for the next frame; run in the same
    // pass, a call that renews itself would never let the frame end.
    w->Invoke([&] { order += '3'; }, 0.f);
  }, 0.1f);
  w->Invoke([&] { order += '2'; }, 0.1f);
  h.frame(6);
  EXPECT_EQ(order, "12");
  h.frame();
  EXPECT_EQ(order, "123");
}

TEST_F(Routines, WaitUntilAndWhile) {
  bool flag = false;
  int hits = 0;
  struct Poll : Component {
    // The routine takes pointers because the test changes flag after the start and must see hits
    // change. Both are locals of the test, and the routine ends before they go out of scope.
    Routine Run(bool* f, int* n) {
      co_await WaitUntil([f] { return *f; });
      ++*n;
      co_await WaitWhile([f] { return *f; });
      ++*n;
    }
  };
  auto* p = GameObject::Create("p")->AddComponent<Poll>();
  p->StartRoutine(p->Run(&flag, &hits));
  h.frame(3);
  EXPECT_EQ(hits, 0);
  flag = true;
  // One hit and not two: the second wait begins while flag is still true, so it holds.
  h.frame();
  EXPECT_EQ(hits, 1);
  flag = false;
  h.frame();
  EXPECT_EQ(hits, 2);
}

}  // namespace
