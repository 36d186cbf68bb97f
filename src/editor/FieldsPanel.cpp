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

// The stream's default precision keeps six significant digits, so a float 0.1 widened to double
// reads "0.1" rather than 0.100000001, while 1234567 reads "1.23457e+06". The result goes into
// messages and is not written back to a field.
std::string number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

/// The text of a value the selected objects do not share.
const ImVec4 kMixedColour(1.0f, 0.62f, 0.2f, 1.0f);

/// Whether two values of one type are the same (references: the same target; assets: the same one).
bool same(const sky::ValueType& t, const void* a, const void* b) {
  // Both pointers must address a value of the type t describes, since each case casts without
  // checking. Only the primary object's value is compared against each of the others, which is
  // enough to tell whether the whole selection agrees.
  switch (t.kind) {
    case sky::ValueKind::Bool: return *static_cast<const bool*>(a) == *static_cast<const bool*>(b);
    case sky::ValueKind::Int: return *static_cast<const int*>(a) == *static_cast<const int*>(b);
    case sky::ValueKind::Int64: return *static_cast<const int64_t*>(a) == *static_cast<const int64_t*>(b);
    case sky::ValueKind::Float: return *static_cast<const float*>(a) == *static_cast<const float*>(b);
    case sky::ValueKind::Double: return *static_cast<const double*>(a) == *static_cast<const double*>(b);
    case sky::ValueKind::String: return *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b);
    // Vectors, quaternions and colours are compared byte for byte, so 0 and -0 count as different
    // here, while the Float and Double cases use == and take them as equal.
    case sky::ValueKind::Vector2: return std::memcmp(a, b, sizeof(sky::Vector2)) == 0;
    case sky::ValueKind::Vector3: return std::memcmp(a, b, sizeof(sky::Vector3)) == 0;
    case sky::ValueKind::Quaternion: return std::memcmp(a, b, sizeof(sky::Quaternion)) == 0;
    case sky::ValueKind::Color: return std::memcmp(a, b, sizeof(sky::Color)) == 0;
    // An enum has no fixed width, so only the enumSize bytes that belong to it are compared;
    // reading more would take in whatever follows it in the object.
    case sky::ValueKind::Enum: return std::memcmp(a, b, static_cast<size_t>(t.enumSize)) == 0;
    case sky::ValueKind::ObjectRef: return t.getObject(a) == t.getObject(b);
    case sky::ValueKind::ComponentRef: return t.componentIn(a) == t.componentIn(b);
    case sky::ValueKind::Asset: return t.getAsset(a) == t.getAsset(b);
    // A binding is the same when it reaches the same component and names the same method. Two
    // bindings without a target still differ when their method names do.
    case sky::ValueKind::Binding: {
      const auto &x = *static_cast<const sky::Binding*>(a), &y = *static_cast<const sky::Binding*>(b);
      return x.target.tryGet() == y.target.tryGet() && x.method == y.method;
    }
    case sky::ValueKind::List: {
      // Lengths go first so that the loop can index both lists with one i: {1, 2} against {1, 2,
      // 3} is already different and no element is read. Elements are then compared by the list's
      // element type, so nested lists and records work too.
      if (t.size(a) != t.size(b)) return false;
      for (size_t i = 0; i < t.size(a); ++i)
        if (!same(*t.element, t.at(const_cast<void*>(a), i), t.at(const_cast<void*>(b), i))) return false;
      return true;
    }
    // A record is the same when every registered field is. A record type the registry does not
    // know has no fields to compare and counts as the same, so it is not shown as mixed; record()
    // draws it as not editable.
    case sky::ValueKind::Record:
      if (const sky::RecordType* r = sky::types().findRecord(t.type))
        for (const sky::FieldInfo& f : r->fields)
          if (!same(*f.type, f.address(const_cast<void*>(a)), f.address(const_cast<void*>(b)))) return false;
      return true;
  }
  return true;
}

/// Writes of vectors apply only the parts that changed, so one axis typed for several objects leaves their
/// other axes as they are.
template <class V, int N>
void changedParts(V& to, const V& now, const V& was) {
  // The parts are reached by index from x, so V must hold N floats one after another starting
  // there. With was {1, 2, 3} and now {1, 5, 3}, a target of {7, 8, 9} becomes {7, 5, 9}: the
  // changed axis takes the new value itself, not the difference.
  float* d = &to.x;
  const float *n = &now.x, *w = &was.x;
  for (int i = 0; i < N; ++i)
    if (n[i] != w[i]) d[i] = n[i];
}

/// One field's widget; writes go through the session so each is an undo step. With several objects
/// selected, the same field of the others (`others`) takes every write too, in the same step.
class FieldEditor {
 public:
  FieldEditor(Editor::Impl& m) : m_(m) {}

  /// The same field of the other selected objects, while `draw` runs.
  void withOthers(std::vector<void*> others, const std::function<void()>& draw) {
    // The first swap puts the caller's pointers in place and leaves the earlier ones in the
    // parameter, and the second puts those back. This lets calls nest: a list inside a record
    // narrows the pointers to its elements, and the record's next field finds the record's own
    // pointers again.
    std::swap(others_, others);
    draw();
    std::swap(others_, others);
  }
  /// Added to the undo labels: " on 3 objects".
  void setLabelSuffix(std::string s) { suffix_ = std::move(s); }
  const std::vector<void*>& others() const { return others_; }

  /// Draws the widget of a value and applies a valid change. `key` names it ("Type.field"), `label` is shown.
  void value(const std::string& key, const std::string& name, const sky::ValueType& t, void* slot,
             const sky::FieldInfo* info) {
    // The key scopes every ImGui id made below. Two fields with the same label stay apart, and so
    // do the "..." buttons and "pick" popups that several reference and asset fields use under one
    // name.
    ImGui::PushID(key.c_str());
    // A value the selected objects do not share says so; the widget keeps one id either way.
    const bool mixed = std::any_of(others_.begin(), others_.end(), [&](const void* o) { return !same(t, slot, o); });
    // ImGui takes the id from the part starting at "###", so "Speed (mixed)###Speed" and
    // "Speed###Speed" are one widget. Without it, the first write of a drag would make the values
    // alike, change the label and with it the id, and break off the drag.
    const std::string label = others_.empty() ? name : name + (mixed ? " (mixed)" : "") + "###" + name;
    if (mixed) ImGui::PushStyleColor(ImGuiCol_Text, kMixedColour);
    switch (t.kind) {
      case sky::ValueKind::Bool: {
        // Each case edits a copy and hands after() a write for it. The slot itself is not touched
        // by the widget, so the write can be refused, held back, or repeated on the other selected
        // objects.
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
        // The check and the write capture their values by copy because after() may keep them in
        // typed_ and run them in a later frame, when v, old and this call's key are gone.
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
        // Finiteness is checked before the range, and && stops at the first refusal, so a NaN
        // gives one message. The range has to be checked although a slider has end stops, because
        // ImGui does not by default clamp a number typed into a slider.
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
        // The last argument turns off the holding of typed text. A string has no invalid
        // intermediate state, so each keystroke is written into the edit opened when the box
        // became active, and leaving the box closes them all as one undo step.
        after(key, slot, changed, always, [v](void* to) { *static_cast<std::string*>(to) = v; }, false);
        break;
      }
      case sky::ValueKind::Vector2: {
        sky::Vector2 v = *static_cast<sky::Vector2*>(slot);
        const bool changed = ImGui::DragFloat2(label.c_str(), &v.x, 0.05f);
        after(key, slot, changed, [&m = m_, key, v] { return finite(m, key, &v.x, 2, "its old value"); },
              [v, was = *static_cast<sky::Vector2*>(slot)](void* to) {
                changedParts<sky::Vector2, 2>(*static_cast<sky::Vector2*>(to), v, was);
              });
        break;
      }
      case sky::ValueKind::Vector3: {
        sky::Vector3 v = *static_cast<sky::Vector3*>(slot);
        const bool changed = ImGui::DragFloat3(label.c_str(), &v.x, 0.05f);
        after(key, slot, changed, [&m = m_, key, v] { return finite(m, key, &v.x, 3, "its old value"); },
              [v, was = *static_cast<sky::Vector3*>(slot)](void* to) {
                changedParts<sky::Vector3, 3>(*static_cast<sky::Vector3*>(to), v, was);
              });
        break;
      }
      case sky::ValueKind::Quaternion: {
        // Rotations are edited as Euler angles, computed afresh from the quaternion in each frame.
        // The quaternion itself changes only when the widget reports a change, so merely showing a
        // rotation does not alter it by a round trip through angles.
        const sky::Vector3 was = static_cast<sky::Quaternion*>(slot)->eulerAngles();
        sky::Vector3 e = was;
        const bool changed = ImGui::DragFloat3(label.c_str(), &e.x, 0.5f);
        after(key, slot, changed, [&m = m_, key, e] { return finite(m, key, &e.x, 3, "its old value"); },
              [e, was, primary = slot](void* to) {
                auto& q = *static_cast<sky::Quaternion*>(to);
                // The primary takes the edited angles whole, since they were read from it. Another
                // object keeps its own angles on the untouched axes: with y changed from 0 to 45,
                // one at (10, 20, 30) becomes (10, 45, 30) before it is turned back into a
                // quaternion.
                if (to == primary) return void(q = sky::Quaternion::euler(e));
                sky::Vector3 own = q.eulerAngles();
                changedParts<sky::Vector3, 3>(own, e, was);
                q = sky::Quaternion::euler(own);
              });
        break;
      }
      case sky::ValueKind::Color: {
        sky::Color c = *static_cast<sky::Color*>(slot);
        float v[4] = {c.r, c.g, c.b, c.a};
        const bool changed = ImGui::ColorEdit4(label.c_str(), v, ImGuiColorEditFlags_Float);
        const sky::Color n{v[0], v[1], v[2], v[3]};
        // Passing the address of r with a count of 4 reads g, b and a as the floats that follow
        // it, so the colour's parts must stay in that order and next to each other.
        after(key, slot, changed, [&m = m_, key, n] { return finite(m, key, &n.r, 4, "its old value"); },
              [n, was = c](void* to) {
                auto& d = *static_cast<sky::Color*>(to);
                // Only the channels that were edited are copied, as for vectors: raising alpha on
                // several objects of different colours leaves each one's red, green and blue
                // alone.
                const float now[4] = {n.r, n.g, n.b, n.a}, old[4] = {was.r, was.g, was.b, was.a};
                float* out[4] = {&d.r, &d.g, &d.b, &d.a};
                for (int i = 0; i < 4; ++i)
                  if (now[i] != old[i]) *out[i] = now[i];
              });
        break;
      }
      case sky::ValueKind::Enum: enumWidget(key, label, t, slot, info); break;
      case sky::ValueKind::ObjectRef: objectRef(key, label, t, slot); break;
      case sky::ValueKind::ComponentRef: componentRef(key, label, t, slot); break;
      case sky::ValueKind::Asset: asset(key, label, t, slot); break;
      case sky::ValueKind::List: list(key, label, t, slot); break;
      case sky::ValueKind::Record: record(key, label, t, slot); break;
      case sky::ValueKind::Binding: {
        // A binding is shown as text only, with no widget that could change it, so nothing here
        // goes through after() or the session. A binding without a target shows "(none)" before
        // its method name.
        const auto& b = *static_cast<sky::Binding*>(slot);
        sky::Component* target = b.target.tryGet();
        ImGui::Text("%s: %s.%s", shownPart(label).c_str(), target ? pathOf(target->object()).c_str() : "(none)", b.method.c_str());
        m_.noteWidget(key);
        break;
      }
    }
    // The colour pushed above is popped here for every kind, so the cases must leave the switch
    // with break. The helpers may return early, but that only leaves the helper, and the push
    // stays matched.
    if (mixed) {
      ImGui::PopStyleColor();
      m_.noteWidget("Mixed:" + key);
    }
    if (info && !info->hint.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", info->hint.c_str());
    ImGui::PopID();
  }

  static bool always() { return true; }
  /// The part of a widget's label that is shown (before its "###id").
  static std::string shownPart(const std::string& label) { return label.substr(0, label.find("###")); }

  /// After a field's widget: a drag writes as it goes (one undo step when let go); typed text is held
  /// until Enter or leaving the field, then checked as a whole, so a refused value leaves the old one.
  void after(const std::string& key, void* slot, bool changed, std::function<bool()> check,
             std::function<void(void*)> write, bool holdTyping = true) {
    // after() asks ImGui about the last item, so it must be called straight after the field's
    // widget, before anything else is drawn. The order inside matters as well: open the edit,
    // write the change, then close the edit.
    m_.noteWidget(key);
    ImGuiContext& g = *GImGui;
    // Ctrl-clicking a drag or slider turns it into a text box, and ImGui then records its id as
    // TempInputId. Comparing that with the active id tells typing from dragging, which both report
    // changes in the same way.
    const bool typing = holdTyping && ImGui::IsItemActive() && g.ActiveId != 0 && g.TempInputId == g.ActiveId;
    // A widget that becomes active opens an edit, so all writes of one drag end up in a single
    // undo step. Typing opens none, because nothing is written until the text has been accepted.
    if (ImGui::IsItemActivated() && !typing) m_.session->beginEdit();
    if (typing) {
      Typed& t = typed_[key];
      // A later change replaces the pair, so only the newest value is checked and written. Typing
      // 1, then 12, then 120 into a field with a minimum of 100 complains about neither 1 nor 12.
      if (changed) t.check = std::move(check), t.write = std::move(write);
      // The frame is stamped even when the text did not change, so that a pause in typing does not
      // make the held value look abandoned.
      t.frame = ImGui::GetFrameCount();
    } else if (changed && check()) {
      // A write while an edit is open belongs to that edit and is closed by commitEdit() below. A
      // change that arrives with no edit open is wrapped in a step of its own, so it can be undone
      // too.
      if (m_.session->editing()) each(slot, write);
      else m_.session->edit("Change " + key + suffix_, [&] { each(slot, write); });
    }
    // This comes after the write because a widget can change and be let go in the same frame. A
    // checkbox does so on mouse release, and closing the edit first would leave its write outside
    // it.
    if (ImGui::IsItemDeactivated()) {
      m_.session->commitEdit("Change " + key + suffix_);
      if (auto it = typed_.find(key); it != typed_.end()) {
        // The entry is taken out of the map before it is used, so it is gone whether the check
        // refuses it, the edit throws or the value is applied. Otherwise old text could be applied
        // the next time a field with this key is left.
        Typed t = std::move(it->second);
        typed_.erase(it);
        // Only the text of the widget let go now; one left behind by a widget no longer drawn is dropped.
        if (t.write && t.frame >= ImGui::GetFrameCount() - 1 && t.check())
          m_.session->edit("Change " + key + suffix_, [&] { each(slot, t.write); });
      }
    }
  }

 private:
  /// Runs a write on the field and on the same field of the other selected objects.
  void each(void* slot, const std::function<void(void*)>& write) {
    // The primary is written first, then the others in selection order. The same function serves
    // all of them, so it must work from the pointer it is given; the quaternion write compares
    // that pointer with the primary's to tell them apart.
    write(slot);
    for (void* o : others_) write(o);
  }
  static void refuse(Editor::Impl& m, const std::string& key, const std::string& why, const std::string& kept) {
    // The text joins what was wrong with what stays in place, for example "Type.field: 12 is
    // outside its range 0 to 10; it keeps 4." It only reports; keeping the old value is up to the
    // caller, which skips the write.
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
    // A field without a registered range accepts anything. Both ends belong to the range, so 0 and
    // 10 pass for 0 to 10, and the comparison is made in float because that is how the limits are
    // compared with every type.
    if (!info || !info->hasRange) return true;
    if (static_cast<float>(v) >= info->rangeMin && static_cast<float>(v) <= info->rangeMax) return true;
    refuse(m, key, number(static_cast<double>(v)) + " is outside its range " + number(info->rangeMin) + " to " +
                    number(info->rangeMax), kept);
    return false;
  }

  void enumWidget(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot,
                  const sky::FieldInfo* info) {
    int64_t v = 0;
    // Starting from zero and copying only enumSize bytes leaves the upper bytes clear. This, like
    // the writes below, relies on a little-endian layout, where the low bytes come first.
    std::memcpy(&v, slot, static_cast<size_t>(t.enumSize));
    // The clear upper bytes make a negative value look large, so the sign is restored by hand. A
    // one-byte enum holding 0xFF reads as 255, its bit 7 is set, and 255 - 256 gives -1.
    // Eight-byte enums are already complete and are skipped, as a shift by 64 is not defined.
    if (t.enumSize < 8 && (v >> (t.enumSize * 8 - 1)) & 1) v -= int64_t(1) << (t.enumSize * 8);  // sign
    if (info && !info->enumNames.empty()) {
      // Names are indexed by value, so the first name stands for 0 and picking entry i stores i. A
      // stored value outside the list is shown as its number and stays until an entry is picked.
      const std::string shown = v >= 0 && v < static_cast<int64_t>(info->enumNames.size())
                                    ? info->enumNames[static_cast<size_t>(v)]
                                    : std::to_string(v);
      if (ImGui::BeginCombo(label.c_str(), shown.c_str())) {
        for (size_t i = 0; i < info->enumNames.size(); ++i)
          if (ImGui::Selectable(info->enumNames[i].c_str(), static_cast<int64_t>(i) == v))
            m_.session->edit("Change " + key + suffix_, [&] {
              each(slot, [&](void* to) {
                const int64_t n = static_cast<int64_t>(i);
                std::memcpy(to, &n, static_cast<size_t>(t.enumSize));
              });
            });
        ImGui::EndCombo();
      }
      m_.noteWidget(key);
      return;
    }
    int n = static_cast<int>(v);
    const bool changed = ImGui::InputInt(label.c_str(), &n);
    after(key, slot, changed, always, [n, size = t.enumSize](void* to) {
      // The number is widened before the copy because an enum may be up to eight bytes wide, and
      // copying eight from an int would read past its end. For smaller enums the low bytes carry
      // the value, negative ones included.
      const int64_t wide = n;
      std::memcpy(to, &wide, static_cast<size_t>(size));
    });
  }

  std::string refLabel(const sky::SceneObject* o) {
    if (!o) return "(none)";
    // Objects with these two scene ids are asked for a template path first, so a reference to a
    // template reads "template" and its file. When the content knows no such path, the label falls
    // back to the object's path like any other.
    if (o->sceneId() == -1 || o->sceneId() == -2) {
      const std::string p = sky::SceneManager::current().content().templatePathOf(*o);
      if (!p.empty()) return "template " + p;
    }
    return pathOf(*o);
  }

  void objectRef(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    sky::SceneObject* cur = t.getObject(slot);
    if (ImGui::BeginCombo(label.c_str(), refLabel(cur).c_str())) {
      if (ImGui::Selectable("(none)", cur == nullptr))
        m_.session->edit("Change " + key + suffix_, [&] { each(slot, [&](void* to) { t.setObject(to, nullptr); }); });
      for (sky::SceneObject* o : allObjects(*m_.session))
        if (ImGui::Selectable((pathOf(*o) + "##" + o->id()).c_str(), o == cur))
          m_.session->edit("Change " + key + suffix_, [&] { each(slot, [&](void* to) { t.setObject(to, o); }); });
      ImGui::EndCombo();
    }
    m_.noteWidget(key);
    // A template file, from the picker.
    ImGui::SameLine();
    if (ImGui::SmallButton("...")) ImGui::OpenPopup("pick");
    m_.noteWidget("Pick:" + key);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Pick a template file");
    const std::string current = cur ? sky::SceneManager::current().content().templatePathOf(*cur) : std::string();
    std::string chosen;
    // The picker is drawn in every frame, and the code below runs only once it hands back a choice
    // that differs from the current template. An empty choice means no template and clears the
    // reference.
    if (!m_.assetPicker.draw(m_, "pick", typeid(sky::SceneObject), true, current, chosen) || chosen == current) return;
    try {
      // The template is loaded before the edit starts, so a file that does not load leaves the
      // field and the undo history as they were and only gives a message.
      sky::SceneObject* root = chosen.empty() ? nullptr : &sky::SceneManager::current().content().loadTemplate(chosen);
      m_.session->edit("Change " + key + suffix_, [&] { each(slot, [&](void* to) { t.setObject(to, root); }); });
    } catch (const std::exception& e) {
      refuse(m_, key, "the template '" + chosen + "' does not load (" + e.what() + ")", refLabel(cur));
    }
  }

  void componentRef(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    sky::Component* cur = t.componentIn(slot);
    const std::string shown = cur ? refLabel(&cur->object()) + " (" + cur->typeName() + ")" : "(none)";
    if (ImGui::BeginCombo(label.c_str(), shown.c_str())) {
      if (ImGui::Selectable("(none)", cur == nullptr))
        m_.session->edit("Change " + key + suffix_, [&] { each(slot, [&](void* to) { t.setComponent(to, nullptr); }); });
      for (sky::SceneObject* o : allObjects(*m_.session))
        for (const auto& c : o->allComponents()) {
          // Only live components that the field's type accepts are offered, so the user cannot
          // pick one that setComponent() would get with the wrong type.
          if (!c->alive() || !t.accepts(*c)) continue;
          const std::string item = pathOf(*o) + " (" + c->typeName() + ")##" + o->id() + c->typeName();
          if (ImGui::Selectable(item.c_str(), c.get() == cur))
            m_.session->edit("Change " + key + suffix_,
                             [&, comp = c.get()] { each(slot, [&](void* to) { t.setComponent(to, comp); }); });
        }
      ImGui::EndCombo();
    }
    m_.noteWidget(key);
  }

  void asset(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    std::shared_ptr<void> cur = t.getAsset(slot);
    sky::AssetStore& store = sky::SceneManager::current().content().assets();
    // The text being typed lives in a map under the field's key, because a path is usually not
    // valid until it is complete and so cannot be written to the slot as it grows.
    std::string& text = pending_[key];
    const std::string path = cur ? store.pathOf(cur.get()) : std::string();
    // While the field is not being edited, its text follows the slot, so an undo or a pick shows
    // at once. During editing this is skipped, or each frame would put the stored path over what
    // was typed.
    if (editingKey_ != key) text = path;
    const bool enter = ImGui::InputText(label.c_str(), &text, ImGuiInputTextFlags_EnterReturnsTrue);
    m_.noteWidget(key);
    if (ImGui::IsItemActivated()) editingKey_ = key;
    // Enter and leaving the field after a change both apply the text. editingKey_ is cleared
    // before any of the returns, so the next frame shows the slot's path again whatever the
    // outcome.
    if (enter || ImGui::IsItemDeactivatedAfterEdit()) {
      editingKey_.clear();
      if (text == path) return;
      if (text.empty()) {
        m_.session->edit("Change " + key + suffix_, [&] { each(slot, [&](void* to) { t.setAsset(to, nullptr); }); });
        return;
      }
      try {
        // Loading by the field's type happens before the edit, so a wrong path throws while the
        // slot still holds the old asset. The text then goes back to the old path.
        std::shared_ptr<void> a = store.load(text, t.type);
        m_.session->edit("Change " + key + suffix_, [&] { each(slot, [&](void* to) { t.setAsset(to, a); }); });
      } catch (const std::exception& e) {
        refuse(m_, key, "no such asset '" + text + "' (" + e.what() + ")", path.empty() ? "none" : "'" + path + "'");
        text = path;
      }
    } else if (ImGui::IsItemDeactivated()) {
      // The field was left without a change: nothing is applied, but the text has to start
      // following the slot again.
      editingKey_.clear();
    }
    // Or picked from the content's assets of the field's kind.
    ImGui::SameLine();
    if (ImGui::SmallButton("...")) ImGui::OpenPopup("pick");
    m_.noteWidget("Pick:" + key);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("Pick from the content");
    std::string chosen;
    if (!m_.assetPicker.draw(m_, "pick", t.type, false, path, chosen) || chosen == path) return;
    try {
      std::shared_ptr<void> a = chosen.empty() ? nullptr : store.load(chosen, t.type);
      m_.session->edit("Change " + key + suffix_, [&] { each(slot, [&](void* to) { t.setAsset(to, a); }); });
      text = chosen;
    } catch (const std::exception& e) {
      refuse(m_, key, "the asset '" + chosen + "' does not load (" + e.what() + ")", path.empty() ? "none" : "'" + path + "'");
    }
  }

  void list(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    const size_t n = t.size(slot);
    // The label serves as the node's id and the count appears only in the shown text, so growing a
    // list from 3 to 4 elements does not close its node.
    const bool open = ImGui::TreeNode(label.c_str(), "%s [%zu]", shownPart(label).c_str(), n);
    m_.noteWidget(key);
    if (!open) return;
    // Lists of several objects are edited element by element only while they are as long as each other.
    const bool alike = std::all_of(others_.begin(), others_.end(), [&](const void* o) { return t.size(o) == n; });
    if (!alike) {
      // An index good for the primary could lie past the end of a shorter list, so t.at() must not
      // be reached for unequal lengths. The open node still has to be popped before returning.
      ImGui::TextDisabled("Their lengths differ: edit them one object at a time.");
      ImGui::TreePop();
      return;
    }
    for (size_t i = 0; i < t.size(slot); ++i) {
      // The others' pointers are narrowed to element i and collected anew in each round, so
      // value() compares and writes like with like. The key grows by the index, as in
      // "Type.field[2]".
      std::vector<void*> at;
      for (void* o : others_) at.push_back(t.at(o, i));
      withOthers(std::move(at), [&] {
        // Elements have no field info of their own, so they get no range, hint or enum names; an
        // enum in a list is edited as a number.
        value(key + "[" + std::to_string(i) + "]", "#" + std::to_string(i), *t.element, t.at(slot, i), nullptr);
      });
    }
    if (ImGui::SmallButton("+"))
      m_.session->edit("Grow " + key + suffix_, [&] { each(slot, [&](void* to) { t.resize(to, n + 1); }); });
    ImGui::SameLine();
    // The guard matters because n is unsigned: shrinking an empty list would ask for a size of n -
    // 1, which wraps round to the largest size_t.
    if (ImGui::SmallButton("-") && n > 0)
      m_.session->edit("Shrink " + key + suffix_, [&] { each(slot, [&](void* to) { t.resize(to, n - 1); }); });
    ImGui::TreePop();
  }

  void record(const std::string& key, const std::string& label, const sky::ValueType& t, void* slot) {
    const sky::RecordType* r = sky::types().findRecord(t.type);
    if (!r) {
      ImGui::TextDisabled("%s: (not editable)", shownPart(label).c_str());
      return;
    }
    if (!ImGui::TreeNode(label.c_str())) {
      m_.noteWidget(key);
      return;
    }
    m_.noteWidget(key);
    for (const sky::FieldInfo& f : r->fields) {
      // Each field's address is worked out inside every other object's record, and withOthers()
      // hands these on for one call of value(). Here the field info is passed along, so ranges,
      // hints and enum names work inside records.
      std::vector<void*> at;
      for (void* o : others_) at.push_back(f.address(o));
      withOthers(std::move(at), [&] { value(key + "." + f.name, f.name, *f.type, f.address(slot), &f); });
    }
    ImGui::TreePop();
  }

  // A typed value waiting for its field to be left: how to check it, how to write it, and the last
  // frame in which its widget was still being typed into.
  struct Typed {
    std::function<bool()> check;
    std::function<void(void*)> write;
    int frame = 0;
  };
  Editor::Impl& m_;
  // Pointers to the same value in the other selected objects, of the same type as the slot being
  // drawn. Empty for a single selection; withOthers() changes it for the length of one draw.
  std::vector<void*> others_;
  std::string suffix_;
  // These three are static because a FieldEditor is built anew each frame, while typing lasts over
  // many. They are keyed by field name and not by object.
  static inline std::map<std::string, Typed> typed_;
  static inline std::map<std::string, std::string> pending_;
  static inline std::string editingKey_;
};

bool finite3(const sky::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

/// A component's fields under their group headers; `others` are the same component of further selected objects.
void fieldList(FieldEditor& fields, const sky::ComponentType& type, void* base, const std::vector<void*>& others) {
  sky::TypeRegistry& reg = sky::types();
  // A group named again later gathers with its first fields: one header per group, in first-seen order.
  std::vector<const sky::FieldInfo*> shown = reg.fieldsOf(type);
  std::vector<std::string> order;
  for (const sky::FieldInfo* f : shown)
    if (std::find(order.begin(), order.end(), f->group) == order.end()) order.push_back(f->group);
  // Fields are ordered by where their group first appeared: groups A, B, A become A, A, B. The
  // sort has to be stable to keep the registered order of the fields inside a group.
  std::stable_sort(shown.begin(), shown.end(), [&](const sky::FieldInfo* a, const sky::FieldInfo* b) {
    return std::find(order.begin(), order.end(), a->group) < std::find(order.begin(), order.end(), b->group);
  });
  std::string group;
  for (const sky::FieldInfo* f : shown) {
    if (f->hidden) continue;
    // The sort has made each group contiguous, so a header is due exactly when the name changes.
    // Fields without a group get no header, and as group starts empty, none is drawn above them
    // when they come first.
    if (f->group != group) {
      group = f->group;
      if (!group.empty()) {
        ImGui::Spacing();
        ImGui::TextDisabled("%s", group.c_str());
        ImGui::Separator();
      }
    }
    std::vector<void*> at;
    for (void* o : others) at.push_back(f->address(o));
    // Both base and others must point at the component's derived type, as toDerived() gives it,
    // because the field addresses are worked out from there.
    fields.withOthers(std::move(at), [&] { fields.value(type.name + "." + f->name, f->name, *f->type, f->address(base), f); });
  }
}

/// The transform's rows; with several objects, an axis typed or dragged goes to all of them alike.
void transformRows(Editor::Impl& m, FieldEditor& fields, const std::vector<sky::SceneObject*>& objects) {
  // The first object is the primary, whose values the rows show, so the list must not be empty.
  sky::Transform& t = objects.front()->transform();
  struct Row {
    const char* label;
    sky::Vector3 (*get)(const sky::Transform&);
    float speed;
  };
  // The order of the rows is tied to the write below, where index 0 sets the position, 1 the
  // rotation and 2 the scale.
  const Row rows[] = {{"Position", [](const sky::Transform& x) { return x.localPosition(); }, 0.05f},
                      {"Rotation", [](const sky::Transform& x) { return x.localEulerAngles(); }, 0.5f},
                      {"Scale", [](const sky::Transform& x) { return x.localScale(); }, 0.02f}};
  std::vector<void*> others;
  // The slots here are whole transforms and not single vectors, because a change has to go through
  // the transform's setters. For the same reason the mixed test compares what the getters return
  // and does not use same().
  for (size_t k = 1; k < objects.size(); ++k) others.push_back(&objects[k]->transform());
  for (int i = 0; i < 3; ++i) {
    const sky::Vector3 was = rows[i].get(t);
    bool mixed = false;
    for (size_t k = 1; k < objects.size(); ++k) {
      const sky::Vector3 own = rows[i].get(objects[k]->transform());
      mixed |= own.x != was.x || own.y != was.y || own.z != was.z;
    }
    sky::Vector3 v = was;
    const std::string name = rows[i].label;
    const std::string label = objects.size() == 1 ? name : name + (mixed ? " (mixed)" : "") + "###" + name;
    const std::string key = "Transform." + name;
    if (mixed) ImGui::PushStyleColor(ImGuiCol_Text, kMixedColour);
    // Where each axis's box lies, laid out as the widget lays out its three parts.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float spacing = ImGui::GetStyle().ItemInnerSpacing.x, whole = ImGui::CalcItemWidth();
    // With a width of 200 and a spacing of 4, each box is (200 - 8) / 3 = 64 wide, so x, y and z
    // start at 0, 68 and 136 from the left. The lower bound of 1 keeps the boxes from vanishing in
    // a very narrow panel.
    const float part = std::max(1.0f, (whole - spacing * 2) / 3), height = ImGui::GetFrameHeight();
    const bool changed = ImGui::DragFloat3(label.c_str(), &v.x, rows[i].speed);
    if (mixed) ImGui::PopStyleColor();
    for (int a = 0; a < 3; ++a)
      m.widgets["Transform." + name + "." + "xyz"[a]] = Rect{at.x + a * (part + spacing), at.y, part, height};
    fields.withOthers(others, [&] {
      fields.after(key, &t, changed,
                   [&m, key, v] {
                     if (finite3(v)) return true;
                     m.fail(key + ": not a finite number; it keeps its old value.");
                     return false;
                   },
                   [i, v, was, get = rows[i].get](void* to) {
                     sky::Transform& tr = *static_cast<sky::Transform*>(to);
                     // Each transform's own vector is read at the moment of writing and only the
                     // edited axes are replaced, so objects moved together along x keep their
                     // different y and z.
                     sky::Vector3 own = get(tr);
                     changedParts<sky::Vector3, 3>(own, v, was);
                     if (i == 0) tr.setLocalPosition(own);
                     else if (i == 1) tr.setLocalEulerAngles(own);
                     else tr.setLocalScale(own);
                   });
    });
    if (mixed) m.noteWidget("Mixed:" + key);
  }
}

/// The inspector of several selected objects: the fields they share (components of a type every one of
/// them has, paired in order), a value that differs shown as mixed; an edit goes to all as one step.
void sharedInspector(Editor::Impl& m, const std::vector<sky::SceneObject*>& objects) {
  SceneSession& session = *m.session;
  const std::string several = std::to_string(objects.size()) + " objects";
  ImGui::TextDisabled("%s selected: the fields they share.", several.c_str());
  m.noteWidget("Inspector:Several");
  ImGui::PushItemWidth(-m.ui(150));  // room for the names beside the fields
  ImGui::PushID("several");
  FieldEditor fields(m);
  fields.setLabelSuffix(" on " + several);

  const bool active = objects.front()->activeSelf();
  const bool activeMixed = std::any_of(objects.begin(), objects.end(), [&](auto* o) { return o->activeSelf() != active; });
  // A mixed state is passed in as off, so the first click turns the box on and activates all the
  // objects, whichever way the primary was set.
  bool on = active && !activeMixed;
  ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, activeMixed);
  if (ImGui::Checkbox("Active", &on))
    session.edit((on ? "Activate " : "Deactivate ") + several, [&] {
      for (sky::SceneObject* o : objects) o->setActive(on);
    });
  ImGui::PopItemFlag();
  m.noteWidget("Active");
  const bool tagMixed =
      std::any_of(objects.begin(), objects.end(), [&](auto* o) { return o->tag() != objects.front()->tag(); });
  // ImGui keeps the typed text only while the box is active, and tag is read from the object again
  // in each frame. The draft carries the text to the frame in which the box is left, so it must
  // outlast the call.
  static std::string tagDraft;
  std::string tag = objects.front()->tag();
  if (ImGui::InputText(tagMixed ? "Tag (mixed)###Tag" : "Tag###Tag", &tag)) tagDraft = tag;
  if (ImGui::IsItemActivated()) tagDraft = objects.front()->tag();
  if (ImGui::IsItemDeactivated() && (tagMixed || tagDraft != objects.front()->tag()))
    session.edit("Tag " + several, [&] {
      // An empty tag is stored as "Untagged", the same rule as for a single object.
      for (sky::SceneObject* o : objects) o->setTag(tagDraft.empty() ? "Untagged" : tagDraft);
    });
  m.noteWidget("Tag");

  if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) transformRows(m, fields, objects);

  sky::TypeRegistry& reg = sky::types();
  int notShared = 0, index = 0;
  std::map<std::string, int> seen;  // components of a type so far on the first object
  for (const auto& cptr : objects.front()->allComponents()) {
    sky::Component& c = *cptr;
    // The transform has its own rows above, and dead components are passed over here and in the
    // search below, so both sides count the same way.
    if (&c == &objects.front()->transform() || !c.alive()) continue;
    const sky::ComponentType* type = reg.findComponent(c.typeName());
    if (!type) continue;
    // Counting per type pairs repeated components by position: the first of a type gets 0, the
    // second 1.
    const int nth = seen[type->name]++;
    // The nth component of this type on every other object.
    std::vector<sky::Component*> same{&c};
    for (size_t k = 1; k < objects.size(); ++k) {
      int left = nth;
      sky::Component* match = nullptr;
      for (const auto& other : objects[k]->allComponents())
        if (other->alive() && other->typeName() == c.typeName() && left-- == 0) {
          match = other.get();
          break;
        }
      if (!match) break;
      same.push_back(match);
    }
    // The search stops at the first object without a partner, so a short list means that not every
    // object has this component. It is then counted for the note below and not drawn.
    if (same.size() != objects.size()) {
      ++notShared;
      continue;
    }
    // The running number keeps two components of one type apart, as their headers carry the same
    // text.
    ImGui::PushID(index++);
    const bool open = ImGui::CollapsingHeader(type->name.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
    m.noteWidget("Component:" + type->name);
    if (open) {
      const bool enabledMixed = std::any_of(same.begin(), same.end(), [&](auto* x) { return x->enabled() != c.enabled(); });
      bool enabled = c.enabled() && !enabledMixed;
      ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, enabledMixed);
      if (ImGui::Checkbox("Enabled", &enabled))
        session.edit("Enable " + type->name + " on " + several, [&] {
          for (sky::Component* x : same) x->setEnabled(enabled);
        });
      ImGui::PopItemFlag();
      std::vector<void*> bases;
      // The primary's component is left out, as it is the base passed to fieldList(); the rest
      // keep the order of the selection.
      for (size_t k = 1; k < same.size(); ++k) bases.push_back(type->toDerived(*same[k]));
      fieldList(fields, *type, type->toDerived(c), bases);
    }
    ImGui::PopID();
  }
  if (notShared > 0)
    ImGui::TextDisabled("%d %s not on every selected object %s not shown.", notShared,
                        notShared == 1 ? "component" : "components", notShared == 1 ? "is" : "are");
  ImGui::TextDisabled("Commands run on one object at a time.");
  ImGui::PopID();
  ImGui::PopItemWidth();
}

}  // namespace

void Editor::Impl::drawInspector() {
  ImGui::SetNextWindowPos(ImVec2(inspector.x, inspector.y));
  ImGui::SetNextWindowSize(ImVec2(inspector.w, inspector.h));
  ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  // While the game runs the selection is treated as empty, so none of the widgets below can edit a
  // scene that is being played.
  sky::SceneObject* o = game ? nullptr : selection();
  if (!o) {
    ImGui::TextDisabled(game ? "Playing." : "Select an object in the hierarchy or the viewport.");
    ImGui::End();
    return;
  }
  if (std::vector<sky::SceneObject*> all = selectedObjects(); all.size() > 1) {
    // More than one object goes to the shared view. Begin() needs its End() on this way out as on
    // every other.
    sharedInspector(*this, all);
    ImGui::End();
    return;
  }
  ImGui::PushItemWidth(-ui(150));  // room for the names beside the fields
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
    // An empty name is refused with a message. The next frame reads the name from the object
    // again, so the box shows the old one.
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

  if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) transformRows(*this, fields, {o});

  sky::TypeRegistry& reg = sky::types();
  // The header's close button only marks the component. It is destroyed after the loop, once
  // nothing in this frame draws it any more.
  sky::Component* removeMe = nullptr;
  int index = 0;
  bool reloaded = false;  // a failed command put the scene back: this frame's objects are gone
  std::vector<sky::Component*> components;  // a command may add components while the list is drawn
  for (const auto& cptr : o->allComponents()) components.push_back(cptr.get());
  // The list was copied beforehand, so components a command adds appear in the next frame, and the
  // check for life below passes over those a command has removed.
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
      fieldList(fields, *type, type->toDerived(c), {});
      // The commands: the type's own, and the reset the authoring view offers for every component.
      for (const std::string& cmd : reg.commandsOf(*type)) {
        if (ImGui::Button(cmd.c_str())) {
          try {
            // The command runs inside an edit, so whatever it changes becomes one undo step named
            // after the component and the command. The success message is reached only when
            // nothing was thrown.
            session->edit(type->name + " " + cmd, [&] { sky::callMethod(c, cmd); });
            say(type->name + " " + cmd + " on '" + o->name() + "' done.");
          } catch (const std::exception& e) {
            fail(type->name + " " + cmd + " failed: " + e.what());
            reloaded = true;
          }
        }
        // After a failure nothing from this object may be touched again, so the remaining commands
        // are not drawn.
        if (reloaded) break;
        noteWidget(type->name + "." + cmd);
        // This also places the Reset button on the same row after the last command.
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
    // The breaks above leave only the loop over the commands, so this pop is reached after a
    // failed command too and matches the push at the top.
    ImGui::PopID();
  }
  // Everything below still uses the object, so the rest of the panel is skipped for this frame.
  // The object's id, the item width and the window are closed here by hand.
  if (reloaded) {
    ImGui::PopID();
    ImGui::PopItemWidth();
    ImGui::End();
    return;
  }
  if (removeMe) {
    // The type name is copied first because the component is gone once the edit has run.
    const std::string n = removeMe->typeName();
    session->edit("Remove " + n, [&] { session->host()->runtime().destroyNow(*removeMe); });
  }

  ImGui::Separator();
  std::vector<std::string> names;
  for (const sky::ComponentType* t : reg.componentTypes())
    if (t->create && t->name != "Transform") names.push_back(t->name);
  std::sort(names.begin(), names.end());
  if (ImGui::BeginCombo("Add component", "choose a type")) {
    // On the first frame of the opened list the old search is cleared and the focus goes to the
    // next widget, which must therefore be the search box. Doing this in later frames would wipe
    // the text as it is typed.
    if (ImGui::IsWindowAppearing()) {
      componentSearch.clear();
      ImGui::SetKeyboardFocusHere();
    }
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##find", "Search types", &componentSearch);
    auto lower = [](std::string t) {
      // The cast to unsigned char is needed because tolower() is not defined for negative values,
      // which a plain char holds for bytes above 127.
      for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return t;
    };
    const std::string want = lower(componentSearch);
    for (const std::string& n : names) {
      // Both sides are in lower case and the text may match anywhere, so "box" finds
      // "BoxCollider". An empty search lists every type.
      if (!want.empty() && lower(n).find(want) == std::string::npos) continue;
      // The result is kept so that the row is noted before the edit runs, while it is still
      // ImGui's last item.
      const bool picked = ImGui::Selectable(n.c_str());
      noteWidget("AddComponent:" + n);
      if (picked) {
        try {
          session->edit("Add " + n, [&] { sky::attachComponent(*o, n); });
        } catch (const std::exception& e) {
          // A type that cannot be attached gives a message and the panel goes on drawing, so the
          // combo and the window are still closed properly.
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
