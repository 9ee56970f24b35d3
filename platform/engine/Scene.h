// A scene is the root of what is shown. Its bottom-left corner sits at the screen's origin and it
// is as large as the visible screen. The battle layer's scene overrides StepSimulation, which the
// director calls once per frame after actions have advanced.
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
 public:
  Scene();
  static std::shared_ptr<Scene> Create() { return Make<Scene>(); }
  const char* TypeName() const override { return "Scene"; }
  virtual void StepSimulation(float dt) { (void)dt; }
};
using ScenePtr = std::shared_ptr<Scene>;

// A plain full-screen container; used as a touch swallower or a group.
class Layer : public Node {
 public:
  Layer();
  static std::shared_ptr<Layer> Create() { return Make<Layer>(); }
  const char* TypeName() const override { return "Layer"; }
};

}  // namespace engine
