// The desktop's upload of a batch (libcurl) and the gzip of its body (zlib).
#include <string>

#include "platform/services/Telemetry.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <mutex>

namespace sky {

std::string gzipText(const std::string& text) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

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
      rc = Z_MEM_ERROR;
      break;
    }
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // cut short
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

namespace {

size_t collect(char* data, size_t size, size_t n, void* user) {
  auto* answer = static_cast<std::string*>(user);
  if (answer->size() < 4096) answer->append(data, std::min(size * n, 4096 - answer->size()));
  return size * n;
}

}  // namespace

int postTelemetryBatch(const std::string& url, const std::string& gzipBody, std::string& answer, long timeoutMs) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  answer.clear();
  // One handle per thread keeps its connection open between batches.
  thread_local struct Handle {
    CURL* curl = curl_easy_init();
    ~Handle() {
      if (curl) curl_easy_cleanup(curl);
    }
  } handle;
  CURL* c = handle.curl;
  if (!c) return 0;
  curl_easy_reset(c);
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Content-Encoding: gzip");
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, gzipBody.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(gzipBody.size()));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 3000L));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  if (rc == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  else answer = curl_easy_strerror(rc);
  curl_slist_free_all(headers);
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
std::string gzipText(const std::string&) { return {}; }
bool gunzipText(const std::string&, size_t, std::string& text) {
  text.clear();
  return false;
}

}  // namespace sky

#endif
