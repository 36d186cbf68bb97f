// TrueType files read from outside the program: bounded in size and checked table by table before the
// rasteriser, which trusts every offset it reads, is given them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sky {

/// The largest font file read (the shipped family is under 1 MB).
inline constexpr size_t kMaxFontFileBytes = size_t(32) << 20;

/// Throws ContentError naming `name` and the fault unless every table, subtable, glyph and metric the
/// rasteriser reads lies inside the file and every glyph it can reach exists (outlines of TrueType only).
void checkFontFile(const uint8_t* bytes, size_t size, const std::string& name);

/// The bytes of the font file at `path`, checked as above; ContentError when it cannot be read, is
/// larger than kMaxFontFileBytes or fails the check.
std::vector<uint8_t> readFontFile(const std::string& path);

}  // namespace sky
