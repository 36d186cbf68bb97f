// The authored tween list: autoplay, restart by id, colour tweens.
#include <gtest/gtest.h>

#include "platform/core/ColorTarget.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"
#include "platform/tween/TweenList.h"

namespace sky {
namespace {

// Stands in for a widget with a colour. The tween reaches it through the ColorTarget interface on
// the same object, and it starts white so that a change shows.
class Tinted final : public Component, public ColorTarget {
  SKY_COMPONENT(Tinted)
 public:
  Color tint = Color::white();
  Color color() const override { return tint; }
  void setColor(const Color& c) override { tint = c; }
};

// The engine is installed and its runtime made current before a test body runs, because starting a
// tween looks for Tweens in the running host.
class TweenListTest : public ::testing::Test {
 protected:
  TweenListTest() {
    host.runtime().install<Tweens>();
    host.runtime().makeCurrent();
  }
  HeadlessHost host;
};

// Linear easing keeps values proportional to time. Fields not set here, such as the colour, keep
// their defaults until a test fills them.
AuthoredTween authored(std::string id, TweenKind kind, Vector3 value, float duration, bool autoplay) {
  AuthoredTween a;
  a.id = std::move(id);
  a.kind = kind;
  a.value = value;
  a.duration = duration;
  a.autoplay = autoplay;
  a.ease = Ease::Linear;
  return a;
}

// The entries are added after the component, so autoplay has to read the list later than
// addComponent. It must still start before time first advances: one frame late, the scale would be
// about 2.97 after a second, not 3.
TEST_F(TweenListTest, AutoplayStartsBeforeTheFirstFrameOthersWait) {
  SceneObject& obj = host.runtime().createObject("Panel");
  auto& list = obj.addComponent<TweenList>();
  list.tweens.push_back(authored("Grow", TweenKind::Scale, Vector3(3, 3, 3), 1.0f, true));
  list.tweens.push_back(authored("Slide", TweenKind::Move, Vector3(5, 0, 0), 1.0f, false));
  host.runFor(1.0f);
  EXPECT_EQ(obj.transform().localScale(), Vector3(3, 3, 3));
  EXPECT_EQ(obj.transform().localPosition(), Vector3::zero());
  list.playTweens("Slide");
  host.runFor(1.0f);
  EXPECT_EQ(obj.transform().localPosition(), Vector3(5, 0, 0));
}

// Two entries share one id and must restart together, while an entry with another id and a list on
// another object stay still. The index given to handle() is the entry's position in tweens.
TEST_F(TweenListTest, RestartByIdRestartsOnlyThoseTweens) {
  SceneObject& obj = host.runtime().createObject("Trampoline");
  SceneObject& other = host.runtime().createObject("Other");
  auto& list = obj.addComponent<TweenList>();
  list.tweens.push_back(authored("Shake", TweenKind::ShakePosition, Vector3(0.5f, 0.5f, 0), 0.5f, false));
  list.tweens.push_back(authored("Shake", TweenKind::PunchScale, Vector3(0.2f, 0.2f, 0.2f), 0.5f, false));
  list.tweens.push_back(authored("Spin", TweenKind::Rotate, Vector3(0, 90, 0), 0.5f, false));
  auto& otherList = other.addComponent<TweenList>();
  otherList.tweens.push_back(authored("Shake", TweenKind::Move, Vector3(0, 4, 0), 0.5f, false));
  // One frame passes with nothing playing, so the restart acts on a list that has already run.
  host.step();

  list.restartTweens("Shake");
  host.step(3);
  EXPECT_TRUE(list.handle(0).playing());
  EXPECT_TRUE(list.handle(1).playing());
  EXPECT_FALSE(list.handle(2).playing());
  EXPECT_NE(obj.transform().localPosition(), Vector3::zero());
  EXPECT_NE(obj.transform().localScale(), Vector3::one());
  EXPECT_EQ(obj.transform().eulerAngles(), Vector3::zero());
  EXPECT_EQ(other.transform().localPosition(), Vector3::zero());  // another list's "Shake" is its own

  // A restart in the middle of a shake starts over from the original placement, not from the shaken one.
  host.step(10);
  list.restartTweens("Shake");
  // Read before another frame runs, so the restart has to reset the time at once. About 13 of the
  // 30 frames had been played by then.
  EXPECT_EQ(list.handle(0).elapsed(), 0.0f);
  // One full duration from the restart. Had it taken the shaken placement as its start, the
  // position would settle there instead of at zero.
  host.runFor(0.5f);
  EXPECT_EQ(obj.transform().localPosition(), Vector3::zero());
  EXPECT_EQ(obj.transform().localScale(), Vector3::one());
  // Completed tweens stay restartable.
  list.restartTweens("Shake");
  host.step(3);
  EXPECT_TRUE(list.handle(0).playing());
}

// For this kind the goal comes from the colour field, so the zero vector passed as the value plays
// no part. Alpha is tweened with the other channels, from 1 to 0.
TEST_F(TweenListTest, ColourTweenDrivesTheObjectsColourTarget) {
  SceneObject& obj = host.runtime().createObject("Flash");
  auto& tint = obj.addComponent<Tinted>();
  auto& list = obj.addComponent<TweenList>();
  AuthoredTween a = authored("Fade", TweenKind::Colour, Vector3::zero(), 0.5f, true);
  a.colour = Color(1, 0, 0, 0);
  list.tweens.push_back(a);
  host.runFor(0.5f);
  EXPECT_EQ(tint.tint, Color(1, 0, 0, 0));
}

// The list is destroyed but its object lives on, so the tweens must end with the component that
// started them, not with their target. Six frames are 0.1 s, which puts x near 0.4 when it
// freezes.
TEST_F(TweenListTest, DestroyingTheListStopsItsTweens) {
  SceneObject& obj = host.runtime().createObject("Mover");
  auto& list = obj.addComponent<TweenList>();
  list.tweens.push_back(authored("Go", TweenKind::Move, Vector3(4, 0, 0), 1.0f, true));
  host.step(6);
  Vector3 at = obj.transform().localPosition();
  host.runtime().destroyNow(list);
  host.runFor(1.0f);
  EXPECT_EQ(obj.transform().localPosition(), at);
}

}  // namespace
}  // namespace sky

#include "platform/content/TypeRegistry.h"
#include "platform/tween/TweenTypes.h"

namespace sky {
namespace {

TEST(TweenListContent, AuthoredTweensReadFromContent) {
  // The types have to be registered before the JSON is read and before the component is looked up
  // by name.
  registerTweenTypes(types());
  auto list = types().fromJson<std::vector<AuthoredTween>>(
      R"([{"id": "Shake", "kind": 3, "value": [0.5, 0.5, 0], "duration": 0.3, "autoplay": false, "ease": 22}])");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "Shake");
  // Content stores enums as numbers: 3 must read as ShakePosition and the ease 22 as InBack.
  // Reordering either enum would change the meaning of content already written.
  EXPECT_EQ(list[0].kind, TweenKind::ShakePosition);
  EXPECT_EQ(list[0].ease, Ease::InBack);
  EXPECT_FALSE(list[0].autoplay);
  EXPECT_EQ(list[0].loops, 1);  // unset fields keep their defaults
  ASSERT_NE(types().findComponent("TweenList"), nullptr);
  // The method must be found by its name, so that content can refer to it as text. The assertion
  // above guards the dereference here.
  EXPECT_NE(types().findMethod(*types().findComponent("TweenList"), "restartTweens"), nullptr);
}

}  // namespace
}  // namespace sky
