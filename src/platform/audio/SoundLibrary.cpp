#include "SoundLibrary.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include "platform/core/Log.h"

namespace sky {

namespace {

struct Loaded {
  SoundLibrary table;
  std::string failure;
  bool ok = false;
};

const Loaded& loaded() {
  static const Loaded once = [] {
    Loaded l;
    l.ok = SoundLibrary::load(SoundLibrary::file, l.table, l.failure);
    return l;
  }();
  return once;
}

#ifndef __EMSCRIPTEN__
// The sound card driver library prints its errors straight to stderr (pages of them while the sound
// library probes a machine with no card); through this hook they go to our log at debug level instead.
void driverMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  Log::debug(std::string("Sound driver: ") + text);
}
using DriverMessageHook = void (*)(const char*, int, const char*, int, const char*, ...);

// Only when the sound library brought the driver library in: it is never loaded for this alone.
void hookDriverMessages() {
  void* driver = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (!driver) return;
  using SetHook = int (*)(DriverMessageHook);
  if (auto set = reinterpret_cast<SetHook>(dlsym(driver, "snd_lib_error_set_handler"))) set(driverMessage);
  dlclose(driver);  // drops only the reference taken here
}
#endif

}  // namespace

const SoundLibrary* SoundLibrary::get() {
  const Loaded& l = loaded();
  return l.ok ? &l.table : nullptr;
}

const std::string& SoundLibrary::failure() { return loaded().failure; }

#ifdef __EMSCRIPTEN__
// The page links the browser's sound library in; nothing to load.
bool SoundLibrary::load(const char*, SoundLibrary& out, std::string&) {
#define SKY_SOUND_LINKED(name) out.name = &::name;
  SKY_SOUND_ENTRY_POINTS(SKY_SOUND_LINKED)
#undef SKY_SOUND_LINKED
  return true;
}

void SoundLibrary::quietProbing() {}
#else
bool SoundLibrary::load(const char* path, SoundLibrary& out, std::string& why) {
  // Kept for the life of the process: its threads and the devices it opened may outlive any one user.
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* reason = dlerror();
    why = std::string("the sound library ") + path + " could not be loaded: " + (reason ? reason : "unknown reason");
    return false;
  }
  SoundLibrary table;
  const char* missing = nullptr;
#define SKY_SOUND_LOOKUP(name)                                           \
  table.name = reinterpret_cast<decltype(table.name)>(dlsym(lib, #name)); \
  if (!table.name && !missing) missing = #name;
  SKY_SOUND_ENTRY_POINTS(SKY_SOUND_LOOKUP)
#undef SKY_SOUND_LOOKUP
  if (missing) {
    why = std::string("the sound library ") + path + " could not be loaded: it has no " + missing;
    dlclose(lib);
    return false;
  }
  hookDriverMessages();
  out = table;
  return true;
}

void SoundLibrary::quietProbing() {
  static std::once_flag once;
  std::call_once(once, [] { setenv("ALSOFT_LOGLEVEL", "0", 0); });  // 0: keeps a level the user set
}
#endif

}  // namespace sky
