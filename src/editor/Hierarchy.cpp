// The hierarchy panel: the scene's objects as a tree; select, rename, reparent by drag, create, duplicate,
// delete, activate.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <functional>

#include "EditorInternal.h"
#include "platform/content/Copy.h"
#include "platform/core/Runtime.h"

namespace skytoss::editor {

namespace {
constexpr const char* kPayload = "SKY_OBJECT";
}

void Editor::Impl::drawHierarchy() {
  ImGui::SetNextWindowPos(ImVec2(hierarchy.x, hierarchy.y));
  ImGui::SetNextWindowSize(ImVec2(hierarchy.w, hierarchy.h));
  ImGui::Begin("Hierarchy", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  if (game) {
    ImGui::TextDisabled("Playing: the scene is put away.");
    ImGui::End();
    return;
  }
  if (!session->isOpen() || !session->host()) {
    ImGui::TextDisabled(session->isOpen() ? "The scene is put away (Scene > Restore)." : "No scene is open.");
    ImGui::End();
    return;
  }
  sky::Runtime& rt = session->host()->runtime();
  sky::SceneObject* sel = selection();
  if (ImGui::Button("Create")) {
    session->edit("Create object", [&] {
      sky::SceneObject& o = rt.createObject("New object", sel ? &sel->transform() : nullptr);
      session->assignIds();
      selected = o.id();
    });
  }
  noteWidget("Create");
  ImGui::SameLine();
  ImGui::BeginDisabled(!sel);
  if (ImGui::Button("Duplicate") && sel) {
    session->edit("Duplicate " + sel->name(), [&] {
      sky::SceneObject& copy = sky::copyOf(*sel, sel->transform().parent());
      copy.setName(sel->name());
      copy.transform().setSiblingIndex(sel->transform().siblingIndex() + 1);
      copy.setId("");
      session->assignIds();
      selected = copy.id();
    });
  }
  noteWidget("Duplicate");
  ImGui::SameLine();
  if (ImGui::Button("Delete") && sel) {
    const std::string name = sel->name();
    session->edit("Delete " + name, [&] { rt.destroyNow(*sel); });
    selected.clear();
    sel = nullptr;
  }
  noteWidget("Delete");
  ImGui::EndDisabled();
  ImGui::Separator();

  sky::SceneObject* reveal = revealed != selected ? selection() : nullptr;
  revealed = selected;
  std::string dropOn, dragged;
  bool dropToRoot = false;
  std::string toggle;
  std::function<void(sky::SceneObject&)> row = [&](sky::SceneObject& o) {
    std::vector<sky::SceneObject*> kids;
    for (sky::Transform* c : o.transform().children())
      if (!c->object().destroyed()) kids.push_back(&c->object());
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (kids.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (o.id() == selected) flags |= ImGuiTreeNodeFlags_Selected;
    if (!o.transform().parent()) flags |= ImGuiTreeNodeFlags_DefaultOpen;
    ImGui::PushID(o.id().c_str());
    if (renaming == o.id()) {
      ImGui::SetKeyboardFocusHere();
      if (ImGui::InputText("##rename", &renameText, ImGuiInputTextFlags_EnterReturnsTrue)) {
        if (renameText.empty()) {
          fail("Name: an object needs a name; it keeps '" + o.name() + "'.");
        } else {
          const std::string n = renameText;
          session->edit("Rename " + o.name(), [&] { o.setName(n); });
        }
        renaming.clear();
      }
      if (ImGui::IsItemDeactivated() && !ImGui::IsItemDeactivatedAfterEdit()) renaming.clear();
      ImGui::PopID();
      return;
    }
    // A selection made elsewhere (the viewport, a new object) opens the rows above it once.
    if (reveal && !kids.empty() && reveal->transform().isChildOf(o.transform())) ImGui::SetNextItemOpen(true);
    if (!o.activeSelf()) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool open = ImGui::TreeNodeEx("##node", flags, "%s", o.name().c_str());
    if (!o.activeSelf()) ImGui::PopStyleColor();
    noteWidget("Object:" + o.id());
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected = o.id();
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) {
      renaming = o.id();
      renameText = o.name();
    }
    if (ImGui::BeginDragDropSource()) {
      ImGui::SetDragDropPayload(kPayload, o.id().c_str(), o.id().size() + 1);
      ImGui::Text("%s", o.name().c_str());
      ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
      if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kPayload)) {
        dragged = static_cast<const char*>(p->Data);
        dropOn = o.id();
      }
      ImGui::EndDragDropTarget();
    }
    if (ImGui::BeginPopupContextItem("##menu")) {
      selected = o.id();
      if (ImGui::MenuItem("Rename")) renaming = o.id(), renameText = o.name();
      if (ImGui::MenuItem(o.activeSelf() ? "Deactivate" : "Activate")) toggle = o.id();
      ImGui::EndPopup();
    }
    if (open) {
      for (sky::SceneObject* k : kids) row(*k);
      ImGui::TreePop();
    }
    ImGui::PopID();
  };
  for (sky::SceneObject* r : session->roots()) row(*r);
  // The space below the rows takes a drop as "make it a root object".
  ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, std::max(40.0f, ImGui::GetContentRegionAvail().y)));
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kPayload)) {
      dragged = static_cast<const char*>(p->Data);
      dropToRoot = true;
    }
    ImGui::EndDragDropTarget();
  }
  ImGui::End();

  if (!toggle.empty())
    if (sky::SceneObject* o = session->find(toggle)) {
      const bool on = !o->activeSelf();
      session->edit((on ? "Activate " : "Deactivate ") + o->name(), [&] { o->setActive(on); });
    }
  if (!dragged.empty()) {
    sky::SceneObject* child = session->find(dragged);
    sky::SceneObject* parent = dropToRoot ? nullptr : session->find(dropOn);
    if (!child) return;
    if (parent && (parent == child || parent->transform().isChildOf(child->transform())))
      return fail("'" + child->name() + "' cannot go under itself or one of its own children.");
    session->edit("Reparent " + child->name(),
                  [&] { child->transform().setParent(parent ? &parent->transform() : nullptr, true); });
  }
}

}  // namespace skytoss::editor
