/*
 * Checks the placeholder generator, which turns a JSON manifest into PNG and JPEG images, tile
 * atlases and bitmap fonts. Some tests draw a single picture through RoundTrip and look at its
 * pixels; others write a manifest into a temporary folder with RunIn and examine the files, the
 * exit code and the captured log. Sizes and fonts are read back with the engine's own readers, so
 * the output is tested as the engine would see it. Exit codes are 0 for success, 1 for stale files
 * in check mode and 2 for bad input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/BmFontData.h"
#include "engine/ImageInfo.h"
#include "engine/Log.h"
#include "placeholders/Placeholders.h"

namespace fs = std::filesystem;
using placeholders::Entry;
using placeholders::Generator;
using placeholders::Image;
using placeholders::ImageEntry;
using placeholders::Picture;
using placeholders::Rgba;
using placeholders::Shape;

namespace {

// A file that cannot be opened gives an empty vector and no failure of its own, so callers compare
// the content or assert its size.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// Creates the folders on the way and replaces existing content. The temporary stream closes with
// the statement, so the bytes can be read back at once.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The TrueType font belongs to the machine and may not be installed, so tests that need real
// glyphs ask here first.
bool HaveFont() { return fs::exists(placeholders::kDefaultFont); }

// Colours are compared as text so that a failure prints something readable: kRed (200, 40, 30,
// 255) becomes "#C8281EFF", with alpha last.
std::string Describe(Rgba c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buf;
}

// Draws one picture the way an image entry is written: through PNG bytes and back.
Image RoundTrip(Generator& gen, const Picture& picture, std::vector<uint8_t>* bytes = nullptr) {
  // The path only gives the entry its PNG format; the bytes stay in memory.
  const Entry entry{"res/x.png", ImageEntry{picture}};
  const std::vector<placeholders::GeneratedFile> files = gen.Generate(entry);
  EXPECT_EQ(files.size(), 1u);
  // An ASSERT cannot be used in a function that returns a value, so after a failed EXPECT the
  // helper returns an empty image by itself rather than index an empty list.
  if (files.empty()) return {};
  if (bytes) *bytes = files[0].bytes;
  std::optional<Image> image = placeholders::DecodePng(files[0].bytes);
  EXPECT_TRUE(image);
  return image ? *image : Image{};
}

constexpr Rgba kRed{200, 40, 30, 255};
constexpr Rgba kNavy{0, 0, 128, 255};
constexpr Rgba kClear{0, 0, 0, 0};

// Covers a picture, an atlas and a font. The three entries make four files, because the font
// writes its page num1.png beside num1.fnt.
const char* kAllKinds = R"([
  {"path": "res/ui/btn.png", "size": [120, 48], "shape": "round", "color": "#3A9E4F",
   "border": "#1F5E2C", "label": "开始"},
  {"path": "res/Level/tiles.png", "tileSize": [32, 32],
   "tiles": [{"color": "#3F7D3A", "label": "空"}, {"color": "#C8A165", "shape": "circle"}]},
  {"path": "res/ui/font/num1.fnt", "chars": "0123456789/:+-x", "size": 32, "color": "#FFFFFF"}
])";

// Gives a test an empty folder of its own, named after the process and the test so that parallel
// runs do not meet, and captures the engine log so that messages can be checked.
class PlaceholdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogCapture(true);
    // Cleared so that a message from an earlier test cannot satisfy a LogContains here.
    engine::ClearCapturedLog();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() /
            ("pw_placeholders_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    fs::remove_all(root_);
    engine::SetLogCapture(false);
  }

  // Writes the manifest to its default place under `root` and runs the generator there. The
  // manifest is written in check mode too; "writes nothing" in the tests below is about the
  // generated files.
  placeholders::RunResult RunIn(const fs::path& root, const std::string& manifest,
                                bool check = false, const std::string& only = "") {
    WriteText(root / placeholders::kDefaultManifest, manifest);
    placeholders::RunOptions options;
    options.root = root.string();
    options.check = check;
    options.only = only;
    return placeholders::Run(options);
  }

  fs::path root_;
};

}  // namespace

TEST_F(PlaceholdersTest, EachShapeFillsItsSizeInItsColour) {
  struct Case {
    Shape shape;
    int w, h;
    Rgba middle, corner;
  };
  // The middle pixel shows the fill and pixel (0, 0) shows whether the outline leaves the corner
  // open. The tile's edge is the colour at 60 percent: 200, 40 and 30 become 120, 24 and 18.
  const Case cases[] = {
      {Shape::Rect, 64, 40, kRed, kRed},
      {Shape::Round, 64, 40, kRed, kClear},
      {Shape::Circle, 50, 50, kRed, kClear},
      {Shape::Star, 60, 60, kRed, kClear},
      {Shape::Bar, 120, 16, kRed, kClear},
      {Shape::Tile, 32, 32, kRed, Rgba{120, 24, 18, 255}},  // the tile's darker edge
      {Shape::Frame, 64, 40, kClear, kClear},               // open in the middle
  };
  Generator gen(placeholders::kDefaultFont);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape));
    Picture p;
    p.width = c.w;
    p.height = c.h;
    p.shape = c.shape;
    p.colour = kRed;
    std::vector<uint8_t> bytes;
    const Image image = RoundTrip(gen, p, &bytes);
    // The size is read by the engine's own header reader, separately from the decoder RoundTrip
    // uses.
    const std::optional<engine::ImageInfo> info = engine::ReadImageInfo(bytes, "shape.png");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, c.w);
    EXPECT_EQ(info->height, c.h);
    EXPECT_EQ(Describe(image.At(c.w / 2, c.h / 2)), Describe(c.middle));
    EXPECT_EQ(Describe(image.At(0, 0)), Describe(c.corner));
  }
  // The frame's colour is its rim.
  Picture frame;
  frame.width = 64;
  frame.height = 40;
  frame.shape = Shape::Frame;
  frame.colour = kRed;
  // Three pixels in from the left at half height lies on the rim, whereas the middle checked above
  // is clear.
  EXPECT_EQ(Describe(RoundTrip(gen, frame).At(3, 20)), Describe(kRed));
}

TEST_F(PlaceholdersTest, BorderFollowsTheOutline) {
  Generator gen(placeholders::kDefaultFont);
  Picture p;
  p.width = 64;
  p.height = 40;
  p.colour = kRed;
  p.border = kNavy;  // 40 / 16 = 2 pixels wide
  // With 2 pixels of border, rows 0 and 1 and rows 38 and 39 are navy in the middle column. Rows 1
  // and 38 test the inner edge of the border, and row 4 is already past it.
  for (Shape shape : {Shape::Rect, Shape::Circle}) {
    p.shape = shape;
    const Image image = RoundTrip(gen, p);
    EXPECT_EQ(Describe(image.At(32, 1)), Describe(kNavy));
    EXPECT_EQ(Describe(image.At(32, 38)), Describe(kNavy));
    EXPECT_EQ(Describe(image.At(32, 4)), Describe(kRed));
    EXPECT_EQ(Describe(image.At(32, 20)), Describe(kRed));
  }
  // The left edge is checked on the rectangle, whose border runs along the whole side.
  p.shape = Shape::Rect;
  EXPECT_EQ(Describe(RoundTrip(gen, p).At(0, 20)), Describe(kNavy));
}

TEST_F(PlaceholdersTest, LabelIsDrawnCentredOrLeftOutWithoutTheFont) {
  if (!HaveFont()) GTEST_SKIP() << "no " << placeholders::kDefaultFont;
  Picture p;
  p.width = 120;
  p.height = 60;
  p.colour = kNavy;
  p.label = "开始";
  // Yellow shares no channel value with the navy ground, so an exact match counts only pixels the
  // glyphs cover fully; blended edge pixels are not counted.
  p.labelColour = Rgba{255, 255, 0, 255};
  Generator gen(placeholders::kDefaultFont);
  ASSERT_TRUE(gen.HasFont());
  const Image labelled = RoundTrip(gen, p);
  int yellow = 0, yellowAtEdge = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (labelled.At(x, y) == *p.labelColour) {
        ++yellow;
        // The short label must keep clear of a margin of 8 pixels at the sides and 4 at top and
        // bottom.
        if (x < 8 || x >= p.width - 8 || y < 4 || y >= p.height - 4) ++yellowAtEdge;
      }
  EXPECT_GT(yellow, 50);
  EXPECT_EQ(yellowAtEdge, 0);

  // A label too long for the picture shrinks to fit inside it.
  p.label = "这是一个很长很长的标签";
  // The two outermost columns on each side must be exactly navy, so even a faint glyph edge
  // reaching them would fail.
  const Image shrunk = RoundTrip(gen, p);
  for (int y = 0; y < p.height; ++y)
    for (int x : {0, 1, p.width - 2, p.width - 1}) EXPECT_EQ(shrunk.At(x, y), kNavy);

  // Cleared so that the message found below has to come from the generator without a font.
  engine::ClearCapturedLog();
  Generator noFont("/nonexistent/font.ttc");
  EXPECT_FALSE(noFont.HasFont());
  EXPECT_TRUE(engine::LogContains("cannot be opened"));
  // Back to the short label, so that the missing font is the only thing that can keep it from
  // being drawn.
  p.label = "开始";
  Picture bare = p;
  bare.label.clear();
  // Without its font the generator still makes the picture. It must equal, pixel for pixel, an
  // unlabelled one from the generator that has the font.
  EXPECT_EQ(RoundTrip(noFont, p).pixels, RoundTrip(gen, bare).pixels);
}

// Five tiles of 32 x 24 in one row make an image of 160 x 24. Tile i has its centre at x = 32 * i
// + 16, and its grey is 0x10 * (i + 1), so a tile in the wrong place shows up as the wrong shade.
TEST_F(PlaceholdersTest, AtlasLaysItsTilesOutLeftToRight) {
  const placeholders::RunResult result = RunIn(root_, R"([
    {"path": "res/Level/tiles.png", "tileSize": [32, 24], "tiles": [
      {"color": "#101010"}, {"color": "#202020"}, {"color": "#303030"},
      {"color": "#404040"}, {"color": "#505050", "shape": "circle"}]}])");
  EXPECT_EQ(result.exitCode, 0);
  const std::vector<uint8_t> bytes = ReadBytes(root_ / "res/Level/tiles.png");
  const std::optional<engine::ImageInfo> info = engine::ReadImageInfo(bytes, "tiles.png");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 160);
  EXPECT_EQ(info->height, 24);
  const std::optional<Image> image = placeholders::DecodePng(bytes);
  ASSERT_TRUE(image);
  for (int i = 0; i < 5; ++i) {
    const uint8_t v = static_cast<uint8_t>(0x10 * (i + 1));
    EXPECT_EQ(Describe(image->At(32 * i + 16, 12)), Describe(Rgba{v, v, v, 255})) << i;
  }
  // 60 percent of 16 is 9.6, and the result is rounded down to 9.
  EXPECT_EQ(image->At(0, 0), (Rgba{9, 9, 9, 255}));  // a plain tile's darker edge
  // The fifth tile starts at x = 4 * 32 = 128. Only alpha is compared, since colour means nothing
  // in a clear pixel.
  EXPECT_EQ(image->At(128, 0).a, 0);                 // the circle's corner
}

TEST_F(PlaceholdersTest, FontParsesAndMeasuresItsDigitsWithOrWithoutTheTrueTypeFont) {
  for (const bool withFont : {true, false}) {
    // On a machine without the TrueType font the first pass is left out, but the built-in digits
    // are still tested.
    if (withFont && !HaveFont()) continue;
    SCOPED_TRACE(withFont ? "with font" : "without font");
    // Removes the first pass's output. A run skips files that are already up to date, and
    // `written` is expected to name both files in each pass.
    fs::remove_all(root_ / "res");
    WriteText(root_ / placeholders::kDefaultManifest,
              R"([{"path": "res/ui/font/num1.fnt", "chars": "0123456789/:+-x 0",
                   "size": 32, "color": "#FFFFFF"}])");
    // The options are filled in by hand because RunIn has no way to choose the font.
    placeholders::RunOptions options;
    options.root = root_.string();
    options.font = withFont ? placeholders::kDefaultFont : "/nonexistent/font.ttc";
    const placeholders::RunResult result = placeholders::Run(options);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.written,
              (std::vector<std::string>{"res/ui/font/num1.fnt", "res/ui/font/num1.png"}));

    const std::vector<uint8_t> fnt = ReadBytes(root_ / "res/ui/font/num1.fnt");
    auto font = engine::ParseBmFont(std::string(fnt.begin(), fnt.end()), "num1.fnt");
    ASSERT_TRUE(font);
    ASSERT_EQ(font->pages.size(), 1u);
    // The page is named without a folder, as it lies beside the .fnt file.
    EXPECT_EQ(font->pages[0], "num1.png");
    // The list has 17 characters: ten digits, five signs, a space and a second '0', which leaves
    // 16 different ones.
    EXPECT_EQ(font->chars.size(), 16u);  // the repeated '0' once
    EXPECT_GT(font->lineHeight, 0);

    const std::vector<uint8_t> pageBytes = ReadBytes(root_ / "res/ui/font/num1.png");
    const std::optional<engine::ImageInfo> info = engine::ReadImageInfo(pageBytes, "num1.png");
    ASSERT_TRUE(info);
    // The page's real size has to match the one stated in the .fnt, since glyph positions are
    // given in those pixels.
    EXPECT_EQ(info->width, font->scaleW);
    EXPECT_EQ(info->height, font->scaleH);
    const std::optional<Image> page = placeholders::DecodePng(pageBytes);
    ASSERT_TRUE(page);

    int sum = 0;
    for (char c : std::string("12:30")) {
      const engine::BmChar* ch = font->Find(static_cast<char32_t>(c));
      // An ASSERT, because the next line reads through the pointer.
      ASSERT_NE(ch, nullptr) << c;
      sum += ch->xadvance;
    }
    const engine::Size size = font->Measure("12:30");
    EXPECT_GT(size.width, 0);
    // The width is the plain sum of the advances, so nothing is added or taken away between
    // neighbouring characters.
    EXPECT_EQ(size.width, sum);
    EXPECT_EQ(size.height, font->lineHeight);

    for (const auto& [cp, ch] : font->chars) {
      SCOPED_TRACE(static_cast<int>(cp));
      EXPECT_GT(ch.xadvance, 0);
      // A space moves the pen but has nothing to draw, so the checks on size and ink do not apply
      // to it.
      if (cp == ' ') continue;
      ASSERT_GT(ch.w, 0);
      ASSERT_GT(ch.h, 0);
      // The glyph's box must lie inside the page, and by the checks on yoffset also inside the
      // height of one line.
      EXPECT_LE(ch.x + ch.w, font->scaleW);
      EXPECT_LE(ch.y + ch.h, font->scaleH);
      EXPECT_GE(ch.yoffset, 0);
      EXPECT_LE(ch.yoffset + ch.h, font->lineHeight);
      bool inked = false;  // some fully covered pixel of the glyph, in the font's colour
      // The search ends at the first fully white pixel, as both loops test `inked`.
      for (int y = ch.y; y < ch.y + ch.h && !inked; ++y)
        for (int x = ch.x; x < ch.x + ch.w && !inked; ++x)
          inked = page->At(x, y) == Rgba{255, 255, 255, 255};
      EXPECT_TRUE(inked);
    }
  }
}

TEST_F(PlaceholdersTest, SameManifestGivesTheSameBytes) {
  const placeholders::RunResult first = RunIn(root_ / "a", kAllKinds);
  const placeholders::RunResult second = RunIn(root_ / "b", kAllKinds);
  ASSERT_EQ(first.exitCode, 0);
  ASSERT_EQ(second.exitCode, 0);
  ASSERT_EQ(first.written.size(), 4u);
  // The paths in `written` are relative to the root, so runs in two different folders can be
  // compared directly.
  EXPECT_EQ(first.written, second.written);
  for (const std::string& path : first.written)
    EXPECT_EQ(ReadBytes(root_ / "a" / path), ReadBytes(root_ / "b" / path)) << path;
  // A second run over its own output rewrites nothing.
  const placeholders::RunResult again = RunIn(root_ / "a", kAllKinds);
  EXPECT_EQ(again.exitCode, 0);
  // A file whose bytes already match is left alone and not listed as written.
  EXPECT_TRUE(again.written.empty());
}

TEST_F(PlaceholdersTest, JpgImageIsAnOpaqueJpegOfItsSize) {
  const char* manifest = R"([
    {"path": "res/Level/bg.jpg", "size": [300, 200], "color": "#2E6B3A", "label": "森林"},
    {"path": "res/Level/atlas.jpg", "tileSize": [8, 8], "tiles": [{"color": "#FFFFFF"}]}
  ])";
  const placeholders::RunResult result = RunIn(root_, manifest);
  // The good entry is still written, but one refused entry is enough to make the exit code 2.
  EXPECT_EQ(result.exitCode, 2);  // a JPEG atlas is refused
  EXPECT_TRUE(engine::LogContains("an atlas's path must end in .png"));
  ASSERT_EQ(result.written, std::vector<std::string>{"res/Level/bg.jpg"});
  const std::vector<uint8_t> bytes = ReadBytes(root_ / "res/Level/bg.jpg");
  ASSERT_GT(bytes.size(), 4u);
  // A JPEG starts with the bytes FF D8, so this shows the file is not a PNG under another name.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  const std::optional<engine::ImageInfo> info = engine::ReadImageInfo(bytes, "bg.jpg");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 300);
  EXPECT_EQ(info->height, 200);
  // The same entry gives the same bytes again, so a check run finds nothing stale.
  EXPECT_TRUE(RunIn(root_, manifest, true).differing.empty());
}

TEST_F(PlaceholdersTest, CheckListsMissingAndChangedFilesAndWritesNothing) {
  ASSERT_EQ(RunIn(root_, kAllKinds).exitCode, 0);
  placeholders::RunResult check = RunIn(root_, kAllKinds, true);
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_TRUE(check.missing.empty());
  EXPECT_TRUE(check.differing.empty());

  // One changed byte in a PNG, one page deleted.
  std::vector<uint8_t> button = ReadBytes(root_ / "res/ui/btn.png");
  // Flipping one bit in the middle keeps the file's length, so the change can be found only by
  // comparing content.
  button[button.size() / 2] ^= 0x01;
  WriteText(root_ / "res/ui/btn.png", std::string(button.begin(), button.end()));
  fs::remove(root_ / "res/ui/font/num1.png");

  check = RunIn(root_, kAllKinds, true);
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_EQ(check.differing, std::vector<std::string>{"res/ui/btn.png"});
  // The .fnt itself is intact, so only its page is listed: files are checked one by one, not by
  // entry.
  EXPECT_EQ(check.missing, std::vector<std::string>{"res/ui/font/num1.png"});
  EXPECT_TRUE(check.written.empty());
  // The damaged bytes are still there, which shows that the check run did not repair the file.
  EXPECT_EQ(ReadBytes(root_ / "res/ui/btn.png"), button);
  EXPECT_FALSE(fs::exists(root_ / "res/ui/font/num1.png"));

  // --only narrows the check to the entries it matches.
  EXPECT_EQ(RunIn(root_, kAllKinds, true, "res/Level/*").exitCode, 0);
  // "font" has no wildcard and matches as a part of the path res/ui/font/num1.fnt. The page comes
  // with that entry and is reported missing.
  EXPECT_EQ(RunIn(root_, kAllKinds, true, "font").missing.size(), 1u);

  // The command line gives the same answers.
  const std::string rootArg = root_.string();
  const char* checkArgs[] = {"pw_placeholders", "--check", "--root", rootArg.c_str()};
  // The manifest is the one the last RunIn left at its default place, and the button and the page
  // are still stale, hence 1. The first argument must equal the number of strings in the array.
  EXPECT_EQ(placeholders::Main(4, const_cast<char**>(checkArgs)), 1);
  const char* generateArgs[] = {"pw_placeholders", "--root", rootArg.c_str(), "--only", "btn"};
  // Only the button is made again. That is why the next line finds nothing differing, though the
  // font page is still missing.
  EXPECT_EQ(placeholders::Main(5, const_cast<char**>(generateArgs)), 0);
  EXPECT_EQ(RunIn(root_, kAllKinds, true).differing.size(), 0u);
  const char* badArgs[] = {"pw_placeholders", "--root"};
  // "--root" without its value is a usage error, which shares exit code 2 with bad input.
  EXPECT_EQ(placeholders::Main(2, const_cast<char**>(badArgs)), 2);
}

TEST_F(PlaceholdersTest, BadEntriesAreLoggedAndLeftOut) {
  struct Case {
    const char* entry;
    const char* log;
  };
  // Each case is placed after a good entry for res/good.png. The "already made" cases depend on
  // this: one repeats that path, and the other brings two entries, where the font takes res/f.png
  // for its page and the picture then claims the same file.
  const Case cases[] = {
      {R"(42)", "not an object"},
      {R"({"size": [8, 8], "color": "#FFFFFF"})", "'path' is missing"},
      {R"({"path": "../up.png", "size": [8, 8], "color": "#FFFFFF"})", "relative path"},
      {R"({"path": "/abs.png", "size": [8, 8], "color": "#FFFFFF"})", "relative path"},
      {R"({"path": "res/a.gif", "size": [8, 8], "color": "#FFFFFF"})", "end in .png or .jpg"},
      {R"({"path": "res/a.png", "size": [0, 8], "color": "#FFFFFF"})", "'size' must be"},
      {R"({"path": "res/a.png", "size": [8], "color": "#FFFFFF"})", "'size' must be"},
      {R"({"path": "res/a.png", "size": [8, 9000], "color": "#FFFFFF"})", "'size' must be"},
      {R"({"path": "res/a.png", "size": [8, 8]})", "'color' is missing"},
      {R"({"path": "res/a.png", "size": [8, 8], "color": "red"})", "'color' must be"},
      {R"({"path": "res/a.png", "size": [8, 8], "color": "#12345G"})", "'color' must be"},
      {R"({"path": "res/a.png", "size": [8, 8], "color": "#FFFFFF", "shape": "hex"})",
       "unknown shape"},
      {R"({"path": "res/a.png", "size": [8, 8], "color": "#FFFFFF", "label": 5})",
       "'label' must be a string"},
      {R"({"path": "res/t.png", "tileSize": [8, 8], "tiles": []})", "non-empty list"},
      {R"({"path": "res/t.png", "tileSize": [8, 8], "tiles": [{"label": "x"}]})",
       "tile 0: 'color' is missing"},
      {R"({"path": "res/t.png", "tileSize": [4000, 8], "tiles": [{"color": "#000000"},
          {"color": "#000000"}]})",
       "wider than"},
      {R"({"path": "res/f.png", "chars": "0123"})", "end in .fnt"},
      {R"({"path": "res/f.fnt", "chars": ""})", "'chars' must hold"},
      {R"({"path": "res/f.fnt", "chars": "a\tb"})", "control character"},
      {R"({"path": "res/f.fnt", "chars": "01", "size": 1000})", "'size' must be"},
      {R"({"path": "res/f.fnt", "chars": "01", "tiles": []})", "not both"},
      {R"({"path": "res/good.png", "size": [8, 8], "color": "#000000"})", "already made"},
      {R"({"path": "res/f.fnt", "chars": "01"}, {"path": "res/f.png", "size": [8, 8],
          "color": "#000000"})",
       "already made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    engine::ClearCapturedLog();
    const std::string text = std::string(R"([{"path": "res/good.png", "size": [8, 8],
        "color": "#000000"}, )") +
                             c.entry + "]";
    const std::optional<placeholders::Manifest> m = placeholders::ParseManifest(text, "m.json");
    ASSERT_TRUE(m);
    // One bad entry must be counted even in the case that brings two, as its font entry is good.
    // The good first entry has to survive in each case.
    EXPECT_EQ(m->badEntries, 1u);
    EXPECT_EQ(m->entries.front().path, "res/good.png");
    EXPECT_TRUE(engine::LogContains(c.log));
  }

  engine::ClearCapturedLog();
  const auto m = placeholders::ParseManifest(
      R"([{"path": "res/a.png", "size": [8, 8], "color": "#00000080", "colour": "#FFFFFF"}])",
      "m.json");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->badEntries, 0u);
  // Eight hex digits carry alpha last, so 80 is an alpha of 128. The misspelt key is logged but
  // neither counts as a bad entry nor changes the colour.
  EXPECT_EQ(std::get<ImageEntry>(m->entries[0].item).picture.colour, (Rgba{0, 0, 0, 0x80}));
  EXPECT_TRUE(engine::LogContains("unknown key 'colour' ignored"));

  // When the text as a whole is not a list there is no manifest to return, unlike a bad entry,
  // which is dropped from an otherwise usable one. The cases are empty text, an object, an
  // unclosed list and a bare string.
  for (const char* text : {"", "{\"path\": 1}", "[1, 2", "\"res/a.png\""}) {
    EXPECT_FALSE(placeholders::ParseManifest(text, "m.json")) << text;
  }

  // A run still makes the good entries but reports the bad one in its exit code.
  const placeholders::RunResult result =
      RunIn(root_, R"([{"path": "res/good.png", "size": [8, 8], "color": "#000000"},
                       {"path": "res/bad.png", "size": [8, 8]}])");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.badEntries, 1u);
  EXPECT_TRUE(fs::exists(root_ / "res/good.png"));
  EXPECT_FALSE(fs::exists(root_ / "res/bad.png"));
  // RunIn creates the folder and writes the file, so it is the unreadable manifest, not a missing
  // one, that gives 2.
  EXPECT_EQ(RunIn(root_ / "nowhere", "not json").exitCode, 2);
}

TEST(Placeholders, OnlyPatternIsAGlobOrAPartOfThePath) {
  struct Case {
    const char* pattern;
    const char* path;
    bool match;
  };
  // An empty pattern matches, and one without wildcards may match anywhere in the path. With '*'
  // or '?' the pattern has to cover the whole path: "res/ui*" fails on "xres/ui/a.png", although
  // "res/ui" occurs in it.
  const Case cases[] = {
      {"", "res/a.png", true},
      {"UiKit", "res/ui/UiKit/btn.png", true},
      {"UiKit", "res/Level/tiles.png", false},
      {"res/ui/*", "res/ui/UiKit/btn.png", true},  // '*' crosses folders
      {"*.fnt", "res/ui/font/num1.fnt", true},
      {"*.fnt", "res/ui/font/num1.png", false},
      {"res/?evel/tiles.png", "res/Level/tiles.png", true},
      {"res/ui", "res/ui/font/num1.fnt", true},
      {"res/ui*", "xres/ui/a.png", false},
  };
  // The function takes the path first and the pattern second, the reverse of the order in the
  // table.
  for (const Case& c : cases)
    EXPECT_EQ(placeholders::MatchesOnly(c.path, c.pattern), c.match) << c.pattern << " " << c.path;
}
