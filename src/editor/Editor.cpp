#include "editor/Editor.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <set>

#include "EditorInternal.h"
#include "game/Game.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"
#include "platform/scene/SceneManager.h"

namespace skytoss::editor {

namespace fs = std::filesystem;

std::string pathOf(const sky::SceneObject& o) {
  std::string p = o.name();
  for (const sky::Transform* t = o.transform().parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
  return p;
}

namespace {
void collect(sky::SceneObject& o, std::vector<sky::SceneObject*>& out) {
  out.push_back(&o);
  for (sky::Transform* c : o.transform().children())
    if (!c->object().destroyed()) collect(c->object(), out);
}
}  // namespace

std::vector<sky::SceneObject*> allObjects(const SceneSession& s) {
  std::vector<sky::SceneObject*> out;
  for (sky::SceneObject* r : s.roots()) collect(*r, out);
  return out;
}

namespace {
uint64_t stampOf(const std::string& dir) {
  uint64_t h = 1469598103934665603ull;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const auto t = static_cast<uint64_t>(it->last_write_time(ec).time_since_epoch().count());
    h = (h ^ (t + it->file_size(ec))) * 1099511628211ull;
    for (char c : it->path().string()) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return h;
}
}  // namespace

void Editor::Impl::noteWidget(const std::string& key) {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  widgets[key] = Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

Editor::Editor(EditorOptions options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.options = std::move(options);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw sky::Error(std::string("skytoss edit: video cannot start: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  m.window = SDL_CreateWindow("Skytoss editor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m.options.width,
                              m.options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!m.window) throw sky::Error(std::string("skytoss edit: no window: ") + SDL_GetError());
  m.gl = SDL_GL_CreateContext(m.window);
  if (!m.gl) {
    SDL_DestroyWindow(m.window);
    throw sky::Error(std::string("skytoss edit: no GL 3.3 context: ") + SDL_GetError());
  }
  SDL_GL_MakeCurrent(m.window, m.gl);
  SDL_GL_SetSwapInterval(m.options.vsync ? 1 : 0);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing to remember between runs
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(m.window, m.gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  m.surface = std::make_unique<ViewportSurface>(m.window, m.gl);
  m.session = std::make_unique<SceneSession>(
      SessionOptions{m.options.contentDir, m.options.dataDir, m.options.seed, m.surface.get()});
  m.lastTicks = SDL_GetTicks64();
  if (!m.options.scene.empty()) m.openScene(m.options.scene);
  else m.showPicker = true;
}

Editor::~Editor() {
  Impl& m = *impl_;
  SDL_GL_MakeCurrent(m.window, m.gl);
  m.game.reset();
  m.session.reset();
  if (m.viewTexture) glDeleteTextures(1, &m.viewTexture);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(m.gl);
  SDL_DestroyWindow(m.window);
}

SceneSession& Editor::session() { return *impl_->session; }
std::string Editor::selectedId() const { return impl_->selected; }
void Editor::select(const std::string& id) { impl_->selected = id; }
bool Editor::playing() const { return impl_->game != nullptr; }
bool Editor::running() const { return impl_->running; }
const std::string& Editor::message() const { return impl_->message; }
bool Editor::messageIsError() const { return impl_->messageError; }
bool Editor::askingToSave() const { return impl_->askSave; }
Rect Editor::hierarchyRect() const { return impl_->hierarchy; }
Rect Editor::inspectorRect() const { return impl_->inspector; }
Rect Editor::viewportRect() const { return impl_->viewport; }
Rect Editor::widgetRect(const std::string& key) const {
  auto it = impl_->widgets.find(key);
  return it == impl_->widgets.end() ? Rect{} : it->second;
}
bool Editor::project(const sky::Vector3& w, float& x, float& y) const { return impl_->project(w, x, y); }
const sky::RenderImage& Editor::capture() const { return impl_->lastFrame; }

int Editor::run() {
  while (impl_->running) frame();
  return 0;
}

void Editor::Impl::openScene(const std::string& scene) {
  if (game) stopPlay();
  try {
    session->open(scene);
    selected.clear();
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


void Editor::Impl::save(bool force) {
  if (game) return fail("Stop playing before saving.");
  if (!session->isOpen()) return fail("No scene is open.");
  const SaveResult r = session->save(force);
  if (!r.error.empty()) return fail(r.error);
  if (!r.saved) {
    saveProblems = r.checkErrors;
    askSave = true;
    return;
  }
  askSave = false;
  contentStamp = stampOf(options.contentDir);  // our own write is not a change from outside
  say("Saved '" + session->path() + "'" +
      (r.checkErrors.empty() ? "." : " although the check reports " + std::to_string(r.checkErrors.size()) +
                                         " problem(s)."));
}

void Editor::Impl::undo() {
  if (game) return;
  const std::string label = session->undoLabel();
  if (session->undo()) say("Undid: " + label + ".");
}

void Editor::Impl::redo() {
  if (game) return;
  const std::string label = session->redoLabel();
  if (session->redo()) say("Redid: " + label + ".");
}

void Editor::Impl::startPlay() {
  if (game || !session->isOpen()) return;
  const std::string text = session->text();
  // One game host at a time: the scene singletons are class-wide, so the authoring host goes first.
  session->suspend();
  try {
    sky::HostOptions o;
    o.contentDir = options.contentDir;
    o.dataDir = options.dataDir;
    o.seed = options.seed;
    game = makeHeadlessGameHost(o, surface.get());
    game->runtime().makeCurrent();
    sky::SceneManager::current().loadSceneFromText(text, session->path());
    say("Playing '" + session->path() + "'; Stop returns to the scene as it was.");
  } catch (const std::exception& e) {
    game.reset();
    session->resume();
    fail(std::string("Cannot play: ") + e.what());
  }
}

void Editor::Impl::stopPlay() {
  if (!game) return;
  game.reset();
  try {
    session->resume();
    say("Stopped; the scene is as it was before playing.");
  } catch (const std::exception& e) {
    fail(std::string("Stopped, but the scene cannot be loaded again (Scene > Restore once its content is whole): ") +
         e.what());
  }
}


void Editor::Impl::watchContent() {
  const uint64_t now = SDL_GetTicks64();
  if (now - lastWatch < 500) return;
  lastWatch = now;
  // While playing, changes wait: they are picked up once the scene is back.
  if (game || !session->isOpen()) return;
  const uint64_t stamp = stampOf(options.contentDir);
  if (stamp == contentStamp) return;
  contentStamp = stamp;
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
  session->suspend();
  try {
    session->resume();
    say("Content changed on disk; assets and templates were read again.");
  } catch (const std::exception& e) {
    fail(std::string("Content changed on disk and the scene cannot be read again: ") + e.what());
  }
}

void Editor::Impl::handleEvent(const SDL_Event& e) {
  ImGui_ImplSDL2_ProcessEvent(&e);
  auto button = [](uint8_t b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  if (e.type == SDL_MOUSEMOTION) {
    mouseX = static_cast<float>(e.motion.x), mouseY = static_cast<float>(e.motion.y);
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    mouseX = static_cast<float>(e.button.x), mouseY = static_cast<float>(e.button.y);
    if (const int b = button(e.button.button); b >= 0) {
      mouseDown[b] = e.type == SDL_MOUSEBUTTONDOWN;
      if (mouseDown[b]) mouseClicked[b] = true;
    }
  } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    const bool down = e.type == SDL_KEYDOWN;
    const SDL_Keycode k = e.key.keysym.sym;
    if (k == SDLK_LCTRL || k == SDLK_RCTRL) ctrl = down;
    else if (k == SDLK_LSHIFT || k == SDLK_RSHIFT) shift = down;
    else ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0, shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
  } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) {
    mouseX = mouseY = -1;
  }
  if (e.type == SDL_QUIT) running = false;
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
  if (e.type == SDL_KEYDOWN && !ImGui::GetIO().WantTextInput) {
    const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
    const SDL_Keycode k = e.key.keysym.sym;
    if (ctrl && k == SDLK_z && (e.key.keysym.mod & KMOD_SHIFT)) redo();
    else if (ctrl && k == SDLK_z) undo();
    else if (ctrl && k == SDLK_y) redo();
    else if (ctrl && k == SDLK_s) save(false);
    else if (ctrl && k == SDLK_r && !game) {
      try {
        session->reload();
        say("Reloaded '" + session->path() + "' from disk.");
      } catch (const std::exception& ex) {
        fail(ex.what());
      }
    } else if (ctrl && k == SDLK_p) game ? stopPlay() : startPlay();
    else if (!ctrl && k == SDLK_w) handleMode = HandleMode::Move;
    else if (!ctrl && k == SDLK_e) handleMode = HandleMode::Rotate;
    else if (!ctrl && k == SDLK_f) frameSelection();
    else if (k == SDLK_F2 && selection()) renaming = selected, renameText = selection()->name();
  }
  if (!game) return;
  // While playing, the viewport is the game's screen: the pointer goes to the game in its own pixels.
  const sky::Renderer* renderer = game->runtime().service<sky::Renderer>();
  const float playX = renderer ? renderer->playArea().x : 0;
  auto toGame = [&](int x, int y) {
    return sky::Vector2{static_cast<float>(x) - viewport.x - playX, viewport.h - (static_cast<float>(y) - viewport.y)};
  };
  sky::ScriptedInput& in = game->script();
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
      viewport.contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
    in.press(toGame(e.button.x, e.button.y));
  else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT)
    in.release();
  else if (e.type == SDL_MOUSEMOTION)
    in.moveTo(toGame(e.motion.x, e.motion.y));
}

void Editor::Impl::drawMenu() {
  if (!ImGui::BeginMainMenuBar()) return;
  if (ImGui::BeginMenu("Scene")) {
    if (ImGui::MenuItem("Open...")) showPicker = true;
    if (ImGui::MenuItem("Save", "Ctrl+S", false, session->isOpen() && !game)) save(false);
    if (ImGui::MenuItem("Reload from disk", "Ctrl+R", false, session->isOpen() && !game)) {
      try {
        session->reload();
        say("Reloaded '" + session->path() + "' from disk.");
      } catch (const std::exception& e) {
        fail(e.what());
      }
    }
    if (ImGui::MenuItem("Restore the scene", nullptr, false, session->suspended() && !game)) {
      try {
        session->resume();
        say("The scene is back.");
      } catch (const std::exception& e) {
        fail(std::string("The scene still cannot be loaded: ") + e.what());
      }
    }
    if (ImGui::MenuItem("Quit")) running = false;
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
  if (ImGui::Button("Reload") && !game && session->isOpen()) {
    try {
      session->reload();
      say("Reloaded '" + session->path() + "' from disk.");
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  noteWidget("Reload");
  ImGui::TextDisabled("| %s%s | %s", session->isOpen() ? session->path().c_str() : "no scene",
                      session->isOpen() && !game && session->dirty() ? " *" : "",
                      handleMode == HandleMode::Move ? "Move (W)" : "Rotate (E)");
  ImGui::EndMainMenuBar();
}

void Editor::Impl::drawStatus() {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + vp->Size.y - 26));
  ImGui::SetNextWindowSize(ImVec2(vp->Size.x, 26));
  ImGui::Begin("##status", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
  if (messageError) ImGui::TextColored(ImVec4(1, 0.4f, 0.35f, 1), "%s", message.c_str());
  else ImGui::TextUnformatted(message.c_str());
  ImGui::End();
}

void Editor::Impl::drawPicker() {
  if (!showPicker) return;
  ImGui::SetNextWindowSize(ImVec2(420, 420), ImGuiCond_Appearing);
  ImGui::SetNextWindowPos(ImVec2(ImGui::GetMainViewport()->Size.x / 2, ImGui::GetMainViewport()->Size.y / 2),
                          ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  if (!ImGui::Begin("Open a scene", &showPicker)) return ImGui::End();
  std::set<std::string> listed;
  ImGui::TextDisabled("The scene list");
  if (session->host()) {
    sky::SceneManager& scenes = sky::SceneManager::current();
    for (int i = 0; i < scenes.sceneCount(); ++i) {
      const std::string p = fs::path(scenes.scenePath(i)).lexically_normal().generic_string();
      listed.insert(p);
      if (ImGui::Selectable((std::to_string(i) + "  " + scenes.sceneName(i) + "  (" + p + ")").c_str())) {
        ImGui::End();
        return openScene(p);
      }
      noteWidget("Scene:" + scenes.sceneName(i));
    }
  }
  ImGui::Separator();
  ImGui::TextDisabled("Scene files outside the list");
  std::error_code ec;
  std::vector<std::string> loose;
  for (auto it = fs::recursive_directory_iterator(options.contentDir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
    const std::string rel = fs::path(it->path()).lexically_relative(options.contentDir).generic_string();
    if (listed.count(rel) || rel == "scenes.json") continue;
    if (rel.rfind("scenes/", 0) == 0 || rel.rfind("templates/", 0) == 0) loose.push_back(rel);
  }
  std::sort(loose.begin(), loose.end());
  for (const std::string& rel : loose)
    if (ImGui::Selectable(rel.c_str())) {
      ImGui::End();
      return openScene(rel);
    }
  ImGui::End();
}

void Editor::Impl::drawSaveQuestion() {
  if (askSave) ImGui::OpenPopup("Save anyway?");
  if (!ImGui::BeginPopupModal("Save anyway?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted("skytoss check would reject this scene:");
  for (size_t i = 0; i < saveProblems.size() && i < 12; ++i) ImGui::BulletText("%s", saveProblems[i].c_str());
  if (saveProblems.size() > 12) ImGui::Text("... and %zu more.", saveProblems.size() - 12);
  if (ImGui::Button("Save anyway")) {
    askSave = false;
    ImGui::CloseCurrentPopup();
    save(true);
  }
  noteWidget("Save anyway");
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) {
    askSave = false;
    ImGui::CloseCurrentPopup();
    say("Not saved.");
  }
  noteWidget("Cancel");
  ImGui::EndPopup();
}

void Editor::frame() {
  Impl& m = *impl_;
  SDL_GL_MakeCurrent(m.window, m.gl);
  SDL_Event e;
  while (SDL_PollEvent(&e)) m.handleEvent(e);
  m.watchContent();
  m.widgets.clear();

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = m.mouseX >= 0 ? ImVec2(m.mouseX, m.mouseY) : ImVec2(-FLT_MAX, -FLT_MAX);
  for (int b = 0; b < 3; ++b) {
    // A press and release within one frame still counts as a click.
    io.MouseDown[b] = m.mouseDown[b] || m.mouseClicked[b];
    m.mouseClicked[b] = false;
  }
  io.KeyCtrl = m.ctrl;
  io.KeyShift = m.shift;
  ImGui::NewFrame();
  m.drawMenu();
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float top = vp->WorkPos.y, bottom = vp->Pos.y + vp->Size.y - 26;
  const float left = 260, right = 380;
  m.hierarchy = Rect{0, top, left, bottom - top};
  m.inspector = Rect{vp->Size.x - right, top, right, bottom - top};
  m.viewport = Rect{left, top, vp->Size.x - left - right, bottom - top};
  m.drawHierarchy();
  m.drawInspector();
  m.drawViewport();
  m.drawStatus();
  m.drawPicker();
  m.drawSaveQuestion();
  ImGui::Render();

  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(m.window, &w, &h);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  glClearColor(0.1f, 0.1f, 0.12f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (m.options.keepFrames) {
    m.lastFrame.width = w;
    m.lastFrame.height = h;
    m.lastFrame.rgba.resize(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, m.lastFrame.rgba.data());
  }
  SDL_GL_SwapWindow(m.window);
}

int runEditor(const EditorOptions& options) {
  try {
    Editor editor(options);
    return editor.run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skytoss edit: %s\n", e.what());
    return 1;
  }
}

}  // namespace skytoss::editor
