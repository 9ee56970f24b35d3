// A node with a life: a plain life node removes itself after its life time; a count-down node
// shows the whole seconds left on its number child and removes itself at 0.
//
// Both run on one engine timer registered when the node is made (a battle timer when asked, so
// the battle's pause holds it). Leaving the scene unregisters the timer (removing the node stops
// it) and runs m_CallFun when it is set; entering the scene does nothing.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Node.h"
#include "engine/Scheduler.h"

// What makes a count-down: Type "CD", the node that shows the number (a text widget or label)
// and the seconds to count.
struct LifeNodeProp {
  std::string Type;
  engine::NodePtr Node;
  float Time = 0;
};

class LifeNode;
using LifeNodePtr = std::shared_ptr<LifeNode>;

class LifeNode : public engine::Node {
 public:
  ~LifeNode() override;
  const char* TypeName() const override { return "LifeNode"; }

  // With a prop of Type "CD" a count-down: the prop's Node becomes the child at tag 1 (draw
  // order 0) and a timer every 0.5 s lowers the seconds left by the time passed (twice that
  // while the battle runs at double speed); at 0 or below the node removes itself, otherwise the
  // child reads the ceiling of the seconds left. A firing while the child is gone does nothing.
  // The creator sets the first text. Otherwise a plain life node: the first firing of a timer of
  // `life` seconds removes it. `battleTimer` is the timer's battle-timer flag.
  static LifeNodePtr Create(float life, bool battleTimer,
                            const std::optional<LifeNodeProp>& prop = std::nullopt);

  void OnExit() override;

  float m_Life = 0;
  std::optional<engine::ScheduleId> m_LifeScheduler;
  std::function<void()> m_CallFun;
  std::any m_Prop;

 private:
  void Unregister();
  void Tick(float dt);
  bool countDown_ = false;
  double remaining_ = 0;
};

// Sets the text of a number node: ui::Text, ui::TextBMFont, engine::Label or engine::LabelBMFont.
// False for other nodes.
bool LifeNode_SetNodeText(engine::Node* node, const std::string& text);
