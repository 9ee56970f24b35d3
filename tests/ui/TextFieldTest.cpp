// Text fields: the keyboard attaches on a tap, typed text respects the maximum length, and each
// change is reported.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Director.h"
#include "support/UiDriver.h"
#include "ui/TextField.h"

using namespace ui;
using engine::Director;
using Events = std::vector<std::string>;

// Typing here goes through the Director, not to a field directly, so the field that was tapped
// last decides where text lands. All fields report into one list, with their name in front to tell
// them apart.
class TextFieldTest : public pwtest::UiTest {
 protected:
  // The field gets a fixed area, so a tap at its centre hits it even while it is empty.
  std::shared_ptr<TextField> AddField(const std::string& name, engine::Vec2 at) {
    auto f = TextField::Create("Your name", "", 20);
    f->SetName(name);
    f->SetTextAreaSize({200, 40});
    f->SetPosition(at);
    f->AddEventListener([this](TextField* sender, TextFieldEvent e) {
      events.push_back(sender->GetName() + ":" + TextFieldEventName(e));
    });
    scene->AddChild(f);
    return f;
  }
  // The text is only queued at first; the frame that follows delivers it. Without that step a
  // check right after the call would still see the old string.
  void Type(const std::string& text) {
    Director::GetInstance().QueueTextInsert(text);
    app.StepFrames(1);
  }
  // Like Type, this acts on whichever field is attached and takes effect in the next frame.
  void Backspace() {
    Director::GetInstance().QueueTextDeleteBackward();
    app.StepFrames(1);
  }
  Events events;
};

// Each step builds on the text left by the one before, so the order of the steps matters.
TEST_F(TextFieldTest, MaxLengthCountsCodePointsAndEveryChangeIsReported) {
  auto field = AddField("Name", {480, 320});
  field->SetMaxLengthEnabled(true);
  field->SetMaxLength(5);
  Type("ignored");  // nothing is attached yet
  EXPECT_EQ(field->GetString(), "");
  app.Tap(WorldCentre(*field));
  EXPECT_TRUE(field->IsAttachedWithIME());

  struct Step {
    const char* typed;  // nullptr: backspace
    const char* text;
    const char* event;  // nullptr: none reported
  };
  // The limit of 5 counts characters, not bytes: "ab中文x" is exactly full. After a backspace one
  // place is free, so "zz" adds a single z. A newline is not inserted; it detaches the keyboard.
  const Step steps[] = {
      {"ab", "ab", "Name:InsertText"},
      {"中文x", "ab中文x", "Name:InsertText"},
      {"y", "ab中文x", nullptr},  // full
      {nullptr, "ab中文", "Name:DeleteBackward"},
      {"zz", "ab中文z", "Name:InsertText"},  // cut to what fits
      {"\n", "ab中文z", "Name:DetachWithIME"},
      {"q", "ab中文z", nullptr},  // detached
  };
  events.clear();
  for (const Step& s : steps) {
    // Only the events added after this index belong to the current step, so a missing or an extra
    // report shows up in the step that caused it.
    size_t before = events.size();
    if (s.typed)
      Type(s.typed);
    else
      Backspace();
    EXPECT_EQ(field->GetString(), s.text) << (s.typed ? s.typed : "backspace");
    Events want = s.event ? Events{s.event} : Events{};
    EXPECT_EQ(Events(events.begin() + static_cast<long>(before), events.end()), want)
        << (s.typed ? s.typed : "backspace");
  }
  EXPECT_FALSE(field->IsAttachedWithIME());
  EXPECT_EQ(field->GetStringLength(), 5u);
  // Three ASCII letters take one byte each and the two Chinese characters three each in UTF-8: 3 +
  // 6 = 9.
  EXPECT_EQ(field->GetByteLength(), 9u);

  // The limit also applies to text set by program, and to a field that is not attached.
  field->SetString("123456789");
  EXPECT_EQ(field->GetString(), "12345");
  // Switching the limit off is enough; the stored maximum of 5 is then ignored.
  field->SetMaxLengthEnabled(false);
  field->SetString("123456789");
  EXPECT_EQ(field->GetString(), "123456789");
}

// Tapping the second field takes the keyboard from the first. The detach is reported before the
// new attach, so two fields are never both reported as attached.
TEST_F(TextFieldTest, OneFieldHoldsTheKeyboardAtATime) {
  auto first = AddField("First", {480, 400});
  auto second = AddField("Second", {480, 200});
  app.Tap(WorldCentre(*first));
  app.Tap(WorldCentre(*second));
  Type("hi");
  EXPECT_EQ(events, (Events{"First:AttachWithIME", "First:DetachWithIME", "Second:AttachWithIME",
                            "Second:InsertText"}));
  EXPECT_EQ(first->GetString(), "");
  Backspace();
  Backspace();
  Backspace();  // empty: nothing to delete, nothing reported
  EXPECT_EQ(std::count(events.begin(), events.end(), "Second:DeleteBackward"), 2);

  events.clear();
  // The local pointer keeps the field alive, so it is leaving the scene, not destruction, that
  // releases the keyboard.
  second->RemoveFromParent();  // leaving the scene lets the keyboard go
  EXPECT_EQ(events, Events{"Second:DetachWithIME"});
  // The dispatcher must not be left pointing at a field that is off the scene.
  EXPECT_EQ(Director::GetInstance().GetEventDispatcher().GetTextClient(), nullptr);
}
