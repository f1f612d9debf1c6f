// Routines: multi-frame behaviour written as C++20 coroutines.
//
//   Routine Blink() {
//     while (true) { Toggle(); co_await WaitForSecondsRealtime(0.5f); }
//   }
//   StartRoutine(Blink());
//
// A routine runs at once up to its first wait, then is resumed by the frame
// loop (see docs/frame-order.md). It ends with its component's object
// (destroyed or deactivated), with StopRoutine / StopAllRoutines, or by
// returning. `co_await OtherRoutine()` starts the other routine under the
// same owner and waits until it ends.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

struct RoutineEntry;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until, While, Child };

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineEntry* entry = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return static_cast<bool>(h_); }

  // co_await another routine: runs it under the same owner until it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  Handle h_;
};

// Identifies a started routine for StopRoutine; 0 is none.
struct RoutineId {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> pred);
}

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::NextFrame, 0, {}); }
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::EndOfFrame, 0, {}); }
  void await_resume() const noexcept {}
};
// Waits `seconds` of game time (frozen while timeScale is 0).
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::GameSeconds, seconds, {}); }
  void await_resume() const noexcept {}
};
// Waits `seconds` of real time, whatever the game clock does.
struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::RealSeconds, seconds, {}); }
  void await_resume() const noexcept {}
};
// Resumes on the first frame where `pred` is true (checked once per frame).
struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return pred(); }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::Until, 0, std::move(pred)); }
  void await_resume() const noexcept {}
};
// Resumes on the first frame where `pred` is false.
struct WaitWhile {
  std::function<bool()> pred;
  explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return !pred(); }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::While, 0, std::move(pred)); }
  void await_resume() const noexcept {}
};

}  // namespace engine
