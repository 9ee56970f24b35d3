// A button that carries a payload: the build menu keeps the button's tower, place and price in
// it; the campaign, shop and hero screens the item that the button stands for.
#pragma once

#include <any>
#include <memory>

#include "ui/Button.h"

class ButtonExten;
using ButtonExtenPtr = std::shared_ptr<ButtonExten>;

class ButtonExten : public ui::Button {
 public:
  const char* TypeName() const override { return "ButtonExten"; }

  // A new payload button with nothing else set (Util::CreateButton gives it images, a handler
  // and the pop-in).
  static ButtonExtenPtr CreateButtonExten();

  // The payload: nothing at first. Read it back with std::any_cast to the type that was set.
  const std::any& GetProp() const { return m_Prop; }
  void SetProp(std::any value) { m_Prop = std::move(value); }
  bool HasGrayFlag() const { return m_GrayFlag; }
  void SetGrayFlag(bool flag) { m_GrayFlag = flag; }

  std::any m_Prop;
  bool m_GrayFlag = false;
};

void ButtonExten_OnLoad();
