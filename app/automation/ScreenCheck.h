// Whether a screen is legible, read from the node tree of the running scene:
// - two visible controls (buttons, check boxes, sliders, text fields) of one layer overlap by
//   more than kOverlapSlack px in both directions;
// - a visible text or button reaches more than kOverlapSlack px beyond the 960 x 640 screen;
// - two visible texts of one layer overlap by more than kOverlapSlack px in both directions;
// - an image of a text's layer drawn after the text hides more than half of it;
// - in the popup (the scene's child tagged ESceneTag::TipUI) a text leaves, or a button's centre
//   lies off, the popup's panel (its largest image smaller than the screen);
// - in the popup or a full-screen layer (tagged ESceneTag::UI) whose panel covers a third of the
//   screen or more (a result screen) a light text without an outline (a bitmap-font text by its
//   tint: the fonts' glyphs are white) stands straight on the layer's panel with no darker image
//   between.
// A layer is one child of the running scene (the screen, the popup, a message box, ...). Nodes
// under a hidden ancestor, fully transparent ones and what a clipping ancestor cuts away are not
// looked at; a node is never compared with its own ancestor. Pairs whose names the allow-list
// holds (either order) are not reported; a pair of one name twice lets that node off its panel.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Node.h"

namespace automation {

inline constexpr float kOverlapSlack = 4;

using OverlapAllowList = std::vector<std::pair<std::string, std::string>>;

// One line per fault, naming the nodes by their paths of names; empty when the screen is clean.
std::vector<std::string> CheckScreen(const engine::Node& scene, const OverlapAllowList& allowed);

}  // namespace automation
