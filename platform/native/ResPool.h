// The pool of reusable models, keyed by animation file and armature. A pooled model goes back to
// the pool when the object that held it is freed; Model::Create(..., true) takes it out again.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "native/Model.h"

namespace native {

class ResPool {
 public:
  static ResPool& GetInstance();

  // A free model of that file and armature, or null.
  ModelPtr Take(const std::string& file, const std::string& armature);
  // Detaches the model from its parent, resets it and keeps it for reuse.
  void Give(const ModelPtr& model);
  // Empties the pool.
  void ClearAll();
  size_t Count() const;

  static constexpr size_t kMaxPerKey = 64;

 private:
  ResPool() = default;
  std::map<std::pair<std::string, std::string>, std::vector<ModelPtr>> free_;
};

}  // namespace native
