// Meshes and images from files the game did not make: every count bounded, every fault a content
// error that names the field, nothing allocated past what a header may honestly claim.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Texture.h"

using namespace sky;

namespace {

// One refused mesh file: the JSON handed to the parser and a fragment the error must contain. The
// match is a substring search, so a short fragment pins the field and leaves the rest of the
// wording free.
struct Bad {
  const char* text;
  const char* says;  ///< the field (and what is wrong) the message names
};

TEST(MeshFile, CountsAndNumbersAreBoundedAndNamed) {
  // Most rows break one value of an otherwise readable file. Several sit just past a boundary:
  // with three positions the valid indices are 0 to 2, so 3 is refused. 1e39 fits a double but not
  // a float, so the field is still named, whereas 1e999 overflows a double too and is expected to
  // fail as JSON, with no field to name.
  const Bad cases[] = {
      {R"({"shape": "cylinder", "segments": 2000000000})", "field 'segments': must be a whole number from 3 to 1024"},
      {R"({"shape": "sphere", "segments": 3e10})", "field 'segments'"},
      {R"({"shape": "sphere", "segments": 24.5})", "field 'segments': must be a whole number, not 24.5"},
      {R"({"shape": "cone", "segments": -3})", "field 'segments'"},
      {R"({"shape": "sphere", "rings": 100000})", "field 'rings'"},
      {R"({"shape": "plane", "cells": 1e9})", "field 'cells'"},
      {R"({"shape": "capsule", "radius": 1e39})", "field 'radius'"},
      {R"({"shape": "quad", "width": -1})", "field 'width'"},
      {R"({"shape": "box", "size": [1, "2", 3]})", "field 'size'"},
      {R"({"shape": 7})", "field 'shape'"},
      {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 1.5]})", "field 'indices[2]': must be a whole number"},
      {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, -1, 2]})", "field 'indices[1]'"},
      {R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 3]})", "field 'indices[2]'"},
      {R"({"positions": [[0,0,1e39]], "indices": []})", "field 'positions[0]'"},
      {R"({"positions": [[0,0,0]], "uvs": [[0]], "indices": []})", "field 'uvs[0]'"},
      {R"({"positions": 5, "indices": []})", "field 'positions'"},
      {R"({"positions": [[0,0,0]]})", "field 'indices': is missing"},
      {R"([1, 2])", "a mesh file is an object"},
      {R"({"shape": "sphere", "segments": 1e999})", "not valid JSON"},
  };
  for (const Bad& c : cases) {
    try {
      parseMeshFile(c.text, "m.mesh");
      // Reached only when the parser returns normally. The failure is non-fatal, so the remaining
      // rows still run; an exception other than ContentError would leave the loop and end the
      // test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << "\n" << e.what();
      // The name passed to the parser must come back in the message, whichever field is at fault.
      EXPECT_NE(std::string(e.what()).find("m.mesh"), std::string::npos) << e.what();
    }
  }
}

TEST(MeshFile, WholeNumbersWrittenAsFloatsAndTheShippedFormsStillRead) {
  // The counterpart of the 24.5 row above: what counts is the value, not the notation, so 8.0 must
  // give as many vertices as 8.
  EXPECT_EQ(parseMeshFile(R"({"shape": "cylinder", "segments": 8.0})", "m.mesh")->positions.size(),
            parseMeshFile(R"({"shape": "cylinder", "segments": 8})", "m.mesh")->positions.size());
  auto tri = parseMeshFile(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 2]})", "m.mesh");
  EXPECT_EQ(tri->indices, (std::vector<uint32_t>{0, 1, 2}));
}

// Copies by the string's own length, so zero bytes inside it survive.
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

/// A PNG signature and header chunk claiming `w` x `h` pixels, and nothing after it.
std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h) {
  // The signature's 8 bytes, then the chunk length 13 and the chunk type. The 13 bytes are 4 of
  // width, 4 of height and the 5 appended below.
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores numbers with the highest byte first, so 9000 (0x2328) is written as 0, 0, 0x23,
  // 0x28.
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  for (uint8_t x : {8, 6, 0, 0, 0}) b.push_back(x);
  for (int i = 0; i < 4; ++i) b.push_back(0);  // the chunk's checksum, not checked
  return b;
}

/// A header of 16 x 16 and then a data chunk whose length is 0x80000000: the decoder fails on it
/// without a reason of its own (41 bytes, kept under tests/data/fuzz/image).
std::vector<uint8_t> idatClaiming2GB() {
  std::vector<uint8_t> b = pngHeader(16, 16);
  // The casts give the braced list a single element type, int, which the loop needs to deduce it.
  // These 8 bytes follow the 33 of the header.
  for (uint8_t x : {0x80, 0, 0, 0, int('I'), int('D'), int('A'), int('T')}) b.push_back(uint8_t(x));
  return b;
}

TEST(ImageFile, HeadersThatClaimTooMuchAndOtherFormatsAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* says;
  };
  // The two binary strings pass their length, 10, because the JPEG one contains a zero byte that
  // would otherwise end it early. The 9000 x 2 image has only 18000 pixels and is still refused,
  // so a long side is enough on its own. The last row must stay behind one that fails in the
  // decoder with a reason: it checks that its message is its own and not the earlier reason
  // repeated.
  const Case cases[] = {
      {"a GIF named .png", bytes(std::string("GIF89a\xff\x7f\xff\x7f", 10)), "not a PNG image"},
      {"a text file", bytes("just words"), "not a PNG image"},
      {"an empty file", {}, "not a PNG image"},
      {"a JPEG", bytes(std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10)), "not a PNG image"},
      {"a huge PNG header", pngHeader(9000, 9000), "past the limit"},
      {"a PNG header past what the decoder takes", pngHeader(60000, 60000), "cannot be decoded"},
      {"a PNG header of 5000 x 5000", pngHeader(5000, 5000), "past the limit"},
      {"a wide PNG header", pngHeader(9000, 2), "past the limit"},
      {"a PNG cut after its header", pngHeader(16, 16), "cannot be decoded"},
      {"a data chunk claiming 2 GB, after a failure with a reason", idatClaiming2GB(), "damaged or cut short"},
  };
  for (const Case& c : cases) {
    try {
      // The path only labels the error here; the bytes come from memory.
      Texture::decode(c.data.data(), c.data.size(), "ui/coin.png");
      ADD_FAILURE() << c.name << " decoded";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("ui/coin.png"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
