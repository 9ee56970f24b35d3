#include "Model.h"

#include "Main.h"

void Model_OnLvUpTip(GameObject* obj, float offset) {
  gamelog("Model_OnLvUpTip(#%d, %g)", obj ? obj->GetObjectId() : 0, static_cast<double>(offset));
}
