/*
 * Builds clips from ready samples or WAV bytes, and writes samples back out as WAV. Loading a file
 * reads it whole and hands the bytes to the WAV parser, which checks the headers, then keeps a
 * copy of the raw sample bytes beside an otherwise empty clip. The first request for samples
 * converts those bytes to 16-bit and frees them, so the frame count is set at parse time and does
 * not depend on that conversion.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Errors.h"

namespace sky {

namespace {
// Atomic so that clips made on different threads still get distinct ids; counting starts at 1,
// leaving the field's default 0 unused.
std::atomic<uint64_t> nextClipId{1};

// Little-endian, byte by byte, so neither alignment nor host byte order matters. The top byte is
// widened to unsigned first, since shifting it as an int could reach the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int16_t toShort(double v) {
  v = std::round(v * 32767.0);
  return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}
}  // namespace

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
  if (sampleRate < 1000 || sampleRate > 384000)
    throw ArgumentError("Audio clip '" + name + "' has sample rate " + std::to_string(sampleRate) + ".");
  if (channels != 1 && channels != 2)
    throw ArgumentError("Audio clip '" + name + "' has " + std::to_string(channels) + " channels; 1 or 2 are played.");
  if (samples.size() % static_cast<size_t>(channels) != 0)
    throw ArgumentError("Audio clip '" + name + "' has a partial sample frame.");
  auto c = std::shared_ptr<AudioClip>(new AudioClip());
  c->name_ = std::move(name);
  c->sampleRate_ = sampleRate;
  c->channels_ = channels;
  // Counted before the vector is moved away on the next line: 6 samples in stereo are 3 frames.
  c->frames_ = static_cast<int64_t>(samples.size()) / channels;
  c->samples_ = std::move(samples);
  c->id_ = nextClipId++;
  return c;
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string name, const std::vector<uint8_t>& b) {
  auto fail = [&](const std::string& why) -> ContentError {
    return ContentError("Audio clip '" + name + "' is not a playable WAV file: " + why + ".");
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    throw fail("no RIFF/WAVE header");
  int format = 0, channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // The chunk walk starts after the 12-byte RIFF header and stops at the first data chunk, so a
  // format chunk must come before it.
  size_t pos = 12;
  // Chunk sizes come from the file: every one is checked against what is there.
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    size_t size = u32(h + 4);
    size_t avail = b.size() - pos - 8;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16 || size > avail) throw fail("a short format chunk");
      const uint8_t* f = h + 8;
      format = u16(f);
      channels = u16(f + 2);
      rate = u32(f + 4);
      blockAlign = u16(f + 12);
      bits = u16(f + 14);
      // The extensible format keeps its real code in the sub-format field at offset 24, hence the
      // 40-byte minimum.
      if (format == 0xFFFE) {
        if (size < 40) throw fail("a short extensible format chunk");
        format = u16(f + 24);  // the sub-format's leading code
      }
    } else if (std::memcmp(h, "data", 4) == 0) {
      // A file cut short, or one that claims more than it holds, is refused: its sound is not what was made.
      if (size > avail)
        throw fail("its data chunk declares " + std::to_string(size) + " bytes and the file holds " +
                   std::to_string(avail));
      data = h + 8;
      dataSize = size;
      break;
    }
    if (size > avail) break;
    // Chunks are padded to an even length and the size field leaves the pad out: a 5-byte chunk
    // advances 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  if (!format) throw fail("no format chunk");
  if (!data) throw fail("no data chunk");
  if (channels != 1 && channels != 2) throw fail(std::to_string(channels) + " channels (1 or 2 are played)");
  if (rate < 1000 || rate > 384000) throw fail("sample rate " + std::to_string(rate));
  const bool isFloat = format == 3;
  if (!(format == 1 || (isFloat && bits == 32)) || !(bits == 8 || bits == 16 || bits == 24 || bits == 32))
    throw fail("format " + std::to_string(format) + " with " + std::to_string(bits) + " bits");
  const int bytes = bits / 8;
  // Decoding steps by tightly packed samples, so a padded block is refused. This also guarantees a
  // nonzero divisor below.
  if (blockAlign != bytes * channels) throw fail("block size " + std::to_string(blockAlign));

  // Rounds down to whole frames: 10 data bytes of 16-bit stereo (block of 4) give 2 frames, 4
  // samples, and the last 2 bytes are dropped.
  const size_t count = dataSize / static_cast<size_t>(blockAlign) * static_cast<size_t>(channels);
  // Passes no samples, so the frame count comes out 0 and is set again from the header's figures.
  auto c = fromSamples(std::move(name), static_cast<int>(rate), channels, {});
  c->frames_ = static_cast<int64_t>(count) / channels;
  if (count > 0) {
    c->stored_ = std::make_unique<Stored>();
    c->stored_->bytes.assign(data, data + count * static_cast<size_t>(bytes));
    c->stored_->bits = bits;
    c->stored_->isFloat = isFloat;
  }
  return c;
}

const std::vector<int16_t>& AudioClip::samples() const {
  // Concurrent first callers wait here for one conversion. If it throws, the flag stays unset and
  // the stored bytes remain, so a later call tries again.
  std::call_once(decodeOnce_, [this] {
    if (!stored_) return;
    const int bits = stored_->bits;
    const size_t bytes = static_cast<size_t>(bits / 8);
    const uint8_t* data = stored_->bytes.data();
    const size_t count = stored_->bytes.size() / bytes;
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* s = data + i * bytes;
      switch (bits) {
        // 8-bit WAV is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        case 8: out[i] = static_cast<int16_t>((s[0] - 128) << 8); break;
        case 16: out[i] = static_cast<int16_t>(u16(s)); break;
        // Wider integers keep just their top two bytes, which skips one low byte here and two for
        // 32-bit.
        case 24: out[i] = static_cast<int16_t>(u16(s + 1)); break;
        default:
          if (stored_->isFloat) {
            float f;
            std::memcpy(&f, s, 4);
            out[i] = std::isfinite(f) ? toShort(f) : 0;
          } else {
            out[i] = static_cast<int16_t>(u16(s + 2));
          }
      }
    }
    samples_ = std::move(out);
    stored_.reset();
  });
  return samples_;
}

std::shared_ptr<AudioClip> AudioClip::fromWavFile(const std::string& path) {
  // Opened at the end so that tellg gives the size; a failed tellg returns -1 and is refused along
  // with oversized files.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw ContentError("Audio clip file '" + path + "' cannot be opened.");
  // Ten minutes of CD sound is far past any effect the game plays.
  constexpr std::streamoff kMaxBytes = std::streamoff(128) << 20;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxBytes)
    throw ContentError("Audio clip file '" + path + "' is larger than " + std::to_string(kMaxBytes) + " bytes.");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // Trimmed to what was really read, so the parser's size checks never count unread zeros as
  // sound.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return fromWav(path, bytes);
}

std::vector<uint8_t> AudioClip::encodeWav(int sampleRate, int channels, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  b.reserve(44 + dataBytes);
  tag("RIFF");
  // The RIFF size leaves out its own 8-byte tag and size: 2 samples make 4 data bytes, a field of
  // 40 and a 48-byte file.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);
  put16(static_cast<uint16_t>(channels));
  put32(static_cast<uint32_t>(sampleRate));
  put32(static_cast<uint32_t>(sampleRate * channels * 2));
  put16(static_cast<uint16_t>(channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  for (int16_t s : samples) put16(static_cast<uint16_t>(s));
  return b;
}

}  // namespace sky
