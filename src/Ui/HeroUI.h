// The partner list (its screen is not built yet: opening it writes a log line).
#pragma once

// Opens the partner list.
void OpenHeroUI();
