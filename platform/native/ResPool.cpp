/*
 * Keeps idle models in one list per file and armature; Take pops the model given back last.
 */
#include "native/ResPool.h"

namespace native {

ResPool& ResPool::GetInstance() {
  // Never destroyed: objects freed during static destruction may still give models back.
  static ResPool* instance = new ResPool();
  return *instance;
}

ModelPtr ResPool::Take(const std::string& file, const std::string& armature) {
  auto it = free_.find({file, armature});
  if (it == free_.end() || it->second.empty()) return nullptr;
  ModelPtr model = std::move(it->second.back());
  it->second.pop_back();
  return model;
}

void ResPool::Give(const ModelPtr& model) {
  if (!model || !model->IsUseResPool()) return;
  // Detached before the size check, so a model that a full list turns away still leaves its
  // parent.
  model->RemoveFromParent(true);
  auto& list = free_[{model->GetFileName(), model->GetBaseArmatureName()}];
  if (list.size() >= kMaxPerKey) return;
  // Stored twice, one model would be handed out by two Take calls.
  for (const ModelPtr& m : list)
    if (m == model) return;
  model->ResetForReuse();
  list.push_back(model);
}

void ResPool::ClearAll() { free_.clear(); }

size_t ResPool::Count() const {
  size_t n = 0;
  for (const auto& [key, list] : free_) n += list.size();
  return n;
}

}  // namespace native
