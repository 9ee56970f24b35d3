/*
 * Schedules a repeating callback for a node and takes the node out of the scene when its time is
 * up. Create stores the schedule id, and Tick either ends the node or refreshes its number. Both
 * endings pass through Unregister, which OnExit and the destructor call again as a safeguard for
 * nodes that leave in another way.
 */
#include "LifeNode.h"

#include <cmath>

#include "Main.h"
#include "Native.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "ui/Text.h"

// The first matching type wins. A null node fails all four casts and gives false.
bool LifeNode_SetNodeText(engine::Node* node, const std::string& text) {
  if (auto* t = dynamic_cast<ui::Text*>(node)) {
    t->SetString(text);
  } else if (auto* b = dynamic_cast<ui::TextBMFont*>(node)) {
    b->SetString(text);
  } else if (auto* l = dynamic_cast<engine::Label*>(node)) {
    l->SetString(text);
  } else if (auto* f = dynamic_cast<engine::LabelBMFont*>(node)) {
    f->SetString(text);
  } else {
    return false;
  }
  return true;
}

LifeNode::~LifeNode() { Unregister(); }

LifeNodePtr LifeNode::Create(float life, bool battleTimer,
                             const std::optional<LifeNodeProp>& prop) {
  auto node = engine::Make<LifeNode>();
  // A count-down ignores life and replaces this interval with its own.
  float interval = life;
  if (prop && prop->Type == "CD") {
    node->countDown_ = true;
    node->remaining_ = prop->Time;
    if (prop->Node) node->AddChild(prop->Node, 0, 1);
    interval = 0.5f;
  } else {
    node->m_Life = life;
  }
  // A weak pointer keeps the scheduler from owning the node; a strong one would keep it alive for
  // as long as the timer exists.
  std::weak_ptr<LifeNode> weak = node;
  node->m_LifeScheduler = engine::Director::GetInstance().GetScheduler().Schedule(
      [weak](float dt) {
        if (auto self = weak.lock()) self->Tick(dt);
      },
      interval, battleTimer);
  return node;
}

void LifeNode::Tick(float dt) {
  if (!countDown_) {
    Unregister();
    RemoveFromParent();
    return;
  }
  engine::NodePtr number = GetChildByTag(1);
  if (!number) return;
  GameScene* scene = GsMgr::GetGameScene().get();
  // With Time 3 and firings 0.5 s apart, the first leaves 2.5 and shows 3, the second leaves 2.0
  // and shows 2, and the sixth reaches 0 and removes the node. At double speed the third does.
  remaining_ -= (scene && scene->IsSpeedUp()) ? 2.0 * dt : dt;
  if (remaining_ <= 0) {
    Unregister();
    RemoveFromParent();
    return;
  }
  LifeNode_SetNodeText(number.get(), std::to_string(static_cast<long long>(std::ceil(remaining_))));
}

void LifeNode::Unregister() {
  // Clearing the id below makes repeated calls harmless.
  if (!m_LifeScheduler) return;
  engine::Director::GetInstance().GetScheduler().Unschedule(*m_LifeScheduler);
  m_LifeScheduler.reset();
}

void LifeNode::OnExit() {
  Unregister();
  // Runs a copy, so the callback may replace or clear m_CallFun while it is running.
  if (std::function<void()> fn = m_CallFun) fn();
  engine::Node::OnExit();
}
