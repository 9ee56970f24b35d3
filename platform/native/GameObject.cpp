/*
 * Ties an object's logical state to the model that shows it. Position changes reach the model
 * through PlaceModel and hit points reach the bar through UpdateStatus. A buff's effect node hangs
 * under the model, while the buff keeps just a weak handle and the child tag, so either may
 * disappear first. Changes to a monster's place also raise a shared counter, by which results
 * worked out from monster positions are known to be stale.
 */
#include "native/GameObject.h"

#include "engine/Log.h"
#include "native/Callbacks.h"
#include "native/Effect.h"
#include "native/Model.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"

namespace native {

// An empty file name turns pooling off, whatever the caller asked for.
ModelPtr MakeObjectModel(const std::string& file, const std::string& armature, bool pooled) {
  return Model::Create(file, armature, pooled && !file.empty());
}

GameObject::GameObject(EGameObjectType kind, std::string typeName)
    : id_(ObjMgr::GetInstance().GetNextObjectId()), kind_(kind), typeName_(std::move(typeName)) {
  fortName_ = typeName_ == "Fort";
}

// A pooled model is handed back to the pool for reuse; another one is just detached from its
// parent.
GameObject::~GameObject() {
  if (!model_) return;
  if (model_->IsUseResPool())
    ResPool::GetInstance().Give(model_);
  else
    model_->RemoveFromParent(true);
}

GameObjectPtr GameObject::Create(EGameObjectType kind, const std::string& animFile,
                                 const std::string& armature, bool pooled) {
  if (kind != EGameObjectType::Object && kind != EGameObjectType::MonsterCreater) {
    engine::Log("GameObject::Create: kind %d is not a plain object kind", static_cast<int>(kind));
    return nullptr;
  }
  // A plain object has no type name of its own, so the armature name becomes its type name.
  auto obj = std::make_shared<GameObject>(kind, armature);
  obj->SetModel(MakeObjectModel(animFile, armature, pooled));
  NATIVE_CALLBACK(GameObject_OnInit, obj);
  return obj;
}

// Setting the same model again must change nothing, or the code below would detach it from the
// map. A replaced model loses its owner id and its parent; the new one gets the id and position,
// but adding it to a parent is left to the caller.
void GameObject::SetModel(ModelPtr model) {
  if (model_ == model) return;
  if (model_) {
    model_->SetOwnerId(0);
    model_->RemoveFromParent(true);
  }
  model_ = std::move(model);
  if (model_) model_->SetOwnerId(id_);
  PlaceModel();
}

void GameObject::PlaceModel() {
  if (model_) model_->SetPosition(GetPosition());
}

void GameObject::SetPosition(engine::Vec2 p) {
  // Inverse of GetPosition: with an offset of 30, a display y of 150 stores a logical y of 120.
  // The field is written directly, so an override of SetFixPosition does not run here.
  fixPos_ = {p.x, p.y - offsetY_};
  if (kind_ == EGameObjectType::Monster) NoteMonstersChanged();
  PlaceModel();
}

void GameObject::SetFixPosition(engine::Vec2 p) {
  fixPos_ = p;
  if (kind_ == EGameObjectType::Monster) NoteMonstersChanged();
  PlaceModel();
}

void GameObject::SetOffsetY(float dy) {
  offsetY_ = dy;
  // The logical position is unchanged, but the display position has moved, so cached monster
  // places expire here too.
  if (kind_ == EGameObjectType::Monster) NoteMonstersChanged();
  PlaceModel();
}

void GameObject::SetZOrder(int z) {
  zOrder_ = z;
  // The order is stored in either case; a model without a parent has no siblings to be sorted
  // among.
  if (model_ && model_->GetParent()) model_->SetLocalZOrder(z);
}

// SetHP and SetMaxHP do not touch the bar, so the caller runs this after changing them. 30 of 120
// hit points give 25 percent.
void GameObject::UpdateStatus() {
  if (!model_) return;
  engine::NodePtr bar = model_->GetChildByTag(Model::kHpTag);
  if (!bar) return;
  float percent = maxHp_ > 0 ? static_cast<float>(hp_ / maxHp_ * 100.0) : 0.0f;
  // Written as a negation so that NaN, which fails every comparison, also becomes 0.
  if (!(percent >= 0)) percent = 0;
  if (percent > 100) percent = 100;
  if (auto& fn = GetCallbacks().SetHpBarPercent) fn(*bar, percent);
}

double GameObject::GetExtraArg(int index) const {
  if (index < 0 || index >= kSlotCount) return 0;
  return extra_[static_cast<size_t>(index)];
}

void GameObject::SetExtraArg(int index, double value) {
  if (index < 0 || index >= kSlotCount) {
    engine::Log("GameObject %d: no script slot %d", id_, index);
    return;
  }
  extra_[static_cast<size_t>(index)] = value;
}

void GameObject::AddBuffScript(int type, double value, double life, int conflictId, int priority,
                               int stack, const std::string& towerType, int bulletObjectId,
                               const std::string& effectName, int casterId, double ticker,
                               double executeTime, double addPower) {
  Buff b;
  b.type = type;
  b.value = value;
  b.life = life;
  b.conflictId = conflictId;
  b.priority = priority;
  b.stack = stack;
  b.towerType = towerType;
  b.bulletObjectId = bulletObjectId;
  b.effectName = effectName;
  b.casterId = casterId;
  b.ticker = ticker;
  b.executeTime = executeTime;
  b.addPower = addPower;
  AddBuff(b);
}

void GameObject::AddBuff(const Buff& buff) {
  Buff b = buff;
  // A copied buff may carry the tag and node of an effect on another object; this one starts
  // without either.
  b.effectTag = -1;
  b.effectNode.reset();
  if (!b.effectName.empty() && model_) {
    if (EffectPtr eft = Effect::Create(b.effectName)) {
      // Takes the lowest free tag, so two buffs with effects on one model never share a tag and
      // each can be found by its own.
      for (int tag = static_cast<int>(EModelTag::EftStart);
           tag <= static_cast<int>(EModelTag::EftEnd); ++tag) {
        if (!model_->GetChildByTag(tag)) {
          model_->AddChild(eft, 2, tag);
          b.effectTag = tag;
          b.effectNode = eft;
          break;
        }
      }
      // The buff is still added, only without a visible effect; the unattached node is freed when
      // eft goes out of scope.
      if (b.effectTag < 0) engine::Log("GameObject %d: no free effect tag for a buff", id_);
    }
  }
  buffs_.push_back(std::move(b));
}

void GameObject::RemoveBuffAt(int index) {
  if (index < 0 || static_cast<size_t>(index) >= buffs_.size()) return;
  // The handle is taken before the erase destroys the buff that holds it. The node is detached
  // last, when the list is already consistent.
  std::shared_ptr<engine::Node> eft = buffs_[static_cast<size_t>(index)].effectNode.lock();
  buffs_.erase(buffs_.begin() + index);
  if (eft) eft->RemoveFromParent(true);
}

void GameObject::RemoveBuffByTypeAndValue(int type, int count) {
  // The index stays put after a removal, because the next buff has moved into its place. Types 1,
  // 2, 1, 1 with type 1 and count 2 leave 2, 1.
  for (int i = 0; i < static_cast<int>(buffs_.size()) && count > 0;) {
    if (buffs_[static_cast<size_t>(i)].type == type) {
      RemoveBuffAt(i);
      --count;
    } else {
      ++i;
    }
  }
}

void GameObject::RemoveBuffsByCaster(int casterId) {
  // Runs backwards, so a removal shifts only entries already checked.
  for (int i = static_cast<int>(buffs_.size()) - 1; i >= 0; --i)
    if (buffs_[static_cast<size_t>(i)].casterId == casterId) RemoveBuffAt(i);
}

// The pointer leads into the vector: adding or removing a buff may invalidate it, so it should not
// be kept.
const Buff* GameObject::GetBuffByIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= buffs_.size()) return nullptr;
  return &buffs_[static_cast<size_t>(index)];
}

void GameObject::ClearBuffs() {
  while (!buffs_.empty()) RemoveBuffAt(static_cast<int>(buffs_.size()) - 1);
}

int GameObject::GetEffectTagByName(const std::string& name) const {
  for (const Buff& b : buffs_) {
    if (b.effectTag < 0 || b.effectName != name) continue;
    std::shared_ptr<engine::Node> eft = b.effectNode.lock();
    // An effect may have ended by itself or still hang on a replaced model; its stored tag then
    // means nothing on the current model, and the search goes on to the next buff of that name.
    if (eft && model_ && eft->GetParent() == model_.get()) return b.effectTag;
  }
  return -1;
}

}  // namespace native
