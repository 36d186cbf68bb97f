/*
 * Runs the editor's window: SDL events come in, an ImGui frame goes out, and between them sit an
 * authoring session that holds the edited scene and, during Play, a separate game host. Each frame
 * feeds the events to the shared state in Impl, checks the content folder and the recovery copy,
 * then draws the panels and any open question. Questions are flags in that state: an action that
 * would lose edits is parked there and runs when a button in a later frame answers. The session
 * must be suspended before a game host is made and resumed after that host is gone. Saving,
 * opening, playing and reloading report through one status message instead of throwing.
 */
#include "editor/Editor.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <unistd.h>

#include "EditorGl.h"
#include "EditorInternal.h"
#include "game/Game.h"
#include "platform/content/AssetStore.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Font.h"
#include "platform/window/SdlInput.h"
#include "progression/PersistedKeys.h"

namespace skytoss::editor {

namespace fs = std::filesystem;

// Walks up the parents and puts each name in front, so an object C under B under A gives "A/B/C".
// Names are joined as they are, so siblings of the same name share one path.
std::string pathOf(const sky::SceneObject& o) {
  std::string p = o.name();
  for (const sky::Transform* t = o.transform().parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
  return p;
}

namespace {
// Depth first, parent before children. A destroyed child is left out together with everything
// below it.
void collect(sky::SceneObject& o, std::vector<sky::SceneObject*>& out) {
  out.push_back(&o);
  for (sky::Transform* c : o.transform().children())
    if (!c->object().destroyed()) collect(c->object(), out);
}
}  // namespace

namespace {
// Read in binary so the text arrives byte for byte. A file that cannot be opened throws; callers
// that can do without it have to catch.
std::string readText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw sky::ContentError("Cannot read '" + file + "'.");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

// Lists each root followed by its whole subtree. The pointers are borrowed from the scene, so the
// list must not be kept past a reload or a suspend.
std::vector<sky::SceneObject*> allObjects(const SceneSession& s) {
  std::vector<sky::SceneObject*> out;
  for (sky::SceneObject* r : s.roots()) collect(*r, out);
  return out;
}

namespace {
// Folds time, size and path of each regular file into one number without reading the contents. The
// number means nothing by itself; it is compared with an earlier stamp of the same folder to see
// that something changed.
uint64_t stampOf(const std::string& dir) {
  uint64_t h = 1469598103934665603ull;
  std::error_code ec;
  // The error_code forms keep a file that disappears during the walk, or a missing folder, from
  // throwing in the middle of a frame.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const auto t = static_cast<uint64_t>(it->last_write_time(ec).time_since_epoch().count());
    h = (h ^ (t + it->file_size(ec))) * 1099511628211ull;
    // The path is part of the stamp because a rename keeps both time and size.
    for (char c : it->path().string()) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}
/// The loader scene's text with its loader told to load `level` (its own "load this level" switch), so a
/// new save's first-run set-up cannot send the game elsewhere; empty when the text has no loader.
std::string loaderFor(const std::string& loaderText, int level) {
  nlohmann::json doc = nlohmann::json::parse(loaderText, nullptr, false);
  // The parse above runs with exceptions off, so broken JSON arrives here as a discarded value and
  // counts as text without a loader.
  if (doc.is_discarded() || !doc.contains("objects")) return {};
  bool found = false;
  for (auto& o : doc["objects"]) {
    if (!o.contains("components")) continue;
    for (auto& c : o["components"])
      if (c.value("type", "") == "LevelLoader") {
        c["fields"]["isDebug"] = true;
        c["fields"]["levelIndex"] = level;
        found = true;
      }
  }
  // A document without a loader yields the empty string, which tells startPlay to leave scene 0 as
  // it is on disk.
  return found ? doc.dump(1) : std::string();
}

}  // namespace

namespace {
/// Sizes the interface by `s`: spacing by the layout scale, text rasterised at the pixels it covers. At
/// scale 1 the built-in bitmap font, sharp at its own size; otherwise a vector font made at the drawn size.
void useScale(const UiScale& s) {
  ImGuiIO& io = ImGui::GetIO();
  // This multiplies the sizes already in the style, so it must run once per ImGui context: applied
  // twice at 1.5 it would give 2.25.
  ImGui::GetStyle().ScaleAllSizes(s.layout);
  constexpr float kTextUnits = 13;  // the built-in font's height
  io.Fonts->Clear();
  ImFont* font = nullptr;
  if (s.fontPixels() != 1) {
    const std::string ttf = sky::FontLibrary::findFontFile("DejaVuSans");
    // Whole pixel heights only: a factor of 1.5 gives 13 * 1.5 = 19.5, rounded to 20. If no font
    // file is found, the built-in font below is made at the same height.
    if (!ttf.empty()) font = io.Fonts->AddFontFromFileTTF(ttf.c_str(), std::round(kTextUnits * s.fontPixels()));
  }
  if (!font) {
    ImFontConfig c;
    c.SizePixels = std::round(kTextUnits * s.fontPixels());
    io.Fonts->AddFontDefault(&c);
  }
  // Made at the drawable's resolution, drawn at the window's units.
  io.FontGlobalScale = 1.0f / s.pixels;
}
}  // namespace

// Reads the rectangle of the item ImGui handled last, so the call must directly follow the widget
// it names. The same key noted twice in a frame keeps the later rectangle.
void Editor::Impl::noteWidget(const std::string& key) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  widgets[key] = Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

// The order matters: the ImGui backends need the window and its GL context, the session is given
// the surface, and openScene needs both the recovery files and the session. A scene that fails to
// open does not throw here; it leaves an error message and no open scene.
Editor::Editor(EditorOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.options = std::move(options);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw sky::Error(std::string("skytoss edit: video cannot start: ") + SDL_GetError());
  // SDL reads these attributes when the window and the context are created, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // The scale the display asks for sizes the window; a display that doubles pixels behind the window's
  // back is known only once the window is there.
  auto dpiOf = [](int display) {
    // A display that does not report its density gives 0.
    float d = 0;
    return SDL_GetDisplayDPI(display, &d, nullptr, nullptr) == 0 ? d : 0.0f;
  };
  // With no window to measure yet, window and drawable are passed as the same size and display 0
  // is assumed. The measurement further down replaces this first guess.
  m.scale = uiScaleFor(1, 1, 1, 1, dpiOf(0), m.options.uiScale);
  m.window = SDL_CreateWindow("Skytoss editor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              static_cast<int>(std::lround(m.options.width * m.scale.layout)),
                              static_cast<int>(std::lround(m.options.height * m.scale.layout)),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!m.window) throw sky::Error(std::string("skytoss edit: no window: ") + SDL_GetError());
  m.gl = SDL_GL_CreateContext(m.window);
  if (!m.gl) {
    SDL_DestroyWindow(m.window);
    throw sky::Error(std::string("skytoss edit: no GL 3.3 context: ") + SDL_GetError());
  }
  SDL_GL_MakeCurrent(m.window, m.gl);
  sky::gl::load();
  SDL_GL_SetSwapInterval(m.options.vsync ? 1 : 0);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing to remember between runs
  ImGui::StyleColorsDark();
  {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m.window, &ww, &wh);
    SDL_GL_GetDrawableSize(m.window, &dw, &dh);
    // The window is resized only if the real display gives another layout scale than the guess it
    // was created with.
    const float before = m.scale.layout;
    m.scale = uiScaleFor(ww, wh, dw, dh, dpiOf(std::max(0, SDL_GetWindowDisplayIndex(m.window))), m.options.uiScale);
    if (m.scale.layout != before)
      SDL_SetWindowSize(m.window, static_cast<int>(std::lround(m.options.width * m.scale.layout)),
                        static_cast<int>(std::lround(m.options.height * m.scale.layout)));
    // Fonts have to be in place before the first frame, when the GL backend uploads the font
    // atlas.
    useScale(m.scale);
  }
  ImGui_ImplSDL2_InitForOpenGL(m.window, m.gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  m.surface = std::make_unique<ViewportSurface>(m.window, m.gl);
  // The authoring host and every Play get folders of their own: the data folder the editor was given
  // (the player's save, analytics, replays) is never opened.
  {
    // The process id separates editors running side by side, and the counter separates several
    // editors within one process: process 4242 gets "skytoss-edit-4242-0", then
    // "skytoss-edit-4242-1".
    static int editors = 0;
    m.scratch = (fs::temp_directory_path() /
                 ("skytoss-edit-" + std::to_string(::getpid()) + "-" + std::to_string(editors++)))
                    .string();
    std::error_code ec;
    // Process ids are reused, so a folder left by an earlier process may bear this name; it is
    // emptied first.
    fs::remove_all(m.scratch, ec);
    fs::create_directories(fs::path(m.scratch) / "authoring", ec);
  }
  m.recovery = std::make_unique<RecoveryFiles>(m.options.recoveryDir);
  // The session is handed a plain pointer to the surface, which Impl owns and which has to outlive
  // the session.
  m.session = std::make_unique<SceneSession>(SessionOptions{m.options.contentDir, (fs::path(m.scratch) / "authoring").string(),
                                                            m.options.seed, m.surface.get()});
  m.lastTicks = SDL_GetTicks64();
  m.logSeen = sky::Log::written();  // the console shows what happens from now on
  if (!m.options.scene.empty()) m.openScene(m.options.scene);
  else m.showPicker = true;
}

// Takes things down while the GL context is still there: first the game host, then the session,
// then textures and the ImGui backends, and the context and window last. The scratch folder goes
// only after both hosts that had their data in it.
Editor::~Editor() {
  Impl& m = *impl_;
  SDL_GL_MakeCurrent(m.window, m.gl);
  m.game.reset();
  // Edits nobody was asked about (a program closing the editor) stay recoverable; none: no file.
  if (m.session->isOpen() && !m.session->dirty()) m.recovery->drop(m.options.contentDir, m.session->path());
  m.recovery.reset();
  m.session.reset();
  std::error_code ec;
  fs::remove_all(m.scratch, ec);
  if (m.viewTexture) glDeleteTextures(1, &m.viewTexture);
  m.assetPicker.forget();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(m.gl);
  SDL_DestroyWindow(m.window);
}

SceneSession& Editor::session() { return *impl_->session; }
std::string Editor::selectedId() const { return impl_->selected; }
// The main selection comes first, then the additional ones without repeats: "a" selected with "b"
// and "a" as additions gives "a", "b".
std::vector<std::string> Editor::selectedIds() const {
  std::vector<std::string> ids;
  if (!impl_->selected.empty()) ids.push_back(impl_->selected);
  for (const std::string& id : impl_->also)
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  return ids;
}
void Editor::select(const std::string& id) { impl_->selectOnly(id); }
// The game host's existence is the play state; there is no separate flag to keep in step.
bool Editor::playing() const { return impl_->game != nullptr; }
bool Editor::running() const { return impl_->running; }
const std::string& Editor::message() const { return impl_->message; }
bool Editor::messageIsError() const { return impl_->messageError; }
bool Editor::askingToSave() const { return impl_->askSave; }
// Gives the title of the first open question in this order, or an empty string. The "Save anyway?"
// question is not among them; askingToSave reports it.
std::string Editor::question() const {
  if (impl_->askUnsaved) return "Unsaved changes";
  if (impl_->askConflict) return "Changed on disk";
  if (impl_->askRecover) return "Recover unsaved edits";
  if (impl_->askReferenced) return "Referenced elsewhere";
  return {};
}
const std::vector<std::string>& Editor::referencesShown() const { return impl_->referencedBy; }
bool Editor::unsaved() const { return impl_->session->dirty(); }
std::string Editor::playDataDir() const { return impl_->game ? impl_->playDir : std::string(); }
sky::HeadlessHost* Editor::game() { return impl_->game.get(); }
Rect Editor::hierarchyRect() const { return impl_->hierarchy; }
Rect Editor::inspectorRect() const { return impl_->inspector; }
Rect Editor::viewportRect() const { return impl_->viewport; }
Rect Editor::consoleRect() const { return impl_->consoleShown() ? impl_->consoleRect : Rect{}; }
std::vector<std::string> Editor::consoleLines() const {
  std::vector<std::string> out;
  for (const sky::LogLine& l : impl_->console) out.push_back(l.text);
  return out;
}
// frame() empties the map before drawing, so this knows the widgets of the latest frame. One that
// was not drawn in it gives an empty rectangle.
Rect Editor::widgetRect(const std::string& key) const {
  auto it = impl_->widgets.find(key);
  return it == impl_->widgets.end() ? Rect{} : it->second;
}
bool Editor::project(const sky::Vector3& w, float& x, float& y) const { return impl_->project(w, x, y); }
const sky::RenderImage& Editor::capture() const { return impl_->lastFrame; }
UiScale Editor::uiScale() const { return impl_->scale; }
double Editor::lastSceneSeconds() const { return impl_->sceneSeconds; }

// Closing clears `running` through unlessUnsaved, so frames go on while the unsaved question waits
// for its answer.
int Editor::run() {
  while (impl_->running) frame();
  return 0;
}

// Runs the action at once when no edits are at stake, otherwise parks it for drawUnsavedQuestion.
// There is one slot, so a later request replaces a waiting one. The action may run frames later
// and must capture its values by copy; `what` completes the sentence "Save them before you ...?".
void Editor::Impl::unlessUnsaved(const std::string& what, std::function<void()> action) {
  if (!session->isOpen() || !session->dirty()) return action();
  pendingWhat = what;
  pendingAction = std::move(action);
  askUnsaved = true;
}

void Editor::Impl::reloadFromDisk() {
  if (game || !session->isOpen()) return;
  unlessUnsaved("reload it from disk", [this] {
    try {
      session->reload();
      say("Reloaded '" + session->path() + "' from disk.");
    } catch (const std::exception& e) {
      fail(e.what());
    }
  });
}

// Brings the recovery copy in line with the session: edits are written, a clean scene has its copy
// dropped. `now` skips the one-second limit. A change held back by the limit is not lost, because
// the kept revision moves only on a write and the next frames try again: after a write at 0 ms,
// edits at 300 and 700 ms go out together at about 1000 ms.
void Editor::Impl::keepRecovery(bool now) {
  if (!recovery->enabled() || !session->isOpen() || game || !session->host()) return;
  // Both values are compared because the dirty state can matter by itself: a saved scene needs its
  // copy dropped even if the text did not change.
  if (session->revision() == keptRevision && session->dirty() == keptDirty) return;
  const uint64_t t = SDL_GetTicks64();
  if (!now && t - lastKept < 1000) return;  // a burst of edits is kept once a second
  lastKept = t;
  keptRevision = session->revision();
  keptDirty = session->dirty();
  if (session->dirty()) recovery->keep(options.contentDir, session->path(), session->text());
  else recovery->drop(options.contentDir, session->path());
}

// Everything after session->open() is skipped if it throws, so a failed open leaves the selection,
// camera and picker as they were and only reports the error.
void Editor::Impl::openScene(const std::string& scene) {
  if (game) stopPlay();
  try {
    // Leaving a clean scene removes its recovery copy. The copy of a scene with edits is left
    // alone here; discarding them in the unsaved question has already dropped it.
    if (session->isOpen() && !session->dirty()) recovery->drop(options.contentDir, session->path());
    session->open(scene);
    assetPicker.forget();  // previews were loaded through the old scene's host
    // Marks the fresh scene as already kept. Without this, the next keepRecovery would see a new
    // revision of a clean scene and drop the very copy the question below offers to restore.
    keptRevision = session->revision();
    keptDirty = false;
    // A copy equal to the opened text has nothing to restore, so no question is asked.
    if (auto r = recovery->find(options.contentDir, session->path()); r && *r != session->text()) {
      recovered = std::move(*r);
      askRecover = true;
    }
    // The selected ids belong to the scene that was just left.
    selectOnly("");
    showPicker = false;
    camera = OrbitCamera{};
    frameOnNext = true;
    SDL_SetWindowTitle(window, ("Skytoss editor: " + session->path()).c_str());
    contentStamp = stampOf(options.contentDir);  // changes from now on are the ones to pick up
    say("Opened '" + session->path() + "'.");
  } catch (const std::exception& e) {
    fail("Cannot open '" + scene + "': " + e.what());
  }
}


// `force` saves in spite of failed checks, `keepMine` in spite of a changed file. Each obstacle
// ends the call with its own question, whose button calls save again with the matching flag. The
// follow-up in afterSave survives those questions and runs once the scene is really written.
void Editor::Impl::save(bool force, bool keepMine) {
  if (game) return fail("Stop playing before saving.");
  if (!session->isOpen()) return fail("No scene is open.");
  const SaveResult r = session->save(SaveOptions{force, keepMine});
  if (!r.error.empty()) {
    // The follow-up was meant for this save; left in place, it would close the editor or switch
    // scenes after some later, unrelated save.
    afterSave = nullptr;
    return fail(r.error);
  }
  if (r.changedOnDisk) {
    // Both texts are copied so that "Show both" has stable buffers to display over many frames.
    theirs = session->diskText();
    mine = session->textToSave();
    askConflict = true;
    return;
  }
  if (!r.saved) {
    saveProblems = r.checkErrors;
    askSave = true;
    return;
  }
  askSave = false;
  // The session has just become clean, so this drops the recovery copy without waiting for the
  // one-second limit.
  keepRecovery(true);
  contentStamp = stampOf(options.contentDir);  // our own write is not a change from outside
  say("Saved '" + session->path() + "'" +
      (r.checkErrors.empty() ? "." : " although the check reports " + std::to_string(r.checkErrors.size()) +
                                         " problem(s)."));
  // Taken out of the member before it runs, because the follow-up may open a scene or start
  // another save. The explicit null is needed since a moved-from std::function has no defined
  // content.
  if (auto then = std::move(afterSave)) {
    afterSave = nullptr;
    then();
  }
}

void Editor::Impl::undo() {
  if (game) return;
  // Read before the step is undone; afterwards the label would belong to the step before it.
  const std::string label = session->undoLabel();
  if (session->undo()) say("Undid: " + label + ".");
}

void Editor::Impl::redo() {
  if (game) return;
  const std::string label = session->redoLabel();
  if (session->redo()) say("Redid: " + label + ".");
}

// Plays the current text, unsaved edits included, in a host of its own. The text is taken first,
// then the authoring host is put away, and on failure the steps are reversed so that the editor
// ends up with its scene again.
void Editor::Impl::startPlay() {
  if (game || !session->isOpen()) return;
  const std::string text = session->text();
  // One game host at a time: the scene singletons are class-wide, so the authoring host goes first.
  session->suspend();
  try {
    // A fresh save of its own: Play shows the level as a new player meets it and leaves no trace.
    playDir = (fs::path(scratch) / ("play-" + std::to_string(++plays))).string();
    std::error_code ec;
    fs::remove_all(playDir, ec);
    fs::create_directories(playDir, ec);
    sky::HostOptions o;
    o.contentDir = options.contentDir;
    o.dataDir = playDir;
    o.seed = options.seed;
    game = makeHeadlessGameHost(o, surface.get());
    // Has to come before SceneManager::current(), which should answer for the new game host.
    game->runtime().makeCurrent();
    sky::SceneManager& scenes = sky::SceneManager::current();
    // A level scene sends the game through the loader, which loads the level the save names: that level
    // is this scene, edits and all (a scene outside the list stands in for the first level).
    int level = -1;
    // List paths are normalised before comparing, so "./scenes/a.json" matches a session path of
    // "scenes/a.json".
    for (int i = 0; i < scenes.sceneCount(); ++i)
      if (fs::path(scenes.scenePath(i)).lexically_normal().generic_string() == session->path()) level = i;
    // Index 0 is the loader, so the first level is index 1 and exists only in a list of at least
    // two scenes.
    if (level < 0 && scenes.sceneCount() >= 2) level = 1;
    if (level >= 0) scenes.substituteScene(level, text);
    // The loader scene itself, level 0, is substituted but needs no saved level and no loader
    // text. With -1 nothing is substituted at all.
    if (level >= 1) {
      sky::Settings::setInt(PersistedKeys::sceneIndex, level);
      // A loader that cannot be read or has an unexpected shape leaves this text empty. Play then
      // goes on with the loader from disk.
      std::string loaderText;
      try {
        loaderText = loaderFor(readText(sky::resolveContentPath(options.contentDir, scenes.scenePath(0))), level);
      } catch (const std::exception&) {
      }
      if (!loaderText.empty()) scenes.substituteScene(0, loaderText);
    }
    // Comes after the substitutions so that any scene change the game makes from here on already
    // meets the edited text.
    scenes.loadSceneFromText(text, session->path());
    say("Playing '" + session->path() + "'; Stop returns to the scene as it was.");
  } catch (const std::exception& e) {
    // The half-started host has to go before the authoring host returns, since two must not live
    // at once.
    game.reset();
    session->resume();
    fail(std::string("Cannot play: ") + e.what());
  }
}

// Destroys the game host first; only then can its data folder be removed and the authoring host
// come back. If the scene does not load again, the session stays put away until the menu's Restore
// or a content change brings it back.
void Editor::Impl::stopPlay() {
  if (!game) return;
  game.reset();
  std::error_code ec;
  fs::remove_all(playDir, ec);
  playDir.clear();
  try {
    session->resume();
    say("Stopped; the scene is as it was before playing.");
  } catch (const std::exception& e) {
    fail(std::string("Stopped, but the scene cannot be loaded again (Scene > Restore once its content is whole): ") +
         e.what());
  }
}


// Looks at the folder at most twice a second, because each look walks all of it. A changed stamp
// is handled by the first case that applies: a scene put away, a scene file changed on disk, or
// other content changed around it.
void Editor::Impl::watchContent() {
  const uint64_t now = SDL_GetTicks64();
  if (now - lastWatch < 500) return;
  lastWatch = now;
  // While playing, changes wait: they are picked up once the scene is back.
  if (game || !session->isOpen()) return;
  const uint64_t stamp = stampOf(options.contentDir);
  if (stamp == contentStamp) return;
  // Recorded before anything is tried, so a change that cannot be loaded is reported once and not
  // again every half second.
  contentStamp = stamp;
  assetPicker.forget();  // files came or went, or changed
  if (session->suspended()) {  // put away because it could not load: try again now the content changed
    try {
      session->resume();
      say("The content is whole again; the scene is back.");
    } catch (const std::exception&) {
    }
    return;
  }
  if (session->changedOnDisk()) {
    if (session->dirty()) {
      fail("'" + session->path() + "' changed on disk; your edits are kept. Reload (Ctrl+R) to take the file.");
      return;
    }
    try {
      session->reload();
      say("Reloaded '" + session->path() + "': it changed on disk.");
    } catch (const std::exception& e) {
      fail("'" + session->path() + "' changed on disk and cannot be read: " + e.what());
    }
    return;
  }
  // Assets and templates: a fresh host reads them again; the scene and its edits stay. A scene that would no
  // longer load keeps what it has until its content is whole again.
  if (const auto problems = session->check(); !problems.empty()) {
    fail("Content changed on disk; the scene keeps what it loaded: " + problems.front());
    return;
  }
  // Suspending and resuming rebuilds the authoring host, which makes it read assets and templates
  // afresh. The check above has passed by then, so a failure is the exception.
  session->suspend();
  try {
    session->resume();
    say("Content changed on disk; assets and templates were read again.");
  } catch (const std::exception& e) {
    fail(std::string("Content changed on disk and the scene cannot be read again: ") + e.what());
  }
}

// Each event goes to ImGui first, then into the pointer and modifier state that frame() hands to
// ImGui, then to the editor's shortcuts, and during Play finally to the game. A shortcut can start
// or stop Play midway, so `game` is looked at anew at each stage.
void Editor::Impl::handleEvent(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  // Translates SDL's button numbers to ImGui's, where right is 1 and middle is 2. Other buttons
  // give -1 and are ignored.
  auto button = [](uint8_t b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  if (e.type == SDL_MOUSEMOTION) {
    mouseX = static_cast<float>(e.motion.x), mouseY = static_cast<float>(e.motion.y);
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    mouseX = static_cast<float>(e.button.x), mouseY = static_cast<float>(e.button.y);
    if (const int b = button(e.button.button); b >= 0) {
      mouseDown[b] = e.type == SDL_MOUSEBUTTONDOWN;
      // Stays set until the next frame reads it, so a press whose release arrives in the same
      // batch of events is not lost.
      if (mouseDown[b]) mouseClicked[b] = true;
    }
  } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    const bool down = e.type == SDL_KEYDOWN;
    // A modifier's own key sets its flag directly. Any other key copies all three from the event,
    // which corrects a flag that went stale while another window had the keyboard.
    const SDL_Keycode k = e.key.keysym.sym;
    if (k == SDLK_LCTRL || k == SDLK_RCTRL) ctrl = down;
    else if (k == SDLK_LSHIFT || k == SDLK_RSHIFT) shift = down;
    else if (k == SDLK_LALT || k == SDLK_RALT) alt = down;
    else
      ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0, shift = (e.key.keysym.mod & KMOD_SHIFT) != 0,
      alt = (e.key.keysym.mod & KMOD_ALT) != 0;
  } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) {
    // A negative position means the pointer is outside; frame() turns it into ImGui's "no mouse"
    // value.
    mouseX = mouseY = -1;
  }
  // Closing the last window makes SDL send a quit as well, so this may run twice. With unsaved
  // edits the second request just replaces the first.
  if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
    unlessUnsaved("close the editor", [this] { running = false; });
  // A text field is being typed in (as the last frame left it; the frame's own flag lags a frame behind).
  const bool typing = GImGui->ActiveId != 0 && GImGui->InputTextState.ID == GImGui->ActiveId;
  if (e.type == SDL_KEYDOWN && typing && (e.key.keysym.mod & KMOD_CTRL) && e.key.keysym.sym == SDLK_s) {
    // The field being typed in applies first (it is let go next frame), then the scene is saved.
    saveRequested = true;
  }
  if (e.type == SDL_KEYDOWN && !typing) {
    // The order of the tests carries meaning: Ctrl+Shift+Z is tried before Ctrl+Z, and Ctrl+P
    // before the empty `game` branch, so Play can be stopped from the keyboard while the editing
    // keys below stay off.
    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
    const SDL_Keycode k = e.key.keysym.sym;
    if (ctrl && k == SDLK_z && (e.key.keysym.mod & KMOD_SHIFT)) redo();
    else if (ctrl && k == SDLK_z) undo();
    else if (ctrl && k == SDLK_y) redo();
    else if (ctrl && k == SDLK_s) save(false);
    else if (ctrl && k == SDLK_r && !game) reloadFromDisk();
    else if (ctrl && k == SDLK_p) game ? stopPlay() : startPlay();
    else if (game) {
      // While playing, other keys are the game's.
    } else if (!ctrl && k == SDLK_w) handleMode = HandleMode::Move;
    else if (!ctrl && k == SDLK_e) handleMode = HandleMode::Rotate;
    else if (!ctrl && k == SDLK_r) handleMode = HandleMode::Scale;
    else if (!ctrl && k == SDLK_f) frameSelection();
    else if (!ctrl && k == SDLK_g) snap = !snap;
    else if (k == SDLK_F2 && selection()) renaming = selected, renameText = selection()->name();
    else if (k == SDLK_DELETE && selection()) deleteSelection();
    else if (ctrl && k == SDLK_d && selection()) duplicateSelection();
    else if (ctrl && k == SDLK_c && selection()) copySelection();
    else if (ctrl && k == SDLK_v) paste();
  }
  if (!game) return;
  // While playing, the viewport is the game's screen: the pointer goes to the game in its own pixels.
  const sky::Renderer* renderer = game->runtime().service<sky::Renderer>();
  const float playX = renderer ? renderer->playArea().x : 0;
  // Window y runs down and the game's runs up, hence the flip. With the viewport at (260, 20), 600
  // high, 2 pixels per unit and no play area offset, a click at (360, 120) gives x = 100 * 2 = 200
  // and y = (600 - 100) * 2 = 1000.
  auto toGame = [&](int x, int y) {
    // The game's pixels are the drawable's: window units times the display's pixels per unit.
    return sky::Vector2{(static_cast<float>(x) - viewport.x) * scale.pixels - playX,
                        (viewport.h - (static_cast<float>(y) - viewport.y)) * scale.pixels};
  };
  sky::ScriptedInput& in = game->script();
  // Repeats are dropped so that a held key reaches the game as one press. The editor's own Ctrl
  // shortcuts are held back as well, or Ctrl+P would also press P in the game.
  if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !typing && !e.key.repeat) {
    const bool shortcut = (e.key.keysym.mod & KMOD_CTRL) && (e.key.keysym.sym == SDLK_p || e.key.keysym.sym == SDLK_s ||
                                                          e.key.keysym.sym == SDLK_z || e.key.keysym.sym == SDLK_y);
    if (const sky::Key k = sky::keyOfScancode(e.key.keysym.scancode); k != sky::Key::Unknown && !shortcut) {
      if (e.type == SDL_KEYDOWN) in.keyDown(k);
      else in.keyUp(k);
    }
  }
  // A press counts only inside the viewport, but a release is passed on from anywhere; a drag that
  // ends over a panel would otherwise leave the game's pointer held down.
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
      viewport.contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
    in.press(toGame(e.button.x, e.button.y));
  else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
    in.release();
  else if (e.type == SDL_MOUSEMOTION)
    in.moveTo(toGame(e.motion.x, e.motion.y));
}

// Menu entries are greyed out when they do not apply, while the buttons beside them stay active
// and rely on the checks inside save, undo, redo and reloadFromDisk.
void Editor::Impl::drawMenu() {
  if (!ImGui::BeginMainMenuBar()) return;
  // Kept in a variable because noteWidget must run right after the title is drawn, whether or not
  // the menu is open.
  const bool sceneMenu = ImGui::BeginMenu("Scene");
  noteWidget("Menu:Scene");
  if (sceneMenu) {
    if (ImGui::MenuItem("Open...")) showPicker = true;
    noteWidget("Open...");
    if (ImGui::MenuItem("Save", "Ctrl+S", false, session->isOpen() && !game)) save(false);
    if (ImGui::MenuItem("Reload from disk", "Ctrl+R", false, session->isOpen() && !game)) reloadFromDisk();
    if (ImGui::MenuItem("Restore the scene", nullptr, false, session->suspended() && !game)) {
      try {
        session->resume();
        say("The scene is back.");
      } catch (const std::exception& e) {
        fail(std::string("The scene still cannot be loaded: ") + e.what());
      }
    }
    if (ImGui::MenuItem("Quit")) unlessUnsaved("quit", [this] { running = false; });
    noteWidget("Quit");
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("View")) {
    ImGui::MenuItem("Console", nullptr, &showConsole);
    ImGui::MenuItem("UI canvases", nullptr, &showUi);
    noteWidget("View:UI canvases");
    ImGui::EndMenu();
  }
  if (ImGui::BeginMenu("Edit")) {
    if (ImGui::MenuItem(("Undo " + session->undoLabel()).c_str(), "Ctrl+Z", false, session->canUndo() && !game)) undo();
    if (ImGui::MenuItem(("Redo " + session->redoLabel()).c_str(), "Ctrl+Y", false, session->canRedo() && !game)) redo();
    ImGui::EndMenu();
  }
  ImGui::Separator();
  if (!game) {
    if (ImGui::Button("Play")) startPlay();
    noteWidget("Play");
  } else {
    if (ImGui::Button("Stop")) stopPlay();
    noteWidget("Stop");
  }
  if (ImGui::Button("Save")) save(false);
  noteWidget("Save");
  if (ImGui::Button("Undo")) undo();
  noteWidget("Undo");
  if (ImGui::Button("Redo")) redo();
  noteWidget("Redo");
  if (ImGui::Button("Reload")) reloadFromDisk();
  noteWidget("Reload");
  ImGui::Checkbox("Snap", &snap);
  noteWidget("Snap");
  ImGui::Checkbox("UI", &showUi);
  noteWidget("UI");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Draw the scene's canvases over the view, as the game shows them");
  // The snapping steps, kept above zero: a zero step would put everything on one point.
  ImGui::SetNextItemWidth(ui(60));
  // Edited through copies and clamped again, since ImGui does not hold typed values to the drag
  // limits: typing 0 into Grid stores 0.01.
  float grid = gridStep, angle = angleStep;
  if (ImGui::DragFloat("Grid", &grid, 0.05f, 0.01f, 100.0f, "%g")) gridStep = std::clamp(grid, 0.01f, 100.0f);
  noteWidget("Grid");
  ImGui::SetNextItemWidth(ui(60));
  if (ImGui::DragFloat("Angle", &angle, 0.5f, 0.1f, 180.0f, "%g")) angleStep = std::clamp(angle, 0.1f, 180.0f);
  noteWidget("Angle");
  ImGui::TextDisabled("| %s%s | %s", session->isOpen() ? session->path().c_str() : "no scene",
                      session->isOpen() && !game && session->dirty() ? " *" : "",
                      handleMode == HandleMode::Move     ? "Move (W)"
                      : handleMode == HandleMode::Rotate ? "Rotate (E)"
                                                         : "Scale (R)");
  ImGui::EndMainMenuBar();
}

// The bar is 26 scaled units high, the same height frame() leaves free at the bottom; change both
// together.
void Editor::Impl::drawStatus() {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + vp->Size.y - ui(26)));
  ImGui::SetNextWindowSize(ImVec2(vp->Size.x, ui(26)));
  ImGui::Begin("##status", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  // Messages contain paths and error texts, so they are passed as data and never as the format
  // string, where a percent sign would be interpreted.
  if (messageError) ImGui::TextColored(ImVec4(1, 0.4f, 0.35f, 1), "%s", message.c_str());
  else ImGui::TextUnformatted(message.c_str());
  ImGui::End();
}

// Shows the host's scene list, then the scene files the list does not name. Closing the picker
// clears pickerListed, so the next opening walks the folder again.
void Editor::Impl::drawPicker() {
  if (!showPicker) {
    pickerListed = false;
    return;
  }
  ImGui::SetNextWindowSize(ImVec2(ui(420), ui(420)), ImGuiCond_Appearing);
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetMainViewport()->Size.x / 2, ImGui::GetMainViewport()->Size.y / 2),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  // ImGui wants End() for each Begin(), even when Begin() returns false. The same holds for the
  // early returns below.
  if (!ImGui::Begin("Open a scene", &showPicker)) return ImGui::End();
  std::set<std::string> listed;
  ImGui::TextDisabled("The scene list");
  // Without an authoring host there is no list to ask; `listed` then stays empty and the listed
  // scenes turn up among the loose files.
  if (session->host()) {
    sky::SceneManager& scenes = sky::SceneManager::current();
    for (int i = 0; i < scenes.sceneCount(); ++i) {
      const std::string p = fs::path(scenes.scenePath(i)).lexically_normal().generic_string();
      listed.insert(p);
      // Index and path are part of the label, which ImGui also uses as the item's identity, so two
      // scenes of the same name stay distinct.
      if (ImGui::Selectable((std::to_string(i) + "  " + scenes.sceneName(i) + "  (" + p + ")").c_str())) {
        ImGui::End();
        // Leaves at once, because opening a scene may replace the scene list this loop is going
        // through. The path is captured by copy as the action may wait for an answer.
        return unlessUnsaved("open another scene", [this, p] { openScene(p); });
      }
      noteWidget("Scene:" + scenes.sceneName(i));
    }
  }
  ImGui::Separator();
  ImGui::TextDisabled("Scene files outside the list");
  // Read once each time the picker opens: the folder is walked and each file looked at, not every frame.
  if (!pickerListed) {
    pickerListed = true;
    pickerFiles.clear();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(options.contentDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
      const std::string rel = fs::path(it->path()).lexically_relative(options.contentDir).generic_string();
      if (rel == "scenes.json" || (rel.rfind("scenes/", 0) != 0 && rel.rfind("templates/", 0) != 0)) continue;
      // Assets ({"type": ...}: materials, catalogues) live beside templates but are not scenes to open.
      std::ifstream in(it->path(), std::ios::binary);
      // Parsed without exceptions. A file that is not valid JSON stays in the picker, and opening
      // it is what reports the problem.
      const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      if (!j.is_discarded() && j.is_object() && j.contains("type") && !j.contains("objects")) continue;
      pickerFiles.push_back(rel);
    }
    // Directory iteration has no defined order, so the names are sorted to keep the picker steady.
    std::sort(pickerFiles.begin(), pickerFiles.end());
  }
  // Filtered in each frame, as the list above may change while the folder listing stays cached.
  std::vector<std::string> loose;
  for (const std::string& rel : pickerFiles)
    if (!listed.count(rel)) loose.push_back(rel);
  for (const std::string& rel : loose) {
    if (ImGui::Selectable(rel.c_str())) {
      ImGui::End();
      return unlessUnsaved("open another scene", [this, rel] { openScene(rel); });
    }
    noteWidget("File:" + rel);
  }
  ImGui::End();
}

// The flag drives the popup: it is asked for again in each frame until a button clears the flag.
// The other questions below work the same way.
void Editor::Impl::drawSaveQuestion() {
  if (askSave) ImGui::OpenPopup("Save anyway?");
  if (!ImGui::BeginPopupModal("Save anyway?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted("skytoss check would reject this scene:");
  // Twelve lines at most, so the buttons stay on screen: 15 problems show 12 and "... and 3 more."
  for (size_t i = 0; i < saveProblems.size() && i < 12; ++i) ImGui::BulletText("%s", saveProblems[i].c_str());
  if (saveProblems.size() > 12) ImGui::Text("... and %zu more.", saveProblems.size() - 12);
  if (ImGui::Button("Save anyway")) {
    // Cleared before save() is called, which may raise a question of its own; clearing afterwards
    // would wipe that out.
    askSave = false;
    ImGui::CloseCurrentPopup();
    save(true);
  }
  noteWidget("Save anyway");
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) {
    askSave = false;
    // Cancelling the save also cancels what was to follow it, such as closing the editor.
    afterSave = nullptr;
    ImGui::CloseCurrentPopup();
    say("Not saved.");
  }
  noteWidget("Cancel");
  ImGui::EndPopup();
}

// Decides the action parked by unlessUnsaved: Save hands it on to afterSave, Discard runs it now,
// Cancel forgets it.
void Editor::Impl::drawUnsavedQuestion() {
  if (askUnsaved) ImGui::OpenPopup("Unsaved changes");
  if (!ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("'%s' has unsaved edits. Save them before you %s?", session->path().c_str(), pendingWhat.c_str());
  auto close = [&] {
    askUnsaved = false;
    ImGui::CloseCurrentPopup();
  };
  if (ImGui::Button("Save")) {
    close();
    // Handed over before save() starts, because a save without obstacles runs it before returning,
    // and one that stops at a question has to find it later.
    afterSave = std::move(pendingAction);
    pendingAction = nullptr;
    save(false);
  }
  noteWidget("Unsaved:Save");
  ImGui::SameLine();
  if (ImGui::Button("Discard")) {
    close();
    // The copy goes with the edits, and the kept values are matched to the session so that the
    // next keepRecovery does not write the discarded edits out again.
    recovery->drop(options.contentDir, session->path());
    keptRevision = session->revision();
    keptDirty = session->dirty();
    // Moved out first, since the action may itself end in a new question that fills pendingAction.
    auto then = std::move(pendingAction);
    pendingAction = nullptr;
    if (then) then();
  }
  noteWidget("Unsaved:Discard");
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) {
    close();
    pendingAction = nullptr;
    say("Nothing was thrown away.");
  }
  noteWidget("Unsaved:Cancel");
  ImGui::EndPopup();
}

// Raised by save() when the file changed underneath the session. "Keep mine" repeats the save over
// the file, "Take theirs" reloads, and "Show both" only unfolds the two texts and leaves the
// question open.
void Editor::Impl::drawConflictQuestion() {
  if (askConflict) ImGui::OpenPopup("Changed on disk");
  if (ImGui::BeginPopupModal("Changed on disk", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::Text("'%s' changed on disk since it was read. Which one is kept?", session->path().c_str());
    auto close = [&] {
      askConflict = false;
      ImGui::CloseCurrentPopup();
    };
    if (ImGui::Button("Keep mine")) {
      close();
      save(false, true);
    }
    noteWidget("Conflict:Keep mine");
    ImGui::SameLine();
    if (ImGui::Button("Take theirs")) {
      close();
      // Taking the file means the save did not happen, so its follow-up must not run.
      afterSave = nullptr;
      try {
        session->reload();  // an undo step: Undo gives the edits back
        say("Took the file on disk; Undo brings your edits back.");
      } catch (const std::exception& e) {
        fail(std::string("The file on disk cannot be read: ") + e.what());
      }
    }
    noteWidget("Conflict:Take theirs");
    ImGui::SameLine();
    if (ImGui::Button("Show both")) showBoth = true;
    noteWidget("Conflict:Show both");
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
      close();
      afterSave = nullptr;
      say("Not saved.");
    }
    noteWidget("Conflict:Cancel");
    if (showBoth) {
      const float w = ui(420), h = ui(300);
      ImGui::BeginGroup();
      ImGui::TextUnformatted("On disk");
      // The size includes the terminating null that std::string keeps after its text. The field is
      // read-only, so ImGui does not write into the string.
      ImGui::InputTextMultiline("##theirs", &theirs[0], theirs.size() + 1, ImVec2(w, h), ImGuiInputTextFlags_ReadOnly);
      ImGui::EndGroup();
      ImGui::SameLine();
      ImGui::BeginGroup();
      ImGui::TextUnformatted("Yours");
      ImGui::InputTextMultiline("##mine", &mine[0], mine.size() + 1, ImVec2(w, h), ImGuiInputTextFlags_ReadOnly);
      ImGui::EndGroup();
    }
    ImGui::EndPopup();
  }
}

// Offered by openScene when a kept copy differs from the file. Restoring leaves that copy in
// place, because the edits are still unsaved; only discarding drops it.
void Editor::Impl::drawRecoverQuestion() {
  if (askRecover) ImGui::OpenPopup("Recover unsaved edits");
  if (!ImGui::BeginPopupModal("Recover unsaved edits", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::Text("The editor ended without saving '%s'. Restore the edits it kept?", session->path().c_str());
  if (ImGui::Button("Restore")) {
    askRecover = false;
    ImGui::CloseCurrentPopup();
    try {
      // Goes in as a named edit, so the restored text counts as a change that can be undone and
      // still has to be saved.
      session->replaceText("Restore unsaved edits", recovered);
      say("Restored the unsaved edits of '" + session->path() + "'; they are not saved yet.");
    } catch (const std::exception& e) {
      fail(std::string("The kept edits cannot be loaded: ") + e.what());
    }
    recovered.clear();
  }
  noteWidget("Recover:Restore");
  ImGui::SameLine();
  if (ImGui::Button("Discard")) {
    askRecover = false;
    ImGui::CloseCurrentPopup();
    recovery->drop(options.contentDir, session->path());
    recovered.clear();
    say("The kept edits were thrown away.");
  }
  noteWidget("Recover:Discard");
  ImGui::EndPopup();
}

// One pass of the loop, in a fixed order: events, disk and recovery, panels, questions, then
// drawing and the swap. The widget map is cleared only after the events, and the rectangles set
// here are the ones the next frame's events are measured against.
void Editor::frame() {
  Impl& m = *impl_;
  SDL_GL_MakeCurrent(m.window, m.gl);
  SDL_Event e;
  while (SDL_PollEvent(&e)) m.handleEvent(e);
  m.watchContent();
  m.keepRecovery(false);
  m.widgets.clear();

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Replaces what the SDL backend set with the state gathered from events, so pointer and
  // modifiers follow the events this window was given.
  io.MousePos = m.mouseX >= 0 ? ImVec2(m.mouseX, m.mouseY) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int b = 0; b < 3; ++b) {
    // A press and release within one frame still counts as a click.
    io.MouseDown[b] = m.mouseDown[b] || m.mouseClicked[b];
    m.mouseClicked[b] = false;
  }
  io.KeyCtrl = m.ctrl;
  io.KeyShift = m.shift;
  io.KeyAlt = m.alt;
  ImGui::NewFrame();
  // The request was noted during the events; the save waits until the panels have drawn, because
  // the field being typed in applies its value while it is drawn.
  const bool saveNow = m.saveRequested;
  if (saveNow) ImGui::ClearActiveID();  // the field lets go this frame and applies its value
  m.drawMenu();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float top = vp->WorkPos.y, bottom = vp->Pos.y + vp->Size.y - m.ui(26);
  const float left = m.ui(260), right = m.ui(380);
  // A quarter of the free height, at most 150 units. At scale 1 a height of 400 gives 100 and a
  // height of 800 gives 150.
  const float consoleH = m.consoleShown() ? std::min(m.ui(150), (bottom - top) / 4) : 0;
  // Worked out before the panels, which draw into these rectangles. At scale 1 a window 1280 wide
  // leaves 1280 - 260 - 380 = 640 for the viewport.
  m.hierarchy = Rect{0, top, left, bottom - top};
  m.inspector = Rect{vp->Size.x - right, top, right, bottom - top};
  m.viewport = Rect{left, top, vp->Size.x - left - right, bottom - top - consoleH};
  m.consoleRect = Rect{left, bottom - consoleH, vp->Size.x - left - right, consoleH};
  m.drawHierarchy();
  m.drawInspector();
  m.drawViewport();
  m.drawConsole();
  m.drawStatus();
  m.drawPicker();
  m.drawSaveQuestion();
  m.drawUnsavedQuestion();
  m.drawConflictQuestion();
  m.drawRecoverQuestion();
  m.drawReferencedQuestion();
  if (saveNow) {
    m.saveRequested = false;
    m.save(false);
  }
  ImGui::Render();

  int w = 0, h = 0;
  // GL works in the drawable's pixels, which outnumber the window's units on a high-density
  // display.
  SDL_GL_GetDrawableSize(m.window, &w, &h);
  // Drawing the viewport may leave another framebuffer bound; the interface has to go to the
  // window's own.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glClearColor(0.1f, 0.1f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (m.options.keepFrames) {
    m.lastFrame.width = w;
    m.lastFrame.height = h;
    // The cast comes first so that the product is computed in size_t and not in int.
    m.lastFrame.rgba.resize(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read before the swap, after which the back buffer's content is undefined. GL delivers the
    // bottom row first.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m.lastFrame.rgba.data());
  }
  SDL_GL_SwapWindow(m.window);
}

// Returns 2 when the requested scene is unknown or does not open, 1 when anything throws, and
// otherwise what run() returns.
int runEditor(const EditorOptions& given) {
  EditorOptions options = given;
  // A given folder wins, then XDG_STATE_HOME, then .local/state under HOME; an empty variable
  // counts as unset. With neither, the folder stays empty.
  if (options.recoveryDir.empty()) {
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state && *state) options.recoveryDir = (fs::path(state) / "skytoss" / "recovery").string();
    else if (home && *home) options.recoveryDir = (fs::path(home) / ".local" / "state" / "skytoss" / "recovery").string();
  }
  try {
    if (!options.scene.empty()) {
      // A scene that is neither a file nor a name of the list is refused before any window opens.
      bool known = false;
      std::error_code ec;
      try {
        // A scene may also be given by its name in the list, for which resolving a path can throw;
        // that is not an error yet, and the list is asked next.
        known = fs::is_regular_file(sky::resolveContentPath(options.contentDir, options.scene), ec);
      } catch (const std::exception&) {
      }
      if (!known) {
        // A runtime made only to read the scene list. It ends with this block, before the editor
        // creates hosts of its own.
        sky::Runtime scratch;
        sky::SceneManager list(scratch, options.contentDir);
        known = list.indexOf(options.scene) >= 0;
      }
      if (!known) {
        std::fprintf(stderr, "skytoss edit: no scene '%s' in the content folder '%s' or its scene list\n",
                     options.scene.c_str(), options.contentDir.c_str());
        return 2;
      }
    }
    Editor editor(options);
    // The constructor reports a failed open only through the message, so it is turned into an exit
    // code here. Without a requested scene the editor starts with the picker instead.
    if (!options.scene.empty() && !editor.session().isOpen()) {
      std::fprintf(stderr, "skytoss edit: %s\n", editor.message().c_str());
      return 2;
    }
    return editor.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skytoss edit: %s\n", e.what());
    return 1;
  }
}

}  // namespace skytoss::editor
