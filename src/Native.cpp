#include "Native.h"

#include "Main.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "native/GsMgr.h"
#include "native/ObjMgr.h"
#include "native/ResPool.h"
#include "ui/Button.h"

GameScene* GsMgr::GetGameScene() { return native::GsMgr::GetGameScene().get(); }

bool GsMgr::CreateLevel(int chapterId, int levelId, int goal) {
  gamelog("GsMgr::CreateLevel(%d, %d, %d)", chapterId, levelId, goal);
  return native::GsMgr::CreateLevel(chapterId, levelId, goal);
}

ObjMgr& ObjMgr::GetInstance() {
  static ObjMgr m;
  return m;
}

GameObject* ObjMgr::GetObject(int id) const {
  if (id <= 0) return nullptr;
  return native::ObjMgr::GetInstance().GetObject(id).get();
}
int ObjMgr::GetNextObjectId() const { return native::ObjMgr::GetInstance().GetNextObjectId(); }
void ObjMgr::OnPause(bool pause) { native::ObjMgr::GetInstance().OnPause(pause); }
bool ObjMgr::IsPaused() const { return native::ObjMgr::GetInstance().IsPaused(); }
void ObjMgr::OnSpeedUp(bool on) { native::ObjMgr::GetInstance().OnSpeedUp(on); }
bool ObjMgr::IsSpeedUp() const { return native::ObjMgr::GetInstance().IsSpeedUp(); }
void ObjMgr::Reset() {
  native::ObjMgr::GetInstance().OnPause(false);
  native::ObjMgr::GetInstance().OnSpeedUp(false);
  native::ObjMgr::GetInstance().Clear();
}

ResPool& ResPool::GetInstance() {
  static ResPool p;
  return p;
}

void ResPool::ClearAll() {
  native::ResPool::GetInstance().ClearAll();
  ++clears_;
}

namespace Util {
void SetSpriteGray(engine::Node* node, bool gray) {
  if (!node) return;
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->SetGray(gray);
  for (const auto& c : node->GetChildren()) SetSpriteGray(c.get(), gray);
}

void SetUIButtonDiableWithGray(ui::Button* button) {
  if (!button) return;
  button->SetBright(false);
  button->SetEnabled(false);
  button->SetColor(engine::Color3B(128, 128, 128));
}

engine::LabelPtr createWithFontDefinition(const std::string& text, float size,
                                          engine::Color3B colour, bool outline, float outlineSize,
                                          engine::Color3B outlineColour) {
  auto label = engine::Label::Create(text, kDefaultFont, size);
  if (!label) return nullptr;
  label->SetTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
  if (outline && outlineSize > 0) label->EnableOutline(outlineColour, outlineSize);
  return label;
}
}  // namespace Util

bool IsDebug() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

void SchedulerSetPause(bool pause) {
  engine::Director::GetInstance().GetScheduler().SetBattlePause(pause);
}

namespace {
struct ScriptFuncs {
  std::unordered_map<int, std::function<void()>> fns;
  int next = 1;
};
ScriptFuncs& Funcs() {
  static ScriptFuncs f;
  return f;
}
}  // namespace

int GetScriptFuncId(std::function<void()> fn) {
  if (!fn) return 0;
  ScriptFuncs& f = Funcs();
  int id = f.next++;
  if (f.next <= 0) f.next = 1;  // wrapped around: ids stay above 0
  f.fns[id] = std::move(fn);
  return id;
}

bool CallScriptFunc(int id) {
  auto it = Funcs().fns.find(id);
  if (it == Funcs().fns.end()) return false;
  std::function<void()> fn = it->second;  // the callback may release itself
  fn();
  return true;
}

void ReleaseScriptFunc(int id) { Funcs().fns.erase(id); }

void ClearScriptFuncs() {
  Funcs().fns.clear();
  Funcs().next = 1;
}
