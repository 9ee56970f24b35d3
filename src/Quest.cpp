#include "Quest.h"

#include "Main.h"

Quest& Quest::GetInstance() {
  static Quest q;
  return q;
}

engine::NodePtr Quest::CreateNode() {
  gamelog("Quest::CreateNode");
  auto node = engine::Node::Create();
  node->SetName("QuestStrip");
  return node;
}
