#include "platform/host/Host.h"

#include <cmath>


namespace sky {

Host::Host(HostOptions options) : options_(std::move(options)), runtime_(std::make_unique<Runtime>()) {
  runtime_->random().seed(options_.seed);
  runtime_->setAuthoring(options_.authoring);
  Input::setState(&input_);
}

Host::~Host() {
  // Services go before the objects and the input, so they can still reach both while they unwind.
  runtime_->uninstallServices();
  if (&Input::state() == &input_) Input::setState(nullptr);
}

void Host::notifyPaused(bool paused) {
  input_.journal({InputEvent::Kind::Paused, paused ? 1 : 0});
  runtime_->deliverPaused(paused);
}

void Host::notifyQuitting() {
  input_.journal({InputEvent::Kind::Quitting});
  runtime_->deliverQuitting();
}

void Host::notifyFocus(bool focused) {
  input_.journal({InputEvent::Kind::Focus, focused ? 1 : 0});
  if (!focused) input_.releaseAll();
  runtime_->deliverFocus(focused);
}

void Host::frame(float realSeconds) {
  Runtime& rt = *runtime_;
  rt.makeCurrent();
  Input::setState(&input_);
  Clock& clock = rt.clock();
  if (observer_) observer_->frameStarting(realSeconds);

  // 1. Time.
  clock.advance(realSeconds);

  // 2. Input.
  input_.beginFrame();
  for (InputSource* s : sources_) s->pump(input_);
  for (InputSource* s : input_.observers()) s->pump(input_);

  // 3. Physics: as many fixed steps as are due.
  physicsAccumulator_ += clock.delta;
  const double step = clock.fixedStep;
  while (physicsAccumulator_ + 1e-7 >= step) {
    physicsAccumulator_ -= step;
    clock.fixedTime += step;
    ++physicsSteps_;
    rt.runPhysicsStepHooks();
    for (FrameSystem* s : rt.systems()) s->physicsStep(static_cast<float>(step));
  }

  // 4. Before-first-frame, then per-frame routines.
  rt.runFrameHooks();
  // 5. Sequences waiting on time or frames.
  rt.sequences().resumeFrame();
  // 6. Tweens and animation.
  for (FrameSystem* s : rt.systems()) s->animate(clock.delta, clock.unscaledDelta);
  // 7. Late per-frame routines.
  rt.runLateFrameHooks();
  // 8. Rendering.
  renderFrame();
  // 9. End of frame: end-of-frame sequences, destruction, scene loads.
  rt.runEndOfFrame();
  for (FrameSystem* s : rt.systems()) s->endOfFrame();
  if (observer_) observer_->frameFinished();
}

void Host::renderFrame() {
  for (FrameSystem* s : runtime_->systems()) s->render();
}

HeadlessHost::HeadlessHost(HostOptions options) : Host(std::move(options)) {
  addInputSource(&script_);
  input().setPlatform(RuntimePlatform::DesktopTestHost);
}

void HeadlessHost::step(int frames) {
  for (int i = 0; i < frames; ++i) frame(options().frameTime);
}

void HeadlessHost::runFor(float seconds) {
  int frames = static_cast<int>(std::ceil(seconds / options().frameTime - 1e-4));
  step(frames);
}

}  // namespace sky
