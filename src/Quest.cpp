#include "Quest.h"

Quest& Quest::GetInstance() {
  static Quest q;
  return q;
}

engine::NodePtr Quest::CreateNode() {
  auto node = engine::Node::Create();
  node->SetName("QuestStrip");
  return node;
}
