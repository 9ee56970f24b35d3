// The script side of the battle's GameObject objects: the battle layer's callbacks for them.
#pragma once

void GameObject_OnLoad();
