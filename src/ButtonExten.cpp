/*
 * Creates payload buttons through the engine's factory; loading does nothing.
 */
#include "ButtonExten.h"

ButtonExtenPtr ButtonExten::CreateButtonExten() { return engine::Make<ButtonExten>(); }

void ButtonExten_OnLoad() {}
