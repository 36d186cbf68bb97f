// Which camera's picture is on top: the order cameras draw in, as the renderer, the page status and
// the screenshot checks all read it.
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/host/Host.h"
#include "platform/render/Camera.h"

using namespace sky;

namespace {

Camera& camera(HeadlessHost& host, const char* name, float depth) {
  Camera& c = host.runtime().createObject(name).addComponent<Camera>();
  c.depth = depth;
  return c;
}

TEST(DrawingCamera, TheHighestDepthDrawsLastAndAmongEqualsTheLastMade) {
  HeadlessHost host;
  EXPECT_EQ(drawingCamera(host.runtime()), nullptr);
  Camera& low = camera(host, "low", -1);
  Camera& first = camera(host, "first", 2);
  Camera& second = camera(host, "second", 2);
  Camera& middle = camera(host, "middle", 1);
  EXPECT_EQ(drawingCamera(host.runtime()), &second);

  std::vector<const Camera*> order{&first, &middle, &second, &low};
  sortInDrawOrder(order);
  EXPECT_EQ(order, (std::vector<const Camera*>{&low, &middle, &first, &second}));

  second.object().setActive(false);
  EXPECT_EQ(drawingCamera(host.runtime()), &first);
  first.setEnabled(false);
  EXPECT_EQ(drawingCamera(host.runtime()), &middle);
}

}  // namespace
