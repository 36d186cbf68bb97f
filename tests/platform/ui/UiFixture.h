// A headless host with the user interface installed and a canvas of 1080x1920 on a 540x960 screen.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/host/Host.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace sky::test {

/// Builds widgets under one canvas; `box` places a rectangle by its centre in canvas pixels.
struct UiBuilder {
  Runtime& rt;
  Canvas& canvas;

  SceneObject& box(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
    SceneObject& o = rt.createObject(name, parent ? parent : &canvas.transform());
    RectBox& r = o.addComponent<RectBox>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = size;
    o.transform().setPosition({centre.x, centre.y, 0});
    return o;
  }
  Image& image(const std::string& name, Vector2 centre, Vector2 size, Color c = Color::white(),
               Transform* parent = nullptr) {
    Image& img = box(name, centre, size, parent).addComponent<Image>();
    img.color = c;
    return img;
  }
  Button& button(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
    SceneObject& o = image(name, centre, size, Color::white(), parent).object();
    return o.addComponent<Button>();
  }
};

inline Canvas& makeCanvas(Runtime& rt) { return rt.createObject("canvas").addComponent<Canvas>(); }

}  // namespace sky::test
