/*
 * Steps a headless runtime through frames and checks which hooks components get, in what order,
 * and how activation, destruction, batches and authoring mode change that. Recorder and the
 * components derived from it append "label:event" to one file-wide journal, which tests compare
 * with an expected order, while Counter only counts its frames. The fixture empties the journal
 * and the log before each of its tests; the tests without the fixture build their own host. Many
 * tests step once and clear the journal before the change they study, so that the start-up hooks
 * of their objects do not mix with its effects. The last tests let one component's hook change
 * another in mid-frame and compare frame counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/host/Host.h"

using namespace sky;

namespace {

std::vector<std::string> journal;

// Journals only the hooks that mark a change of state, not the per-frame ones, so extra steps add
// nothing to the journal once a component has started.
struct Recorder : Component {
  SKY_COMPONENT(Recorder)
  std::string label;
  explicit Recorder(std::string l = "") : label(std::move(l)) {}
  // One test splits entries at the first colon, so a label used there must not contain one.
  void note(const char* what) { journal.push_back(label + ":" + what); }
  void onCreated() override { note("created"); }
  void onEnabled() override { note("enabled"); }
  void onDisabled() override { note("disabled"); }
  void onFirstFrame() override { note("first"); }
  void onDestroyed() override { note("destroyed"); }
};

  struct Counter : Component {
  SKY_COMPONENT(Counter)
  int frames = 0;
  void onFrame() override { ++frames; }
};
  // Throws on each frame it gets, so the number of logged errors equals the number of frames run.
  struct Thrower : Component {
  SKY_COMPONENT(Thrower)
  void onFrame() override { throw MissingKeyError("no such key"); }
};
  struct Killer : Component {
  SKY_COMPONENT(Killer)
  std::vector<Ref<SceneObject>> victims;
  // Runs again in the next frame, when its victims are already dead; the check on each Ref skips
  // them then, but another "spawned" object is still created.
  void onFrame() override {
    for (auto& v : victims)
      if (v) destroyNow(*v);
    // Creating during the loop is fine too; the new object starts next frame.
    createObject("spawned").addComponent<Recorder>("spawned");
  }
};

struct LifecycleTest : ::testing::Test {
  HeadlessHost host;
  // Bound to the host above, so it must stay declared after it.
  Runtime& rt = host.runtime();
  void SetUp() override { journal.clear(); Log::clear(); }
  // Finds the first occurrence only. A missing entry fails the test but returns the journal's
  // size, so the caller's comparison still runs, with that entry placed after all others.
  size_t indexOf(const std::string& s) {
    for (size_t i = 0; i < journal.size(); ++i)
      if (journal[i] == s) return i;
    ADD_FAILURE() << "missing " << s;
    return journal.size();
  }
};

}  // namespace

TEST_F(LifecycleTest, BatchGivesEveryCreatedHookBeforeAnyFirstFrame) {
  rt.beginBatch();
  for (const char* n : {"a", "b", "c"}) rt.createObject(n).addComponent<Recorder>(n);
  // Adding a component normally runs its created hook at once; an open batch holds it back.
  EXPECT_TRUE(journal.empty());
  rt.endBatch();
  host.step();
  size_t lastCreated = std::max({indexOf("a:created"), indexOf("b:created"), indexOf("c:created")});
  size_t firstStart = std::min({indexOf("a:first"), indexOf("b:first"), indexOf("c:first")});
  // The latest created hook against the earliest first-frame hook covers every pairing of the
  // three components.
  EXPECT_LT(lastCreated, firstStart);
  EXPECT_LT(indexOf("a:created"), indexOf("a:enabled"));
}

TEST_F(LifecycleTest, AncestorActivationEnablesAndDisables) {
  SceneObject& parent = rt.createObject("parent");
  SceneObject& child = rt.createObject("child", &parent.transform());
  child.addComponent<Recorder>("child");
  host.step();
  journal.clear();

  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  // No step has run since the journal was cleared, so the hook is called from within setActive
  // itself.
  EXPECT_EQ(journal, std::vector<std::string>({"child:disabled"}));
  parent.setActive(true);
  EXPECT_EQ(journal, std::vector<std::string>({"child:disabled", "child:enabled"}));

  // A component added under an inactive parent is created only once the parent is activated.
  parent.setActive(false);
  journal.clear();
  SceneObject& late = rt.createObject("late", &parent.transform());
  late.addComponent<Recorder>("late");
  host.step();
  EXPECT_TRUE(journal.empty());
  parent.setActive(true);
  host.step();
  // The child was created and started long before, so it is only enabled again, while the late
  // component goes through its whole start. The child's "disabled" is absent because the journal
  // was cleared after the parent was deactivated.
  EXPECT_EQ(journal, std::vector<std::string>({"child:enabled", "late:created", "late:enabled", "late:first"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrames) {
  auto& c = rt.createObject("o").addComponent<Counter>();
  host.step(3);
  c.setEnabled(false);
  host.step(3);
  // The three steps while disabled add nothing, and the count carries on from 3 to 5 once the
  // component is enabled again.
  EXPECT_EQ(c.frames, 3);
  c.setEnabled(true);
  host.step(2);
  EXPECT_EQ(c.frames, 5);
}

TEST_F(LifecycleTest, DestroyAtEndOfFrameAndAfterDelay) {
  SceneObject& a = rt.createObject("a");
  a.addComponent<Recorder>("a");
  Ref<SceneObject> ra(a);
  rt.destroyAtEndOfFrame(a);
  EXPECT_TRUE(ra);  // still there until the frame ends
  host.step();
  EXPECT_FALSE(ra);
  EXPECT_LT(indexOf("a:disabled"), indexOf("a:destroyed"));

  SceneObject& b = rt.createObject("b");
  SceneObject& bChild = rt.createObject("bChild", &b.transform());
  Ref<SceneObject> rb(b), rbChild(bChild);
  // Only b is scheduled, and its child must go with it. At 1.9 seconds both are still due to live;
  // at 1.9 + 0.15 = 2.05 the delay of 2 has passed.
  rt.destroyAfter(b, 2.0f);
  host.runFor(1.9f);
  EXPECT_TRUE(rb);
  host.runFor(0.15f);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rbChild);
}

TEST_F(LifecycleTest, DeadReferencesAndBadIndicesRaiseErrorsNamingTheObject) {
  SceneObject& o = rt.createObject("Flyer");
  Ref<Recorder> r(o.addComponent<Recorder>("f"));
  rt.destroyNow(o);
  try {
    // The Ref throws when dereferenced, before note() could run on the dead component. The message
    // still names the component's type and its object, although both are gone.
    r->note("x");
    FAIL() << "no error";
  } catch (const MissingObjectError& e) {
    EXPECT_NE(std::string(e.what()).find("Recorder on 'Flyer'"), std::string::npos) << e.what();
  }
  // A Ref that never had a target raises the same error type as one whose target died.
  Ref<Transform> empty;
  EXPECT_THROW(empty->position(), MissingObjectError);

  SceneObject& p = rt.createObject("Panel");
  rt.createObject("only", &p.transform());
  try {
    // Panel has a single child, so 0 is its only valid index.
    p.transform().child(3);
    FAIL() << "no error";
  } catch (const IndexOutOfRangeError& e) {
    EXPECT_NE(std::string(e.what()).find("'Panel'"), std::string::npos) << e.what();
  }
}

TEST_F(LifecycleTest, ExceptionInOneComponentIsLoggedAndOthersRun) {
  rt.createObject("Broken").addComponent<Thrower>();
  auto& c = rt.createObject("Fine").addComponent<Counter>();
  host.step(3);
  EXPECT_EQ(c.frames, 3);
  auto errors = Log::errors();
  // Broken was created first and throws in each of the three frames, which gives one error per
  // frame and still leaves Fine its three calls.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("Thrower on 'Broken'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("no such key"), std::string::npos);
}

TEST_F(LifecycleTest, DestroyingOthersDuringTheFrameLoopIsSafe) {
  // Created before its victims, so its hook comes first and destroys components that the same loop
  // has yet to reach.
  auto& killer = rt.createObject("killer").addComponent<Killer>();
  std::vector<Counter*> counters;
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = rt.createObject("victim" + std::to_string(i));
    counters.push_back(&o.addComponent<Counter>());
    killer.victims.emplace_back(o);
  }
  host.step(2);
  for (auto& v : killer.victims) EXPECT_FALSE(v);
  EXPECT_TRUE(Log::errors().empty());
  // The killer itself and one spawned object for each of the two frames.
  EXPECT_GE(rt.objectCount(), 3u);
}

TEST(Transform, HierarchyAndPlacement) {
  HeadlessHost host;
  Runtime& rt = host.runtime();
  SceneObject& parent = rt.createObject("parent");
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setEulerAngles({0, 90, 0});
  SceneObject& child = rt.createObject("child", &parent.transform());
  child.transform().setLocalPosition({0, 0, 1});
  Vector3 p = child.transform().position();
  // A turn of 90 degrees about y carries +z onto +x, so the local offset (0, 0, 1) becomes (1, 0,
  // 0) and is added to the parent's x of 10.
  EXPECT_NEAR(p.x, 11, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  // Re-parent keeping world placement, then without.
  child.transform().setParent(nullptr, true);
  EXPECT_NEAR(child.transform().position().x, 11, 1e-4);
  child.transform().setParent(&parent.transform(), false);
  // Without a parent, local and world position were both 11 in x. Attaching with false keeps those
  // local numbers and lets the world position change instead.
  EXPECT_NEAR(child.transform().localPosition().x, 11, 1e-4);
  // The child is under the parent again, so this would close a loop in the hierarchy.
  EXPECT_THROW(parent.transform().setParent(&child.transform()), ArgumentError);

  SceneObject& b = rt.createObject("b", &parent.transform());
  SceneObject& c = rt.createObject("c", &parent.transform());
  // The child was attached again before b and c were created, so the order is child, b, c.
  EXPECT_EQ(c.transform().siblingIndex(), 2);
  b.transform().setAsLastSibling();
  // Moving b to the end gives child, c, b.
  EXPECT_EQ(&parent.transform().child(2), &b.transform());
  EXPECT_EQ(parent.transform().find("c"), &c.transform());
  EXPECT_EQ(parent.transform().find("nope"), nullptr);

  Transform& t = rt.createObject("mover").transform();
  t.setEulerAngles({0, 90, 0});
  // Without a Space argument the move follows the object's own axes: facing +x, 2 forward adds 2
  // to x. The next move names world space and adds to z.
  t.translate({0, 0, 2});
  EXPECT_NEAR(t.position().x, 2, 1e-4);
  t.translate({0, 0, 2}, Space::World);
  EXPECT_NEAR(t.position().z, 2, 1e-4);
  t.lookAt(t.position() + Vector3(0, 0, -5));
  EXPECT_NEAR(t.forward().z, -1, 1e-4);
  // Facing -z is a half turn about y, which also flips the object's x axis, so the local point (1,
  // 0, 0) lies at x - 1.
  EXPECT_NEAR(t.transformPoint({1, 0, 0}).x, t.position().x - 1, 1e-4);
}

TEST(Tags, FindActiveByTag) {
  HeadlessHost host;
  Runtime& rt = host.runtime();
  SceneObject& a = rt.createObject("a");
  a.setTag("Player");
  EXPECT_EQ(findActiveByTag("Player"), &a);
  a.setActive(false);
  EXPECT_EQ(findActiveByTag("Player"), nullptr);
  SceneObject& parent = rt.createObject("p");
  SceneObject& c = rt.createObject("c", &parent.transform());
  c.addComponent<Recorder>("c");
  // The recorder sits on c itself, so the search through ancestors begins with the object it is
  // called on. component() on the parent, by contrast, does not look into children.
  EXPECT_EQ(c.componentInAncestors<Recorder>(), c.component<Recorder>());
  EXPECT_EQ(parent.componentInChildren<Recorder>(), c.component<Recorder>());
  EXPECT_EQ(parent.component<Recorder>(), nullptr);
}

namespace {
// Writes its label on every hook a frame gives, so the journal shows the order of a frame's phases.
struct Ticker : Recorder {
  SKY_COMPONENT(Ticker)
  using Recorder::Recorder;
  void onFrame() override { note("frame"); }
  void onLateFrame() override { note("late"); }
  void onPhysicsStep() override { note("step"); }
};
}  // namespace

// Components enabled in one frame, in whatever order, start in creation order; every phase visits its
// components in creation order, whether they override one hook or several, and skips the rest.
TEST_F(LifecycleTest, PhasesVisitTheirComponentsInCreationOrder) {
  SceneObject& late = rt.createObject("late");
  late.setActive(false);
  Ticker& a = late.addComponent<Ticker>("a");
  rt.createObject("plain").addComponent<Recorder>("plain");
  SceneObject& early = rt.createObject("early");
  early.setActive(false);
  early.addComponent<Ticker>("b");
  rt.createObject("c").addComponent<Ticker>("c");
  // Starts only plain and c, because the objects of a and b are inactive. The creation order of
  // the tickers is a, b, c.
  host.step();
  journal.clear();
  early.setActive(true);  // b is enabled before a, but was created after it
  late.setActive(true);
  host.frame(0.02f);  // one physics step
  std::vector<std::string> firsts, steps, frames, lates;
  for (const std::string& j : journal) {
    std::string what = j.substr(j.find(':') + 1), who = j.substr(0, j.find(':'));
    if (what == "first") firsts.push_back(who);
    if (what == "step") steps.push_back(who);
    if (what == "frame") frames.push_back(who);
    if (what == "late") lates.push_back(who);
  }
  using V = std::vector<std::string>;
  // c had its first frame in the step above, so only the two newly enabled ones appear.
  EXPECT_EQ(firsts, (V{"a", "b"}));
  EXPECT_EQ(steps, (V{"c"}));  // a and b had not started when the step ran
  EXPECT_EQ(frames, (V{"a", "b", "c"}));
  EXPECT_EQ(lates, (V{"a", "b", "c"}));
  journal.clear();
  a.setEnabled(false);
  host.frame(0.02f);
  // The whole journal is compared, which also fixes the order of the phases: physics step, frame,
  // late frame. The disabled hook comes first because setEnabled calls it at once, b now gets its
  // step since it has started, and plain adds nothing because it overrides no per-frame hook.
  EXPECT_EQ(journal, (V{"a:disabled", "b:step", "c:step", "b:frame", "c:frame", "b:late", "c:late"}));
}

namespace {
// Destroys another object while it is itself being destroyed.
struct TakesAlong : Component {
  SKY_COMPONENT(TakesAlong)
  Ref<SceneObject> other;
  void onDestroyed() override {
    if (other) destroyNow(*other);
  }
};
}  // namespace

// Destroying many roots, some taking others along from their hooks, leaves the survivors in creation
// order, counted and found, with no dead child left under a live parent.
TEST_F(LifecycleTest, DestroyingManyRootsKeepsTheSurvivorsInOrder) {
  std::vector<SceneObject*> roots;
  for (int i = 0; i < 300; ++i) {
    SceneObject& r = rt.createObject("root" + std::to_string(i));
    for (int k = 0; k < 3; ++k) rt.createObject("child" + std::to_string(i) + "." + std::to_string(k), &r.transform());
    roots.push_back(&r);
  }
  // Root 3n takes root 3n+1's middle child along; roots 3n and 3n+2 go.
  for (int i = 0; i + 1 < 300; i += 3)
    roots[static_cast<size_t>(i)]->addComponent<TakesAlong>().other =
        &roots[static_cast<size_t>(i + 1)]->transform().child(1).object();
  // Each destroyed root 3n runs its hook in the middle of its own destruction, so a second
  // destruction nests inside the first. The hooks remove only children, never roots, so the
  // pointers still to be visited stay valid.
  for (int i = 0; i < 300; ++i)
    if (i % 3 != 1) destroyNow(*roots[static_cast<size_t>(i)]);
  // Of 1200 objects, 200 roots with their three children make 800, and 100 more children are taken
  // along, which leaves 300. The dead are left out of the count before the end of the frame frees
  // them.
  EXPECT_EQ(rt.objectCount(), 100u * 3);  // each survivor with two of its three children
  std::vector<SceneObject*> left = rt.rootObjects();
  ASSERT_EQ(left.size(), 100u);
  for (size_t n = 0; n < left.size(); ++n) {
    EXPECT_EQ(left[n]->name(), "root" + std::to_string(3 * n + 1));
    ASSERT_EQ(left[n]->transform().childCount(), 2);
    // The taken middle child leaves no gap: under root4, child4.2 moves from index 2 to index 1.
    EXPECT_EQ(left[n]->transform().child(1).object().name(), "child" + std::to_string(3 * n + 1) + ".2");
  }
  EXPECT_EQ(rt.findByName("root0"), nullptr);
  EXPECT_EQ(rt.findByName("child4.1"), nullptr);
  EXPECT_NE(rt.findByName("child4.2"), nullptr);
  host.step();  // frees the dead
  EXPECT_EQ(rt.objectCount(), 300u);
  SceneObject& late = rt.createObject("late");
  EXPECT_EQ(rt.rootObjects().back(), &late);
}

// What a follower of new components sees: the live ones added after its mark, in creation order,
// across destruction and the compaction of the runtime's lists at the end of a frame.
TEST_F(LifecycleTest, ComponentsAddedSinceAMarkAreTheNewLiveOnesInOrder) {
  // The cast is unchecked and holds because this test adds nothing but Recorders.
  auto labels = [](const std::vector<Component*>& cs) {
    std::vector<std::string> out;
    for (Component* c : cs) out.push_back(static_cast<Recorder*>(c)->label);
    return out;
  };
  std::vector<SceneObject*> early;
  for (int i = 0; i < 200; ++i) {
    SceneObject& o = rt.createObject("e" + std::to_string(i));
    o.addComponent<Recorder>("e" + std::to_string(i));
    early.push_back(&o);
  }
  const uint64_t mark = rt.componentsAdded();
  EXPECT_TRUE(rt.componentsAddedSince(mark).empty());
  Recorder& a = rt.createObject("a").addComponent<Recorder>("a");
  SceneObject& b = rt.createObject("b");
  b.addComponent<Recorder>("b");
  a.object().addComponent<Recorder>("a2");
  // The order is that of the components, not of their objects: a2 sits on the first object but was
  // added after b.
  EXPECT_EQ(labels(rt.componentsAddedSince(mark)), (std::vector<std::string>{"a", "b", "a2"}));
  EXPECT_EQ(rt.componentsAddedSince(mark - 1).size(), 4u);  // the last early one too
  rt.destroyNow(b);
  EXPECT_EQ(labels(rt.componentsAddedSince(mark)), (std::vector<std::string>{"a", "a2"}));
  // Most early ones go, and the end of the frame closes their places.
  for (int i = 0; i < 190; ++i) rt.destroyNow(*early[static_cast<size_t>(i)]);
  host.step();
  // The mark was taken before 190 earlier components went and their places were closed, and it
  // must still separate the old ones from the new.
  EXPECT_EQ(labels(rt.componentsAddedSince(mark)), (std::vector<std::string>{"a", "a2"}));
  // 200 - 190 = 10 early ones, plus a and a2.
  EXPECT_EQ(rt.componentsAddedSince(0).size(), 12u);
  const uint64_t later = rt.componentsAdded();
  // Takes a2 along too, since both are on the same object. Fewer live components must not make
  // older ones show up behind either mark.
  rt.destroyNow(a.object());
  EXPECT_TRUE(rt.componentsAddedSince(later).empty());
  EXPECT_TRUE(rt.componentsAddedSince(mark).empty());
}

namespace {
// Does what it is given once, in its next per-frame hook.
struct Actor : Component {
  SKY_COMPONENT(Actor)
  std::function<void()> act;
  void onFrame() override {
    // act is emptied before the call, so the action runs once even if the component gets more
    // frames.
    if (act) std::exchange(act, nullptr)();
  }
};
struct Tool : Counter {
  SKY_COMPONENT(Tool)
  bool runsInAuthoring() const override { return true; }
};
}  // namespace

// What an earlier component's hook changes in a frame holds for the later ones in that same frame.
TEST(LifecycleChanges, AChangeMadeByAnEarlierHookAppliesToLaterComponentsInTheSameFrame) {
  // An empty `before` is skipped; `during` is called without a check by way of the actor, so each
  // case must set it.
  struct Case {
    const char* name;
    std::function<void(Counter&, SceneObject& parent)> before;  // between the frames, once all started
    std::function<void(Counter&, SceneObject& parent)> during;  // by the earlier hook
    int framesInThatFrame;
  };
  const Case cases[] = {
      {"disables it", nullptr, [](Counter& c, SceneObject&) { c.setEnabled(false); }, 0},
      {"deactivates its object", nullptr, [](Counter& c, SceneObject&) { c.object().setActive(false); }, 0},
      {"deactivates its parent", nullptr, [](Counter&, SceneObject& p) { p.setActive(false); }, 0},
      {"destroys it", nullptr, [](Counter& c, SceneObject&) { destroyNow(c.object()); }, 0},
      {"enables it again", [](Counter& c, SceneObject&) { c.setEnabled(false); },
       [](Counter& c, SceneObject&) { c.setEnabled(true); }, 1},
      {"activates its parent again", [](Counter&, SceneObject& p) { p.setActive(false); },
       [](Counter&, SceneObject& p) { p.setActive(true); }, 1},
      {"changes nothing", nullptr, [](Counter&, SceneObject&) {}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HeadlessHost host;
    Runtime& rt = host.runtime();
    // Must be created before the target, because hooks run in creation order and this one has to
    // act first.
    Actor& actor = rt.createObject("actor").addComponent<Actor>();
    SceneObject& parent = rt.createObject("parent");
    Counter& target = rt.createObject("target", &parent.transform()).addComponent<Counter>();
    Ref<Counter> alive(target);
    host.step(2);
    ASSERT_EQ(target.frames, 2);
    if (k.before) k.before(target, parent);
    host.step();
    // Taken after a full step with the `before` change in place: still 2 where the target was
    // disabled or its parent inactive, otherwise 3.
    const int frames = alive ? target.frames : -1;
    // Captures the loop's locals by reference, which is sound because the action runs in the step
    // right below, within the same iteration.
    actor.act = [&] { k.during(target, parent); };
    host.step();
    // The target's memory must not be read once it is destroyed, so the case is settled here by
    // its expected count of 0.
    if (!alive) {
      EXPECT_EQ(k.framesInThatFrame, 0);
      continue;
    }
    EXPECT_EQ(target.frames - frames, k.framesInThatFrame);
  }
}

// Authoring mode gives hooks only to the components that run in it, from the next phase on.
TEST(LifecycleChanges, AuthoringModeStopsAndResumesTheHooksOfComponentsThatDoNotRunInIt) {
  HeadlessHost host;
  Runtime& rt = host.runtime();
  Counter& game = rt.createObject("game").addComponent<Counter>();
  Tool& tool = rt.createObject("tool").addComponent<Tool>();
  host.step(2);
  rt.setAuthoring(true);
  host.step(3);
  rt.setAuthoring(false);
  host.step();
  // The game counter gets 2 + 0 + 1 frames, the tool 2 + 3 + 1.
  EXPECT_EQ(game.frames, 3);
  EXPECT_EQ(tool.frames, 6);
}
