// Attaching placement tools on the authoring host, and the authoring metadata they register.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PlacementFixture.h"
#include "placement/CirclePositioner.h"
#include "placement/GridPositioner.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/Collider.h"

namespace placement_test {
namespace {

using AttachTest = PlacementHost;

// Matches the exact type name, so asking for "Collider" would not find a BoxCollider. An entry
// that is not alive is skipped, so a removed volume does not pass for a present one.
int count(const sky::SceneObject& o, const std::string& type) {
  int n = 0;
  for (const auto& c : o.allComponents())
    if (c->alive() && type == c->typeName()) ++n;
  return n;
}

// Each case opens its own scene with a bare object, so the single volume found afterwards must
// have come with the tool.
TEST_F(AttachTest, AttachingInAuthoringRunsTheResetAndBringsTheVolume) {
  struct Case {
    const char* type;
    const char* volume;
    bool trigger;  // the volume's flag after attaching
  };
  // The positioners turn their volume into a trigger, while the Orv tools leave the flag off, so
  // the expected flag differs by tool.
  for (const Case& c : {Case{"GridPositioner", "BoxCollider", true}, Case{"CirclePositioner", "SphereCollider", true},
                        Case{"OrvGrid", "BoxCollider", false}, Case{"OrvCircle", "SphereCollider", false}}) {
    SCOPED_TRACE(c.type);
    open(true, scene({object("Tool")}));
    sky::SceneObject& tool = named("Tool");
    sky::Component& added = sky::attachComponent(tool, c.type);
    EXPECT_STREQ(added.typeName(), c.type);
    ASSERT_EQ(count(tool, c.volume), 1);
    // The lookup uses the base type and would accept a collider of either shape; the name check
    // below settles which one was attached.
    auto* volume = tool.component<sky::Collider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(volume->typeName(), c.volume);
    EXPECT_EQ(volume->trigger, c.trigger);
    host->step(2);  // the tools run in authoring mode; nothing they do there removes the volume
    EXPECT_EQ(count(tool, c.volume), 1);
  }
}

TEST_F(AttachTest, CirclePositionerSetsTheTriggerOfTheSphereAlreadyThere) {
  // Radius 3 and a cleared trigger mark this sphere. After attaching, the radius must still be 3
  // and the trigger set, which a replaced sphere would not show.
  open(true, scene({object("Ring", R"({"type": "SphereCollider", "fields": {"radius": 3, "trigger": false}})")}));
  sky::SceneObject& ring = named("Ring");
  // The cast is unchecked and holds because the type requested by name is the type cast to; change
  // the two together.
  auto& circle = static_cast<skytoss::CirclePositioner&>(sky::attachComponent(ring, "CirclePositioner"));
  ASSERT_EQ(count(ring, "SphereCollider"), 1) << "the sphere on the object is used, not a second one";
  auto* sphere = ring.component<sky::SphereCollider>();
  EXPECT_TRUE(sphere->trigger);
  EXPECT_FLOAT_EQ(sphere->radius, 3.0f);
  EXPECT_EQ(circle.sphereCollider(), sphere);
}

TEST_F(AttachTest, GridPositionerKeepsAnExistingBoxAndSetsItsTrigger) {
  // The width of 4 is the marker here: if it survives, the box was kept rather than replaced by a
  // new one.
  open(true, scene({object("Yard", R"({"type": "BoxCollider", "fields": {"size": [4, 0, 0]}})")}));
  sky::SceneObject& yard = named("Yard");
  auto& grid = static_cast<skytoss::GridPositioner&>(sky::attachComponent(yard, "GridPositioner"));
  ASSERT_EQ(count(yard, "BoxCollider"), 1);
  EXPECT_TRUE(grid.boxCollider()->trigger);
  EXPECT_FLOAT_EQ(grid.boxCollider()->size.x, 4.0f);
}

TEST_F(AttachTest, AttachingWhilePlayingRunsNoReset) {
  // With the host playing, the same attach call adds the tool alone, so no box appears beside it.
  open(false, scene({object("Tool")}));
  sky::SceneObject& tool = named("Tool");
  sky::attachComponent(tool, "GridPositioner");
  EXPECT_EQ(count(tool, "BoxCollider"), 0);
  // An unknown type name is reported by an exception, not by a null or an empty component.
  EXPECT_THROW(sky::attachComponent(tool, "NoSuchType"), sky::MissingKeyError);
}

TEST_F(AttachTest, LoadingASceneDoesNotResetItsTools) {
  // A saved scene keeps what its author chose: only attaching or an explicit reset sets the flag.
  open(true, scene({object("Yard", R"({"type": "GridPositioner", "fields": {}},
                                      {"type": "BoxCollider", "fields": {"trigger": false}})")}));
  // The saved flag is false, the opposite of what a reset would set, so a reset run during loading
  // would show here.
  EXPECT_FALSE(named("Yard").component<sky::BoxCollider>()->trigger);
}

// What the inspector offers for each tool: every shown field has a tooltip of its own, and the positioners
// show their fields under the headers "Positioning", "Orientation" and "Ordering", one run each, in that order.
TEST(AuthoringMetadata, EveryShownToolFieldHasItsOwnTooltipAndTheGroupsComeInOrder) {
  // No host is opened in this test, so it fills the registry itself and can run alone.
  skytoss::registerAllTypes();
  const sky::TypeRegistry& r = sky::types();
  struct Tool {
    const char* type;
    std::vector<std::string> groups;  // in the order the inspector shows them; "" for fields above every header
    std::vector<std::string> hidden;  // stored for the tool's own bookkeeping, not offered for editing
  };
  const std::vector<std::string> positioning = {"", "Positioning", "Orientation", "Ordering"};
  for (const Tool& tool : {Tool{"GridPositioner", positioning, {}}, Tool{"CirclePositioner", positioning, {}},
                           Tool{"OrvLine", {""}, {"waypointList", "points", "Children"}},
                           Tool{"OrvGrid", {""}, {"gameObjects"}}, Tool{"OrvCircle", {""}, {"gameObjects"}}}) {
    SCOPED_TRACE(tool.type);
    std::vector<std::string> groups, hints, hidden;
    int shown = 0;
    // The order of this list matters: the group and hidden lists built from it are compared
    // element by element.
    for (const sky::FieldInfo* f : r.fieldsOf(r.componentType(tool.type))) {
      // Hidden fields leave the loop before the tooltip and group checks, so they need neither a
      // hint nor a place in a group.
      if (f->hidden) {
        hidden.push_back(f->name);
        continue;
      }
      ++shown;
      SCOPED_TRACE(f->name);
      // The search finds nothing for an empty hint and for one made of spaces, so both count as
      // missing.
      EXPECT_NE(f->hint.find_first_not_of(' '), std::string::npos) << "no tooltip";
      // Compared before the hint is added to the list; the other way round each hint would match
      // itself.
      EXPECT_EQ(std::count(hints.begin(), hints.end(), f->hint), 0) << "the same tooltip as another field: " << f->hint;
      hints.push_back(f->hint);
      // A group is recorded when it differs from the last one. If it is already in the list, its
      // run was split: "Positioning", "Ordering", "Positioning" fails at the third step.
      if (groups.empty() || groups.back() != f->group) {
        EXPECT_EQ(std::count(groups.begin(), groups.end(), f->group), 0) << "'" << f->group << "' comes back";
        groups.push_back(f->group);
      }
    }
    EXPECT_GT(shown, 3) << "the inspector shows the tool's settings";
    EXPECT_EQ(groups, tool.groups);
    // An exact comparison, so a newly hidden field fails here until it is added to the tool's row.
    EXPECT_EQ(hidden, tool.hidden) << "every other field is offered for editing";
  }
}

TEST(AuthoringMetadata, RangesEnumNamesHiddenFieldsAndCommands) {
  skytoss::registerAllTypes();
  const sky::TypeRegistry& r = sky::types();
  auto field = [&](const char* t, const char* f) { return r.findField(r.componentType(t), f); };
  struct Range {
    const char* type;
    const char* field;
    float lo, hi;
  };
  for (const Range& c : {Range{"OrvCircle", "Count", 1, 360}, Range{"OrvCircle", "RotationOffset", 0, 1},
                         Range{"OrvLine", "Frequency", -1, 1000}, Range{"OrvLine", "StepSize", 0, 100},
                         Range{"CirclePositioner", "RandomCirclePositionOffset", 0, 1}}) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    // Stops here if the field has no range, since the limits read next mean something only with
    // one.
    ASSERT_TRUE(field(c.type, c.field)->hasRange);
    EXPECT_EQ(field(c.type, c.field)->rangeMin, c.lo);
    EXPECT_EQ(field(c.type, c.field)->rangeMax, c.hi);
  }
  EXPECT_FALSE(field("OrvGrid", "Padding")->hasRange);
  // The position in the list is the stored number: in the grid scenes m_OrientationType 1 gives
  // each child the same turn and 2 adds one turn per child.
  EXPECT_EQ(field("GridPositioner", "m_OrientationType")->enumNames,
            (std::vector<std::string>{"None", "Fixed", "Incremental"}));
  EXPECT_EQ(field("CirclePositioner", "m_PositionType")->enumNames,
            (std::vector<std::string>{"Dynamic", "Angle", "Distance"}));
  // The first entry spells out std::pair to fix the element type; the plain braces after it are
  // converted to that type.
  for (auto [t, f] : {std::pair{"OrvLine", "points"}, {"OrvLine", "waypointList"}, {"OrvLine", "Children"},
                      {"OrvGrid", "gameObjects"}, {"OrvCircle", "gameObjects"}})
    EXPECT_TRUE(field(t, f)->hidden) << t << "." << f;
  using Names = std::vector<std::string>;
  EXPECT_EQ(r.commandsOf(r.componentType("GridPositioner")), Names{"Apply"});
  EXPECT_EQ(r.commandsOf(r.componentType("CirclePositioner")), Names{"Apply"});
  EXPECT_EQ(r.commandsOf(r.componentType("OrvLine")), Names{"Run"});
  EXPECT_EQ(r.commandsOf(r.componentType("OrvGrid")), Names{"Run"});
  EXPECT_EQ(r.commandsOf(r.componentType("OrvCircle")), Names{"Run"});
  // A type without commands yields an empty list, not an error.
  EXPECT_EQ(r.commandsOf(r.componentType("BoxCollider")), Names{});
}

}  // namespace
}  // namespace placement_test
