// Automation scripts on a small menu with a popup: taps, touches, drags, holds and keys through
// the director's input, expectations, screenshots, dumps, and the messages of failing lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ChapterConfig.h"
#include "Enum.h"
#include "Hud.h"
#include "Main.h"
#include "Record.h"
#include "automation/ScriptRunner.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelBMFont.h"
#include "native/KeyedFileStore.h"
#include "support/UiDriver.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"
#include "ui/Ui.h"
#if PW_AUTOMATION_HAS_RENDER
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "automation/WindowFrontend.h"
#include "render/Window.h"
#endif

namespace {

using automation::ScriptRunner;
using engine::Director;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Png {
  int width = 0, height = 0;
};

// Width and height from a PNG's header; 0 x 0 when the file is not a PNG.
Png PngSize(const std::string& path) {
  const std::string b = ReadAll(path);
  if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
    return {};
  auto be32 = [&](size_t i) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(b[i + k]);
    return static_cast<int>(v);
  };
  return {be32(16), be32(20)};
}

// The colour of pixel (x, y from the top) of a PNG as 0xRRGGBB; -1 when it cannot be read.
long PixelAt(const std::string& path, int x, int y) {
#if PW_AUTOMATION_HAS_RENDER
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return -1;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) return -1;
  long rgb = -1;
  if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    rgb = (static_cast<long>(p[0]) << 16) | (static_cast<long>(p[1]) << 8) | p[2];
  }
  SDL_FreeSurface(s);
  return rgb;
#else
  (void)path, (void)x, (void)y;
  return -1;
#endif
}

class ScriptTest : public pwtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/automation");
    menu = pwtest::ShowLayout("ui/menu.json");
    ASSERT_TRUE(menu);
    auto open = ui::As<ui::Button>(ui::FindNodeByPath(menu, "Center/Button_Open"));
    ASSERT_TRUE(open);
    open->AddTouchEventListener([this](ui::Widget*, ui::TouchEventType type) {
      const uint64_t frame = Director::GetInstance().GetFrameCount();
      if (type == ui::TouchEventType::Began) beganAt = frame;
      if (type == ui::TouchEventType::Ended) {
        endedAt = frame;
        OpenPopup();
      }
    });

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    out = (std::filesystem::path(::testing::TempDir()) / "pw_automation" / info->name()).string();
    std::filesystem::remove_all(out);
  }

  // The popup closes on its button and on the back key.
  void OpenPopup() {
    if (scene->GetChildByName("Popup")) return;
    ui::WidgetPtr popup = ui::LoadLayout("ui/popup.json");
    ASSERT_TRUE(popup);
    scene->AddChild(popup, 10);
    std::weak_ptr<ui::Widget> weak = popup;
    auto close = [weak] {
      if (auto p = weak.lock()) p->RemoveFromParent();
    };
    ui::FindByPath(popup, "Center/Button_Close")
        ->AddTouchEventListener([close](ui::Widget*, ui::TouchEventType type) {
          if (type == ui::TouchEventType::Ended) close();
        });
    auto keys = std::make_shared<engine::KeyListener>();
    keys->onKeyPressed = [close](engine::KeyCode k) {
      if (k == engine::KeyCode::Escape) close();
    };
    Director::GetInstance().GetEventDispatcher().AddKeyListener(keys, popup);
  }

  bool PopupOpen() const { return scene->GetChildByName("Popup") != nullptr; }

  // Loads and runs a script given as text; the exit code.
  int Run(const std::string& text) {
    runner.SetOutputDir(out);
    runner.LoadText(text, "t.txt");
    return runner.RunHeadless();
  }

  ui::WidgetPtr menu;
  ScriptRunner runner;
  std::string out;
  uint64_t beganAt = 0, endedAt = 0;
};

TEST_F(ScriptTest, ScriptFileOpensChecksPhotographsAndClosesThePopup) {
  runner.SetOutputDir(out);
  ASSERT_TRUE(runner.LoadFile(PW_TEST_DATA "/automation/open_popup.txt")) << runner.GetError();
  EXPECT_EQ(runner.GetCommands().size(), 11u);
  ASSERT_EQ(runner.RunHeadless(), 0) << runner.GetError();
  EXPECT_EQ(runner.GetError(), "");
  EXPECT_FALSE(PopupOpen());
  // The tap went down on one frame and up on the next.
  EXPECT_EQ(endedAt, beganAt + 1);

  const std::string popupShot = out + "/shots/popup.png";
  const std::string menuShot = out + "/menu.png";
  for (const std::string& shot : {popupShot, menuShot}) {
    const Png size = PngSize(shot);
    EXPECT_EQ(size.width, 960) << shot;
    EXPECT_EQ(size.height, 640) << shot;
  }
#if PW_AUTOMATION_HAS_RENDER
  // World (300, 180) lies on the popup's panel, over the menu's background once it is gone.
  EXPECT_EQ(PixelAt(popupShot, 300, 640 - 180), 0xF0C030);
  EXPECT_EQ(PixelAt(menuShot, 300, 640 - 180), 0x203040);
#endif

  const auto tree = nlohmann::json::parse(ReadAll(out + "/tree.json"), nullptr, false);
  ASSERT_FALSE(tree.is_discarded());
  EXPECT_EQ(tree.value("kind", ""), "Scene");
  std::vector<std::string> layers;
  for (const auto& c : tree["children"]) layers.push_back(c.value("name", ""));
  EXPECT_EQ(layers, std::vector<std::string>{"Menu"});
}

TEST_F(ScriptTest, FindsTopmostLayerFirstPrefersVisibleAndAnchorsDeepPaths) {
  using automation::FindInRunningScene;
  EXPECT_EQ(FindInRunningScene("Center")->GetParent(), menu.get());
  OpenPopup();
  const auto popup = scene->GetChildByName("Popup");
  EXPECT_EQ(FindInRunningScene("Center")->GetParent(), popup.get());
  EXPECT_EQ(FindInRunningScene("/Center//Button_Close/"),
            ui::FindNodeByPath(popup, "Center/Button_Close"));
  EXPECT_EQ(FindInRunningScene("Popup/Center"), FindInRunningScene("Center"));
  // Beneath a hidden popup the menu's widget is the one a player sees.
  popup->SetVisible(false);
  EXPECT_EQ(FindInRunningScene("Center")->GetParent(), menu.get());

  // A first name deeper than the layer's children anchors the rest of the path.
  const auto deep = ui::FindNodeByPath(menu, "Frame/Box/Label_Deep");
  ASSERT_TRUE(deep);
  EXPECT_EQ(FindInRunningScene("Box/Label_Deep"), deep);
  EXPECT_EQ(FindInRunningScene("Label_Deep"), deep);
  // Children of a scroll view are reached through it.
  EXPECT_TRUE(FindInRunningScene("List/Item_Top"));
  // Only hidden matches: the hidden one is still found (and reported as not visible).
  const auto secret = FindInRunningScene("Label_Secret");
  ASSERT_TRUE(secret);
  EXPECT_FALSE(secret->IsVisibleInTree());
  for (const char* none : {"", "/", "Box/Nope", "Nope", "Label_Deep/Box"})
    EXPECT_FALSE(FindInRunningScene(none)) << none;
}

TEST_F(ScriptTest, TextIsShownOnlyWhenVisible) {
  using automation::IsTextShown;
  EXPECT_TRUE(IsTextShown("Main menu"));
  EXPECT_TRUE(IsTextShown("menu"));  // part of a text
  EXPECT_TRUE(IsTextShown("Open"));  // a button's title
  EXPECT_TRUE(IsTextShown("Top item"));
  EXPECT_FALSE(IsTextShown("Secret words"));  // under a hidden widget
  EXPECT_FALSE(IsTextShown(""));
  EXPECT_FALSE(IsTextShown("Hello from the popup"));
  OpenPopup();
  EXPECT_TRUE(IsTextShown("Hello from the popup"));
}

TEST_F(ScriptTest, FailingLinesEndTheRunWithTheirLineNamed) {
  struct Case {
    const char* script;
    const char* message;
    bool popupOpened;  // whether the lines before the failing one ran
  };
  const Case cases[] = {
      {"tap Center/Button_Open\nwait 0.1\n\n# a comment\nexpect Center/Button_Start\n",
       "t.txt:5: expect Center/Button_Start: not found", true},
      {"expect Label_Secret", "t.txt:1: expect Label_Secret: not visible", false},
      {"tap Center/Button_Open\nexpect-text Secret words\n",
       "t.txt:2: expect-text Secret words: not shown", true},
      {"tap Button_Missing", "t.txt:1: tap Button_Missing: not found", false},
      {"tap Label_Secret", "t.txt:1: tap Label_Secret: not visible", false},
      {"screenshot .", "t.txt:1: screenshot .: cannot write", false},
      // Checked before anything runs: the tap on line 1 never happens.
      {"tap Center/Button_Open\ntapp Center/Button_Open\n", "t.txt:2: unknown command 'tapp'",
       false},
      {"tap Center/Button_Open\r\n  Wait 1\r\n", "t.txt:2: unknown command 'Wait'", false},
      {"wait -1", "t.txt:1: wait: expected 'wait SECONDS' with SECONDS from 0 to 3600", false},
      {"wait 1 2", "t.txt:1: wait: expected 'wait SECONDS'", false},
      {"wait 4000", "t.txt:1: wait: expected", false},
      {"touch 10", "t.txt:1: touch: expected 'touch X Y'", false},
      {"touch 10 1e", "t.txt:1: touch: expected 'touch X Y'", false},
      {"drag 1 2 3 4 nan", "t.txt:1: drag: expected 'drag X1 Y1 X2 Y2 SECONDS'", false},
      {"press 1 2", "t.txt:1: press: expected 'press X Y SECONDS'", false},
      {"key home", "t.txt:1: key: expected 'key NAME' with NAME one of back", false},
      {"key", "t.txt:1: key: expected 'key NAME'", false},
      {"tap", "t.txt:1: tap: expected 'tap PATH'", false},
      {"expect-text   ", "t.txt:1: expect-text: expected 'expect-text TEXT'", false},
      {"dump", "t.txt:1: dump: expected 'dump FILE'", false},
      {"quit now", "t.txt:1: quit: expected 'quit'", false},
      {"set honey 5", "t.txt:1: set: expected 'set cookies N' with N from 0 to 1000000000", false},
      {"set cookies -1", "t.txt:1: set: expected 'set cookies N'", false},
      {"set cookies 1000000001", "t.txt:1: set: expected 'set cookies N'", false},
      {"set cookies 12x", "t.txt:1: set: expected 'set cookies N'", false},
      {"set won 9", "t.txt:1: set: expected 'set won N' with N from 0 to 8", false},
      {"set won -1", "t.txt:1: set: expected 'set won N'", false},
      {"set edition g_ShowNoSuchGift 1",
       "t.txt:1: set edition: no edition switch 'g_ShowNoSuchGift' (one of g_UseSdkExitUI,", false},
      {"set edition g_ShowAGift yes", "t.txt:1: set: expected 'set edition NAME 0|1'", false},
      {"set edition g_ShowAGift", "t.txt:1: set: expected 'set edition NAME 0|1'", false},
      {"show", "t.txt:1: show: expected 'show PATH'", false},
      {"show Button_Missing", "t.txt:1: show Button_Missing: not found", false},
      {"play now", "t.txt:1: play: expected 'play'", false},
      {"play", "t.txt:1: play: the battle did not end (the battle did not start)", false},
      {"check-screen now", "t.txt:1: check-screen: expected 'check-screen'", false},
      {"allow-overlap Button_Open", "t.txt:1: allow-overlap: expected 'allow-overlap NAME1 NAME2'",
       false},
      {"expect-record honey 1", "t.txt:1: expect-record: expected 'expect-record KEY N'", false},
      {"expect-record cards -1", "t.txt:1: expect-record: expected 'expect-record KEY N'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    if (auto p = scene->GetChildByName("Popup")) p->RemoveFromParent();
    engine::ClearCapturedLog();
    EXPECT_EQ(Run(c.script), 1);
    EXPECT_EQ(runner.GetError().rfind(c.message, 0), 0u) << runner.GetError();
    EXPECT_TRUE(engine::LogContains(c.message));
    EXPECT_EQ(PopupOpen(), c.popupOpened);
  }
}

// The screen check on the menu: controls or texts of one layer over each other and a text off the
// screen are faults, named by their paths; the allow-list, other layers, what a clipping parent
// cuts away and hidden nodes are not.
TEST_F(ScriptTest, CheckScreenFindsOverlapsAndOffScreenNodes) {
  // The fixture's deep label stands half off the bottom-left corner.
  EXPECT_EQ(Run("check-screen\n"), 1);
  EXPECT_EQ(runner.GetError(),
            "t.txt:1: check-screen: 1 faults\n  off screen: Menu/Frame/Box/Label_Deep 'Deep text' "
            "(-45, 630)-(45, 650)");
  auto deep = ui::FindNodeByPath(menu, "Frame/Box/Label_Deep");
  ASSERT_TRUE(deep);
  deep->SetVisible(false);
  ASSERT_EQ(Run("check-screen\n"), 0) << runner.GetError();
  auto put = [&](const engine::NodePtr& parent, const engine::NodePtr& node, engine::Vec2 at,
                 const std::string& name) {
    node->SetName(name);
    node->SetPosition(at);
    parent->AddChild(node);
    return node;
  };
  // A button on the open button, in the same layer.
  auto other = ui::Button::Create();
  other->SetContentSize({100, 40});
  other->SetTouchEnabled(true);
  put(menu, other, {480, 200}, "Button_Other");
  EXPECT_EQ(Run("check-screen\n"), 1);
  // It hides the open button's title as well.
  EXPECT_NE(runner.GetError().find("t.txt:1: check-screen: 2 faults"), std::string::npos);
  EXPECT_NE(runner.GetError().find("text under an image: Menu/Center/Button_Open 'Open'"),
            std::string::npos);
  EXPECT_NE(runner.GetError().find("control overlap: Menu/Center/Button_Open"), std::string::npos)
      << runner.GetError();
  EXPECT_NE(runner.GetError().find("Menu/Button_Other"), std::string::npos);
  EXPECT_EQ(Run("allow-overlap Button_Other Button_Open\ncheck-screen\n"), 0);
  // The allow-list holds for one run.
  EXPECT_EQ(Run("check-screen\n"), 1);
  other->SetVisible(false);

  // A text on the title, a text beyond the right edge.
  auto title = ui::FindNodeByPath(menu, "Label_Title");
  ASSERT_TRUE(title);
  auto twin = put(menu, ui::Text::Create("Main menu", "", 32), title->GetPosition(), "Label_Twin");
  auto far = put(menu, engine::Label::Create("far away", "", 24), {1000, 300}, "Label_Far");
  EXPECT_EQ(Run("check-screen\n"), 1);
  EXPECT_NE(runner.GetError().find("text overlap: Menu/Label_Title 'Main menu'"), std::string::npos)
      << runner.GetError();
  EXPECT_NE(runner.GetError().find("off screen: Menu/Label_Far 'far away'"), std::string::npos);
  twin->SetVisible(false);

  // Under a clipping parent only what it shows counts.
  auto clip = ui::Layout::Create();
  clip->SetContentSize({960, 640});
  clip->SetClippingEnabled(true);
  put(menu, clip, {0, 0}, "Panel_Clip");
  far->RemoveFromParent();
  put(clip, far, {1000, 300}, "Label_Far");
  // Another layer (the popup) may lie over the menu's controls.
  OpenPopup();
  EXPECT_EQ(Run("check-screen\n"), 0) << runner.GetError();

  // What the popup shows stays on its panel, its largest image: a text wholly, a button with its
  // centre.
  auto popup = engine::Node::Create();
  popup->SetName("Shop");
  scene->AddChild(popup, ESceneTag::TipUI, ESceneTag::TipUI);
  auto panel = ui::ImageView::Create();
  panel->SetAnchorPoint({0, 0});
  panel->SetContentSize({400, 300});
  put(popup, panel, {280, 170}, "Image_Bg");
  auto on = engine::Label::Create("on the panel", "", 24);
  auto off = engine::Label::Create("past its edge", "", 24);
  for (const auto& l : {on, off}) l->SetTextColor({90, 56, 7, 255});
  put(popup, on, {480, 320}, "Label_On");
  put(popup, off, {660, 320}, "Label_Off");
  auto corner = ui::Button::Create();
  corner->SetContentSize({60, 60});
  put(popup, corner, {700, 480}, "Button_Close");
  EXPECT_EQ(Run("check-screen\n"), 1);
  EXPECT_NE(
      runner.GetError().find("off its panel (280, 170)-(680, 470): Shop/Label_Off 'past its edge'"),
      std::string::npos)
      << runner.GetError();
  EXPECT_NE(runner.GetError().find("off its panel (280, 170)-(680, 470): Shop/Button_Close button"),
            std::string::npos);
  EXPECT_EQ(Run("allow-overlap Label_Off Label_Off\nallow-overlap Button_Close Button_Close\n"
                "check-screen\n"),
            0)
      << runner.GetError();
  // A light text without an outline straight on the panel cannot be read; on a card it can.
  off->SetVisible(false);
  corner->SetVisible(false);
  auto white = engine::Label::Create("white words", "", 24);
  white->SetTextColor({255, 255, 255, 255});
  put(popup, white, {480, 250}, "Label_White");
  EXPECT_EQ(Run("check-screen\n"), 1);
  EXPECT_NE(runner.GetError().find("light text on the panel: Shop/Label_White 'white words'"),
            std::string::npos)
      << runner.GetError();
  auto card = ui::ImageView::Create();
  card->SetContentSize({200, 60});
  card->SetPosition(480, 250);
  popup->AddChild(card);
  white->SetLocalZOrder(1);
  EXPECT_EQ(Run("check-screen\n"), 0) << runner.GetError();

  // A full-screen layer on a panel of a third of the screen or more (a result screen) is read
  // the same way, a bitmap-font text by its tint; one on a smaller image (a HUD's bar) is not.
  card->SetVisible(false);
  popup->RemoveFromParent();
  scene->AddChild(popup, ESceneTag::UI, ESceneTag::UI);
  EXPECT_EQ(Run("check-screen\n"), 0) << runner.GetError();
  panel->SetContentSize({640, 420});
  EXPECT_EQ(Run("check-screen\n"), 1);
  EXPECT_NE(runner.GetError().find("light text on the panel: Shop/Label_White 'white words'"),
            std::string::npos)
      << runner.GetError();
  white->SetTextColor({90, 56, 7, 255});
  EXPECT_EQ(Run("check-screen\n"), 0) << runner.GetError();
  engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/drawables");
  auto count = engine::LabelBMFont::Create("12", "fonts/digits.fnt");
  engine::FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/automation");
  ASSERT_TRUE(count);
  put(popup, count, {480, 400}, "Count");
  EXPECT_EQ(Run("check-screen\n"), 1);
  EXPECT_NE(runner.GetError().find("light text on the panel: Shop/Count '12'"), std::string::npos)
      << runner.GetError();
  count->SetColor({90, 56, 7});
  EXPECT_EQ(Run("check-screen\n"), 0) << runner.GetError();
}

// The set-up step puts the cookie balance at the number given, up or down.
TEST_F(ScriptTest, SetCookiesHoldsTheBalance) {
  native::Util::ClearMemoryStore();
  native::Util::UseMemoryStore(true);
  Record::GetInstance().Init();
  EXPECT_EQ(Run("set cookies 9800\n"), 0);
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::Diamond), 9800);
  EXPECT_EQ(Run("set cookies 1\n"), 0);
  EXPECT_EQ(Record::GetInstance().GetData(ESaveNumType::Diamond), 1);
  EXPECT_TRUE(engine::LogContains("t.txt:1: set-up: cookies 1"));
  // expect-record reads the same balance.
  EXPECT_EQ(Run("expect-record cookies 1\n"), 0);
  EXPECT_EQ(Run("expect-record cookies 2\n"), 1);
  EXPECT_EQ(runner.GetError(), "t.txt:1: expect-record cookies 2: the record holds 1");
  Record::GetInstance().Init();
  native::Util::UseMemoryStore(false);
  native::Util::ClearMemoryStore();
}

// The set-up step wins every level of the first chapters at every goal and opens the next one.
TEST_F(ScriptTest, SetWonOpensTheChaptersAfterIt) {
  native::Util::ClearMemoryStore();
  native::Util::UseMemoryStore(true);
  Record& record = Record::GetInstance();
  record.Init();
  EXPECT_EQ(Run("set won 2\n"), 0) << runner.GetError();
  for (int chapter : {1, 2}) {
    EXPECT_EQ(record.GetStarOfChapter(chapter), record.GetTotalStarOfChapter(chapter));
    EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(chapter)), EChapterOpenState::Open);
  }
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(3)), EChapterOpenState::Open);
  EXPECT_EQ(record.GetStarOfChapter(3), 0);
  EXPECT_EQ(ChooseLevelUI_GetChapterOpenState(*g_Chapters.Get(4)),
            EChapterOpenState::PrevNotPassed);
  // Saved: a fresh read of the record keeps the wins.
  record.Init();
  record.Load();
  EXPECT_TRUE(record.IsChapterPass(2));
  record.Init();
  native::Util::UseMemoryStore(false);
  native::Util::ClearMemoryStore();
}

// The edition switches are set by name; a hidden widget is shown for a tap to reach it.
TEST_F(ScriptTest, SetEditionAndShowPrepareTheScreens) {
  const bool was = g_ShowRequestBtn;
  EXPECT_EQ(Run("set edition g_ShowRequestBtn 1\n"), 0) << runner.GetError();
  EXPECT_TRUE(g_ShowRequestBtn);
  EXPECT_TRUE(engine::LogContains("t.txt:1: set-up: edition switch g_ShowRequestBtn on"));
  EXPECT_EQ(Run("set edition g_ShowRequestBtn 0\n"), 0);
  EXPECT_FALSE(g_ShowRequestBtn);
  g_ShowRequestBtn = was;
  for (std::string_view name : Main_EditionSwitchNames())
    EXPECT_TRUE(Main_EditionSwitch(name, g_Globals));

  // The secret label stands under a hidden parent: shown alone it stays hidden; with its parent
  // shown it can be expected.
  EXPECT_EQ(Run("show Label_Secret\n"), 1);
  EXPECT_EQ(runner.GetError(), "t.txt:1: show Label_Secret: an ancestor is hidden");
  EXPECT_EQ(Run("show Hidden\nexpect Label_Secret\n"), 0) << runner.GetError();
  automation::FindInRunningScene("Hidden")->SetVisible(false);
}

TEST_F(ScriptTest, QuitStopsAndTheEndOfTheGameStopsTheRest) {
  EXPECT_EQ(Run("# nothing but a comment\n\n"), 0);
  EXPECT_EQ(Run("quit\nexpect Nope\n"), 0);
  EXPECT_EQ(Run("\xEF\xBB\xBFquit\n"), 0);  // a byte-order mark before the first command
  Director::GetInstance().End();
  EXPECT_EQ(Run("quit"), 0);
  EXPECT_EQ(Run("wait 0.1\nquit\n"), 1);
  EXPECT_EQ(runner.GetError(), "t.txt:1: wait 0.1: the game has ended");
}

TEST_F(ScriptTest, WaitAdvancesTheDirectorByWholeFrames) {
  const uint64_t start = Director::GetInstance().GetFrameCount();
  const double startTime = Director::GetInstance().GetTotalTime();
  ASSERT_EQ(Run("wait 0.5\nwait 0\nwait 0.01\n"), 0) << runner.GetError();
  EXPECT_EQ(Director::GetInstance().GetFrameCount() - start, 31u);
  EXPECT_NEAR(Director::GetInstance().GetTotalTime() - startTime, 31.0 / 60.0, 1e-4);
}

TEST_F(ScriptTest, PointsAreFromTheTopLeftAndHoldsLastTheirTime) {
  // Button_Open's centre is world (480, 200): 440 from the top.
  ASSERT_EQ(Run("touch 480 200"), 0);
  EXPECT_FALSE(PopupOpen());
  ASSERT_EQ(Run("touch 480 440"), 0);
  EXPECT_TRUE(PopupOpen());
  ASSERT_EQ(Run("tap Button_Close"), 0) << runner.GetError();
  EXPECT_FALSE(PopupOpen());

  ASSERT_EQ(Run("press 480 440 0.5"), 0);
  EXPECT_TRUE(PopupOpen());
  EXPECT_EQ(endedAt - beganAt, 30u);
  ASSERT_EQ(Run("tap Button_Close"), 0) << runner.GetError();

  // A finger put down stays down across other lines until it is lifted.
  beganAt = endedAt = 0;
  ASSERT_EQ(Run("down 480 440\nwait 0.25\nmove 482 441\nexpect Center/Button_Open\n"), 0)
      << runner.GetError();
  EXPECT_GT(beganAt, 0u);
  EXPECT_EQ(endedAt, 0u);
  EXPECT_FALSE(PopupOpen());
  ASSERT_EQ(Run("up 482 441"), 0);
  EXPECT_TRUE(PopupOpen());
  EXPECT_EQ(endedAt - beganAt, 17u);  // down, 15 frames, move, up
  EXPECT_NE(Run("down 480"), 0);
  EXPECT_NE(runner.GetError().find("expected 'down X Y'"), std::string::npos);
}

TEST_F(ScriptTest, DragScrollsAScrollView) {
  auto list = ui::As<ui::ScrollView>(ui::FindNodeByPath(menu, "List"));
  ASSERT_TRUE(list);
  const float top = list->GetInnerContainerPosition().y;  // the content shows its top
  // The list spans world y 20 .. 320, that is 320 .. 620 from the top. The finger moves up.
  ASSERT_EQ(Run("drag 120 600 120 400 0.3\nwait 1\n"), 0) << runner.GetError();
  const float moved = list->GetInnerContainerPosition().y - top;
  EXPECT_GT(moved, 150);
  EXPECT_LE(list->GetInnerContainerPosition().y, 0.01f);  // never past the bottom end
  // And back down.
  ASSERT_EQ(Run("drag 120 400 120 600 0.3\nwait 1\n"), 0);
  EXPECT_LT(list->GetInnerContainerPosition().y, top + moved - 150);
}

#if PW_AUTOMATION_HAS_RENDER
TEST_F(ScriptTest, RunsInAWindowFrameByFrame) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Software drawing: no GPU driver is loaded.
  auto window = render::Window::Open(render::Window::Options{"script", 960, 640, false, true});
  unsetenv("SDL_VIDEODRIVER");
  if (!window) GTEST_SKIP() << "SDL's offscreen video driver is not available";
  runner.SetOutputDir(out);
  ASSERT_TRUE(
      runner.LoadText("tap Center/Button_Open\nexpect-text Hello from the popup\nscreenshot w.png\n"
                      "key back\nwait 0.05\nexpect Center/Button_Open\n",
                      "w.txt"));
  const uint64_t start = Director::GetInstance().GetFrameCount();
  {
    automation::WindowFrontend frontend(*window, false);
    ASSERT_EQ(runner.Run(frontend), 0) << runner.GetError();
  }
  EXPECT_EQ(Director::GetInstance().GetFrameCount() - start, 6u);  // tap 2, key 1, wait 3
  EXPECT_FALSE(PopupOpen());
  const Png size = PngSize(out + "/w.png");
  EXPECT_EQ(size.width, 960);
  EXPECT_EQ(size.height, 640);
  EXPECT_EQ(PixelAt(out + "/w.png", 300, 640 - 180), 0xF0C030);
}
#endif

TEST_F(ScriptTest, KeyNamesAndOutputPaths) {
  using engine::KeyCode;
  EXPECT_EQ(automation::KeyFromName("back"), KeyCode::Escape);
  EXPECT_EQ(automation::KeyFromName("ESCAPE"), KeyCode::Escape);
  EXPECT_EQ(automation::KeyFromName("F7"), KeyCode::F7);
  EXPECT_EQ(automation::KeyFromName("f12"), KeyCode::F12);
  EXPECT_FALSE(automation::KeyFromName("f13"));
  EXPECT_FALSE(automation::KeyFromName(""));

  ScriptRunner r;
  EXPECT_EQ(r.ResolveOutputPath("a.png"), "a.png");
  r.SetOutputDir("/tmp/shots");
  EXPECT_EQ(r.ResolveOutputPath("a/b.png"), "/tmp/shots/a/b.png");
  EXPECT_EQ(r.ResolveOutputPath("/abs/c.png"), "/abs/c.png");

  EXPECT_FALSE(r.LoadFile(out + "/missing.txt"));
  EXPECT_EQ(r.GetError(), out + "/missing.txt: cannot read the script");
  EXPECT_EQ(r.RunHeadless(), 1);
  EXPECT_EQ(r.GetError(), out + "/missing.txt: cannot read the script");
}

}  // namespace
