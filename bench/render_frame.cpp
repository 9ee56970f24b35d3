// Cost of drawing one frame offscreen with SDL's software renderer (the slowest path the game
// has: a window's GPU renderer is faster). Two screens of about 2,000 sprites and 50 labels, of
// which 5 change their text every frame (counters and timers):
// - BM_RenderBusyBattle: a battle as the game draws one: an opaque map background and 600 opaque
//   tiles, 24 towers, 120 monsters (some flipped, tinted, faded), 800 bullets turned to their
//   heading, 300 additive sparks, 150 interface icons, 6 nine-slice panels, a clipped strip;
// - BM_RenderHeavyOverdraw: 2,000 translucent sprites of 24 to 96 pixels over the whole screen
//   (about nine layers deep), a fifth of them turned and a third scaled: the worst case;
// - BM_WindowBusyBattle: the busy battle in a window with the renderer SDL picks (below);
// - BM_PlainSdlBusyBattle: the reference for BM_RenderBusyBattle, run beside it: the same sprites
//   and texts drawn by plain SDL2 calls (one SDL_RenderCopyEx per sprite, nine copies per panel,
//   each text line set once with SDL2_ttf and the changing ones set again every frame), with no
//   node tree and no caches of ours.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/FileUtils.h"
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
  // Images are named by their absolute paths, which the file lookups take only inside a
  // resource folder.
  engine::FileUtils::GetInstance().AddSearchPath(dir);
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

// One sprite of the synthetic battle, as both the node tree and the plain-SDL reference draw it.
struct SpriteSpec {
  std::string image;
  float x = 0, y = 0;
  float rotation = 0, scale = 1;
  bool flipX = false, gray = false, additive = false;
  bool opaque = false;  // every pixel opaque: the reference copies it without blending
  Color3B color = Color3B::White();
  uint8_t opacity = 255;
  bool nineSlice = false;  // caps of 20 on every side, stretched to 200 x 120
  bool clipped = false;    // in the strip clipped to the bottom 80 points
};
struct LabelSpec {
  std::string text;
  float size = 16, x = 0, y = 0;
  bool outline = false, changing = false;
};
struct BattleSpec {
  std::vector<SpriteSpec> sprites;
  std::vector<LabelSpec> labels;
};

BattleSpec MakeBattleSpec() {
  const std::string dir = Dir();
  const std::string map = MakeOpaque(dir, "map", 960, 640);
  const std::string tile = MakeOpaque(dir, "tile", 32, 32);
  const std::string tower = MakeImage(dir, 0, 64, 80);
  const std::string monster = MakeImage(dir, 1, 48, 48);
  const std::string bullet = MakeImage(dir, 2, 12, 12);
  const std::string spark = MakeImage(dir, 3, 24, 24);
  const std::string icon = MakeImage(dir, 4, 40, 40);
  const std::string panel = MakeImage(dir, 5, 80, 80);

  BattleSpec b;
  Lcg rng;
  auto add = [&b](const std::string& image, float x, float y) -> SpriteSpec& {
    b.sprites.push_back(SpriteSpec{});
    SpriteSpec& s = b.sprites.back();
    s.image = image;
    s.x = x;
    s.y = y;
    return s;
  };
  add(map, 480, 320).opaque = true;
  for (int i = 0; i < 600; ++i)  // a 30 x 20 tile layer
    add(tile, 16.0f + static_cast<float>(i % 30) * 32, 16.0f + static_cast<float>(i / 30) * 32)
        .opaque = true;
  for (int i = 0; i < 24; ++i) {
    const float x = rng.Unit() * 900 + 30;
    add(tower, x, rng.Unit() * 560 + 40);
  }
  for (int i = 0; i < 120; ++i) {
    const float x = rng.Unit() * 960;
    SpriteSpec& m = add(monster, x, rng.Unit() * 640);
    if (i % 5 == 0) m.flipX = true;
    if (i % 7 == 0) m.color = Color3B(255, 120, 120);
    if (i % 9 == 0) m.opacity = 150;
  }
  for (int i = 0; i < 800; ++i) {
    const float x = rng.Unit() * 960;
    const float y = rng.Unit() * 640;
    add(bullet, x, y).rotation = rng.Unit() * 360;
  }
  for (int i = 0; i < 300; ++i) {
    const float x = rng.Unit() * 960;
    SpriteSpec& s = add(spark, x, rng.Unit() * 640);
    s.additive = true;
    if (i % 2 == 0) s.rotation = rng.Unit() * 360;
    s.scale = 0.6f + rng.Unit() * 0.8f;
  }
  for (int i = 0; i < 150; ++i)
    add(icon, 20.0f + static_cast<float>(i % 25) * 38, 20.0f + static_cast<float>(i / 25) * 100)
        .gray = i % 10 == 0;
  for (int i = 0; i < 6; ++i)
    add(panel, 120.0f + static_cast<float>(i) * 140, 560).nineSlice = true;
  for (int i = 0; i < 20; ++i) add(icon, static_cast<float>(i) * 50, 40).clipped = true;

  const char* texts[] = {"Wave 3/10", "开始游戏", "Gold 1200", "第一章 关卡", "Tower Lv.2",
                         "Upgrade",   "Sell",     "生命 20",   "Pause",       "Speed x2"};
  for (int i = 0; i < kLabels; ++i) {
    LabelSpec l;
    l.text = texts[i % 10];
    l.size = 16.0f + static_cast<float>(i % 4) * 6;
    l.outline = i % 4 == 0;
    l.x = rng.Unit() * 900 + 30;
    l.y = rng.Unit() * 600 + 20;
    l.changing = i < kChangingLabels;
    b.labels.push_back(l);
  }
  return b;
}

Screen BuildBattle() {
  const BattleSpec spec = MakeBattleSpec();
  Screen screen;
  screen.root = Node::Create();
  std::shared_ptr<ClippingNode> strip;
  for (const SpriteSpec& s : spec.sprites) {
    if (s.nineSlice) {
      auto p = Sprite::CreateNineSlice(s.image, Rect(20, 20, 40, 40));
      p->SetContentSize(Size(200, 120));
      p->SetPosition(s.x, s.y);
      screen.root->AddChild(p);
      continue;
    }
    auto sprite = Sprite::Create(s.image);
    sprite->SetPosition(s.x, s.y);
    if (s.flipX) sprite->SetFlippedX(true);
    sprite->SetColor(s.color);
    sprite->SetOpacity(s.opacity);
    if (s.rotation != 0) sprite->SetRotation(s.rotation);
    if (s.scale != 1) sprite->SetScale(s.scale);
    if (s.additive) sprite->SetBlendFunc(BlendFunc::Additive());
    if (s.gray) sprite->SetGray(true);
    if (s.clipped) {
      if (!strip) {
        strip = ClippingNode::Create();
        strip->SetClipRect(Rect(0, 0, 960, 80));
        screen.root->AddChild(strip);
      }
      strip->AddChild(sprite);
    } else {
      screen.root->AddChild(sprite);
    }
  }
  for (const LabelSpec& ls : spec.labels) {
    auto l = Label::Create(ls.text, "Arial", ls.size);
    if (ls.outline) l->EnableOutline(Color3B(0, 0, 0), 2);
    l->SetPosition(ls.x, ls.y);
    screen.root->AddChild(l);
    if (ls.changing) screen.changing.push_back(l);
  }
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

// The fastest and the slowest of the repetitions, reported beside their median.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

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
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most);

void BM_RenderHeavyOverdraw(benchmark::State& state) { RunOffscreen(state, BuildHeavy); }
BENCHMARK(BM_RenderHeavyOverdraw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most);

// ---- the plain-SDL reference ----

struct PlainImage {
  SDL_Texture* tex = nullptr;
  SDL_Texture* gray = nullptr;
  int w = 0, h = 0;
};

SDL_Surface* LoadArgb(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return nullptr;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  return s;
}

PlainImage LoadPlain(SDL_Renderer* r, const std::string& path) {
  PlainImage img;
  SDL_Surface* s = LoadArgb(path);
  if (!s) return img;
  img.w = s->w;
  img.h = s->h;
  img.tex = SDL_CreateTextureFromSurface(r, s);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const uint32_t p = row[x];
      const uint32_t l = (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
      row[x] = (p & 0xFF000000u) | (l << 16) | (l << 8) | l;
    }
  }
  SDL_UnlockSurface(s);
  img.gray = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  return img;
}

struct PlainText {
  SDL_Texture* tex = nullptr;
  SDL_FRect dst{};
};

// One label's text set with SDL2_ttf (an outlined copy beneath when asked), its top-left corner
// at the label's anchor point minus half its size.
PlainText SetText(SDL_Renderer* r, TTF_Font* font, TTF_Font* outlined, const std::string& text,
                  float x, float y) {
  PlainText t;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return t;
  if (outlined) {
    if (SDL_Surface* o = TTF_RenderUTF8_Blended(outlined, text.c_str(), SDL_Color{0, 0, 0, 255})) {
      SDL_Rect at{(o->w - s->w) / 2, (o->h - s->h) / 2, s->w, s->h};
      SDL_BlitSurface(s, nullptr, o, &at);
      SDL_FreeSurface(s);
      s = o;
    }
  }
  t.tex = SDL_CreateTextureFromSurface(r, s);
  t.dst = SDL_FRect{x - static_cast<float>(s->w) / 2, 640 - y - static_cast<float>(s->h) / 2,
                    static_cast<float>(s->w), static_cast<float>(s->h)};
  SDL_FreeSurface(s);
  return t;
}

void BM_PlainSdlBusyBattle(benchmark::State& state) {
  const BattleSpec spec = MakeBattleSpec();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  const std::string fontFile = render::FindSystemFont();
  if (!r || fontFile.empty() || TTF_Init() != 0) {
    state.SkipWithError("no software renderer or no font");
    return;
  }
  std::map<std::string, PlainImage> images;
  for (const SpriteSpec& s : spec.sprites)
    if (!images.count(s.image)) images[s.image] = LoadPlain(r, s.image);
  std::map<int, TTF_Font*> fonts, outlinedFonts;
  for (const LabelSpec& l : spec.labels) {
    const int px = static_cast<int>(l.size);
    if (!fonts.count(px)) {
      fonts[px] = TTF_OpenFont(fontFile.c_str(), px);
      outlinedFonts[px] = TTF_OpenFont(fontFile.c_str(), px);
      TTF_SetFontOutline(outlinedFonts[px], 2);
    }
  }
  std::vector<PlainText> fixed;
  for (const LabelSpec& l : spec.labels)
    if (!l.changing)
      fixed.push_back(SetText(r, fonts[static_cast<int>(l.size)],
                              l.outline ? outlinedFonts[static_cast<int>(l.size)] : nullptr, l.text,
                              l.x, l.y));
  int frame = 0;
  auto draw = [&] {
    ++frame;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    bool clipping = false;
    for (const SpriteSpec& s : spec.sprites) {
      const PlainImage& img = images[s.image];
      SDL_Texture* tex = s.gray ? img.gray : img.tex;
      if (!tex) continue;
      if (s.clipped != clipping) {
        clipping = s.clipped;
        const SDL_Rect strip{0, 560, 960, 80};
        SDL_RenderSetClipRect(r, clipping ? &strip : nullptr);
      }
      SDL_SetTextureBlendMode(tex, s.additive ? SDL_BLENDMODE_ADD
                                   : s.opaque ? SDL_BLENDMODE_NONE
                                              : SDL_BLENDMODE_BLEND);
      SDL_SetTextureColorMod(tex, s.color.r, s.color.g, s.color.b);
      SDL_SetTextureAlphaMod(tex, s.opacity);
      const float cx = s.x, cy = 640 - s.y;
      if (s.nineSlice) {
        // Caps of 20 keep their size; the middle stretches to 200 x 120.
        const float dx[4] = {cx - 100, cx - 80, cx + 80, cx + 100};
        const float dy[4] = {cy - 60, cy - 40, cy + 40, cy + 60};
        const int sx[4] = {0, 20, img.w - 20, img.w};
        const int sy[4] = {0, 20, img.h - 20, img.h};
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 3; ++col) {
            const SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const SDL_FRect dst{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            SDL_RenderCopyF(r, tex, &src, &dst);
          }
        continue;
      }
      const float w = static_cast<float>(img.w) * s.scale, h = static_cast<float>(img.h) * s.scale;
      const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
      SDL_RenderCopyExF(r, tex, nullptr, &dst, s.rotation, nullptr,
                        s.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    SDL_RenderSetClipRect(r, nullptr);
    for (const PlainText& t : fixed) SDL_RenderCopyF(r, t.tex, nullptr, &t.dst);
    int i = 0;
    for (const LabelSpec& l : spec.labels) {
      if (!l.changing) continue;
      PlainText t = SetText(r, fonts[static_cast<int>(l.size)],
                            l.outline ? outlinedFonts[static_cast<int>(l.size)] : nullptr,
                            "Score " + std::to_string(frame * 10 + i++), l.x, l.y);
      if (t.tex) {
        SDL_RenderCopyF(r, t.tex, nullptr, &t.dst);
        SDL_DestroyTexture(t.tex);
      }
    }
    SDL_RenderPresent(r);
  };
  draw();
  for (auto _ : state) draw();
  for (PlainText& t : fixed) SDL_DestroyTexture(t.tex);
  for (auto& [path, img] : images) {
    SDL_DestroyTexture(img.tex);
    SDL_DestroyTexture(img.gray);
  }
  for (auto& [px, f] : fonts) TTF_CloseFont(f);
  for (auto& [px, f] : outlinedFonts) TTF_CloseFont(f);
  TTF_Quit();
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_PlainSdlBusyBattle)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most);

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
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Least)
    ->ComputeStatistics("max", Most);

}  // namespace
