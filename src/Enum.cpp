/*
 * Supplies the empty load hook that the enumeration module declares.
 */
#include "Enum.h"

void Enum_OnLoad() {}
