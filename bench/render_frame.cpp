// Cost of drawing one frame offscreen with SDL's software renderer (the slowest path the game
// has: a window's GPU renderer is faster). Two screens of about 2,000 sprites and 50 labels, of
// which 5 change their text every frame (counters and timers):
// - BM_RenderBusyBattle: a battle as the game draws one: an opaque map background and 600 opaque
//   tiles, 24 towers, 120 monsters (some flipped, tinted, faded), 800 bullets turned to their
//   heading, 300 additive sparks, 150 interface icons, 6 nine-slice panels, a clipped strip;
// - BM_RenderHeavyOverdraw: 2,000 translucent sprites of 24 to 96 pixels over the whole screen
//   (about nine layers deep), a fifth of them turned and a third scaled: the worst case;
// - BM_WindowBusyBattle: the busy battle in a window with the renderer SDL picks (below).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "render/Offscreen.h"
#include "render/Window.h"

using namespace engine;

namespace {

constexpr int kSprites = 2000;
constexpr int kLabels = 50;
constexpr int kChangingLabels = 5;

struct Lcg {
  uint32_t s = 12345;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  float Unit() { return static_cast<float>(Next() >> 8) / static_cast<float>(1u << 24); }
};

std::string MakeImage(const std::string& dir, int i, int w, int h) {
  const render::Pixels p = render::Pixels::Filled(w, h, [&](int x, int y) {
    const bool inside =
        (x - w / 2) * (x - w / 2) * h * h + (y - h / 2) * (y - h / 2) * w * w < w * w * h * h / 4;
    return engine::Color4B(static_cast<uint8_t>(60 + i * 25), static_cast<uint8_t>(200 - i * 20),
                           static_cast<uint8_t>(x * 255 / w),
                           static_cast<uint8_t>(inside             ? 255
                                                : (x + y) % 5 == 0 ? 80
                                                                   : 0));
  });
  const std::string path = dir + "/img" + std::to_string(i) + ".png";
  render::SavePng(p, path);
  return path;
}

struct Screen {
  NodePtr root;
  std::vector<LabelPtr> changing;
};

std::string Dir() {
  const std::string dir = (std::filesystem::temp_directory_path() / "pw_bench_render").string();
  std::filesystem::create_directories(dir);
  return dir;
}

// An opaque image: a vertical gradient.
std::string MakeOpaque(const std::string& dir, const std::string& name, int w, int h) {
  const render::Pixels p = render::Pixels::Filled(w, h, [&](int x, int y) {
    return engine::Color4B(40, static_cast<uint8_t>(80 + y * 100 / h),
                           static_cast<uint8_t>(50 + x * 50 / w), 255);
  });
  const std::string path = dir + "/" + name + ".png";
  render::SavePng(p, path);
  return path;
}

void AddLabels(Screen& screen, Lcg& rng) {
  const char* texts[] = {"Wave 3/10", "开始游戏", "Gold 1200", "第一章 关卡", "Tower Lv.2",
                         "Upgrade",   "Sell",     "生命 20",   "Pause",       "Speed x2"};
  for (int i = 0; i < kLabels; ++i) {
    auto l = Label::Create(texts[i % 10], "Arial", 16.0f + static_cast<float>(i % 4) * 6);
    if (i % 4 == 0) l->EnableOutline(Color3B(0, 0, 0), 2);
    l->SetPosition(rng.Unit() * 900 + 30, rng.Unit() * 600 + 20);
    screen.root->AddChild(l);
    if (i < kChangingLabels) screen.changing.push_back(l);
  }
}

SpritePtr Add(Screen& screen, const std::string& image, float x, float y) {
  auto s = Sprite::Create(image);
  s->SetPosition(x, y);
  screen.root->AddChild(s);
  return s;
}

Screen BuildBattle() {
  const std::string dir = Dir();
  const std::string map = MakeOpaque(dir, "map", 960, 640);
  const std::string tile = MakeOpaque(dir, "tile", 32, 32);
  const std::string tower = MakeImage(dir, 0, 64, 80);
  const std::string monster = MakeImage(dir, 1, 48, 48);
  const std::string bullet = MakeImage(dir, 2, 12, 12);
  const std::string spark = MakeImage(dir, 3, 24, 24);
  const std::string icon = MakeImage(dir, 4, 40, 40);
  const std::string panel = MakeImage(dir, 5, 80, 80);

  Screen screen;
  screen.root = Node::Create();
  Lcg rng;
  Add(screen, map, 480, 320);
  for (int i = 0; i < 600; ++i)  // a 30 x 20 tile layer
    Add(screen, tile, 16.0f + static_cast<float>(i % 30) * 32,
        16.0f + static_cast<float>(i / 30) * 32);
  for (int i = 0; i < 24; ++i) Add(screen, tower, rng.Unit() * 900 + 30, rng.Unit() * 560 + 40);
  for (int i = 0; i < 120; ++i) {
    auto m = Add(screen, monster, rng.Unit() * 960, rng.Unit() * 640);
    if (i % 5 == 0) m->SetFlippedX(true);
    if (i % 7 == 0) m->SetColor(Color3B(255, 120, 120));
    if (i % 9 == 0) m->SetOpacity(150);
  }
  for (int i = 0; i < 800; ++i)
    Add(screen, bullet, rng.Unit() * 960, rng.Unit() * 640)->SetRotation(rng.Unit() * 360);
  for (int i = 0; i < 300; ++i) {
    auto s = Add(screen, spark, rng.Unit() * 960, rng.Unit() * 640);
    s->SetBlendFunc(BlendFunc::Additive());
    if (i % 2 == 0) s->SetRotation(rng.Unit() * 360);
    s->SetScale(0.6f + rng.Unit() * 0.8f);
  }
  for (int i = 0; i < 150; ++i) {
    auto s = Add(screen, icon, 20.0f + static_cast<float>(i % 25) * 38,
                 20.0f + static_cast<float>(i / 25) * 100);
    if (i % 10 == 0) s->SetGray(true);
  }
  for (int i = 0; i < 6; ++i) {
    auto p = Sprite::CreateNineSlice(panel, Rect(20, 20, 40, 40));
    p->SetContentSize(Size(200, 120));
    p->SetPosition(120.0f + static_cast<float>(i) * 140, 560);
    screen.root->AddChild(p);
  }
  auto strip = ClippingNode::Create();
  strip->SetClipRect(Rect(0, 0, 960, 80));
  for (int i = 0; i < 20; ++i) {
    auto s = Sprite::Create(icon);
    s->SetPosition(static_cast<float>(i) * 50, 40);
    strip->AddChild(s);
  }
  screen.root->AddChild(strip);
  AddLabels(screen, rng);
  return screen;
}

Screen BuildHeavy() {
  const std::string dir = Dir();
  const int sizes[8][2] = {{32, 32}, {48, 48}, {64, 48}, {24, 40},
                           {80, 80}, {40, 24}, {56, 56}, {96, 64}};
  std::vector<std::string> images;
  for (int i = 0; i < 8; ++i) images.push_back(MakeImage(dir, 10 + i, sizes[i][0], sizes[i][1]));

  Screen screen;
  screen.root = Node::Create();
  screen.root->AddChild(LayerColor::Create(Color4B(30, 50, 40, 255)));
  Lcg rng;
  for (int i = 0; i < kSprites; ++i) {
    auto s = Add(screen, images[static_cast<size_t>(i) % images.size()], rng.Unit() * 960,
                 rng.Unit() * 640);
    if (i % 5 == 0) s->SetRotation(rng.Unit() * 360);
    if (i % 3 == 0) s->SetScale(0.5f + rng.Unit());
    if (i % 7 == 0) s->SetColor(Color3B(255, 180, 120));
    if (i % 11 == 0) s->SetFlippedX(true);
    if (i % 13 == 0) s->SetOpacity(128);
    if (i % 17 == 0) s->SetGray(true);
  }
  AddLabels(screen, rng);
  return screen;
}

// Renders one frame of `screen` per iteration with `draw`, after a first frame that decodes the
// images and sets the fixed texts.
template <typename Draw>
void RunFrames(benchmark::State& state, Screen screen, Draw draw) {
  draw(screen.root.get());
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < screen.changing.size(); ++i)
      screen.changing[i]->SetString("Score " + std::to_string(frame * 10 + static_cast<int>(i)));
    draw(screen.root.get());
  }
  state.counters["nodes"] = static_cast<double>(screen.root->GetChildren().size());
  screen.root.reset();
  TextureCache::GetInstance().RemoveAllTextures();
}

void RunOffscreen(benchmark::State& state, Screen (*build)()) {
  auto renderer = render::OffscreenRenderer::Create();
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  RunFrames(state, build(), [&renderer](Node* root) { renderer->Render(root); });
}

void BM_RenderBusyBattle(benchmark::State& state) { RunOffscreen(state, BuildBattle); }
BENCHMARK(BM_RenderBusyBattle)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RenderHeavyOverdraw(benchmark::State& state) { RunOffscreen(state, BuildHeavy); }
BENCHMARK(BM_RenderHeavyOverdraw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The busy battle in a window, drawn and presented by the renderer SDL picks (OpenGL where there
// is one). The window is on SDL's offscreen video driver unless SDL_VIDEODRIVER says otherwise,
// so no display is needed; without a usable renderer the benchmark is skipped.
void BM_WindowBusyBattle(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  render::Window::Options options;
  options.vsync = false;
  auto window = render::Window::Open(options);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(window->Renderer(), &info);
  state.SetLabel(info.name ? info.name : "?");
  RunFrames(state, BuildBattle(), [&window](Node* root) { window->DrawFrame(root); });
}
BENCHMARK(BM_WindowBusyBattle)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
