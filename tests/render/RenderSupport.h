// Helpers of the renderer suites: images made on the fly and colour checks with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/FileUtils.h"
#include "engine/Geometry.h"
#include "render/Offscreen.h"

namespace rendertest {

// A fresh folder for one test's files.
inline std::string TempDir(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "pw_render" /
      (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Images are named by their full paths: the folder is one of the resource folders.
  engine::FileUtils::GetInstance().AddSearchPath(dir.parent_path().string());
  return dir.string();
}

// Writes a w x h PNG whose pixel (x, y from the top) is colour(x, y).
inline std::string MakePng(const std::string& path, int w, int h,
                           const std::function<engine::Color4B(int, int)>& colour) {
  const render::Pixels p = render::Pixels::Filled(w, h, colour);
  EXPECT_TRUE(render::SavePng(p, path)) << path;
  return path;
}

inline bool Near(engine::Color4B a, engine::Color4B b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

inline std::string Str(engine::Color4B c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a) + ")";
}

inline bool Lit(engine::Color4B c, int threshold = 40) {
  return c.r > threshold || c.g > threshold || c.b > threshold;
}

// The smallest design-space rectangle holding every lit pixel of `p` (960 x 640, y-up) inside
// `area`; empty when nothing is lit.
inline engine::Rect LitBounds(const render::Pixels& p, const engine::Rect& area,
                              int threshold = 40) {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  for (int y = static_cast<int>(area.MinY()); y < static_cast<int>(area.MaxY()); ++y) {
    for (int x = static_cast<int>(area.MinX()); x < static_cast<int>(area.MaxX()); ++x) {
      if (!Lit(p.AtPoint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), threshold))
        continue;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return engine::Rect();
  return engine::Rect(static_cast<float>(minX), static_cast<float>(minY),
                      static_cast<float>(maxX - minX + 1), static_cast<float>(maxY - minY + 1));
}

}  // namespace rendertest
