// The battle's level conditions (quests) and their HUD strip.
#pragma once

#include "engine/Node.h"

class Quest {
 public:
  static Quest& GetInstance();
  // The quest strip for the HUD.
  engine::NodePtr CreateNode();

 private:
  Quest() = default;
};
