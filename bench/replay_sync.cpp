// What the flight recorder costs the frame thread: a recording streamed to disk writes a block of 30
// frames twice a second and has it synced. `FrameThreadAppend` times every frame's append to a
// ReplayStream on this machine's disk (the frames of a kept play session, over and over): the frames
// that send a block (`block_*_us`) and the others (`other_max_us`). The yardstick, `WriteAndSync`, is
// the same block bytes written and synced by hand on the same disk: what a frame would wait if it
// waited for the sync. Read: `block_p99_us` far under `WriteAndSync`'s `p99_us` (the frame does not
// wait for the disk), and every figure far under a frame (16,667 us); `over_1ms` counts the slow ones.
// The folder is SKYTOSS_BENCH_DIR, or one made under the current directory (put it on the disk the
// player's data would be on); SKYTOSS_BENCH_BLOCKS sets the blocks (default 1,200: ten minutes of play).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/replay/ReplayFile.h"

namespace fs = std::filesystem;

namespace {

const std::string kSession = std::string(SKYTOSS_SOURCE_CONTENT) + "/../tests/data/fuzz/replay/play-session-40-frames.skyreplay";

struct Folder {
  fs::path path;
  Folder() {
    const char* dir = std::getenv("SKYTOSS_BENCH_DIR");
    std::string pattern = (fs::path(dir && *dir ? dir : ".") / "skytoss-replay-sync-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path = fs::absolute(pattern);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

size_t blocks() {
  const char* n = std::getenv("SKYTOSS_BENCH_BLOCKS");
  return n && std::atoi(n) > 0 ? static_cast<size_t>(std::atoi(n)) : 1200;
}

/// Microseconds at the fraction `q` of the sorted `v`.
double at(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void report(benchmark::State& state, const std::string& prefix, const std::vector<double>& us) {
  state.counters[prefix + "over_1ms"] = static_cast<double>(std::count_if(us.begin(), us.end(), [](double u) { return u > 1000; }));
  state.counters[prefix + "p50_us"] = at(us, 0.50);
  state.counters[prefix + "p99_us"] = at(us, 0.99);
  state.counters[prefix + "max_us"] = us.empty() ? 0 : *std::max_element(us.begin(), us.end());
}

double since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count();
}

void FrameThreadAppend(benchmark::State& state) {
  const sky::Replay session = sky::Replay::read(kSession);
  std::vector<double> block, other;
  for (auto _ : state) {
    Folder dir;
    sky::ReplayStream stream((dir.path / "bench.skyreplay").string());
    sky::Replay head = session;
    head.frames.clear();
    stream.begin(head);
    const size_t frames = blocks() * sky::ReplayStream::framesPerBlock;
    for (size_t i = 0; i < frames; ++i) {
      sky::ReplayFrame f = session.frames[i % session.frames.size()];
      const auto t = std::chrono::steady_clock::now();
      stream.append(std::move(f));
      // A block goes out once 30 frames are held besides the newest.
      (i > 0 && i % sky::ReplayStream::framesPerBlock == 0 ? block : other).push_back(since(t));
    }
    const auto t = std::chrono::steady_clock::now();
    stream.finish(std::nullopt);
    state.counters["finish_us"] = since(t);
    if (sky::Replay::read((dir.path / "bench.skyreplay").string()).frames.size() != frames)
      state.SkipWithError("the streamed replay does not read back whole");
  }
  report(state, "block_", block);
  state.counters["other_max_us"] = other.empty() ? 0 : *std::max_element(other.begin(), other.end());
}

void WriteAndSync(benchmark::State& state) {
  const sky::Replay session = sky::Replay::read(kSession);
  std::vector<double> us;
  for (auto _ : state) {
    Folder dir;
    const int fd = ::open((dir.path / "bare").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) state.SkipWithError("cannot open a file in the folder");
    sky::ReplayEncoder encoder;
    sky::Replay head = session;
    head.frames.clear();
    const std::string start = encoder.start(head);
    if (::write(fd, start.data(), start.size()) != ssize_t(start.size())) state.SkipWithError("write");
    std::vector<sky::ReplayFrame> frames(sky::ReplayStream::framesPerBlock);
    for (size_t b = 0; b < blocks(); ++b) {
      for (size_t i = 0; i < frames.size(); ++i) frames[i] = session.frames[(b * frames.size() + i) % session.frames.size()];
      const std::string bytes = encoder.frames(frames.data(), frames.size());
      const auto t = std::chrono::steady_clock::now();
      if (::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) state.SkipWithError("write");
      ::fdatasync(fd);
      us.push_back(since(t));
    }
    ::close(fd);
  }
  report(state, "", us);
}

}  // namespace

BENCHMARK(WriteAndSync)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FrameThreadAppend)->Unit(benchmark::kMillisecond)->Iterations(1);
