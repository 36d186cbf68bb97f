// The inspector panel: the selected object's name, tag, active flag, transform and every registered field of
// its components, grouped and with hints; add and remove components; the components' authoring commands.
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

#include "EditorInternal.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneManager.h"

namespace skytoss::editor {

namespace {

std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

/// One field's widget; writes go through the session so each is an undo step.
class FieldEditor {
 public:
  FieldEditor(Editor::Impl& m) : m_(m) {}

  /// Draws the widget of a value and applies a valid change. `key` names it ("Type.field"), `label` is shown.
  void value(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot,
             const sky::FieldInfo* info) {
    ImGui::PushID(key.c_str());
    switch (t.kind) {
      case sky::ValueKind::Bool: {
        bool v = *static_cast<bool*>(slot);
        const bool changed = ImGui::Checkbox(label.c_str(), &v);
        after(key, slot, changed, always, [v](void* to) { *static_cast<bool*>(to) = v; });
        break;
      }
      case sky::ValueKind::Int: {
        int v = *static_cast<int*>(slot);
        const int old = v;
        bool changed = info && info->hasRange
                           ? ImGui::SliderInt(label.c_str(), &v, static_cast<int>(info->rangeMin),
                                              static_cast<int>(info->rangeMax))
                           : ImGui::DragInt(label.c_str(), &v);
        after(key, slot, changed, [&m = m_, key, info, v, old] { return inRange(m, key, info, v, number(old)); },
              [v](void* to) { *static_cast<int*>(to) = v; });
        break;
      }
      case sky::ValueKind::Int64: {
        int64_t v = *static_cast<int64_t*>(slot);
        const bool changed = ImGui::DragScalar(label.c_str(), ImGuiDataType_S64, &v);
        after(key, slot, changed, always, [v](void* to) { *static_cast<int64_t*>(to) = v; });
        break;
      }
      case sky::ValueKind::Float: {
        float v = *static_cast<float*>(slot);
        const float old = v;
        const bool changed = info && info->hasRange
                                 ? ImGui::SliderFloat(label.c_str(), &v, info->rangeMin, info->rangeMax)
                                 : ImGui::DragFloat(label.c_str(), &v, 0.05f);
        after(key, slot, changed,
              [&m = m_, key, info, v, old] { return finite(m, key, &v, 1, number(old)) && inRange(m, key, info, v, number(old)); },
              [v](void* to) { *static_cast<float*>(to) = v; });
        break;
      }
      case sky::ValueKind::Double: {
        double v = *static_cast<double*>(slot);
        const double old = v;
        const bool changed = ImGui::DragScalar(label.c_str(), ImGuiDataType_Double, &v, 0.05f);
        after(key, slot, changed,
              [&m = m_, key, v, old] {
                if (std::isfinite(v)) return true;
                refuse(m, key, "not a finite number", number(old));
                return false;
              },
              [v](void* to) { *static_cast<double*>(to) = v; });
        break;
      }
      case sky::ValueKind::String: {
        std::string v = *static_cast<std::string*>(slot);
        const bool changed = ImGui::InputText(label.c_str(), &v);
        after(key, slot, changed, always, [v](void* to) { *static_cast<std::string*>(to) = v; }, false);
        break;
      }
      case sky::ValueKind::Vector2: {
        sky::Vector2 v = *static_cast<sky::Vector2*>(slot);
        const bool changed = ImGui::DragFloat2(label.c_str(), &v.x, 0.05f);
        after(key, slot, changed, [&m = m_, key, v] { return finite(m, key, &v.x, 2, "its old value"); },
              [v](void* to) { *static_cast<sky::Vector2*>(to) = v; });
        break;
      }
      case sky::ValueKind::Vector3: {
        sky::Vector3 v = *static_cast<sky::Vector3*>(slot);
        const bool changed = ImGui::DragFloat3(label.c_str(), &v.x, 0.05f);
        after(key, slot, changed, [&m = m_, key, v] { return finite(m, key, &v.x, 3, "its old value"); },
              [v](void* to) { *static_cast<sky::Vector3*>(to) = v; });
        break;
      }
      case sky::ValueKind::Quaternion: {
        sky::Vector3 e = static_cast<sky::Quaternion*>(slot)->eulerAngles();
        const bool changed = ImGui::DragFloat3(label.c_str(), &e.x, 0.5f);
        after(key, slot, changed, [&m = m_, key, e] { return finite(m, key, &e.x, 3, "its old value"); },
              [e](void* to) { *static_cast<sky::Quaternion*>(to) = sky::Quaternion::euler(e); });
        break;
      }
      case sky::ValueKind::Color: {
        sky::Color c = *static_cast<sky::Color*>(slot);
        float v[4] = {c.r, c.g, c.b, c.a};
        const bool changed = ImGui::ColorEdit4(label.c_str(), v, ImGuiColorEditFlags_Float);
        const sky::Color n{v[0], v[1], v[2], v[3]};
        after(key, slot, changed, [&m = m_, key, n] { return finite(m, key, &n.r, 4, "its old value"); },
              [n](void* to) { *static_cast<sky::Color*>(to) = n; });
        break;
      }
      case sky::ValueKind::Enum: enumWidget(key, label, t, slot, info); break;
      case sky::ValueKind::ObjectRef: objectRef(key, label, t, slot); break;
      case sky::ValueKind::ComponentRef: componentRef(key, label, t, slot); break;
      case sky::ValueKind::Asset: asset(key, label, t, slot); break;
      case sky::ValueKind::List: list(key, label, t, slot); break;
      case sky::ValueKind::Record: record(key, label, t, slot); break;
      case sky::ValueKind::Binding: {
        const auto& b = *static_cast<sky::Binding*>(slot);
        sky::Component* target = b.target.tryGet();
        ImGui::Text("%s: %s.%s", label.c_str(), target ? pathOf(target->object()).c_str() : "(none)", b.method.c_str());
        m_.noteWidget(key);
        break;
      }
    }
    if (info && !info->hint.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", info->hint.c_str());
    ImGui::PopID();
  }

  static bool always() { return true; }

  /// After a field's widget: a drag writes as it goes (one undo step when let go); typed text is held
  /// until Enter or leaving the field, then checked as a whole, so a refused value leaves the old one.
  void after(const std::string& key, void* slot, bool changed, std::function<bool()> check,
             std::function<void(void*)> write, bool holdTyping = true) {
    m_.noteWidget(key);
    ImGuiContext& g = *GImGui;
    const bool typing = holdTyping && ImGui::IsItemActive() && g.ActiveId != 0 && g.TempInputId == g.ActiveId;
    if (ImGui::IsItemActivated() && !typing) m_.session->beginEdit();
    if (typing) {
      Typed& t = typed_[key];
      if (changed) t.check = std::move(check), t.write = std::move(write);
      t.frame = ImGui::GetFrameCount();
    } else if (changed && check()) {
      if (m_.session->editing()) write(slot);
      else m_.session->edit("Change " + key, [&] { write(slot); });
    }
    if (ImGui::IsItemDeactivated()) {
      m_.session->commitEdit("Change " + key);
      if (auto it = typed_.find(key); it != typed_.end()) {
        Typed t = std::move(it->second);
        typed_.erase(it);
        // Only the text of the widget let go now; one left behind by a widget no longer drawn is dropped.
        if (t.write && t.frame >= ImGui::GetFrameCount() - 1 && t.check())
          m_.session->edit("Change " + key, [&] { t.write(slot); });
      }
    }
  }

 private:
  static void refuse(Editor::Impl& m, const std::string& key, const std::string& why, const std::string& kept) {
    m.fail(key + ": " + why + "; it keeps " + kept + ".");
  }
  static bool finite(Editor::Impl& m, const std::string& key, const float* v, int n, const std::string& kept) {
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(v[i])) {
        refuse(m, key, "not a finite number", kept);
        return false;
      }
    return true;
  }
  template <class T>
  static bool inRange(Editor::Impl& m, const std::string& key, const sky::FieldInfo* info, T v, const std::string& kept) {
    if (!info || !info->hasRange) return true;
    if (static_cast<float>(v) >= info->rangeMin && static_cast<float>(v) <= info->rangeMax) return true;
    refuse(m, key, number(static_cast<double>(v)) + " is outside its range " + number(info->rangeMin) + " to " +
                    number(info->rangeMax), kept);
    return false;
  }

  void enumWidget(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot,
                  const sky::FieldInfo* info) {
    int64_t v = 0;
    std::memcpy(&v, slot, static_cast<size_t>(t.enumSize));
    if (t.enumSize < 8 && (v >> (t.enumSize * 8 - 1)) & 1) v -= int64_t(1) << (t.enumSize * 8);  // sign
    auto write = [&, slot](int64_t n) { std::memcpy(slot, &n, static_cast<size_t>(t.enumSize)); };
    if (info && !info->enumNames.empty()) {
      const std::string shown = v >= 0 && v < static_cast<int64_t>(info->enumNames.size())
                                    ? info->enumNames[static_cast<size_t>(v)]
                                    : std::to_string(v);
      if (ImGui::BeginCombo(label.c_str(), shown.c_str())) {
        for (size_t i = 0; i < info->enumNames.size(); ++i)
          if (ImGui::Selectable(info->enumNames[i].c_str(), static_cast<int64_t>(i) == v))
            m_.session->edit("Change " + key, [&] { write(static_cast<int64_t>(i)); });
        ImGui::EndCombo();
      }
      m_.noteWidget(key);
      return;
    }
    int n = static_cast<int>(v);
    const bool changed = ImGui::InputInt(label.c_str(), &n);
    after(key, slot, changed, always, [n, size = t.enumSize](void* to) {
      const int64_t wide = n;
      std::memcpy(to, &wide, static_cast<size_t>(size));
    });
  }

  std::string refLabel(const sky::SceneObject* o) {
    if (!o) return "(none)";
    if (o->sceneId() == -1 || o->sceneId() == -2) {
      const std::string p = sky::SceneManager::current().content().templatePathOf(*o);
      if (!p.empty()) return "template " + p;
    }
    return pathOf(*o);
  }

  void objectRef(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    sky::SceneObject* cur = t.getObject(slot);
    if (ImGui::BeginCombo(label.c_str(), refLabel(cur).c_str())) {
      if (ImGui::Selectable("(none)", cur == nullptr)) m_.session->edit("Change " + key, [&] { t.setObject(slot, nullptr); });
      for (sky::SceneObject* o : allObjects(*m_.session))
        if (ImGui::Selectable((pathOf(*o) + "##" + o->id()).c_str(), o == cur))
          m_.session->edit("Change " + key, [&] { t.setObject(slot, o); });
      ImGui::EndCombo();
    }
    m_.noteWidget(key);
  }

  void componentRef(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    sky::Component* cur = t.componentIn(slot);
    const std::string shown = cur ? refLabel(&cur->object()) + " (" + cur->typeName() + ")" : "(none)";
    if (ImGui::BeginCombo(label.c_str(), shown.c_str())) {
      if (ImGui::Selectable("(none)", cur == nullptr))
        m_.session->edit("Change " + key, [&] { t.setComponent(slot, nullptr); });
      for (sky::SceneObject* o : allObjects(*m_.session))
        for (const auto& c : o->allComponents()) {
          if (!c->alive() || !t.accepts(*c)) continue;
          const std::string item = pathOf(*o) + " (" + c->typeName() + ")##" + o->id() + c->typeName();
          if (ImGui::Selectable(item.c_str(), c.get() == cur))
            m_.session->edit("Change " + key, [&, comp = c.get()] { t.setComponent(slot, comp); });
        }
      ImGui::EndCombo();
    }
    m_.noteWidget(key);
  }

  void asset(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    std::shared_ptr<void> cur = t.getAsset(slot);
    sky::AssetStore& store = sky::SceneManager::current().content().assets();
    std::string& text = pending_[key];
    const std::string path = cur ? store.pathOf(cur.get()) : std::string();
    if (editingKey_ != key) text = path;
    const bool enter = ImGui::InputText(label.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue);
    m_.noteWidget(key);
    if (ImGui::IsItemActivated()) editingKey_ = key;
    if (enter || ImGui::IsItemDeactivatedAfterEdit()) {
      editingKey_.clear();
      if (text == path) return;
      if (text.empty()) {
        m_.session->edit("Change " + key, [&] { t.setAsset(slot, nullptr); });
        return;
      }
      try {
        std::shared_ptr<void> a = store.load(text, t.type);
        m_.session->edit("Change " + key, [&] { t.setAsset(slot, a); });
      } catch (const std::exception& e) {
        refuse(m_, key, "no such asset '" + text + "' (" + e.what() + ")", path.empty() ? "none" : "'" + path + "'");
        text = path;
      }
    } else if (ImGui::IsItemDeactivated()) {
      editingKey_.clear();
    }
  }

  void list(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    const size_t n = t.size(slot);
    const bool open = ImGui::TreeNode(label.c_str(), "%s [%zu]", label.c_str(), n);
    m_.noteWidget(key);
    if (!open) return;
    for (size_t i = 0; i < t.size(slot); ++i)
      value(key + "[" + std::to_string(i) + "]", "#" + std::to_string(i), *t.element, t.at(slot, i), nullptr);
    if (ImGui::SmallButton("+")) m_.session->edit("Grow " + key, [&] { t.resize(slot, t.size(slot) + 1); });
    ImGui::SameLine();
    if (ImGui::SmallButton("-") && n > 0) m_.session->edit("Shrink " + key, [&] { t.resize(slot, t.size(slot) - 1); });
    ImGui::TreePop();
  }

  void record(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    const sky::RecordType* r = sky::types().findRecord(t.type);
    if (!r) {
      ImGui::TextDisabled("%s: (not editable)", label.c_str());
      return;
    }
    if (!ImGui::TreeNode(label.c_str())) {
      m_.noteWidget(key);
      return;
    }
    m_.noteWidget(key);
    for (const sky::FieldInfo& f : r->fields) value(key + "." + f.name, f.name, *f.type, f.address(slot), &f);
    ImGui::TreePop();
  }

  struct Typed {
    std::function<bool()> check;
    std::function<void(void*)> write;
    int frame = 0;
  };
  Editor::Impl& m_;
  static inline std::map<std::string, Typed> typed_;
  static inline std::map<std::string, std::string> pending_;
  static inline std::string editingKey_;
};

bool finite3(const sky::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Editor::Impl::drawInspector() {
  ImGui::SetNextWindowPos(ImVec2(inspector.x, inspector.y));
  ImGui::SetNextWindowSize(ImVec2(inspector.w, inspector.h));
  ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  sky::SceneObject* o = game ? nullptr : selection();
  if (!o) {
    ImGui::TextDisabled(game ? "Playing." : "Select an object in the hierarchy or the viewport.");
    ImGui::End();
    return;
  }
  if (const size_t n = selectionSet().size(); n > 1) {
    ImGui::TextDisabled("%zu objects selected; these fields are '%s''s.", n, o->name().c_str());
    noteWidget("Inspector:Several");
  }
  ImGui::PushItemWidth(-150);
  // Widgets of another object are other widgets: text typed into one never lands in the next selection.
  ImGui::PushID(o->id().c_str());
  FieldEditor fields(*this);
  bool active = o->activeSelf();
  if (ImGui::Checkbox("##active", &active)) session->edit((active ? "Activate " : "Deactivate ") + o->name(), [&] { o->setActive(active); });
  noteWidget("Active");
  ImGui::SameLine();
  // Name and tag apply on Enter or when the field is left, as one step.
  static std::string nameDraft, tagDraft;
  std::string name = o->name();
  if (ImGui::InputText("Name", &name)) nameDraft = name;
  if (ImGui::IsItemActivated()) nameDraft = o->name();
  if (ImGui::IsItemDeactivated() && nameDraft != o->name()) {
    if (nameDraft.empty()) fail("Name: an object needs a name; it keeps '" + o->name() + "'.");
    else session->edit("Rename " + o->name(), [&] { o->setName(nameDraft); });
  }
  noteWidget("Name");
  std::string tag = o->tag();
  if (ImGui::InputText("Tag", &tag)) tagDraft = tag;
  if (ImGui::IsItemActivated()) tagDraft = o->tag();
  if (ImGui::IsItemDeactivated() && tagDraft != o->tag())
    session->edit("Tag " + o->name(), [&] { o->setTag(tagDraft.empty() ? "Untagged" : tagDraft); });
  noteWidget("Tag");
  if (o->templateOrigin().empty()) ImGui::TextDisabled("id %s", o->id().c_str());
  else ImGui::TextDisabled("id %s, a copy of %s", o->id().c_str(), o->templateOrigin().c_str());

  if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
    sky::Transform& t = o->transform();
    struct Row {
      const char* label;
      sky::Vector3 value;
      float speed;
    };
    Row rows[] = {{"Position", t.localPosition(), 0.05f}, {"Rotation", t.localEulerAngles(), 0.5f},
                  {"Scale", t.localScale(), 0.02f}};
    for (int i = 0; i < 3; ++i) {
      sky::Vector3 v = rows[i].value;
      const bool changed = ImGui::DragFloat3(rows[i].label, &v.x, rows[i].speed);
      const std::string key = std::string("Transform.") + rows[i].label;
      fields.after(key, &t, changed,
                   [this, key, v] {
                     if (finite3(v)) return true;
                     fail(key + ": not a finite number; it keeps its old value.");
                     return false;
                   },
                   [i, v](void* to) {
                     sky::Transform& tr = *static_cast<sky::Transform*>(to);
                     if (i == 0) tr.setLocalPosition(v);
                     else if (i == 1) tr.setLocalEulerAngles(v);
                     else tr.setLocalScale(v);
                   });
    }
  }

  sky::TypeRegistry& reg = sky::types();
  sky::Component* removeMe = nullptr;
  int index = 0;
  bool reloaded = false;  // a failed command put the scene back: this frame's objects are gone
  std::vector<sky::Component*> components;  // a command may add components while the list is drawn
  for (const auto& cptr : o->allComponents()) components.push_back(cptr.get());
  for (sky::Component* cp : components) {
    if (reloaded) break;
    sky::Component& c = *cp;
    if (&c == &o->transform() || !c.alive()) continue;
    const sky::ComponentType* type = reg.findComponent(c.typeName());
    if (!type) continue;
    ImGui::PushID(index++);
    bool keep = true;
    const bool open = ImGui::CollapsingHeader(type->name.c_str(), &keep, ImGuiTreeNodeFlags_DefaultOpen);
    noteWidget("Component:" + type->name);
    if (!keep) removeMe = &c;
    if (open) {
      bool enabled = c.enabled();
      if (ImGui::Checkbox("Enabled", &enabled)) session->edit("Enable " + type->name, [&] { c.setEnabled(enabled); });
      void* base = type->toDerived(c);
      std::string group;
      // A group named again later gathers with its first fields: one header per group, in first-seen order.
      std::vector<const sky::FieldInfo*> shown = reg.fieldsOf(*type);
      {
        std::vector<std::string> order;
        for (const sky::FieldInfo* f : shown)
          if (std::find(order.begin(), order.end(), f->group) == order.end()) order.push_back(f->group);
        std::stable_sort(shown.begin(), shown.end(), [&](const sky::FieldInfo* a, const sky::FieldInfo* b) {
          return std::find(order.begin(), order.end(), a->group) < std::find(order.begin(), order.end(), b->group);
        });
      }
      for (const sky::FieldInfo* f : shown) {
        if (f->hidden) continue;
        if (f->group != group) {
          group = f->group;
          if (!group.empty()) {
            ImGui::Spacing();
            ImGui::TextDisabled("%s", group.c_str());
            ImGui::Separator();
          }
        }
        fields.value(type->name + "." + f->name, f->name, *f->type, f->address(base), f);
      }
      // The commands: the type's own, and the reset the authoring view offers for every component.
      for (const std::string& cmd : reg.commandsOf(*type)) {
        if (ImGui::Button(cmd.c_str())) {
          try {
            session->edit(type->name + " " + cmd, [&] { sky::callMethod(c, cmd); });
            say(type->name + " " + cmd + " on '" + o->name() + "' done.");
          } catch (const std::exception& e) {
            fail(type->name + " " + cmd + " failed: " + e.what());
            reloaded = true;
          }
        }
        if (reloaded) break;
        noteWidget(type->name + "." + cmd);
        ImGui::SameLine();
      }
      if (!reloaded && ImGui::Button("Reset")) {
        try {
          session->edit(type->name + " Reset", [&] { c.onAuthoringReset(); });
        } catch (const std::exception& e) {
          fail(type->name + " Reset failed: " + e.what());
          reloaded = true;
        }
      }
      if (!reloaded) noteWidget(type->name + ".Reset");
    }
    ImGui::PopID();
  }
  if (reloaded) {
    ImGui::PopID();
    ImGui::PopItemWidth();
    ImGui::End();
    return;
  }
  if (removeMe) {
    const std::string n = removeMe->typeName();
    session->edit("Remove " + n, [&] { session->host()->runtime().destroyNow(*removeMe); });
  }

  ImGui::Separator();
  std::vector<std::string> names;
  for (const sky::ComponentType* t : reg.componentTypes())
    if (t->create && t->name != "Transform") names.push_back(t->name);
  std::sort(names.begin(), names.end());
  if (ImGui::BeginCombo("Add component", "choose a type")) {
    if (ImGui::IsWindowAppearing()) {
      componentSearch.clear();
      ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##find", "Search types", &componentSearch);
    auto lower = [](std::string t) {
      for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return t;
    };
    const std::string want = lower(componentSearch);
    for (const std::string& n : names) {
      if (!want.empty() && lower(n).find(want) == std::string::npos) continue;
      const bool picked = ImGui::Selectable(n.c_str());
      noteWidget("AddComponent:" + n);
      if (picked) {
        try {
          session->edit("Add " + n, [&] { sky::attachComponent(*o, n); });
        } catch (const std::exception& e) {
          fail("Cannot add " + n + ": " + e.what());
        }
      }
    }
    ImGui::EndCombo();
  }
  noteWidget("Add component");
  ImGui::PopID();
  ImGui::PopItemWidth();
  ImGui::End();
}

}  // namespace skytoss::editor
