// Canned animations that screens and the battle share. Each starts repeating or one-shot actions
// on the node it is given and returns nothing; a missing node does nothing. A frame is 1/60 s.
#pragma once

#include <memory>

#include "engine/Node.h"
#include "ui/Widget.h"

// Pop-in: the node is hidden (and the button, when given, disabled and dimmed); after `delay`
// seconds the node shows at scale 0.1 (the button enabled and bright again) and scales in 15, 5,
// 5, 5, 5 and 5 frames to (1.1, 1), (1.13, 1.03), (1.2, 1.1), (1.15, 1.1), (1, 1.1), (1, 1),
// each times `scale`. Once.
void ScaleAnim(const engine::NodePtr& node, const std::shared_ptr<ui::Widget>& button, float delay,
               float scale = 1);
// Heart-beat forever: scale 1.1 in 15 frames, 0.95 in 10, 1.2 in 10, 1 in 25.
void Anim_Beat(const engine::NodePtr& node);
// After `delay` seconds, forever: scale to a in `frames` frames, then to b in as many.
void Anim_Flash(const engine::NodePtr& node, float a, float b, int frames, float delay = 0);
// Forever: wait `delay` seconds, then 18 turns of `frames` frames each to the angles -a, -a, 0, a,
// a, 0, then half of those, then a quarter of those (degrees).
void Anim_Swing(const engine::NodePtr& node, int frames = 5, float angle = 20, float delay = 3);
// Two glow sprites on the node's centre: g_UiKitPath "tx_jl2.png" at draw order 2 turning
// clockwise and "tx_jl1.png" at draw order 1 turning the other way, both at `scale`, by
// `degreesPerSecond` each second, forever.
void Anim_Gift(const engine::NodePtr& node, float scale = 1, float degreesPerSecond = 100);
// Breathing forever: with s the node's scale at the call, 13 steps of 1/12 s each to (1.01, 1.1),
// (1.01, 1.08), (1.02, 1.06), (1.03, 1.04), (1.03, 1.02), (1.04, 1), (1.04, 0.98), (1.05, 0.96),
// (1.04, 0.98), (1.03, 1), (1.02, 1.02), (1.01, 1.04), (1, 1.06), each times s.
void Anim_Creep(const engine::NodePtr& node);

// The angles of one Anim_Swing round, in order.
std::vector<float> Anim_SwingAngles(float angle);

void ModelAnimation_OnLoad();
