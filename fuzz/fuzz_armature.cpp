// Feeds bytes to the armature file reader, then builds every armature it accepts and plays each
// movement through its events with odd steps, listeners that stop and replay from inside, and
// display changes on every bone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "anim/Armature.h"
#include "anim/ArmatureData.h"
#include "engine/Director.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::SetLogCapture(true);
  engine::ClearCapturedLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto file = anim::ParseArmatureFile(text, "fuzz/fuzz.ExportJson");
  if (!file) return 0;
  for (anim::ArmatureData& a : *file) {
    for (size_t i = 0; i < a.bones.size(); ++i) {
      if (a.bones[i].parentIndex >= static_cast<int>(i)) __builtin_trap();
      for (const anim::MovementData& m : a.movements)
        for (float t : {-1.0f, 0.0f, m.duration / 3, m.duration, m.duration * 2})
          (void)a.Sample(&m, i, t);
      // Images would send the reader to the file system; the shapes are what is fuzzed.
      a.bones[i].image.clear();
    }
    auto arm = anim::Armature::CreateFromData(std::make_shared<const anim::ArmatureData>(a));
    if (!arm || arm->GetBones().size() != a.bones.size()) __builtin_trap();
    anim::Animation& anim = arm->GetAnimation();
    int calls = 0;
    anim.SetMovementEventCallback(
        [&calls](anim::Armature* self, anim::MovementEventType type, const std::string& id) {
          if (++calls % 7 == 0) self->GetAnimation().Stop();
          if (type == anim::MovementEventType::Complete) self->GetAnimation().Play(id, 0, 1);
        });
    anim.SetFrameEventCallback(
        [&calls](anim::Bone* bone, const std::string&, const std::string& id, float) {
          if (bone && bone->GetArmature() && ++calls % 5 == 0)
            bone->GetArmature()->GetAnimation().Play(id, 0.1f);
        });
    for (const anim::MovementData& m : a.movements) {
      for (int loop : {-1, 0, 1}) {
        if (!anim.Play(m.name, loop == 1 ? 0.05f : -1, loop)) __builtin_trap();
        for (float dt : {0.0f, 1.0f / 60, 0.3f, 5.0f, 1.0f / 60}) anim.Update(dt);
        if (anim.IsComplete() && anim.IsPlaying()) __builtin_trap();
      }
    }
    for (const auto& bone : arm->GetBones()) {
      bone->ChangeDisplay(engine::Node::Create());
      bone->AddDisplay(engine::Node::Create(), 0);
      bone->ChangeDisplay(-1);
      bone->ChangeDisplay(static_cast<int>(bone->GetDisplayCount()));
    }
    arm->RefreshBounds();
    anim.Stop();
  }
  engine::Director::GetInstance().Reset();
  return 0;
}
