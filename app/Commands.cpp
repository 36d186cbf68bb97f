/*
 * Prepares what the subcommands share and carries out the content check. applyCommon fills in the
 * data folder that enableTelemetry and lockDataDir read, so it has to run before them; it also
 * switches telemetry off, so enableTelemetry must follow it to have effect. runCheck gathers the
 * problems of the content, the catalogue and the fonts in one list, so a single run reports them
 * together, and its exit code depends on whether that list is empty.
 */
#include "app/Commands.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ContentCheck.h"
#include "platform/core/Errors.h"
#include "progression/CatalogueCheck.h"
#include "progression/UpgradeConfigScriptableObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/FontFile.h"
#include "platform/ui/Font.h"
#include "platform/services/Telemetry.h"
#include "platform/store/DataDirLock.h"

#include <sys/utsname.h>

namespace skytoss {

void applyCommon(CommonOptions& common) {
  // Only the commands that play for a person send events (enableTelemetry); tools never do.
  sky::TelemetryConfig off;
  off.enabled = false;
  sky::Telemetry::configureProcess(off);
  sky::Log::setPrintLevel(sky::Log::parseLevel(common.logLevel));
  if (common.dataDir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME the
    // folder is /home/u/.local/share/skytoss; with neither it is relative to the working
    // directory.
    if (xdg && *xdg) common.dataDir = std::string(xdg) + "/skytoss";
    else if (home && *home) common.dataDir = std::string(home) + "/.local/share/skytoss";
    else common.dataDir = ".skytoss";
  }
}

void enableTelemetry(const CommonOptions& common) {
  sky::TelemetryConfig config;
  config.enabled = !common.noTelemetry;
  config.endpoint = common.telemetryUrl;
  config.build = SKYTOSS_VERSION;
  config.commit = SKYTOSS_COMMIT;
  utsname u{};
  config.platform = uname(&u) == 0 ? std::string(u.sysname) + "-" + u.machine : "desktop";
  sky::Telemetry::configureProcess(config);
  if (config.enabled) sky::Telemetry::installCrashReporter(common.dataDir);
}

bool lockDataDir(const CommonOptions& common, std::unique_ptr<sky::DataDirLock>& lock) {
  lock = std::make_unique<sky::DataDirLock>(common.dataDir);
  // Only a lock held elsewhere stops the command. `lock` owns the object on both outcomes, and the
  // message below takes its text from it.
  if (!lock->heldElsewhere()) return true;  // a folder that cannot hold a lock cannot hold saves either
  std::fprintf(stderr, "skytoss: %s; quit it first, or give this copy its own folder with --data-dir DIR\n",
               lock->error().c_str());
  return false;
}

int contentFailure(const std::exception& e) {
  std::fprintf(stderr, "skytoss: the content is not valid: %s\n", e.what());
  return 1;
}

int runCheck(const CommonOptions& common) {
  registerAllTypes();
  sky::Runtime runtime;
  std::vector<std::string> errors = sky::checkContent(runtime, common.contentDir);
  // The catalogue also has to make sense to the game: a strength category first, offline earnings,
  // ladders with levels and no negative prices. (A file that does not load is reported above.)
  const std::filesystem::path catalogue = std::filesystem::path(common.contentDir) / "catalogue/upgrades.json";
  // The error_code form makes a missing catalogue skip this step instead of throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(catalogue, ec)) {
    try {
      sky::AssetStore store(common.contentDir);
      for (const std::string& p : catalogueProblems(*store.load<UpgradeConfigScriptableObject>("catalogue/upgrades.json")))
        errors.push_back("catalogue/upgrades.json: " + p);
    } catch (const sky::Error&) {
    }
  }
  // The fonts the texts name, found and decoded as the game finds and decodes them.
  std::set<std::string> fonts = {"DejaVuSans"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(common.contentDir, ec)) {
    // file_size returns the largest possible value when it fails, so a file of unknown size is
    // skipped like one over the limit, before it is read into memory.
    if (entry.path().extension() != ".json" || !entry.is_regular_file(ec) || entry.file_size(ec) > sky::kMaxContentTextBytes)
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The names are searched in the raw text, so a file that does not parse still has its fonts
    // checked. A name containing a backslash is not matched.
    static const std::regex named("\"font\"\\s*:\\s*\"([^\"\\\\]*)\"");
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m) fonts.insert((*m)[1].str());
  }
  // The set checks each font once however many files name it, and DejaVuSans even when none does.
  for (const std::string& font : fonts) {
    const std::string path = sky::FontLibrary::findFontFile(font);
    if (path.empty()) {
      errors.push_back("font '" + font + "': no file '" + font + ".ttf' in the system's font folders");
      continue;
    }
    try {
      // The decoded font is thrown away; only the exception matters here.
      sky::readFontFile(path);
    } catch (const sky::Error& e) {
      errors.push_back(e.what());
    }
  }
  for (const std::string& e : errors) std::printf("%s\n", e.c_str());
  if (errors.empty()) std::printf("Content in '%s' is valid.\n", common.contentDir.c_str());
  else std::printf("%zu error(s) in '%s'.\n", errors.size(), common.contentDir.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace skytoss
