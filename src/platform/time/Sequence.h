// Deferred sequences: C++20 coroutines that wait between steps, run by the frame scheduler.
#pragma once
#include <coroutine>
#include <deque>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sky {

/// What a suspended sequence is waiting for.
enum class WaitKind { None, Seconds, UnscaledSeconds, NextFrame, EndOfFrame, Until, Child };

/// A deferred sequence. Write it as a coroutine returning Sequence; start it with Component::startSequence.
class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    WaitKind kind = WaitKind::None;
    double until = 0;
    int64_t fromFrame = 0;
    std::function<bool()> condition;
    std::coroutine_handle<promise_type> child;   // a nested sequence being awaited
    std::coroutine_handle<promise_type> parent;  // the sequence awaiting this one
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  /// Gives up ownership of the coroutine frame.
  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a sequence runs it as a nested step of the awaiting one.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  bool await_suspend(Handle awaiting);
  void await_resume();

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// Awaitable that suspends a sequence for a number of seconds of scaled or unscaled time.
struct WaitSeconds {
  float seconds;
  bool unscaled;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

/// Awaitable that suspends a sequence until a later frame, the end of the frame, or a condition.
struct WaitFor {
  WaitKind kind;
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

/// Wait `seconds` of game time (at least one frame).
inline WaitSeconds wait(float seconds) { return {seconds, false}; }
/// Wait `seconds` of real time, unaffected by the time scale.
inline WaitSeconds waitUnscaled(float seconds) { return {seconds, true}; }
/// Resume in the next frame.
inline WaitFor nextFrame() { return {WaitKind::NextFrame, {}}; }
/// Resume at the end of this frame.
inline WaitFor endOfFrame() { return {WaitKind::EndOfFrame, {}}; }
/// Resume in the first frame in which `condition` holds.
inline WaitFor waitUntil(std::function<bool()> condition) { return {WaitKind::Until, std::move(condition)}; }

/// Identifies a running sequence; 0 is none.
using SequenceId = uint64_t;

/// Runs the sequences of all components, resuming each when what it waits for has come.
class SequenceScheduler {
 public:
  /// Called with the owner and the error when a sequence step throws.
  using ErrorHandler = std::function<void(const void* owner, std::exception_ptr)>;

  SequenceScheduler();
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  /// Starts `seq` for `owner`: it runs at once up to its first wait. Returns 0 when it finished at once.
  SequenceId start(const void* owner, Sequence seq);
  /// Stops one sequence.
  void stop(SequenceId id);
  /// Stops every sequence of `owner`.
  void stopOwnedBy(const void* owner);
  /// Whether the sequence is still running.
  bool running(SequenceId id) const;
  /// Resumes the sequences waiting on time, frames or conditions (once per frame).
  void resumeFrame();
  /// Resumes the sequences waiting for the end of the frame.
  void resumeEndOfFrame();
  /// Number of running sequences.
  size_t count() const;
  void setErrorHandler(ErrorHandler h) { onError_ = std::move(h); }

 private:
  struct Entry {
    SequenceId id;
    const void* owner;
    Sequence::Handle root;
    bool stopped = false;
    bool running = false;
    uint64_t ticket = 0;  // of its current filing; 0 when filed nowhere
    bool timed = false;   // its current filing is in a time queue
    bool inUse = true;    // false while its slot is free
    uint32_t slot = 0;
  };
  struct Timed {
    double until;
    SequenceId id;  // breaks ties: the earlier started first
    uint64_t ticket;
    uint32_t slot;
  };
  struct Waiting {
    uint64_t ticket;
    uint32_t slot;
  };
  struct Later {
    bool operator()(const Timed& a, const Timed& b) const { return a.until != b.until ? a.until > b.until : a.id > b.id; }
  };
  // Filings by due time. Most waits are filed in due order (the same wait again and again), so
  // those queue up in a run that is read from the front; the rest go to a heap.
  struct TimeQueue {
    std::vector<Timed> run;  // due times never decrease; read from `head`
    size_t head = 0;
    std::vector<Timed> heap;  // soonest first
    void push(const Timed& t);
    bool empty() const { return head == run.size() && heap.empty(); }
    /// Takes the soonest filing into `out` when it is due by `limit`.
    bool popBy(double limit, Timed& out);
    size_t size() const { return run.size() - head + heap.size(); }
    template <class Keep>
    void prune(Keep keep);
  };
  bool step(Entry& e);  // resume the innermost waiting step; true when the whole sequence ended
  void resumeWaiting(bool endOfFrame);
  void enqueue(Entry& e);  // files the entry under what its innermost step waits for
  void markStopped(Entry& e);
  void sweep();
  Entry* live(uint32_t slot, uint64_t ticket) const;
  Entry* find(SequenceId id) const;
  void popDue(TimeQueue& queue, double now, int64_t frame, std::vector<Entry*>& due);
  void pruneHeaps();

  // Entries live in slots that are reused, never freed while the scheduler lives, so a filing can
  // name its slot and be checked by its ticket. Side by side in blocks, and never moved when more
  // are added (a step may start sequences while others wait to be resumed).
  std::deque<Entry> slots_;
  std::vector<uint32_t> freeSlots_;
  std::unordered_map<SequenceId, uint32_t> slotOf_;
  std::unordered_map<const void*, std::vector<SequenceId>> byOwner_;
  // What each waits for: time queues ordered by due time, and the frame, end-of-frame and
  // condition lists. An entry filed again gets a new ticket, so an old filing is skipped.
  TimeQueue scaled_, unscaled_;
  std::vector<Waiting> nextFrame_, endOfFrame_, polled_;
  std::vector<uint32_t> stopped_;    // slots to free at the next sweep
  std::vector<Entry*> due_;          // scratch of resumeWaiting
  size_t staleTimed_ = 0;            // heap filings of entries no longer waiting on them
  size_t running_ = 0;               // entries not stopped
  uint64_t nextTicket_ = 1;
  SequenceId nextId_ = 1;
  ErrorHandler onError_;
  int depth_ = 0;
};

}  // namespace sky
