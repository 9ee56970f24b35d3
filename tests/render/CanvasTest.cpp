// The SDL canvas drawing node trees offscreen: pixels checked at known points.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/LayerColor.h"
#include "engine/RenderTree.h"
#include "engine/Sprite.h"
#include "engine/TMXTiledMap.h"
#include "engine/TextureCache.h"
#include "render/Offscreen.h"
#include "render/RenderSupport.h"
#include "support/HeadlessApp.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using rendertest::Lit;
using rendertest::Near;
using rendertest::Str;

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};

class RenderTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = rendertest::TempDir("img");
    // 20 x 20 in four quadrants: red top-left, green top-right, blue bottom-left, white
    // bottom-right (as stored: row 0 is the top).
    quad_ = rendertest::MakePng(dir_ + "/quad.png", 20, 20, [](int x, int y) {
      if (y < 10) return x < 10 ? kRed : kGreen;
      return x < 10 ? kBlue : kWhite;
    });
  }
  void TearDown() override {
    engine::TextureCache::GetInstance().RemoveAllTextures();
    engine::LabelBMFont::PurgeFontCache();
    EngineTest::TearDown();
  }

  struct Probe {
    const char* what;
    Vec2 at;
    Color4B want;
  };
  static void ExpectPixels(const render::Pixels& p, std::initializer_list<Probe> probes) {
    for (const Probe& pr : probes) {
      const Color4B got = p.AtPoint(pr.at.x, pr.at.y);
      EXPECT_TRUE(Near(got, pr.want)) << pr.what << " at (" << pr.at.x << ", " << pr.at.y
                                      << "): got " << Str(got) << ", want " << Str(pr.want);
    }
  }

  std::string dir_, quad_;
};

// A small tree of the common kinds of node: a colour layer, plain, flipped and tinted, turned,
// mirrored, grey and skewed sprites, a clipped child, with the y-up world landing on the right
// rows.
TEST_F(RenderTest, SmallTreeLandsOnTheRightPixels) {
  auto root = engine::Node::Create();

  root->AddChild(engine::LayerColor::Create(kRed, 100, 100));  // bottom-left corner

  // An opaque image turned an eighth over the layer: the layer shows around it.
  auto eighth = engine::Sprite::Create(quad_);
  eighth->SetPosition(50, 50);
  eighth->SetRotation(45);
  root->AddChild(eighth);

  auto plain = engine::Sprite::Create(quad_);
  ASSERT_TRUE(plain);
  plain->SetPosition(300, 300);
  root->AddChild(plain);

  auto flipped = engine::Sprite::Create(quad_);
  flipped->SetPosition(400, 300);
  flipped->SetFlippedX(true);
  flipped->SetColor(Color3B(255, 255, 0));
  root->AddChild(flipped);

  auto turned = engine::Sprite::Create(quad_);
  turned->SetPosition(500, 300);
  turned->SetRotation(90);  // clockwise: the top-left quadrant goes to the top-right
  turned->SetScale(2);
  root->AddChild(turned);

  auto mirrored = engine::Sprite::Create(quad_);
  mirrored->SetPosition(600, 300);
  mirrored->SetScaleY(-1);  // a mirroring transform flips the image upside down
  root->AddChild(mirrored);

  auto gray = engine::Sprite::Create(quad_);
  gray->SetPosition(700, 300);
  gray->SetGray(true);
  root->AddChild(gray);

  auto skewed = engine::Sprite::Create(quad_);
  skewed->SetPosition(850, 450);
  skewed->SetSkew(30, 0);  // the top edge leans 5.8 to the right, the bottom edge to the left
  skewed->SetColor(Color3B(128, 255, 255));
  root->AddChild(skewed);

  auto clip = engine::ClippingNode::Create();
  clip->SetPosition(600, 100);
  clip->SetClipRect(Rect(0, 0, 50, 50));
  clip->AddChild(engine::LayerColor::Create(kGreen, 200, 200));
  root->AddChild(clip);

  auto faded = engine::LayerColor::Create(kWhite, 40, 40);
  faded->SetPosition(800, 100);
  faded->SetOpacity(128);
  root->AddChild(faded);

  auto p = render::RenderToSurface(root.get());
  ASSERT_TRUE(p);
  ASSERT_EQ(p->width, 960);
  ASSERT_EQ(p->height, 640);
  ExpectPixels(*p, {
                       {"layer", {90, 10}, kRed},
                       {"layer beside the turned sprite", {60, 60}, kRed},
                       {"turned an eighth: left corner", {41, 50}, kBlue},
                       {"turned an eighth: right corner", {59, 50}, kGreen},
                       {"above the layer", {50, 150}, kBlack},
                       {"top-left is black", {10, 630}, kBlack},
                       {"sprite top-left", {295, 305}, kRed},
                       {"sprite top-right", {305, 305}, kGreen},
                       {"sprite bottom-left", {295, 295}, kBlue},
                       {"sprite bottom-right", {305, 295}, kWhite},
                       {"outside the sprite", {312, 300}, kBlack},
                       {"flipped top-left", {395, 305}, kGreen},
                       {"flipped tinted bottom-left", {395, 295}, kYellow},
                       {"flipped tinted bottom-right", {405, 295}, kBlack},
                       {"turned top-right", {510, 310}, kRed},
                       {"turned bottom-right", {510, 290}, kGreen},
                       {"turned top-left", {490, 310}, kBlue},
                       {"turned reaches 19 out", {519, 319}, kRed},
                       {"mirrored top-left", {595, 305}, kBlue},
                       {"mirrored bottom-right", {605, 295}, kGreen},
                       {"grey red", {695, 305}, {77, 77, 77, 255}},
                       {"grey white", {705, 295}, kWhite},
                       {"skewed top right", {862, 458}, kGreen},
                       {"skewed bottom left", {838, 442}, kBlue},
                       {"skewed top left, tinted", {848, 458}, {128, 0, 0, 255}},
                       {"left of the skewed top", {842, 458}, kBlack},
                       {"inside the clip", {625, 125}, kGreen},
                       {"right of the clip", {675, 125}, kBlack},
                       {"above the clip", {625, 175}, kBlack},
                       {"half opacity", {820, 120}, {128, 128, 128, 255}},
                   });
}

TEST_F(RenderTest, NineSliceKeepsCornersAndBlendingAddsLight) {
  // A 30 x 30 frame: a 10-pixel red border around a blue middle.
  const std::string frame = rendertest::MakePng(dir_ + "/frame.png", 30, 30, [](int x, int y) {
    return (x < 10 || x >= 20 || y < 10 || y >= 20) ? kRed : kBlue;
  });
  auto root = engine::Node::Create();
  auto panel = engine::Sprite::CreateNineSlice(frame, Rect(10, 10, 10, 10));
  ASSERT_TRUE(panel);
  panel->SetContentSize(Size(120, 60));
  panel->SetAnchorPoint(Vec2(0, 0));
  panel->SetPosition(100, 100);  // covers 100..220 x 100..160
  root->AddChild(panel);

  // Additive: dim red over a dim green layer gives both.
  const std::string dimRed = rendertest::MakePng(dir_ + "/dimred.png", 10, 10,
                                                 [](int, int) { return Color4B(100, 0, 0, 255); });
  auto base = engine::LayerColor::Create(Color4B(0, 100, 0, 255), 40, 40);
  base->SetPosition(300, 100);
  root->AddChild(base);
  auto light = engine::Sprite::Create(dimRed);
  light->SetPosition(320, 120);
  light->SetBlendFunc(engine::BlendFunc::Additive());
  root->AddChild(light);
  // Premultiplied falls back to a mode the software renderer has; it still draws the image.
  auto pre = engine::Sprite::Create(dimRed);
  pre->SetPosition(400, 120);
  pre->SetBlendFunc(engine::BlendFunc::Premultiplied());
  root->AddChild(pre);

  auto p = render::RenderToSurface(root.get());
  ASSERT_TRUE(p);
  ExpectPixels(*p, {
                       {"corner", {105, 155}, kRed},
                       {"left edge stays 10 wide", {105, 130}, kRed},
                       {"just inside the left cap", {115, 130}, kBlue},
                       {"middle", {160, 130}, kBlue},
                       {"top edge", {160, 155}, kRed},
                       {"bottom edge", {160, 105}, kRed},
                       {"right edge", {215, 130}, kRed},
                       {"just inside the right cap", {205, 130}, kBlue},
                       {"outside", {225, 130}, kBlack},
                       {"additive", {320, 120}, {100, 100, 0, 255}},
                       {"base beside the light", {305, 105}, {0, 100, 0, 255}},
                       {"premultiplied", {400, 120}, {100, 0, 0, 255}},
                   });
}

TEST_F(RenderTest, BitmapFontDrawsGlyphsFromItsPage) {
  // An 'A' is a full 8 x 8 white block; a 'b' is its top half only.
  rendertest::MakePng(dir_ + "/glyphs.png", 32, 8, [](int x, int y) {
    if (x < 8) return kWhite;
    if (x >= 16 && x < 24 && y < 4) return kWhite;
    return Color4B(0, 0, 0, 0);
  });
  std::ofstream(dir_ + "/glyphs.fnt") << "info face=\"T\" size=8\n"
                                         "common lineHeight=10 base=8 scaleW=32 scaleH=8 pages=1\n"
                                         "page id=0 file=\"glyphs.png\"\n"
                                         "char id=65 x=0 y=0 width=8 height=8 xoffset=0 "
                                         "yoffset=0 xadvance=9 page=0\n"
                                         "char id=98 x=16 y=0 width=8 height=8 xoffset=1 "
                                         "yoffset=1 xadvance=9 page=0\n";
  auto label = engine::LabelBMFont::Create("Ab\nA", dir_ + "/glyphs.fnt");
  ASSERT_TRUE(label);
  ASSERT_EQ(label->GetContentSize(), Size(18, 20));
  label->SetAnchorPoint(Vec2(0, 0));
  label->SetPosition(100, 500);  // box 100..118 x 500..520
  label->SetColor(Color3B(0, 255, 0));
  auto root = engine::Node::Create();
  root->AddChild(label);

  auto p = render::RenderToSurface(root.get());
  ASSERT_TRUE(p);
  // Line 1 (top): 'A' at 100..108 x 512..520; 'b' at 110..118, its lit half 516..519.
  // Line 2: 'A' at 100..108 x 502..510.
  ExpectPixels(*p, {
                       {"first A", {104, 516}, kGreen},
                       {"gap after A", {109, 516}, kBlack},
                       {"top half of b", {114, 517.5f}, kGreen},
                       {"bottom half of b is clear", {114, 514}, kBlack},
                       {"between the lines", {104, 511}, kBlack},
                       {"second line A", {104, 506}, kGreen},
                       {"nothing right of line 2", {114, 506}, kBlack},
                   });
}

TEST_F(RenderTest, TileMapDrawsItsTilesFromTheTileset) {
  // 4 x 3 tiles of 16 points from a one-colour tileset with a margin and spacing.
  auto map = engine::TMXTiledMap::Create(PW_TEST_DATA "/drawables/maps/map.tmx");
  ASSERT_TRUE(map);
  map->SetPosition(100, 100);  // covers 100..164 x 100..148
  auto root = engine::Node::Create();
  root->AddChild(map);
  auto p = render::RenderToSurface(root.get());
  ASSERT_TRUE(p);
  const Color4B tile(90, 170, 60, 255);
  ExpectPixels(*p, {
                       {"first tile", {104, 104}, tile},
                       {"last tile", {160, 144}, tile},
                       {"right of the map", {168, 120}, kBlack},
                       {"above the map", {120, 152}, kBlack},
                   });
  EXPECT_EQ(rendertest::LitBounds(*p, Rect(90, 90, 90, 70)), Rect(100, 100, 64, 48));
}

TEST_F(RenderTest, LabelTextFitsItsBoxAndAlignment) {
  auto root = engine::Node::Create();
  // One line of 40-point text: the box is 40 x 40 (two narrow glyphs), anchored at its centre.
  auto hi = engine::Label::Create("Hi", "Arial", 40);
  hi->SetPosition(200, 500);  // 180..220 x 480..520
  root->AddChild(hi);
  // A 200 x 100 box with a short line at the bottom right.
  auto corner =
      engine::Label::Create("ab", "Arial", 20, Size(200, 100), engine::TextHAlignment::Right,
                            engine::TextVAlignment::Bottom);
  corner->SetAnchorPoint(Vec2(0, 0));
  corner->SetPosition(400, 300);  // line box 580..600 x 300..320
  root->AddChild(corner);
  // Outlined Chinese text: the outline colour shows.
  auto outlined = engine::Label::Create("你好", "Arial", 32);
  outlined->EnableOutline(Color3B(255, 0, 0), 3);
  outlined->SetPosition(200, 200);
  root->AddChild(outlined);

  auto p = render::RenderToSurface(root.get());
  ASSERT_TRUE(p);
  const Rect hiLit = rendertest::LitBounds(*p, Rect(150, 450, 100, 100));
  ASSERT_GT(hiLit.size.width, 0) << "the label drew nothing";
  EXPECT_GE(hiLit.MinX(), 180);
  EXPECT_LE(hiLit.MaxX(), 220);
  EXPECT_GE(hiLit.MinY(), 480);
  EXPECT_LE(hiLit.MaxY(), 520);
  EXPECT_GT(hiLit.size.width, 20) << "the line is stretched over its box";
  EXPECT_GT(hiLit.size.height, 20);

  const Rect abLit = rendertest::LitBounds(*p, Rect(390, 290, 220, 120));
  ASSERT_GT(abLit.size.width, 0);
  EXPECT_GE(abLit.MinX(), 580);
  EXPECT_LE(abLit.MaxX(), 600);
  EXPECT_GE(abLit.MinY(), 300);
  EXPECT_LE(abLit.MaxY(), 320);

  int red = 0, white = 0;
  for (int y = 160; y < 240; ++y) {
    for (int x = 150; x < 250; ++x) {
      const Color4B c = p->AtPoint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      if (c.r > 200 && c.g < 60) ++red;
      if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(white, 20);
}

TEST_F(RenderTest, WithoutAFontEachLineIsABox) {
  auto r = render::OffscreenRenderer::Create();
  ASSERT_TRUE(r);
  r->Canvas().SetFontFile(dir_ + "/no-such-font.ttf");
  auto root = engine::Node::Create();
  auto label = engine::Label::Create("ab\nabcd", "Arial", 20);  // lines 20 and 40 wide
  label->SetAnchorPoint(Vec2(0, 0));
  label->SetPosition(100, 100);  // 100..140 x 100..140
  root->AddChild(label);
  r->Render(root.get());
  r->Render(root.get());
  const render::Pixels p = r->ReadPixels();
  EXPECT_TRUE(Lit(p.AtPoint(110, 130), 20)) << Str(p.AtPoint(110, 130));
  EXPECT_FALSE(Lit(p.AtPoint(130, 130), 20)) << "the first line is only 20 wide";
  EXPECT_TRUE(Lit(p.AtPoint(135, 110), 20));
  EXPECT_FALSE(Lit(p.AtPoint(145, 110), 20));
  EXPECT_TRUE(engine::LogContains("text is drawn as boxes"));
}

TEST_F(RenderTest, MissingImageDrawsNothingAndLogsOnce) {
  auto r = render::OffscreenRenderer::Create();
  ASSERT_TRUE(r);
  engine::ImageDraw d;
  d.path = dir_ + "/missing.png";
  d.source = Rect(0, 0, 10, 10);
  d.size = Size(10, 10);
  r->Canvas().BeginFrame();
  r->Canvas().DrawImage(d);
  r->Canvas().DrawImage(d);
  // An image that exists but does not decode.
  std::ofstream(dir_ + "/broken.png") << "not a png";
  d.path = dir_ + "/broken.png";
  r->Canvas().DrawImage(d);
  // A sprite whose file went away after it was loaded.
  auto root = engine::Node::Create();
  const std::string gone =
      rendertest::MakePng(dir_ + "/gone.png", 4, 4, [](int, int) { return kWhite; });
  auto sprite = engine::Sprite::Create(gone);
  ASSERT_TRUE(sprite);
  sprite->SetPosition(50, 50);
  root->AddChild(sprite);
  std::filesystem::remove(gone);
  r->Render(root.get());

  const render::Pixels p = r->ReadPixels();
  EXPECT_EQ(rendertest::LitBounds(p, Rect(0, 0, 100, 100), 0), Rect());
  int missingLines = 0;
  for (const std::string& line : engine::CapturedLog())
    if (line.find("missing.png") != std::string::npos) ++missingLines;
  EXPECT_EQ(missingLines, 1);
  EXPECT_TRUE(engine::LogContains("broken.png"));
}

TEST_F(RenderTest, ClipsNestPopAndInvertedDrawsUnclipped) {
  auto r = render::OffscreenRenderer::Create();
  ASSERT_TRUE(r);
  render::SdlCanvas& c = r->Canvas();
  const engine::Transform id;
  c.BeginFrame();
  c.PushClipRect(Rect(0, 0, 100, 100), false);
  c.PushClipRect(Rect(50, 50, 100, 100), false);  // leaves 50..100 x 50..100
  c.DrawRect(id, Vec2(0, 0), Size(200, 200), kRed);
  c.PopClip();
  c.DrawRect(id, Vec2(0, 0), Size(200, 40), kGreen);  // clipped to 0..100 again
  c.PushClipRect(Rect(300, 300, 0, 0), false);        // empty: nothing shows
  c.DrawRect(id, Vec2(300, 300), Size(10, 10), kBlue);
  c.PopClip();
  c.PopClip();
  c.PushClipRect(Rect(400, 0, 10, 10), true);  // inverted
  c.DrawRect(id, Vec2(420, 0), Size(10, 10), kBlue);
  c.PopClip();
  c.PopClip();  // one too many: logged, ignored
  // Rotated rectangles are filled as they turn.
  engine::Transform turn{0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f, 700, 300};
  c.DrawRect(turn, Vec2(-20, -20), Size(40, 40), kWhite);
  const render::Pixels p = r->ReadPixels();
  ExpectPixels(p, {
                      {"inner clip", {75, 75}, kRed},
                      {"outside the inner clip", {25, 75}, kBlack},
                      {"outer clip after a pop", {25, 20}, kGreen},
                      {"outside the outer clip", {125, 20}, kBlack},
                      {"empty clip", {305, 305}, kBlack},
                      {"inverted is unclipped", {425, 5}, kBlue},
                      {"turned square centre", {700, 300}, kWhite},
                      {"turned square tip", {700, 326}, kWhite},
                      {"turned square lost corner", {718, 318}, kBlack},
                  });
  EXPECT_TRUE(engine::LogContains("clip popped without a push"));
}

TEST_F(RenderTest, PngAndScaledSurfaceShowTheSameFrame) {
  auto root = engine::Node::Create();
  root->AddChild(engine::LayerColor::Create(kBlue, 480, 320));  // bottom-left quarter
  const std::string png = dir_ + "/frame.png";
  ASSERT_TRUE(render::RenderToPng(root.get(), png));
  SDL_Surface* s = IMG_Load(png.c_str());
  ASSERT_TRUE(s) << IMG_GetError();
  EXPECT_EQ(s->w, 960);
  EXPECT_EQ(s->h, 640);
  SDL_FreeSurface(s);

  // Half size: the whole design surface scaled down.
  auto half = render::RenderToSurface(root.get(), 480, 320);
  ASSERT_TRUE(half);
  EXPECT_TRUE(Near(half->At(100, 300), kBlue)) << Str(half->At(100, 300));
  EXPECT_TRUE(Near(half->At(100, 100), kBlack)) << Str(half->At(100, 100));
  EXPECT_TRUE(Near(half->At(300, 300), kBlack)) << Str(half->At(300, 300));

  EXPECT_FALSE(render::RenderToSurface(root.get(), 0, 10));
  EXPECT_FALSE(render::RenderToPng(root.get(), dir_ + "/no/such/dir/x.png"));
}

}  // namespace

namespace {

// Drawing straight into the surface shows what SDL's own drawing shows, up to the rounding of
// edges: a tree of every kind of image draw (upright, scaled, mirrored, turned at many angles,
// tinted, faded, additive, grey, nine-slice, clipped, skewed between the others, over
// translucent and opaque ground, text and filled rectangles) drawn both ways, twice each (the
// second time from the prepared copies).
TEST_F(RenderTest, DrawingIntoTheSurfaceMatchesSdlsOwnDrawing) {
  const std::string soft = rendertest::MakePng(dir_ + "/soft.png", 24, 18, [](int x, int y) {
    const int dx = x - 12, dy = y - 9;
    const uint8_t a = dx * dx + dy * dy < 64 ? 255 : (x + y) % 3 == 0 ? 120 : 0;
    return Color4B(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(200 - y * 8), 90, a);
  });
  auto root = engine::Node::Create();
  root->AddChild(engine::LayerColor::Create(Color4B(40, 60, 80, 255), 960, 640));
  root->AddChild(engine::LayerColor::Create(Color4B(200, 40, 40, 120), 300, 640));
  auto add = [&](const std::string& image, float x, float y) {
    auto s = engine::Sprite::Create(image);
    s->SetPosition(x, y);
    root->AddChild(s);
    return s;
  };
  for (int i = 0; i < 48; ++i) {
    const float x = 40.0f + static_cast<float>(i % 12) * 75,
                y = 60.0f + static_cast<float>(i / 12) * 90;
    auto s = add(i % 2 ? soft : quad_, x, y);
    switch (i % 8) {
      case 1:
        s->SetRotation(static_cast<float>(i) * 7.3f);
        break;
      case 2:
        s->SetScale(1.7f, 0.8f);
        break;
      case 3:
        s->SetFlippedX(true), s->SetColor(Color3B(255, 128, 0));
        break;
      case 4:
        s->SetOpacity(100), s->SetRotation(-33);
        break;
      case 5:
        s->SetBlendFunc(engine::BlendFunc::Additive()), s->SetScale(1.3f);
        break;
      case 6:
        s->SetGray(true), s->SetScaleY(-1);
        break;
      case 7:
        s->SetRotation(180);
        break;
      default:
        break;
    }
  }
  // A skewed image (drawn by SDL) between images drawn straight in, across band edges: each
  // lands in the order drawn.
  for (int i = 0; i < 3; ++i) {
    const float y = 250.0f + static_cast<float>(i) * 47;
    add(soft, 620, y)->SetScale(3);
    auto skewed = add(quad_, 620, y);
    skewed->SetSkew(25, 0);
    skewed->SetScale(2.5f);
    add(soft, 625, y + 5)->SetScale(1.5f);
  }
  auto panel = engine::Sprite::CreateNineSlice(soft, Rect(6, 5, 12, 8));
  panel->SetContentSize(Size(130, 70));
  panel->SetPosition(700, 520);
  root->AddChild(panel);
  auto clip = engine::ClippingNode::Create();
  clip->SetClipRect(Rect(400, 500, 90, 60));
  for (int i = 0; i < 6; ++i) {
    auto s = engine::Sprite::Create(soft);
    s->SetPosition(390.0f + static_cast<float>(i) * 22, 530);
    s->SetRotation(static_cast<float>(i) * 20);
    clip->AddChild(s);
  }
  root->AddChild(clip);
  auto label = engine::Label::Create("Score 1200", "Arial", 24);
  label->SetPosition(200, 600);
  root->AddChild(label);
  auto box = engine::LayerColor::Create(Color4B(255, 255, 255, 90), 80, 40);
  box->SetPosition(820, 40);
  root->AddChild(box);

  auto direct = render::OffscreenRenderer::Create();
  auto viaSdl = render::OffscreenRenderer::Create();
  ASSERT_TRUE(direct && viaSdl);
  viaSdl->Canvas().SetSoftwareTarget(nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first frame" : "from prepared copies");
    direct->Render(root.get());
    viaSdl->Render(root.get());
    const render::Pixels a = direct->ReadPixels(), b = viaSdl->ReadPixels();
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    long far = 0, total = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
      int d = 0;
      for (size_t c = 0; c < 3; ++c)
        d = std::max(d,
                     std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c])));
      total += d;
      far += d > 16;
    }
    const double pixels = static_cast<double>(a.rgba.size() / 4);
    EXPECT_LT(static_cast<double>(far) / pixels, 0.004) << far << " pixels apart by more than 16";
    EXPECT_LT(static_cast<double>(total) / pixels, 0.5) << "mean difference";
  }
}

}  // namespace

namespace {

// A frame drawn into the surface leaves a pixel as the frame before left it only when the draws
// that reach it are the same: after sprites move (a little, under another, or far), change
// colour or image, hide and show again, and after SDL drew onto the surface between frames, each
// frame is what a fresh renderer draws, pixel for pixel.
TEST_F(RenderTest, AFrameAfterAChangeIsWhatAFreshRendererDraws) {
  const std::string soft = rendertest::MakePng(dir_ + "/soft.png", 30, 30, [](int x, int y) {
    return Color4B(200, static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                   (x + y) % 4 == 0 ? 90 : 255);
  });
  auto root = engine::Node::Create();
  root->AddChild(engine::LayerColor::Create(Color4B(30, 60, 90, 255), 960, 640));
  std::vector<std::shared_ptr<engine::Sprite>> sprites;
  for (int i = 0; i < 8; ++i) {
    auto s = engine::Sprite::Create(i % 2 ? soft : quad_);
    s->SetPosition(100.0f + static_cast<float>(i) * 100, 40.0f + static_cast<float>(i) * 75);
    root->AddChild(s);
    sprites.push_back(s);
  }
  auto over = engine::Sprite::Create(soft);  // over sprite 0, drawn after it
  over->SetPosition(110, 50);
  over->SetScale(1.5f);
  root->AddChild(over);
  auto r = render::OffscreenRenderer::Create();
  ASSERT_TRUE(r);
  auto expectFresh = [&](const char* what) {
    SCOPED_TRACE(what);
    r->Render(root.get());
    const auto fresh = render::RenderToSurface(root.get());
    ASSERT_TRUE(fresh);
    const render::Pixels got = r->ReadPixels();
    ASSERT_EQ(got.rgba.size(), fresh->rgba.size());
    size_t differ = 0;
    for (size_t i = 0; i < got.rgba.size(); ++i) differ += got.rgba[i] != fresh->rgba[i];
    EXPECT_EQ(differ, 0u);
  };
  expectFresh("first frame");
  expectFresh("the same frame again");
  sprites[0]->SetPosition(104, 41);  // by a pixel, under another
  expectFresh("a sprite moved a little");
  sprites[0]->SetPosition(130, 45);
  sprites[2]->SetPosition(300, 400);  // far
  expectFresh("sprites moved");
  sprites[3]->SetColor(Color3B(255, 100, 100));
  sprites[4]->SetOpacity(120);
  sprites[5]->SetVisible(false);
  expectFresh("recoloured, faded, hidden");
  sprites[6]->SetTexture(quad_);
  expectFresh("another image");
  sprites[5]->SetVisible(true);
  expectFresh("shown again");
  const engine::Transform turn{0.70710678f, -0.70710678f, 0.70710678f, 0.70710678f, 500, 300};
  r->Canvas().DrawRect(turn, Vec2(-40, -40), Size(80, 80), kYellow);  // by SDL, between frames
  r->Canvas().DrawRect(engine::Transform(), Vec2(0, 0), Size(960, 30), kRed);  // straight in
  expectFresh("drawn on between frames");
}

}  // namespace
