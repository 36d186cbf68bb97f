#include "platform/time/Sequence.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/time/Time.h"

namespace sky {

namespace {
void markWaiting(Sequence::promise_type& p, WaitKind kind) {
  p.kind = kind;
  p.fromFrame = Time::clock().frameCount;
}
}  // namespace

bool Sequence::await_suspend(Handle awaiting) {
  // Run the nested sequence at once up to its first wait, as a started sequence does.
  handle_.resume();
  if (handle_.done()) {
    return false;
  }
  handle_.promise().parent = awaiting;
  awaiting.promise().child = handle_;
  awaiting.promise().kind = WaitKind::Child;
  return true;
}

void Sequence::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
  auto& p = h.promise();
  markWaiting(p, unscaled ? WaitKind::UnscaledSeconds : WaitKind::Seconds);
  const Clock& c = Time::clock();
  p.until = (unscaled ? c.unscaledTime : c.time) + seconds;
}

void WaitFor::await_suspend(Sequence::Handle h) {
  auto& p = h.promise();
  markWaiting(p, kind);
  p.condition = std::move(condition);
}

SequenceScheduler::SequenceScheduler() = default;

SequenceScheduler::~SequenceScheduler() {
  // In start order, so what the sequences' locals do as they unwind does not depend on slot reuse.
  std::vector<Entry*> live;
  for (Entry& e : slots_)
    if (e.inUse && e.root) live.push_back(&e);
  std::sort(live.begin(), live.end(), [](const Entry* a, const Entry* b) { return a->id < b->id; });
  for (Entry* e : live) e->root.destroy();
}

namespace {
Sequence::promise_type& leafOf(Sequence::Handle root) {
  Sequence::Handle leaf = root;
  while (leaf.promise().child) leaf = leaf.promise().child;
  return leaf.promise();
}
}  // namespace

void SequenceScheduler::TimeQueue::push(const Timed& t) {
  if (head == run.size()) {
    run.clear();
    head = 0;
  }
  if (run.empty() || t.until >= run.back().until) {
    run.push_back(t);
    return;
  }
  heap.push_back(t);
  std::push_heap(heap.begin(), heap.end(), Later{});
}

bool SequenceScheduler::TimeQueue::popBy(double limit, Timed& out) {
  const bool fromRun = head < run.size() && (heap.empty() || run[head].until <= heap.front().until);
  if (!fromRun && heap.empty()) return false;
  if (!((fromRun ? run[head] : heap.front()).until <= limit)) return false;
  if (fromRun) {
    out = run[head++];
    // Drop the read part once it is most of the run, so the run does not grow without end.
    if (head > 64 && head * 2 > run.size()) {
      run.erase(run.begin(), run.begin() + static_cast<long>(head));
      head = 0;
    }
    return true;
  }
  std::pop_heap(heap.begin(), heap.end(), Later{});
  out = heap.back();
  heap.pop_back();
  return true;
}

template <class Keep>
void SequenceScheduler::TimeQueue::prune(Keep keep) {
  run.erase(run.begin(), run.begin() + static_cast<long>(head));
  head = 0;
  std::erase_if(run, [&](const Timed& t) { return !keep(t); });
  std::erase_if(heap, [&](const Timed& t) { return !keep(t); });
  std::make_heap(heap.begin(), heap.end(), Later{});
}

SequenceScheduler::Entry* SequenceScheduler::live(uint32_t slot, uint64_t ticket) const {
  Entry* e = const_cast<Entry*>(&slots_[slot]);  // a lookup; the caller decides what it may change
  return e->inUse && !e->stopped && e->ticket == ticket ? e : nullptr;
}

SequenceScheduler::Entry* SequenceScheduler::find(SequenceId id) const {
  auto it = slotOf_.find(id);
  return it == slotOf_.end() ? nullptr : const_cast<Entry*>(&slots_[it->second]);
}

void SequenceScheduler::enqueue(Entry& e) {
  if (e.timed) ++staleTimed_;
  e.timed = false;
  e.ticket = nextTicket_++;
  const Sequence::promise_type& p = leafOf(e.root);
  switch (p.kind) {
    case WaitKind::Seconds:
    case WaitKind::UnscaledSeconds: {
      (p.kind == WaitKind::Seconds ? scaled_ : unscaled_).push({p.until, e.id, e.ticket, e.slot});
      e.timed = true;
      break;
    }
    case WaitKind::NextFrame: nextFrame_.push_back({e.ticket, e.slot}); break;
    case WaitKind::EndOfFrame: endOfFrame_.push_back({e.ticket, e.slot}); break;
    default: polled_.push_back({e.ticket, e.slot}); break;  // conditions, and anything else we cannot file
  }
}

void SequenceScheduler::markStopped(Entry& e) {
  if (e.stopped) return;
  e.stopped = true;
  if (e.timed) ++staleTimed_;
  e.timed = false;
  e.ticket = 0;
  --running_;
  stopped_.push_back(e.slot);
}

SequenceId SequenceScheduler::start(const void* owner, Sequence seq) {
  Sequence::Handle h = seq.release();
  if (!h) return 0;
  SequenceId id = nextId_++;
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Entry* e = &slots_[slot];
  *e = Entry{id, owner, h};
  e->slot = slot;
  slotOf_.emplace(id, slot);
  byOwner_[owner].push_back(id);
  ++running_;
  ++depth_;
  e->running = true;
  h.resume();
  e->running = false;
  --depth_;
  if (h.promise().error) {
    auto err = h.promise().error;
    markStopped(*e);
    if (onError_) onError_(owner, err);
  }
  if (h.done()) markStopped(*e);
  bool finished = e->stopped;
  if (!finished) enqueue(*e);
  if (depth_ == 0) sweep();
  return finished ? 0 : id;
}

void SequenceScheduler::stop(SequenceId id) {
  if (Entry* e = find(id)) markStopped(*e);
  if (depth_ == 0) sweep();
}

void SequenceScheduler::stopOwnedBy(const void* owner) {
  auto it = byOwner_.find(owner);
  if (it == byOwner_.end()) return;
  for (SequenceId id : it->second)
    if (Entry* e = find(id)) markStopped(*e);
  if (depth_ == 0) sweep();
}

bool SequenceScheduler::running(SequenceId id) const {
  Entry* e = find(id);
  return e && !e->stopped;
}

size_t SequenceScheduler::count() const { return running_; }

bool SequenceScheduler::step(Entry& e) {
  Sequence::Handle leaf = e.root;
  while (leaf.promise().child) leaf = leaf.promise().child;
  e.running = true;
  leaf.resume();
  // A finished nested step hands control back to its parent, which may itself finish.
  while (!e.stopped && leaf.done() && leaf != e.root && !leaf.promise().error) {
    Sequence::Handle parent = leaf.promise().parent;
    parent.promise().child = {};
    leaf = parent;
    leaf.resume();
  }
  e.running = false;
  if (leaf.promise().error) {
    if (onError_) onError_(e.owner, leaf.promise().error);
    return true;
  }
  return e.root.done();
}

namespace {
bool ready(const Sequence::promise_type& p, const Clock& c) {
  switch (p.kind) {
    case WaitKind::Seconds: return c.frameCount > p.fromFrame && c.time + 1e-6 >= p.until;
    case WaitKind::UnscaledSeconds: return c.frameCount > p.fromFrame && c.unscaledTime + 1e-6 >= p.until;
    case WaitKind::NextFrame: return c.frameCount > p.fromFrame;
    case WaitKind::Until: return !p.condition || p.condition();
    case WaitKind::None: return true;
    default: return false;
  }
}
}  // namespace

void SequenceScheduler::resumeFrame() { resumeWaiting(false); }

void SequenceScheduler::resumeEndOfFrame() { resumeWaiting(true); }

// Moves the filings due by `now` from a time queue to `due`; one filed in this very frame waits on.
void SequenceScheduler::popDue(TimeQueue& queue, double now, int64_t frame, std::vector<Entry*>& due) {
  std::vector<Timed> notYet;
  Timed t;
  while (queue.popBy(now + 1e-6, t)) {
    Entry* e = live(t.slot, t.ticket);
    if (!e) {
      if (staleTimed_) --staleTimed_;
      continue;
    }
    if (leafOf(e->root).fromFrame >= frame) {
      notYet.push_back(t);
      continue;
    }
    e->timed = false;
    e->ticket = 0;
    due.push_back(e);
  }
  for (const Timed& t : notYet) queue.push(t);
}

void SequenceScheduler::pruneHeaps() {
  // Filings of stopped or refiled entries sink to the bottom of a heap unseen; rebuild once they dominate.
  size_t filed = scaled_.size() + unscaled_.size();
  if (staleTimed_ < 64 || staleTimed_ * 2 < filed) return;
  for (TimeQueue* q : {&scaled_, &unscaled_}) q->prune([this](const Timed& t) { return live(t.slot, t.ticket) != nullptr; });
  staleTimed_ = 0;
}

void SequenceScheduler::resumeWaiting(bool endOfFrame) {
  ++depth_;
  const Clock& c = Time::clock();
  // Only what is due this pass is visited; sequences filed while it runs wait for the next pass.
  std::vector<Entry*> due;
  due.swap(due_);
  due.clear();
  auto take = [&](std::vector<Waiting>& list, bool keepNotYetDue) {
    std::vector<Waiting> kept;
    for (const Waiting& w : list) {
      Entry* e = live(w.slot, w.ticket);
      if (!e) continue;
      if (keepNotYetDue && leafOf(e->root).fromFrame >= c.frameCount) {
        kept.push_back(w);
        continue;
      }
      due.push_back(e);
    }
    list.swap(kept);
  };
  if (endOfFrame) {
    take(endOfFrame_, false);
  } else {
    popDue(scaled_, c.time, c.frameCount, due);
    popDue(unscaled_, c.unscaledTime, c.frameCount, due);
    take(nextFrame_, true);
    take(polled_, false);
    pruneHeaps();
  }
  // In the order they were started, as if every sequence were visited in turn; a condition is
  // tested when its turn comes, so it sees what the sequences before it did.
  std::sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) { return a->id < b->id; });
  for (Entry* e : due) {
    if (e->stopped) continue;
    const Sequence::promise_type& p = leafOf(e->root);
    if (!endOfFrame && !ready(p, c)) {
      enqueue(*e);
      continue;
    }
    if (step(*e)) markStopped(*e);
    else if (!e->stopped) enqueue(*e);
  }
  due.clear();
  if (due_.capacity() < due.capacity()) due_.swap(due);
  --depth_;
  if (depth_ == 0) sweep();
}

void SequenceScheduler::sweep() {
  if (stopped_.empty()) return;
  std::vector<uint32_t> keep;  // a stopped sequence still on the stack is freed by a later sweep
  for (uint32_t slot : stopped_) {
    Entry& e = slots_[slot];
    if (!e.inUse) continue;
    if (e.running) {
      keep.push_back(slot);
      continue;
    }
    if (auto o = byOwner_.find(e.owner); o != byOwner_.end()) {
      std::erase(o->second, e.id);
      if (o->second.empty()) byOwner_.erase(o);
    }
    e.root.destroy();
    e.root = {};
    e.inUse = false;
    e.ticket = 0;
    slotOf_.erase(e.id);
    freeSlots_.push_back(slot);
  }
  stopped_.swap(keep);
}

}  // namespace sky
