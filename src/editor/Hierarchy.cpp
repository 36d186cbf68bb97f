// The hierarchy panel: the scene's objects as a tree; select, rename, reparent by drag, create, duplicate,
// delete, activate.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "EditorInternal.h"
#include "platform/content/Binding.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Copy.h"
#include "platform/content/SceneFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"

namespace skytoss::editor {

namespace {
// Draws the scene's objects as a tree and carries out selecting, creating, renaming, copying,
// pasting, deleting and reparenting. Selection is kept as ids: one primary id in `selected` and
// the rest in `also`, and selectionSet turns them into the topmost objects the commands work on.
// Scene changes go through session->edit under a label. Deleting and moving first pass through
// unlessReferenced, which runs the action at once or parks it until drawReferencedQuestion gets an
// answer. References are found by walking the type descriptions of component fields, both for that
// check and for the references a copy has to carry to another scene.
constexpr const char* kPayload = "SKY_OBJECT";

// An object counts as inside itself, so a root passed here is covered together with what is below
// it.
bool inside(const sky::SceneObject& o, const sky::SceneObject& root) {
  return &o == &root || o.transform().isChildOf(root.transform());
}

using Targets = std::vector<sky::SceneObject*>;

bool insideAny(const sky::SceneObject& o, const Targets& roots) {
  for (const sky::SceneObject* r : roots)
    if (inside(o, *r)) return true;
  return false;
}

using Hit = std::function<bool(const sky::SceneObject&)>;
/// One reference slot: its type, where it is, its field as "Type.field[i].part", and which of the object's
/// components holds it (counted without the transform).
using RefVisit = std::function<void(const sky::ValueType&, void* slot, const std::string& field, int component)>;

// Walks a value by its type description and calls visit at each reference found, however deeply it
// is nested. The field name grows on the way down: a list adds an index and a record adds a dot
// and the field's name, so the third entry's `door` field gives "Switch.links[2].door". Kinds that
// are neither references nor containers end the walk.
void eachRef(const sky::ValueType& t, void* slot, const std::string& field, int component, const RefVisit& visit) {
  switch (t.kind) {
    case sky::ValueKind::ObjectRef:
    case sky::ValueKind::ComponentRef:
    case sky::ValueKind::Binding: visit(t, slot, field, component); break;
    case sky::ValueKind::List:
      for (size_t i = 0; i < t.size(slot); ++i)
        eachRef(*t.element, t.at(slot, i), field + "[" + std::to_string(i) + "]", component, visit);
      break;
    case sky::ValueKind::Record:
      if (const sky::RecordType* r = sky::types().findRecord(t.type))
        for (const sky::FieldInfo& f : r->fields) eachRef(*f.type, f.address(slot), field + "." + f.name, component, visit);
      break;
    default: break;
  }
}

/// Every reference slot of an object's components.
void eachRef(const sky::SceneObject& o, const RefVisit& visit) {
  // The transform and components that are no longer alive are skipped and take no number, so
  // `component` counts only the live others.
  sky::TypeRegistry& reg = sky::types();
  int index = 0;
  for (const auto& c : o.allComponents()) {
    if (c.get() == &o.transform() || !c->alive()) continue;
    // The number is taken before the type lookup, so a component of an unregistered type still
    // uses one up and those after it keep their numbers. Copy and paste both rely on this
    // numbering to find the same slot again.
    const int component = index++;
    const sky::ComponentType* type = reg.findComponent(c->typeName());
    if (!type) continue;
    // Field addresses are worked out from the derived object, so the base component pointer is
    // converted first.
    void* base = type->toDerived(*c);
    for (const sky::FieldInfo* f : reg.fieldsOf(*type))
      eachRef(*f->type, f->address(base), type->name + "." + f->name, component, visit);
  }
}

/// The component a reference slot holds (a component reference or a binding's target), or null.
sky::Component* componentIn(const sky::ValueType& t, const void* slot) {
  if (t.kind == sky::ValueKind::ComponentRef) return t.componentIn(slot);
  if (t.kind == sky::ValueKind::Binding) return static_cast<const sky::Binding*>(slot)->target.tryGet();
  return nullptr;
}

/// The object a reference slot refers to, or null.
sky::SceneObject* objectIn(const sky::ValueType& t, const void* slot) {
  // An object reference is read directly; a component reference or a binding goes through its
  // component to the object that owns it.
  if (t.kind == sky::ValueKind::ObjectRef) return t.getObject(slot);
  sky::Component* c = componentIn(t, slot);
  return c ? &c->object() : nullptr;
}

/// The fields of the objects `from` takes that refer to objects `to` takes, each as "Path/Of/Object: Type.field".
std::vector<std::string> referencesBetween(const SceneSession& s, const Hit& from, const Hit& to) {
  // One entry is added for each matching slot, so an object with two fields pointing into `to` is
  // listed twice.
  std::vector<std::string> hits;
  for (sky::SceneObject* o : allObjects(s)) {
    if (!from(*o)) continue;
    eachRef(*o, [&](const sky::ValueType& t, void* slot, const std::string& field, int) {
      if (const sky::SceneObject* target = objectIn(t, slot); target && to(*target)) hits.push_back(pathOf(*o) + ": " + field);
    });
  }
  return hits;
}

/// The objects of `roots` and below them, in the order the scene writer writes them.
void preorder(sky::SceneObject& o, Targets& out) {
  // A parent comes before its children and siblings keep their order. The position in `out` is
  // part of the key copySelection stores and keepOutsideReferences looks up, so both must use this
  // same walk. Destroyed children are left out with everything below them.
  out.push_back(&o);
  for (sky::Transform* c : o.transform().children())
    if (!c->object().destroyed()) preorder(c->object(), out);
}
}  // namespace

std::vector<std::string> referencesTo(const SceneSession& s, const sky::SceneObject& target) {
  // The const_cast only makes the pointer fit Targets; the object is compared, not changed.
  return referencesTo(s, Targets{const_cast<sky::SceneObject*>(&target)});
}

std::vector<std::string> referencesTo(const SceneSession& s, const Targets& targets) {
  // What goes with the targets does not count.
  const Hit in = [&](const sky::SceneObject& o) { return insideAny(o, targets); };
  return referencesBetween(s, [&](const sky::SceneObject& o) { return !in(o); }, in);
}

void Editor::Impl::unlessReferenced(const sky::SceneObject& o, const std::string& what, std::function<void()> action) {
  unlessReferenced(Targets{const_cast<sky::SceneObject*>(&o)}, what, std::move(action));
}

// With no outside references the action runs before this returns. Otherwise it is stored and may
// run many frames later, so it must capture ids and look the objects up again rather than hold
// pointers. There is room for one question only: a later call that also finds references replaces
// the stored one.
void Editor::Impl::unlessReferenced(const Targets& objects, const std::string& what, std::function<void()> action) {
  std::vector<std::string> refs = referencesTo(*session, objects);
  if (refs.empty()) return action();
  referencedBy = std::move(refs);
  referencedWhat = what;
  referencedAction = std::move(action);
  askReferenced = true;
}

bool Editor::Impl::isSelected(const std::string& id) const {
  // An empty id is refused first, because `selected` is empty when nothing is selected and would
  // otherwise match an object without an id.
  return !id.empty() && (id == selected || std::find(also.begin(), also.end(), id) != also.end());
}

// Returns the primary object first and then the others in the order of `also`. Ids that no longer
// resolve are dropped, and an object named twice appears once.
std::vector<sky::SceneObject*> Editor::Impl::selectedObjects() const {
  Targets all;
  if (!session || !session->host()) return all;
  if (sky::SceneObject* p = selection()) all.push_back(p);
  for (const std::string& id : also)
    if (sky::SceneObject* o = session->find(id); o && std::find(all.begin(), all.end(), o) == all.end()) all.push_back(o);
  return all;
}

// Keeps only the selected objects that have no other selected object above them, so a command does
// not handle a child twice. With A, its child B and an unrelated C selected, the result is A and
// C.
std::vector<sky::SceneObject*> Editor::Impl::selectionSet() const {
  const Targets all = selectedObjects();
  Targets tops;
  for (sky::SceneObject* o : all) {
    bool under = false;
    for (sky::SceneObject* other : all)
      if (other != o && o->transform().isChildOf(other->transform())) under = true;
    if (!under) tops.push_back(o);
  }
  return tops;
}

namespace {
// Gives "'Lamp'" for a single object and "3 objects" for three.
std::string describe(const Targets& set) {
  return set.size() == 1 ? "'" + set.front()->name() + "'" : std::to_string(set.size()) + " objects";
}
}  // namespace

void Editor::Impl::deleteSelection() {
  const Targets set = selectionSet();
  if (set.empty() || game) return;
  // Ids are kept instead of pointers because the user may first have to answer the question about
  // references.
  std::vector<std::string> ids;
  for (sky::SceneObject* o : set) ids.push_back(o->id());
  const std::string what = describe(set);
  unlessReferenced(set, "Delete " + what, [this, ids, what] {
    // The objects are looked up again when the action runs; those that are gone are passed over,
    // and if none is left no edit is made.
    Targets live;
    for (const std::string& id : ids)
      if (sky::SceneObject* o = session->find(id)) live.push_back(o);
    if (live.empty()) return;
    session->edit("Delete " + (live.size() == 1 ? live.front()->name() : what), [&] {
      for (sky::SceneObject* o : live) session->host()->runtime().destroyNow(*o);
    });
    selectOnly("");
  });
}

void Editor::Impl::duplicateSelection() {
  const Targets set = selectionSet();
  if (set.empty() || game) return;
  session->edit("Duplicate " + (set.size() == 1 ? set.front()->name() : describe(set)), [&] {
    std::vector<sky::SceneObject*> copies;
    for (sky::SceneObject* sel : set) {
      sky::SceneObject& copy = sky::copyOf(*sel, sel->transform().parent());
      copy.setName(sel->name());
      // The copy goes directly after its original among the same parent's children.
      copy.transform().setSiblingIndex(sel->transform().siblingIndex() + 1);
      copy.setId("");
      copies.push_back(&copy);
    }
    // Ids must be assigned before the lines below, since the selection is stored as ids.
    session->assignIds();
    selectOnly(copies.front()->id());
    for (size_t i = 1; i < copies.size(); ++i) also.push_back(copies[i]->id());
  });
}

void Editor::Impl::copySelection() {
  const Targets set = selectionSet();
  if (set.empty() || game) return;
  // The text serves a paste into another scene; the scene path and ids stored next serve a paste
  // back into this one, which paste turns into a duplicate.
  clipboard = sky::writeScene(set, &sky::SceneManager::current().content(), "clipboard");
  clipboardScene = session->path();
  clipboardIds.clear();
  for (sky::SceneObject* o : set) clipboardIds.push_back(o->id());
  // References leaving the set are written empty; where they pointed is kept by path for a paste elsewhere.
  clipboardOutside.clear();
  const sky::ContentLibrary& lib = sky::SceneManager::current().content();
  Targets all;
  // The selected trees are numbered as one sequence: if the first root has two children below it,
  // it takes 0 to 2 and the second root starts at 3.
  for (sky::SceneObject* o : set) preorder(*o, all);
  for (size_t k = 0; k < all.size(); ++k)
    eachRef(*all[k], [&](const sky::ValueType& t, void* slot, const std::string& field, int component) {
      const sky::SceneObject* target = objectIn(t, slot);
      // A slot is recorded only when it refers to something, the target lies outside the copied
      // trees, and the content library gives no template path for it.
      if (!target || insideAny(*target, set) || !lib.templatePathOf(*target).empty()) return;
      const sky::Component* c = componentIn(t, slot);
      // The slot key is object number, component number and field, for example "2/0/Door.target"
      // for the third object's first component. The second text is for messages, the third is the
      // path to look for when pasting, and the last is the component type, empty for a plain
      // object reference.
      clipboardOutside.push_back({std::to_string(k) + "/" + std::to_string(component) + "/" + field,
                                  pathOf(*all[k]) + ": " + field, pathOf(*target), c ? c->typeName() : std::string()});
    });
  // The system clipboard gets a copy of the text, but paste reads the editor's own `clipboard`
  // member.
  SDL_SetClipboardText(clipboard.c_str());
  say("Copied " + describe(set) + ".");
}

void Editor::Impl::paste() {
  if (clipboard.empty() || game || !session->host()) return;
  // In the scene they came from, a paste is a duplicate: references to the rest of the scene still hold.
  Targets sources;
  if (clipboardScene == session->path())
    for (const std::string& id : clipboardIds)
      if (sky::SceneObject* o = session->find(id)) sources.push_back(o);
  // The duplicate route needs every copied object to still exist. If three were copied and one has
  // since been deleted, 2 differs from 3 and the paste is made from the text, which still holds
  // all three.
  if (!sources.empty() && sources.size() == clipboardIds.size()) {
    // duplicateSelection works on the current selection, so the sources are selected for the call
    // and the old selection is saved in case nothing comes of it.
    const std::vector<std::string> keep = also;
    const std::string primary = selected;
    selectOnly(sources.front()->id());
    for (size_t i = 1; i < sources.size(); ++i) also.push_back(sources[i]->id());
    duplicateSelection();
    if (selected == sources.front()->id()) selected = primary, also = keep;  // nothing was pasted
    else say("Pasted " + describe(selectionSet()) + ".");
    return;
  }
  // Elsewhere the text is read into this scene: references among the copied objects point at the copies;
  // one to an object outside them points at the object of this scene at the same path, when there is
  // exactly one, and is left empty otherwise.
  sky::SceneDocument doc = sky::SceneDocument::parse(clipboard, "the clipboard");
  if (!doc.error().empty()) return fail("Paste: " + doc.error());
  std::vector<sky::SceneObject*> made;
  const std::vector<sky::SceneObject*> roots = session->roots();
  sky::CreateOptions opts;
  // New objects take the scene id of the first root; a scene without roots gives 0.
  opts.sceneId = roots.empty() ? 0 : roots.front()->sceneId();
  bool ok = false;
  int kept = 0;
  std::vector<std::string> lost;
  try {
    ok = session->edit("Paste", [&] {
      made = sky::createObjects(session->host()->runtime(), doc, sky::SceneManager::current().content(), opts);
      session->assignIds();
      // Outside references are filled in within the same edit that creates the objects, so both
      // belong to one "Paste" step.
      kept = keepOutsideReferences(made, lost);
    });
  } catch (const std::exception& e) {
    return fail(std::string("Paste: ") + e.what());
  }
  if (!ok || made.empty()) return;
  selectOnly(made.front()->id());
  for (size_t i = 1; i < made.size(); ++i) also.push_back(made[i]->id());
  const std::string what = made.size() == 1 ? "'" + made.front()->name() + "'" : std::to_string(made.size()) + " objects";
  std::string m = "Pasted " + what;
  if (kept > 0)
    m += "; " + std::to_string(kept) + (kept == 1 ? " reference" : " references") +
         " to objects outside it kept (the objects at the same path here)";
  if (!lost.empty()) {
    const size_t n = lost.size();
    m += "; " + std::to_string(n) + (n == 1 ? " reference" : " references") + " to objects of '" + clipboardScene +
         (n == 1 ? "' was" : "' were") + " left empty: ";
    // At most three lost references are spelled out: with five, three are listed and "and 2 more"
    // follows.
    for (size_t i = 0; i < n && i < 3; ++i) m += (i ? "; " : "") + lost[i];
    if (n > 3) m += "; and " + std::to_string(n - 3) + " more";
  }
  say(m + ".");
}

// Points the pasted objects' outside references at objects of this scene and returns how many it
// could set; each of the others adds a line with its reason to `lost`. It relies on `made` having
// the roots in the order they were copied, since the keys number the objects by position.
int Editor::Impl::keepOutsideReferences(const std::vector<sky::SceneObject*>& made, std::vector<std::string>& lost) {
  if (clipboardOutside.empty()) return 0;
  // The map points into clipboardOutside, which must not change while this runs.
  std::map<std::string, const OutsideReference*> wanted;
  for (const OutsideReference& r : clipboardOutside) wanted[r.slot] = &r;
  // Siblings may share a name, so a path can lead to several objects and each path holds a list.
  // Leaving out the pasted objects stops a copy from matching the path or making it ambiguous.
  std::map<std::string, Targets> here;  // this scene's objects by path, the pasted ones left out
  for (sky::SceneObject* o : allObjects(*session))
    if (!insideAny(*o, made)) here[pathOf(*o)].push_back(o);
  Targets pasted;
  for (sky::SceneObject* o : made) preorder(*o, pasted);
  int kept = 0;
  for (size_t k = 0; k < pasted.size(); ++k)
    eachRef(*pasted[k], [&](const sky::ValueType& t, void* slot, const std::string& field, int component) {
      const auto it = wanted.find(std::to_string(k) + "/" + std::to_string(component) + "/" + field);
      // A slot without a record was empty, pointed inside the copied trees or was passed over when
      // copying; it stays as it was created.
      if (it == wanted.end()) return;
      const OutsideReference& r = *it->second;
      const auto at = here.find(r.target);
      std::string why;
      if (at == here.end()) {
        why = "nothing is at that path here";
      } else if (at->second.size() > 1) {
        why = std::to_string(at->second.size()) + " objects are at that path here";
      } else if (sky::SceneObject* o = at->second.front(); t.kind == sky::ValueKind::ObjectRef) {
        t.setObject(slot, o);
        ++kept;
        return;
      } else {
        // `o` from the condition above is still in scope here. The first live component with the
        // recorded type name is taken; a component reference must also accept it, while a binding
        // has no such test.
        sky::Component* c = nullptr;
        for (const auto& x : o->allComponents())
          if (x->alive() && x->typeName() == r.component && (t.kind != sky::ValueKind::ComponentRef || t.accepts(*x))) {
            c = x.get();
            break;
          }
        if (c) {
          if (t.kind == sky::ValueKind::ComponentRef) t.setComponent(slot, c);
          else static_cast<sky::Binding*>(slot)->target = c;
          ++kept;
          return;
        }
        why = "the object there has no " + r.component;
      }
      lost.push_back(r.field + " -> " + r.target + " (" + why + ")");
    });
  return kept;
}

void Editor::Impl::drawReferencedQuestion() {
  // The request is repeated each frame while the flag is set; both buttons clear it through
  // close().
  if (askReferenced) ImGui::OpenPopup("Referenced elsewhere");
  if (!ImGui::BeginPopupModal("Referenced elsewhere", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("%s? These fields refer to it, and would be left empty:", referencedWhat.c_str());
  // Up to 16 fields are listed; with 20, the line below says "... and 4 more."
  for (size_t i = 0; i < referencedBy.size() && i < 16; ++i) ImGui::BulletText("%s", referencedBy[i].c_str());
  if (referencedBy.size() > 16) ImGui::Text("... and %zu more.", referencedBy.size() - 16);
  auto close = [&] {
    askReferenced = false;
    ImGui::CloseCurrentPopup();
  };
  // The button's wording comes from the start of the question, so a caller that deletes must begin
  // its text with "Delete"; anything else is labelled as a move.
  if (ImGui::Button(referencedWhat.rfind("Delete", 0) == 0 ? "Delete anyway" : "Move anyway")) {
    close();
    // The action is moved out and the member cleared before it runs, so a new question raised by
    // the action would not be wiped afterwards.
    auto then = std::move(referencedAction);
    referencedAction = nullptr;
    if (then) then();
  }
  noteWidget("Referenced:Anyway");
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) {
    close();
    referencedAction = nullptr;
    say("Nothing was changed.");
  }
  noteWidget("Referenced:Cancel");
  ImGui::EndPopup();
}

void Editor::Impl::drawHierarchy() {
  ImGui::SetNextWindowPos(ImVec2(hierarchy.x, hierarchy.y));
  ImGui::SetNextWindowSize(ImVec2(hierarchy.w, hierarchy.h));
  ImGui::Begin("Hierarchy", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
  if (game) {
    ImGui::TextDisabled("Playing: the scene is put away.");
    // ImGui needs an End for each Begin, so every early return closes the window first.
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
      // The new object goes under the primary selected object, or becomes a root when there is
      // none.
      sky::SceneObject& o = rt.createObject("New object", sel ? &sel->transform() : nullptr);
      session->assignIds();
      selectOnly(o.id());
    });
  }
  noteWidget("Create");
  ImGui::SameLine();
  ImGui::BeginDisabled(!sel);
  if (ImGui::Button("Duplicate") && sel) {
    duplicateSelection();
    // The selection has changed, so the pointer is fetched again before the Delete button below
    // uses it.
    sel = selection();
  }
  noteWidget("Duplicate");
  ImGui::SameLine();
  if (ImGui::Button("Delete") && sel) {
    deleteSelection();
    sel = selection();
  }
  noteWidget("Delete");
  ImGui::EndDisabled();
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##search", "Search objects", &hierarchySearch);
  noteWidget("Hierarchy:Search");
  ImGui::Separator();
  if (!hierarchySearch.empty()) {
    // A flat list of the objects whose name holds the text (any case), each with its path.
    auto lower = [](std::string t) {
      // The cast matters: tolower is undefined for negative values, which a plain char can hold
      // for bytes outside ASCII.
      for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return t;
    };
    const std::string want = lower(hierarchySearch);
    for (sky::SceneObject* o : allObjects(*session)) {
      if (lower(o->name()).find(want) == std::string::npos) continue;
      // Two objects can have the same path and so the same label; the object's id keeps their rows
      // apart for ImGui.
      ImGui::PushID(o->id().c_str());
      if (ImGui::Selectable(pathOf(*o).c_str(), isSelected(o->id()))) selectOnly(o->id());
      noteWidget("Object:" + o->id());
      ImGui::PopID();
    }
    ImGui::End();
    return;
  }

  // Set only in the first tree drawn after the primary selection changed, so the user can close
  // the opened rows again. The search list returns before this point, so a result picked there is
  // revealed once the search text is cleared.
  sky::SceneObject* reveal = revealed != selected ? selection() : nullptr;
  revealed = selected;
  // Clicks, toggles and drops are only noted while the rows are drawn and acted on after the
  // window ends, so the tree is not rearranged while `row` is walking it.
  std::string dropOn, dragged;
  bool dropToRoot = false;
  std::string toggle, clicked;
  std::vector<std::string> shown;  // the rows in the order drawn, for a shift click's range
  // A std::function is used because the lambda calls itself for the children.
  std::function<void(sky::SceneObject&)> row = [&](sky::SceneObject& o) {
    std::vector<sky::SceneObject*> kids;
    for (sky::Transform* c : o.transform().children())
      if (!c->object().destroyed()) kids.push_back(&c->object());
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (kids.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (isSelected(o.id())) flags |= ImGuiTreeNodeFlags_Selected;
    shown.push_back(o.id());
    if (!o.transform().parent()) flags |= ImGuiTreeNodeFlags_DefaultOpen;
    ImGui::PushID(o.id().c_str());
    // While a row is being renamed the text box stands in for it and its children are not drawn.
    // An empty name is refused and the old one kept.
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
    // A click that opens or closes the row through its arrow does not select it.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) clicked = o.id();
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) {
      renaming = o.id();
      renameText = o.name();
    }
    if (ImGui::BeginDragDropSource()) {
      // The extra byte carries the terminating zero, because the receiving side reads the payload
      // as a C string.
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
      // A right click on a row outside the selection selects it alone; on a selected row the whole
      // selection stays.
      if (!isSelected(o.id())) selectOnly(o.id());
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
  ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, std::max(ui(40), ImGui::GetContentRegionAvail().y)));
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kPayload)) {
      dragged = static_cast<const char*>(p->Data);
      dropToRoot = true;
    }
    ImGui::EndDragDropTarget();
  }
  ImGui::End();

  if (!clicked.empty()) {
    if (ctrl && !selected.empty()) {
      // Ctrl click adds a row to the selection or takes it out again.
      if (clicked == selected) {
        // Taking out the primary object promotes the first of the others: with A primary and B, C
        // beside it, a Ctrl click on A leaves B primary and C beside it.
        selected = also.empty() ? std::string() : also.front();
        if (!also.empty()) also.erase(also.begin());
      } else if (auto it = std::find(also.begin(), also.end(), clicked); it != also.end()) {
        also.erase(it);
      } else {
        also.push_back(clicked);
      }
    } else if (shift && !selected.empty()) {
      // Shift click selects the rows from the primary one to the clicked one, as they are shown.
      const auto a = std::find(shown.begin(), shown.end(), selected), b = std::find(shown.begin(), shown.end(), clicked);
      // The primary row is missing from `shown` when it sits under a closed row; there is then no
      // range and the click selects just its own row.
      if (a == shown.end() || b == shown.end()) {
        selectOnly(clicked);
      } else {
        also.clear();
        // The range works in both directions and the primary stays primary: with rows A, B, C, D,
        // primary C and a click on A, `also` becomes A and B.
        for (auto i = std::min(a, b); i <= std::max(a, b); ++i)
          if (*i != selected) also.push_back(*i);
      }
    } else {
      selectOnly(clicked);
    }
    if (const size_t n = selectionSet().size(); n > 1) say(std::to_string(n) + " objects selected.");
  }
  if (!toggle.empty())
    if (sky::SceneObject* o = session->find(toggle)) {
      const bool on = !o->activeSelf();
      session->edit((on ? "Activate " : "Deactivate ") + o->name(), [&] { o->setActive(on); });
    }
  if (!dragged.empty()) {
    sky::SceneObject* child = session->find(dragged);
    sky::SceneObject* parent = dropToRoot ? nullptr : session->find(dropOn);
    if (!child) return;
    // A parent may not end up below its own child, which would close the tree into a loop.
    if (parent && (parent == child || parent->transform().isChildOf(child->transform())))
      return fail("'" + child->name() + "' cannot go under itself or one of its own children.");
    // The ids go into the action because it may wait for an answer; an empty parent id stands for
    // the scene root.
    const std::string childId = child->id(), parentId = parent ? parent->id() : std::string();
    unlessReferenced(*child, "Move '" + child->name() + "' under " + (parent ? "'" + parent->name() + "'" : "the scene root"),
                     [this, childId, parentId] {
                       sky::SceneObject* c = session->find(childId);
                       sky::SceneObject* p = parentId.empty() ? nullptr : session->find(parentId);
                       // A parent that was named but can no longer be found cancels the move, so
                       // the object does not land at the root by accident.
                       if (!c || (!parentId.empty() && !p)) return;
                       session->edit("Reparent " + c->name(),
                                     [&] { c->transform().setParent(p ? &p->transform() : nullptr, true); });
                     });
  }
}

}  // namespace skytoss::editor
