// The script side of the battle's MonsterCreater objects: the battle layer's callbacks for them.
#pragma once

void MonsterCreater_OnLoad();
