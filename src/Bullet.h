// The script side of the battle's Bullet objects: the battle layer's callbacks for them.
#pragma once

void Bullet_OnLoad();
