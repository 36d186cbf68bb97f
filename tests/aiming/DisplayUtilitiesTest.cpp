// Small display utilities: the matched field of view, the texture events of the picker, arrays as JSON.
#include <optional>

#include "AimingFixture.h"
#include "platform/core/Errors.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "screens/ColorPicker.h"
#include "screens/CustomizableCharacter.h"
#include "screens/JsonUtilityArrays.h"
#include "screens/MatchWidth.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using MatchWidthTests = AimingTest;

// Checks three helpers: a camera's field of view fitted to the screen shape, textures handed
// through static events to shared materials, and arrays wrapped in a JSON object. The camera tests
// change the screen size and then step the host, because the new angle appears only after a frame.
// The event tests compare with subscriber counts taken at their start, since the events are static
// and shared by all pickers. The JSON tests describe the record's fields in their fixture's
// constructor, before any conversion runs.
TEST_F(MatchWidthTests, VerticalFieldOfViewKeepsTheWidthOnEveryScreen) {
  struct Row {
    Vector2 screen;
    float fov;
  };
  // The angle is 2 x atan(tan(30 degrees) x height / width). For 1080 x 1920 that is 2 x
  // atan(0.5774 x 1.7778) = 91.49 degrees, and for 1920 x 1080 it is 35.98. Screens of the same
  // shape, such as 540 x 960, give the same angle.
  const Row rows[] = {{{1080, 1920}, 91.49f}, {{1920, 1080}, 35.98f}, {{800, 800}, 60.0f}, {{540, 960}, 91.49f}};
  SceneObject& cam = rt().createObject("Camera");
  Camera& camera = cam.addComponent<Camera>();
  MatchWidth& mw = cam.addComponent<MatchWidth>();
  mw.is3DCamera = true;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.screen.x) + " x " + std::to_string(r.screen.y));
    host->input().setScreenSize(r.screen);
    host->step();
    EXPECT_NEAR(camera.fieldOfView, r.fov, 0.005f);
  }
  // The test never assigns this reference; the component finds the Camera on its own object.
  EXPECT_EQ(mw._camera.get(), &camera);
  // On a square screen the vertical and horizontal angles are the same.
  host->input().setScreenSize({800, 800});
  host->step();
  EXPECT_FLOAT_EQ(camera.fieldOfView, mw.horizontalFoV);
}

TEST_F(MatchWidthTests, CamerasNotMarkedAsPerspectiveAndEmptyScreensAreLeftAlone) {
  SceneObject& cam = rt().createObject("Camera");
  Camera& camera = cam.addComponent<Camera>();
  camera.fieldOfView = 45;
  MatchWidth& mw = cam.addComponent<MatchWidth>();
  host->input().setScreenSize({1080, 1920});
  host->step(2);
  EXPECT_EQ(camera.fieldOfView, 45.0f);
  mw.is3DCamera = true;
  // A width of zero would be a divisor in height / width. The camera keeps its 45 degrees although
  // it is now marked as perspective.
  host->input().setScreenSize({0, 1920});
  host->step();
  EXPECT_EQ(camera.fieldOfView, 45.0f);
}

class CustomizationTests : public AimingTest {
 protected:
  CustomizableCharacter& makeCharacter(bool skin, bool hair) {
    ColorPicker& picker = rt().createObject("Picker").addComponent<ColorPicker>();
    // The pickers are set in the setup callback because they decide which events the character
    // subscribes to, and the tests read the subscriber counts as soon as this returns.
    return make<CustomizableCharacter>("Character", [&](CustomizableCharacter& c) {
      if (skin) c.skinColorPicker = &picker;
      if (hair) c.hairColorPicker = &picker;
      c.skin_Mat = skinMat;
      c.hair_Mat = hairMat;
    });
  }
  // The fixture and the character hold the same materials, so a texture set by the character can
  // be seen here.
  std::shared_ptr<Material> skinMat = Material::make(Color::white());
  std::shared_ptr<Material> hairMat = Material::make(Color::white());
  std::shared_ptr<Texture> tex = Texture::solid(Color(1, 0, 0));
};

TEST_F(CustomizationTests, EachEnablingSubscribesAgainAndTheTextureReachesTheSharedMaterial) {
  const size_t skinBefore = ColorPicker::SkinChangeEvent.size();
  const size_t hairBefore = ColorPicker::HairChangeEvent.size();
  CustomizableCharacter& c = makeCharacter(true, false);
  EXPECT_EQ(ColorPicker::SkinChangeEvent.size(), skinBefore + 1);
  EXPECT_EQ(ColorPicker::HairChangeEvent.size(), hairBefore);
  // Disabling does not drop the first subscription, so enabling again leaves two, not one.
  c.setEnabled(false);
  c.setEnabled(true);
  EXPECT_EQ(ColorPicker::SkinChangeEvent.size(), skinBefore + 2);

  ColorPicker::SkinChangeEvent.raise(tex);
  EXPECT_EQ(skinMat->mainTexture, tex);
  // No hair picker was given and the hair event was not raised, so this material stays without a
  // texture.
  EXPECT_EQ(hairMat->mainTexture, nullptr);
  // The picker's own operations announce nothing.
  c.skinColorPicker->SendColor(nullptr);
  c.skinColorPicker->SendHairColor(nullptr);
  EXPECT_EQ(hairMat->mainTexture, nullptr);
}

TEST_F(CustomizationTests, NoPickerNoSubscriptionAndADestroyedCharacterIsNoLongerCalled) {
  const size_t skinBefore = ColorPicker::SkinChangeEvent.size();
  const size_t hairBefore = ColorPicker::HairChangeEvent.size();
  makeCharacter(false, false);
  EXPECT_EQ(ColorPicker::SkinChangeEvent.size(), skinBefore);
  EXPECT_EQ(ColorPicker::HairChangeEvent.size(), hairBefore);

  CustomizableCharacter& c = makeCharacter(false, true);
  ColorPicker::HairChangeEvent.raise(tex);
  EXPECT_EQ(hairMat->mainTexture, tex);
  destroyNow(c.object());
  // The subscription count is read after a further frame, once the character has been destroyed.
  host->step();
  EXPECT_EQ(ColorPicker::HairChangeEvent.size(), hairBefore);
  // Cleared first, so that a call still reaching the destroyed character would show up as a
  // texture.
  hairMat->mainTexture = nullptr;
  ColorPicker::HairChangeEvent.raise(tex);
  EXPECT_EQ(hairMat->mainTexture, nullptr);
}

/// A record of the kind games keep in JSON.
struct Score {
  std::string name;
  int points = 0;
  float ratio = 0;
  Vector3 at;
  std::vector<int> marks;
  // Compares every field, floats exactly, so a round trip has to bring back 0.25 and 1e-3 without
  // loss.
  bool operator==(const Score&) const = default;
};

class JsonArrayTests : public AimingTest {
 protected:
  JsonArrayTests() {
    // These names become the JSON keys, and they also appear in error paths such as
    // Items[0].points.
    types().record<Score>("AimingTestScore")
        .field("name", &Score::name)
        .field("points", &Score::points)
        .field("ratio", &Score::ratio)
        .field("at", &Score::at)
        .field("marks", &Score::marks);
  }
  // The second record covers quotes that need escaping, a negative number, a small fraction, and a
  // position and list left empty.
  const std::vector<Score> scores{{"Ada", 120, 0.25f, {1, 2.5f, -3}, {1, 2}}, {"Bo \"quoted\"", -4, 1e-3f, {}, {}}};
};

TEST_F(JsonArrayTests, ArraysOfRecordsComeBackEqual) {
  const std::string compact = JsonUtilityArrays::ToJson(scores);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(compact.rfind("{\"Items\":[{", 0), 0u) << compact;
  EXPECT_EQ(compact.find('\n'), std::string::npos);
  // FromJson gives an optional, which equals the vector only when it holds a value, so a missing
  // array fails here too.
  EXPECT_EQ(JsonUtilityArrays::FromJson<Score>(compact), scores);

  const std::string pretty = JsonUtilityArrays::ToJson(scores, true);
  EXPECT_NE(pretty.find("\n    \"Items\": ["), std::string::npos) << pretty;
  EXPECT_EQ(JsonUtilityArrays::FromJson<Score>(pretty), scores);
  EXPECT_EQ(JsonUtilityArrays::ToJson(scores, false), compact);

  const std::vector<int> numbers{3, -1, 7};
  EXPECT_EQ(JsonUtilityArrays::ToJson(numbers), "{\"Items\":[3,-1,7]}");
  EXPECT_EQ(JsonUtilityArrays::FromJson<int>(JsonUtilityArrays::ToJson(numbers)), numbers);
  // An empty array comes back as a present, empty vector, which differs from the missing array of
  // the next test.
  EXPECT_EQ(JsonUtilityArrays::FromJson<Score>(JsonUtilityArrays::ToJson(std::vector<Score>{})), std::vector<Score>{});
}

TEST_F(JsonArrayTests, ATextWithoutItemsGivesNoArray) {
  // A null under Items counts the same as no Items key: no array and no error.
  for (const char* text : {"{}", "{\"Other\": [1]}", "{\"Items\": null}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(JsonUtilityArrays::FromJson<Score>(text), std::nullopt);
  }
}

TEST_F(JsonArrayTests, BadTextRaisesAClearErrorAndLeavesTheArrayAsItWas) {
  // Starts with a value, so the loop can show that a throwing call never reaches the assignment.
  std::optional<std::vector<Score>> kept = scores;
  struct Row {
    const char* text;
    const char* says;
  };
  // The rows cover text cut short, empty text, a wrong outermost value, a wrong field type and a
  // wrong type for Items. The field error has to name the element's index as well as the field.
  const Row rows[] = {{"{\"Items\": [{\"name\": \"Ada\"}", "not valid JSON"},
                      {"", "not valid JSON"},
                      {"[1, 2]", "not an object"},
                      {"{\"Items\": [{\"points\": \"many\"}]}", "Items[0].points"},
                      {"{\"Items\": {\"name\": \"Ada\"}}", "expected an array"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    try {
      kept = JsonUtilityArrays::FromJson<Score>(r.text);
      // Reached only when nothing was thrown. It records a failure without leaving the test, so
      // the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << e.what();
    }
    EXPECT_EQ(kept, scores);
  }
}

}  // namespace
}  // namespace sky::testing
