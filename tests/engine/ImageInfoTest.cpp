/*
 * Assembles PNG and JPEG headers byte by byte and checks that the image reader finds the size in
 * them, or refuses them with a log line. Small helpers build on each other: big-endian numbers go
 * into segments, segments into frames, and joined pieces make a whole JPEG. Two tables of cases
 * then run through the reader, one of sizes to find and one of damage with the log text it must
 * cause.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/ImageInfo.h"
#include "engine/Log.h"

using Bytes = std::vector<uint8_t>;

namespace {

// A file that cannot be opened gives an empty vector, which the reader rejects, so a missing
// sample fails its case.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// High byte first, as both formats store numbers: 300 becomes 01 2C. Bits above the low 16 are
// dropped.
void Be16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Be32(Bytes& b, uint32_t v) {
  Be16(b, v >> 16);
  Be16(b, v & 0xFFFF);
}

// The result is 33 bytes: signature at 0, chunk length at 8, chunk type at 12, width at 16, height
// at 20. The damaged cases rely on these offsets.
Bytes Png(uint32_t w, uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Be32(b, 13);
  b.insert(b.end(), {'I', 'H', 'D', 'R'});
  Be32(b, w);
  Be32(b, h);
  b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour, ..., crc (unchecked)
  return b;
}

Bytes Segment(uint8_t marker, const Bytes& body) {
  Bytes b = {0xFF, marker};
  // The length counts its own two bytes but not the marker, so a 14-byte body is stored as 16.
  Be16(b, static_cast<uint32_t>(body.size() + 2));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Frame(uint8_t marker, uint32_t w, uint32_t h) {
  Bytes body = {8};
  // JPEG stores height before width, the reverse of PNG and of this function's parameters.
  Be16(body, h);
  Be16(body, w);
  body.insert(body.end(), {1, 1, 0x11, 0});
  return Segment(marker, body);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kSoi = {0xFF, 0xD8};
const Bytes kApp0 = Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
const Bytes kDqt = Segment(0xDB, Bytes(65, 1));

}  // namespace

TEST(ImageInfo, ReadsSizesOfPngAndJpegFrames) {
  struct Case {
    const char* what;
    Bytes bytes;
    int w, h;
  };
  // The fill case needs repeated FF bytes skipped and D0 taken as a marker without a length. C4
  // sits among the frame markers' numbers but carries tables, so the reader must step over it to
  // the real frame.
  const std::vector<Case> cases = {
      {"png", Png(640, 480), 640, 480},
      {"png at the limit", Png(16384, 1), 16384, 1},
      {"png file", ReadBytes(PW_TEST_DATA "/readers/tiny.png"), 3, 2},
      {"jpeg file", ReadBytes(PW_TEST_DATA "/readers/header.jpg"), 40, 30},
      {"baseline after tables", Join({kSoi, kApp0, kDqt, Frame(0xC0, 300, 200)}), 300, 200},
      {"extended", Join({kSoi, Frame(0xC1, 17, 9)}), 17, 9},
      {"progressive", Join({kSoi, kApp0, Frame(0xC2, 1024, 768)}), 1024, 768},
      {"fill bytes and restart marker",
       Join({kSoi, {0xFF, 0xFF, 0xFF}, kApp0, {0xFF, 0xD0}, Frame(0xC0, 5, 6)}), 5, 6},
      {"huffman table is not a frame", Join({kSoi, Segment(0xC4, Bytes(20, 0)), Frame(0xC0, 8, 4)}),
       8, 4},
  };
  for (const Case& c : cases) {
    auto info = engine::ReadImageInfo(c.bytes, "case");
    // Stops at a failure, because the lines below dereference the result.
    ASSERT_TRUE(info) << c.what;
    EXPECT_EQ(info->width, c.w) << c.what;
    EXPECT_EQ(info->height, c.h) << c.what;
  }
}

TEST(ImageInfo, RejectsDamagedUnsupportedAndAbsurdFilesWithALogLine) {
  struct Case {
    const char* what;
    Bytes bytes;
    const char* log;
  };
  Bytes wrongChunk = Png(4, 4);
  wrongChunk[12] = 'I', wrongChunk[13] = 'D', wrongChunk[14] = 'A', wrongChunk[15] = 'T';
  const Bytes frame = Join({kSoi, kApp0, Frame(0xC0, 300, 200)});
  const Bytes png = Png(4, 4);
  // The cut PNG ends after its width. The cut JPEG frame still holds both sizes but lacks its last
  // 4 bytes, and is refused all the same. A segment length of 0 is invalid since the field counts
  // itself. Height 16385 is one past the largest side accepted above.
  const std::vector<Case> cases = {
      {"empty", {}, "not a PNG or JPEG"},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a PNG or JPEG"},
      {"png truncated", Bytes(png.begin(), png.begin() + 20), "truncated"},
      {"png without IHDR", wrongChunk, "IHDR"},
      {"png zero width", Png(0, 10), "out of range"},
      {"png too tall", Png(10, 16385), "out of range"},
      {"png huge", Png(0xFFFFFFFF, 0xFFFFFFFF), "out of range"},
      {"jpeg zero height", Join({kSoi, Frame(0xC0, 10, 0)}), "out of range"},
      {"jpeg too wide", Join({kSoi, Frame(0xC2, 20000, 10)}), "out of range"},
      {"jpeg lossless", Join({kSoi, Frame(0xC3, 10, 10)}), "not supported"},
      {"jpeg arithmetic", Join({kSoi, Frame(0xC9, 10, 10)}), "not supported"},
      {"jpeg data before frame", Join({kSoi, kApp0, Segment(0xDA, {1, 2, 3})}), "no frame header"},
      {"jpeg ends before frame", Join({kSoi, kApp0, {0xFF, 0xD9}}), "no frame header"},
      {"jpeg cut inside frame", Bytes(frame.begin(), frame.end() - 4), "truncated"},
      {"jpeg segment runs past end", Join({kSoi, {0xFF, 0xE0, 0xFF, 0xF0, 0}}), "truncated"},
      {"jpeg zero length", Join({kSoi, {0xFF, 0xE0, 0, 0}, Frame(0xC0, 1, 1)}), "truncated"},
      {"jpeg garbage between segments", Join({kSoi, kApp0, {0x12}, Frame(0xC0, 1, 1)}),
       "marker expected"},
  };
  engine::SetLogCapture(true);
  for (const Case& c : cases) {
    // Cases share the file name and often the message, so a line left from the previous case could
    // satisfy the checks.
    engine::ClearCapturedLog();
    EXPECT_FALSE(engine::ReadImageInfo(c.bytes, "bad.img")) << c.what;
    EXPECT_TRUE(engine::LogContains("bad.img")) << c.what;
    EXPECT_TRUE(engine::LogContains(c.log)) << c.what;
  }
  engine::SetLogCapture(false);
}
