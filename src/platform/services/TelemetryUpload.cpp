// The desktop's upload of a batch (libcurl, loaded on the first upload so a start maps none of its
// libraries) and the gzip of its body (zlib).
#include <string>

#include "platform/services/Telemetry.h"

#ifndef __EMSCRIPTEN__
// Only the header's types and constants: every call goes through the table below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <zlib.h>

#include <algorithm>
#include <mutex>

#include "platform/core/Log.h"

namespace sky {

// Compresses in a single deflate call, which can finish at once because deflateBound sizes the
// buffer for the worst case. Even empty text gives a gzip header and trailer, so an empty result
// means failure.
std::string gzipText(const std::string& text) {
  z_stream z{};
  // 15 asks for the largest window (32 KB); adding 16 makes zlib write a gzip wrapper instead of
  // its own.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  // The buffer was sized for the worst case, so it is cut to the bytes really written.
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

// Inflates in pieces of 16384 bytes and checks the size after each, so a small input that expands
// enormously overshoots `limit` by less than one piece. With a limit of 524288, 32 full pieces
// pass and one more byte fails. On false, `text` may hold a part of the output.
bool gunzipText(const std::string& data, size_t limit, std::string& text) {
  text.clear();
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) return false;  // gzip or zlib, by its header
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    text.append(buf, sizeof buf - z.avail_out);
    if (text.size() > limit) {
      // Replaces the code so that the call fails even when this piece also reached the end of the
      // stream.
      rc = Z_MEM_ERROR;
      break;
    }
    // A full output buffer may mean more is waiting inside zlib, so only a part-filled one with no
    // input left counts as the end.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // cut short
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

namespace {

// Receives the response body from libcurl and keeps its first 4096 bytes. It reports the whole
// piece as taken, since a smaller count makes libcurl abort the transfer: with 4000 bytes held and
// 1000 arriving, 96 are kept and 1000 returned.
size_t collect(char* data, size_t size, size_t n, void* user) {
  auto* answer = static_cast<std::string*>(user);
  if (answer->size() < 4096) answer->append(data, std::min(size * n, 4096 - answer->size()));
  return size * n;
}

}  // namespace

namespace {

// The few calls of the transfer library an upload makes.
struct CurlLibrary {
  // decltype reads the type from curl's header without referring to the function, so the program
  // needs no link to the library.
  decltype(&::curl_global_init) globalInit = nullptr;
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_easy_reset) easyReset = nullptr;
  decltype(&::curl_easy_setopt) easySetopt = nullptr;
  decltype(&::curl_easy_perform) easyPerform = nullptr;
  decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&::curl_easy_strerror) easyStrerror = nullptr;
  decltype(&::curl_slist_append) slistAppend = nullptr;
  decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

// Loaded once, on the first upload; when it cannot be, the reason is logged that once and every upload
// fails the same way, so the events wait in the outbox.
const CurlLibrary* curlLibrary(std::string& why) {
  // Written only while `table` is being initialized. The language makes other threads wait for
  // that, so later reads need no lock.
  static std::string failure;
  static const CurlLibrary* table = [] () -> const CurlLibrary* {
    static CurlLibrary t;
    const char* file = "libcurl.so.4";
    // RTLD_NOW resolves the library's functions here, so an unmet dependency fails the load and
    // not a later upload.
    void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* reason = dlerror();
      failure = std::string("the transfer library ") + file + " could not be loaded: " + (reason ? reason : "unknown reason");
      Log::warning("Telemetry: " + failure + "; events stay in the outbox");
      return nullptr;
    }
    // Keeps the first symbol not found; one missing call is enough to refuse the whole table.
    const char* missing = nullptr;
#define SKY_CURL_CALL(field, symbol)                                            \
    t.field = reinterpret_cast<decltype(t.field)>(dlsym(lib, #symbol));         \
    if (!t.field && !missing) missing = #symbol;
    SKY_CURL_CALL(globalInit, curl_global_init)
    SKY_CURL_CALL(easyInit, curl_easy_init)
    SKY_CURL_CALL(easyCleanup, curl_easy_cleanup)
    SKY_CURL_CALL(easyReset, curl_easy_reset)
    SKY_CURL_CALL(easySetopt, curl_easy_setopt)
    SKY_CURL_CALL(easyPerform, curl_easy_perform)
    SKY_CURL_CALL(easyGetinfo, curl_easy_getinfo)
    SKY_CURL_CALL(easyStrerror, curl_easy_strerror)
    SKY_CURL_CALL(slistAppend, curl_slist_append)
    SKY_CURL_CALL(slistFreeAll, curl_slist_free_all)
#undef SKY_CURL_CALL
    if (missing) {
      failure = std::string("the transfer library ") + file + " could not be loaded: it has no " + missing;
      Log::warning("Telemetry: " + failure + "; events stay in the outbox");
      dlclose(lib);
      return nullptr;
    }
    // Has to come before any easy handle is made; inside the static's initializer it runs once, on
    // one thread.
    t.globalInit(CURL_GLOBAL_DEFAULT);
    return &t;
  }();
  if (!table) why = failure;
  return table;
}

}  // namespace

// Returns the HTTP status, or 0 when no response was completed. An error status such as 500 still
// counts as a response, and `answer` then holds its body; after a failed transfer it holds
// libcurl's reason instead.
int postTelemetryBatch(const std::string& url, const std::string& gzipBody, std::string& answer, long timeoutMs) {
  answer.clear();
  const CurlLibrary* api = curlLibrary(answer);
  if (!api) return 0;
  // One handle per thread keeps its connection open between batches.
  thread_local struct Handle {
    // Kept for the destructor, which runs at thread exit, long after the call that made the
    // handle.
    const CurlLibrary* api;
    CURL* curl;
    explicit Handle(const CurlLibrary* a) : api(a), curl(a->easyInit()) {}
    ~Handle() {
      if (curl) api->easyCleanup(curl);
    }
  } handle(api);
  CURL* c = handle.curl;
  if (!c) return 0;
  // Drops the last call's options, whose pointers to its URL, body and answer are stale by now,
  // but keeps open connections.
  api->easyReset(c);
  curl_slist* headers = nullptr;
  headers = api->slistAppend(headers, "Content-Type: application/json");
  headers = api->slistAppend(headers, "Content-Encoding: gzip");
  api->easySetopt(c, CURLOPT_URL, url.c_str());
  api->easySetopt(c, CURLOPT_HTTPHEADER, headers);
  api->easySetopt(c, CURLOPT_POST, 1L);
  // libcurl does not copy this body, so it must outlive the transfer. Its size is set separately
  // because gzip data can contain zero bytes.
  api->easySetopt(c, CURLOPT_POSTFIELDS, gzipBody.data());
  api->easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(gzipBody.size()));
  api->easySetopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  // Connecting gets at most 3 seconds of the total: a timeout of 10000 gives 3000, one of 1000
  // stays 1000.
  api->easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 3000L));
  // Keeps libcurl from using signals for its timeouts, which is unsuitable where several threads
  // run.
  api->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
  api->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  api->easySetopt(c, CURLOPT_WRITEFUNCTION, collect);
  api->easySetopt(c, CURLOPT_WRITEDATA, &answer);
  const CURLcode rc = api->easyPerform(c);
  long status = 0;
  if (rc == CURLE_OK) api->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
  else answer = api->easyStrerror(rc);
  // Freed only after the transfer, since libcurl reads the list in place.
  api->slistFreeAll(headers);
  return static_cast<int>(status);
}

}  // namespace sky

#else

namespace sky {

// The browser sends through its own page script.
int postTelemetryBatch(const std::string&, const std::string&, std::string& answer, long) {
  answer = "no upload in this build";
  return 0;
}
// Empty is also what the desktop version returns on failure.
std::string gzipText(const std::string&) { return {}; }
bool gunzipText(const std::string&, size_t, std::string& text) {
  text.clear();
  return false;
}

}  // namespace sky

#endif
