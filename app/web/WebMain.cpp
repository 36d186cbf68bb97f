// The game in a web page: content from the page's packaged files, saves in the browser's storage, frames
// from the browser. The page's script (browser.js) has read the saves back before this runs.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/web/PageStatus.h"
#include "game/Game.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/Telemetry.h"
#include "platform/setup/PlatformServices.h"
#include "platform/store/SettingsStore.h"
#include "platform/store/WriteHook.h"
#include "platform/ui/Font.h"
#include "platform/web/BrowserHaptics.h"
#include "platform/web/BrowserHost.h"

namespace {

std::unique_ptr<sky::BrowserHost> host;  // lives as long as the page
bool hostRunning = false;                 // every start step done
size_t reportsShown = 0;
int64_t lastBatchSeq = 0;  // the last event of the batch the page took last

// The change is journalled in the page's synchronous storage before the set returns; the file copy
// into IndexedDB follows when the browser gets to it.
EM_JS(void, tellPageSaved, (const char* path, const char* key, int type, const char* value), {
  Module['skySaveWritten'](UTF8ToString(path), UTF8ToString(key), String.fromCharCode(type), UTF8ToString(value));
});
// The changes journalled but not yet known to be in IndexedDB, as JSON {key: {t, v}}; freed by the caller.
EM_JS(char*, pageJournal, (), {
  var text = JSON.stringify(Module['skyJournal'].pending());
  var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});
EM_JS(void, tellPageFirstFrame, (), {
  Module['skyFirstFrameMs'] = performance.now();
  if (Module['onFirstFrame']) Module['onFirstFrame']();
});
EM_JS(void, tellPageFailed, (const char* why), {
  if (Module['onGameFailed']) Module['onGameFailed'](UTF8ToString(why));
});

// The page's telemetry choice (web/telemetry.js): JSON {"url", "off", "platform"}; freed by the caller.
EM_JS(char*, pageTelemetryChoice, (), {
  var text = JSON.stringify(Module['skyTelemetryChoice'] ? Module['skyTelemetryChoice']() : {});
  var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});
// The outbox changed: the page copies the file into IndexedDB as it does the saves.
EM_JS(void, tellPageOutboxChanged, (const char* path), {
  Module['skySaveWritten'](UTF8ToString(path));
});

// Telemetry as the page asks: an endpoint from the page (or the content's when it gives none), off when
// the page says so; the platform is the browser.
void configureTelemetry() {
  char* text = pageTelemetryChoice();
  const nlohmann::json choice = nlohmann::json::parse(text, nullptr, false);
  std::free(text);
  sky::TelemetryConfig config;
  config.build = SKYTOSS_VERSION;
  config.commit = SKYTOSS_COMMIT;
  config.platform = "web";
  if (choice.is_object()) {
    if (choice.value("off", false)) config.enabled = false;
    const std::string url = choice.value("url", std::string());
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) config.endpoint = url;
    else if (!url.empty()) sky::Log::warning("Telemetry: the page's collector '" + url.substr(0, 200) + "' is not an http(s) address; left out.");
    const std::string platform = choice.value("platform", std::string());
    if (!platform.empty()) config.platform = platform;
  }
  sky::Telemetry::configureProcess(config);
  sky::Telemetry::setChangeHook([](const std::string& path) { tellPageOutboxChanged(path.c_str()); });
}

// The analytics reports go to the console as they are sent, one JSON object a line.
void showNewReports() {
  const sky::Analytics* analytics = sky::Analytics::find();
  if (!analytics) return;
  const auto& sent = analytics->sent();
  for (; reportsShown < sent.size(); ++reportsShown) {
    const sky::AnalyticsEvent& e = sent[reportsShown];
    nlohmann::json j{{"event", e.event}, {"label", e.label}, {"utc", e.utc}};
    if (e.event == "level_finished") j["completed"] = e.completed, j["score"] = e.score;
    std::printf("[analytics] %s\n", j.dump().c_str());
  }
}

// A tab killed after a set but before the copy into IndexedDB finished: the journal has what it lacked.
void replayJournal() {
  char* text = pageJournal();
  const nlohmann::json pending = nlohmann::json::parse(text, nullptr, false);
  std::free(text);
  if (!pending.is_object() || pending.empty()) return;
  sky::SettingsStore& store = sky::SettingsStore::current();
  int replayed = 0;
  for (const auto& [key, change] : pending.items()) {
    if (!change.is_object() || !change.contains("t") || !change["t"].is_string() || !change.contains("v") ||
        !change["v"].is_string())
      continue;
    const std::string type = change["t"], value = change["v"];
    try {
      if (type == "i") store.setInt(key, std::stoi(value));
      else if (type == "f") store.setFloat(key, std::stof(value));
      else if (type == "s") store.setString(key, value);
      else if (type == "r") store.remove(key);
      else continue;
      ++replayed;
    } catch (const std::exception&) {
      sky::Log::warning("Saves: the journalled value of '" + key + "' is not readable; left out.");
    }
  }
  sky::Log::info("Saves: " + std::to_string(replayed) + " change(s) the browser storage had not yet copied were restored.");
}

void afterFrame() {
  if (host->frames() == 1) tellPageFirstFrame();
  showNewReports();
}

}  // namespace

extern "C" {
/// The page's status as JSON (see PageStatus.h); the returned text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* skyStatus() {
  static std::string text;
  text = hostRunning ? skytoss::pageStatus(*host) : std::string("{}");
  return text.c_str();
}
/// The oldest unsent telemetry events as one batch of at most `maxBytes` (empty when there are none, no
/// endpoint or no consent); the text lives until the next call. skyTelemetryBatchLast() names its last event.
EMSCRIPTEN_KEEPALIVE const char* skyTelemetryBatch(int maxBytes) {
  static std::string text;
  lastBatchSeq = 0;
  text.clear();
  if (sky::Telemetry* t = host ? host->runtime().service<sky::Telemetry>() : nullptr)
    text = t->takeBatch(static_cast<size_t>(std::max(maxBytes, 1)), lastBatchSeq);
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE double skyTelemetryBatchLast() { return static_cast<double>(lastBatchSeq); }
/// The collector's base address events go to ("" when none).
EMSCRIPTEN_KEEPALIVE const char* skyTelemetryEndpoint() {
  static std::string text;
  const sky::Telemetry* t = host ? host->runtime().service<sky::Telemetry>() : nullptr;
  text = t && t->active() ? t->endpoint() : std::string();
  return text.c_str();
}
/// The collector's answer (HTTP status, 0 when none came) to the batch whose last event is `lastSeq`; the
/// page logs the answer's text.
EMSCRIPTEN_KEEPALIVE void skyTelemetryAnswered(double lastSeq, int status) {
  if (sky::Telemetry* t = host ? host->runtime().service<sky::Telemetry>() : nullptr)
    t->batchAnswered(static_cast<int64_t>(lastSeq), status, "(see the page's log)");
}
/// Events kept and not yet acknowledged.
EMSCRIPTEN_KEEPALIVE int skyTelemetryPending() {
  const sky::Telemetry* t = host ? host->runtime().service<sky::Telemetry>() : nullptr;
  return t ? static_cast<int>(t->pending()) : 0;
}
/// Starts the frame costs' average and worst afresh.
EMSCRIPTEN_KEEPALIVE void skyResetFrameCosts() {
  if (host) host->resetFrameCosts();
}
}

namespace {

// The start in steps, each its own task of the page, so the browser can draw and answer between them
// (one task of it all kept the page from answering for a second on a slow phone).
EM_JS(void, pageNextStartStep, (), {
  setTimeout(function() { Module['_skyStartStep'](); }, 0);
});

using StartStep = void (*)();
const StartStep startSteps[] = {
    [] {
      sky::Log::setPrintLevel(sky::LogLevel::Info);
      skytoss::registerAllTypes();
      configureTelemetry();
      // A screen's texts are rasterised a size a frame, so opening it is no long frame on a slow phone.
      sky::FontLibrary::shared().setBakesPerFrame(1);
    },
    [] {
      sky::HostOptions options;
      options.dataDir = "/save";
      options.contentDir = "/content";
      options.seed = 0;
      host = std::make_unique<sky::BrowserHost>(options);
    },
    [] {
      sky::installPlatformServices(*host, std::make_unique<sky::BrowserHaptics>());
      skytoss::keepPortrait(*host);
      sky::setStoreWriteHook([](const std::string& path, const sky::StoreChange& c) {
        tellPageSaved(path.c_str(), c.key.c_str(), c.type, c.value.c_str());
      });
      replayJournal();
    },
    [] {
      host->runtime().makeCurrent();
      sky::SceneManager::current().loadSceneNow(0);
    },
    [] {
      host->start(afterFrame);
      hostRunning = true;
    },
};
size_t nextStartStep = 0;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void skyStartStep() {
  if (nextStartStep >= std::size(startSteps)) return;
  try {
    startSteps[nextStartStep++]();
  } catch (const std::exception& e) {
    sky::Log::error(std::string("The game cannot start: ") + e.what());
    tellPageFailed(e.what());
    nextStartStep = std::size(startSteps);
    return;
  }
  if (nextStartStep < std::size(startSteps)) pageNextStartStep();
}

int main() {
  skyStartStep();
  return 0;
}
