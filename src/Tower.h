// The script side of the battle's Tower objects: the battle layer's callbacks for them.
#pragma once

void Tower_OnLoad();
