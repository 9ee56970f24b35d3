#include "native/Model.h"

#include <cmath>

#include "engine/Canvas.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "native/ConfigTrees.h"
#include "native/ResPool.h"
#include "native/Tower.h"

namespace native {

namespace {

const std::string kUseSkill = "UseSkill";

bool IsImageFile(const std::string& file) {
  auto ends = [&](const char* ext) {
    const size_t n = std::char_traits<char>::length(ext);
    // The size test comes first because the subtraction would wrap round for a name shorter than
    // the extension. Capitals count: ".PNG" is not taken as an image.
    return file.size() >= n && file.compare(file.size() - n, n, ext) == 0;
  };
  return ends(".png") || ends(".jpg") || ends(".jpeg");
}

// An image shown at its own size, centred on the node's origin.
class ImageBody : public engine::Node {
 public:
  // Needs a texture that is not null; MakeImage checks that. The size is read from tex_ because
  // the parameter has been moved from.
  explicit ImageBody(engine::TexturePtr tex) : tex_(std::move(tex)) {
    SetContentSize({static_cast<float>(tex_->width), static_cast<float>(tex_->height)});
    SetAnchorPoint({0.5f, 0.5f});
  }
  const char* TypeName() const override { return "ImageBody"; }
  void Draw(engine::Canvas& canvas, const engine::Transform& world, uint8_t opacity,
            engine::Color3B color) const override {
    engine::ImageDraw d;
    d.path = tex_->fullPath;
    d.source =
        engine::Rect(0, 0, static_cast<float>(tex_->width), static_cast<float>(tex_->height));
    d.size = GetContentSize();
    d.world = world;
    d.color = color;
    d.opacity = opacity;
    canvas.DrawImage(d);
  }

 private:
  engine::TexturePtr tex_;
};

engine::NodePtr MakeImage(const std::string& file) {
  engine::TexturePtr tex = engine::TextureCache::GetInstance().AddImage(file);
  if (!tex) return nullptr;
  return engine::Make<ImageBody>(std::move(tex));
}

}  // namespace

Model::Model() = default;

ModelPtr Model::Create(const std::string& file, const std::string& armature, bool pooled) {
  if (pooled) {
    // A reused model is returned with the body it has; BuildBody is not run again.
    if (ModelPtr reused = ResPool::GetInstance().Take(file, armature)) return reused;
  }
  auto model = engine::Make<Model>();
  model->file_ = file;
  model->armature_ = armature;
  model->pooled_ = pooled;
  // BuildBody calls shared_from_this, so it can run only once a shared pointer owns the model, not
  // in the constructor.
  model->BuildBody();
  return model;
}

ModelPtr Model::CreateHeroModel(const std::string& hero, const std::string& equip) {
  ConfigNodePtr towers = ConfigTrees::GetInstance().GetTowerTree();
  auto fileAndArmature = [&](const std::string& type) -> std::pair<std::string, std::string> {
    ConfigNodePtr cfg = towers->GetChildByName(type);
    if (!cfg) {
      engine::Log("Model::CreateHeroModel: no tower configuration for %s", type.c_str());
      return {"", type};
    }
    std::string file = cfg->GetString("Anim"), armature = cfg->GetString("AnimName");
    // File and armature name are replaced as a pair from the first level, so a name at the top is
    // dropped when it has no file beside it.
    if (file.empty()) {
      if (ConfigNodePtr first = cfg->GetChildByIndex("Levels", 0)) {
        file = first->GetString("Anim");
        armature = first->GetString("AnimName");
      }
    }
    return {file, armature};
  };
  auto [heroFile, heroArmature] = fileAndArmature(hero);
  ModelPtr model = Create(heroFile, heroArmature, false);
  if (equip.empty()) return model;
  auto [equipFile, equipArmature] = fileAndArmature(equip);
  std::shared_ptr<anim::Armature> equipNode;
  if (engine::FileUtils::GetInstance().IsFileExist(equipFile))
    equipNode = anim::Armature::Create(equipFile, equipArmature);
  if (!equipNode) {
    engine::Log("Model::CreateHeroModel: no equipment armature %s in %s", equipArmature.c_str(),
                equipFile.c_str());
    return model;
  }
  std::shared_ptr<anim::Armature> heroNode = model->GetArmature();
  // The equipment takes the place of what this bone shows. Without the bone it becomes a child of
  // the body rather than of the model, so it is mirrored along with the body by SetFlip.
  std::shared_ptr<anim::Bone> bone = heroNode ? heroNode->GetBone("feidie") : nullptr;
  if (bone)
    bone->ChangeDisplay(equipNode);
  else
    model->GetSprite()->AddChild(equipNode, 1, "feidie");
  return model;
}

void Model::BuildBody() {
  // Unhooked before it is let go, so an old armature still held elsewhere cannot report a
  // movement's end to this model.
  if (armature_node_) armature_node_->SetMovementEventCallback(nullptr);
  armature_node_.reset();
  RemoveChildByTag(kBodyTag);
  engine::NodePtr body;
  if (!file_.empty()) {
    if (IsImageFile(file_)) {
      body = MakeImage(file_);
    } else if (!engine::FileUtils::GetInstance().IsFileExist(file_)) {
      engine::Log("Model: animation file %s is missing", file_.c_str());
    } else if (auto arm = anim::Armature::Create(file_, armature_)) {
      // The armature belongs to the model and keeps the callbacks, so a strong pointer in them
      // would form a cycle and the model would never be freed.
      std::weak_ptr<Model> self = std::static_pointer_cast<Model>(shared_from_this());
      arm->SetMovementEventCallback(
          [self](anim::Armature*, anim::MovementEventType type, const std::string& id) {
            auto model = self.lock();
            // An end that arrives for a movement already replaced by another is ignored.
            if (!model || type != anim::MovementEventType::Complete || id != model->anim_) return;
            // A skill without frame events still hits once, at its end: with three events there
            // are three hits and none here, with no event there is one. It is worked out now
            // because OnMovementComplete clears animPlaying_.
            const bool skillEnd =
                model->anim_ == kUseSkill && model->animPlaying_ && model->skillHits_ == 0;
            // Copied because the skill hit may start another movement and change anim_ before the
            // hook is told which one ended.
            const std::string ended = model->anim_;
            model->OnMovementComplete();
            if (skillEnd) model->OnSkillHit();
            model->RunEndHook(ended);
          });
      arm->SetFrameEventCallback([self](anim::Bone*, const std::string&,
                                        const std::string& movement, float) {
        auto model = self.lock();
        if (!model || movement != kUseSkill || model->anim_ != kUseSkill || !model->animPlaying_)
          return;
        ++model->skillHits_;
        model->OnSkillHit();
      });
      // The speed outlives the body, so a new armature takes over the one set earlier.
      arm->GetAnimation().SetSpeedScale(animSpeed_);
      armature_node_ = arm;
      body = arm;
    }
  }
  // An empty file name, a missing file or a failed load still leaves a node under kBodyTag.
  if (!body) {
    body = engine::Node::Create();
    body->SetName(armature_);
  }
  AddChild(body, 0, kBodyTag);
  anim_.clear();
  animPlaying_ = false;
  plainPending_ = false;
  if (flip_) body->SetScaleX(-std::fabs(body->GetScaleX()));
}

// Swaps the body in place. The background, other children, the owner and the end hook stay.
void Model::CreateModel(const std::string& file, const std::string& armature, bool pooled) {
  file_ = file;
  armature_ = armature;
  pooled_ = pooled;
  BuildBody();
}

void Model::RunAnim(const std::string& name, int blend, int loop) {
  if (armature_node_) {
    // Blend is divided by 60, so 30 gives 0.5; any negative value is passed on as -1.
    const float durationTo = blend < 0 ? -1.0f : static_cast<float>(blend) / 60.0f;
    // A movement the armature refuses changes nothing here, so the one before stays recorded.
    if (!armature_node_->GetAnimation().Play(name, durationTo, loop)) return;
  }
  anim_ = name;
  animPlaying_ = true;
  skillHits_ = 0;
  // Without an armature no Complete event will come, so the end is left to CompletePlainMovement.
  // With loop above 0 the movement has no end to wait for.
  plainPending_ = !armature_node_ && loop <= 0;
}

bool Model::CompletePlainMovement() {
  if (!plainPending_) return false;
  // Cleared before the hook runs, so that a movement the hook starts can set it again. A second
  // call without a new RunAnim returns false.
  plainPending_ = false;
  const bool skill = anim_ == kUseSkill && animPlaying_;
  const std::string ended = anim_;
  OnMovementComplete();
  if (skill) OnSkillHit();
  RunEndHook(ended);
  return true;
}

void Model::RunEndHook(const std::string& movement) {
  if (!endHook_) return;
  MovementEndHook hook = endHook_;  // a copy: the hook may replace itself
  hook(*this, movement);
}

// An ownerId_ of 0, as ResetForReuse leaves it, means that no tower is told.
void Model::OnSkillHit() {
  if (ownerId_ > 0) Tower::OnSkillAnimEvent(ownerId_);
}

void Model::SetHeld(bool held) {
  for (engine::Node* n : {static_cast<engine::Node*>(this), GetSprite().get()}) {
    if (!n) continue;
    if (held)
      n->Pause();
    else
      n->Resume();
  }
}

void Model::SetAnimSpeed(float scale) {
  animSpeed_ = scale;
  if (armature_node_) armature_node_->GetAnimation().SetSpeedScale(scale);
}

void Model::OnMovementComplete() { animPlaying_ = false; }

void Model::SetFlip(bool flip) {
  flip_ = flip;
  if (engine::NodePtr body = GetSprite()) {
    // Taking the absolute value first makes repeated calls harmless: a scale of 1.5 becomes -1.5
    // and stays so. Only the body is mirrored, not the background or the model's other children.
    const float sx = std::fabs(body->GetScaleX());
    body->SetScaleX(flip ? -sx : sx);
  }
}

void Model::AddBg(const std::string& image) {
  RemoveChildByTag(kBgTag);
  engine::NodePtr bg = MakeImage(image);
  // An image that cannot be loaded leaves an empty node, which still carries the name and the tag.
  if (!bg) bg = engine::Node::Create();
  bg->SetName(image);
  AddChild(bg, -1, kBgTag);
}

// While a skill plays this gives "UseSkill" instead of the armature's name, so the result is no
// stable key for the model.
std::string Model::GetArmatureName() const {
  if (animPlaying_ && anim_ == kUseSkill) return kUseSkill;
  return armature_;
}

void Model::SetRotation(float radiansCounterClockwise) {
  // The base class is given degrees of the opposite sign: a quarter turn, pi / 2, becomes -90.
  engine::Node::SetRotation(radiansCounterClockwise * -180.0f / 3.14159265358979f);
}

void Model::ClearHpNode() { RemoveChildByTag(kHpTag); }

void Model::ResetForReuse() {
  StopAllActions();
  UnscheduleAll();
  Resume();
  // Walks a copy of the list, because RemoveChild changes the original.
  for (const engine::NodePtr& child : std::vector<engine::NodePtr>(GetChildren()))
    if (child->GetTag() != kBodyTag) RemoveChild(child);
  SetPosition(0, 0);
  engine::Node::SetRotation(0);
  SetScale(1);
  SetVisible(true);
  SetOpacity(255);
  SetColor(engine::Color3B::White());
  SetFlip(false);
  anim_.clear();
  animPlaying_ = false;
  plainPending_ = false;
  skillHits_ = 0;
  ownerId_ = 0;
  // Hook, owner and movement name are cleared before the armature is stopped below, so an end
  // reported during the stop would reach nobody.
  endHook_ = nullptr;
  // Resume above covers only the model itself; this also resumes a body that was held.
  SetHeld(false);
  SetAnimSpeed(1);
  if (armature_node_) armature_node_->GetAnimation().Stop();
  if (engine::NodePtr body = GetSprite()) {
    body->StopAllActions();
    body->SetVisible(true);
  }
}

}  // namespace native
