// A platform header that reaches into the game.
#pragma once
#include "engine/Node.h"
#include "GameScene.h"
