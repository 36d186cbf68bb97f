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

struct SequenceScheduler::Entry {
  SequenceId id;
  const void* owner;
  Sequence::Handle root;
  bool stopped = false;
  bool running = false;
};

SequenceScheduler::SequenceScheduler() : entries_(new std::vector<std::unique_ptr<Entry>>()) {}

SequenceScheduler::~SequenceScheduler() {
  for (auto& e : *entries_)
    if (e->root) e->root.destroy();
  delete entries_;
}

SequenceId SequenceScheduler::start(const void* owner, Sequence seq) {
  Sequence::Handle h = seq.release();
  if (!h) return 0;
  auto entry = std::make_unique<Entry>(Entry{nextId_++, owner, h});
  Entry* e = entry.get();
  entries_->push_back(std::move(entry));
  ++depth_;
  e->running = true;
  h.resume();
  e->running = false;
  --depth_;
  SequenceId id = e->id;
  if (h.promise().error) {
    auto err = h.promise().error;
    e->stopped = sweepNeeded_ = true;
    if (onError_) onError_(owner, err);
  }
  if (h.done()) e->stopped = sweepNeeded_ = true;
  bool finished = e->stopped;
  if (depth_ == 0) sweep();
  return finished ? 0 : id;
}

void SequenceScheduler::stop(SequenceId id) {
  for (auto& e : *entries_)
    if (e->id == id) e->stopped = sweepNeeded_ = true;
  if (depth_ == 0) sweep();
}

void SequenceScheduler::stopOwnedBy(const void* owner) {
  for (auto& e : *entries_)
    if (e->owner == owner) e->stopped = sweepNeeded_ = true;
  if (depth_ == 0) sweep();
}

bool SequenceScheduler::running(SequenceId id) const {
  for (auto& e : *entries_)
    if (e->id == id) return !e->stopped;
  return false;
}

size_t SequenceScheduler::count() const {
  size_t n = 0;
  for (auto& e : *entries_) n += e->stopped ? 0 : 1;
  return n;
}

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
bool ready(const Sequence::promise_type& p, const Clock& c, bool endOfFrame) {
  if (endOfFrame) return p.kind == WaitKind::EndOfFrame;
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

void SequenceScheduler::resumeWaiting(bool endOfFrame) {
  ++depth_;
  const Clock& c = Time::clock();
  // Sequences started while this runs wait for the next pass.
  size_t n = entries_->size();
  for (size_t i = 0; i < n; ++i) {
    Entry* e = (*entries_)[i].get();
    if (e->stopped) continue;
    Sequence::Handle leaf = e->root;
    while (leaf.promise().child) leaf = leaf.promise().child;
    if (!ready(leaf.promise(), c, endOfFrame)) continue;
    if (step(*e)) e->stopped = sweepNeeded_ = true;
  }
  --depth_;
  if (depth_ == 0) sweep();
}

void SequenceScheduler::sweep() {
  if (!sweepNeeded_) return;
  auto& v = *entries_;
  bool kept = false;  // a stopped sequence still on the stack is freed by a later sweep
  auto it = std::remove_if(v.begin(), v.end(), [&kept](const std::unique_ptr<Entry>& e) {
    if (!e->stopped) return false;
    if (e->running) {
      kept = true;
      return false;
    }
    e->root.destroy();
    return true;
  });
  v.erase(it, v.end());
  sweepNeeded_ = kept;
}

}  // namespace sky
