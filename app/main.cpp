#include "engine/Log.h"

int main() {
  engine::Log("pinewold: starting");
  return 0;
}
