/*
 * Builds chains of timed actions and hands them to the given node, which runs them from then on.
 * Callbacks that fire after a delay hold weak references, so a waiting animation neither keeps its
 * node alive nor touches one that is gone. None of the functions asks the node to stop earlier
 * actions; a caller that restarts an animation has to see to that.
 */
#include "ModelAnimation.h"

#include <vector>

#include "Main.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Frames become seconds here: 15 frames last 0.25 s. The scales are absolute targets, not factors
// on the node's present scale.
engine::FiniteActionPtr ScaleIn(int frames, float sx, float sy) {
  return engine::ScaleTo::Create(frames * kFrame, sx, sy);
}

}  // namespace

void ScaleAnim(const engine::NodePtr& node, const std::shared_ptr<ui::Widget>& button, float delay,
               float scale) {
  if (!node) return;
  node->SetVisible(false);
  if (button) {
    button->SetEnabled(false);
    button->SetBright(false);
  }
  // The node owns the action and the action owns the callback, so a strong reference in the
  // callback would close a cycle.
  std::weak_ptr<engine::Node> weakNode = node;
  std::weak_ptr<ui::Widget> weakButton = button;
  auto pop = engine::CallFunc::Create([weakNode, weakButton] {
    if (auto n = weakNode.lock()) {
      n->SetVisible(true);
      n->SetScale(0.1f);
    }
    if (auto b = weakButton.lock()) {
      b->SetEnabled(true);
      b->SetBright(true);
    }
  });
  const float s = scale;
  // After the delay the six steps take 15 + 5 * 5 = 40 frames, two thirds of a second. The
  // starting 0.1 is not multiplied by the scale argument, while each target is.
  node->RunAction(engine::Sequence::Create(std::vector<engine::FiniteActionPtr>{
      engine::DelayTime::Create(delay), pop, ScaleIn(15, 1.1f * s, 1 * s),
      ScaleIn(5, 1.13f * s, 1.03f * s), ScaleIn(5, 1.2f * s, 1.1f * s),
      ScaleIn(5, 1.15f * s, 1.1f * s), ScaleIn(5, 1 * s, 1.1f * s), ScaleIn(5, s, s)}));
}

// One round is 15 + 10 + 10 + 25 = 60 frames, a full second. It ends at scale 1 whatever scale the
// node had before.
void Anim_Beat(const engine::NodePtr& node) {
  if (!node) return;
  node->RunAction(engine::RepeatForever::Create(
      engine::Sequence::Create(ScaleIn(15, 1.1f, 1.1f), ScaleIn(10, 0.95f, 0.95f),
                               ScaleIn(10, 1.2f, 1.2f), ScaleIn(25, 1, 1))));
}

void Anim_Flash(const engine::NodePtr& node, float a, float b, int frames, float delay) {
  if (!node) return;
  std::weak_ptr<engine::Node> weak = node;
  // The endless part is started from a callback so that the delay runs once; inside the repeated
  // sequence it would come back every round.
  auto start = engine::CallFunc::Create([weak, a, b, frames] {
    if (auto n = weak.lock())
      n->RunAction(engine::RepeatForever::Create(
          engine::Sequence::Create(ScaleIn(frames, a, a), ScaleIn(frames, b, b))));
  });
  node->RunAction(engine::Sequence::Create(engine::DelayTime::Create(delay), start));
}

// For 20 the list is -20, -20, 0, 20, 20, 0, then the same pattern with 10 and with 5. A doubled
// angle makes the node rest there for one step.
std::vector<float> Anim_SwingAngles(float a) {
  std::vector<float> out;
  for (float f : {1.0f, 0.5f, 0.25f}) {
    const float x = a * f;
    for (float v : {-x, -x, 0.0f, x, x, 0.0f}) out.push_back(v);
  }
  return out;
}

void Anim_Swing(const engine::NodePtr& node, int frames, float angle, float delay) {
  if (!node) return;
  // The delay is part of the repeated sequence, so the rest returns before each round. With the
  // defaults a round is 3 s of waiting and 18 * 5 frames, 1.5 s, of swinging.
  std::vector<engine::FiniteActionPtr> steps{engine::DelayTime::Create(delay)};
  for (float v : Anim_SwingAngles(angle))
    steps.push_back(engine::RotateTo::Create(frames * kFrame, v));
  node->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(std::move(steps))));
}

void Anim_Gift(const engine::NodePtr& node, float scale, float degreesPerSecond) {
  if (!node) return;
  const engine::Size size = node->GetContentSize();
  const std::pair<const char*, float> glows[] = {{"tx_jl2.png", degreesPerSecond},
                                                 {"tx_jl1.png", -degreesPerSecond}};
  int z = 2;
  for (const auto& [file, turn] : glows) {
    auto sprite = engine::Sprite::Create(g_UiKitPath + file);
    if (sprite) {
      sprite->SetScale(scale);
      sprite->SetPosition(size.width / 2, size.height / 2);
      sprite->RunAction(engine::RepeatForever::Create(engine::RotateBy::Create(1, turn)));
      node->AddChild(sprite, z);
    }
    // Counts down even when a sprite could not be made, so the second glow keeps draw order 1.
    --z;
  }
}

void Anim_Creep(const engine::NodePtr& node) {
  if (!node) return;
  static const float kSteps[13][2] = {
      {1.01f, 1.1f},  {1.01f, 1.08f}, {1.02f, 1.06f}, {1.03f, 1.04f}, {1.03f, 1.02f},
      {1.04f, 1},     {1.04f, 0.98f}, {1.05f, 0.96f}, {1.04f, 0.98f}, {1.03f, 1},
      {1.02f, 1.02f}, {1.01f, 1.04f}, {1, 1.06f}};
  // Read once, at the call, so starting this in the middle of another scaling fixes that passing
  // scale as the base. At base 2 the widest step reaches 1.05 * 2 = 2.1.
  const float s = node->GetScale();
  std::vector<engine::FiniteActionPtr> steps;
  for (const auto& st : kSteps)
    steps.push_back(engine::ScaleTo::Create(1.0f / 12.0f, st[0] * s, st[1] * s));
  node->RunAction(engine::RepeatForever::Create(engine::Sequence::Create(std::move(steps))));
}

void ModelAnimation_OnLoad() {}
