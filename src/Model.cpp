#include "Model.h"

void Model_OnLvUpTip(GameObject* obj, float offset) {
  (void)obj;
  (void)offset;
}
