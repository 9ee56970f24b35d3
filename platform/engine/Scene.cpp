/*
 * Both constructors take the director's visible size once and set a centred anchor that
 * positioning is told to ignore.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace engine {

Scene::Scene() {
  SetIgnoreAnchorPointForPosition(true);
  SetAnchorPoint({0.5f, 0.5f});
  SetContentSize(Director::GetInstance().GetVisibleSize());
}

Layer::Layer() {
  SetIgnoreAnchorPointForPosition(true);
  SetAnchorPoint({0.5f, 0.5f});
  SetContentSize(Director::GetInstance().GetVisibleSize());
}

}  // namespace engine
