// The chapter preview: the popup that presents a chapter that is not open yet (its picture, story,
// towers and monster) and offers the way in by the chapter's open state: the free unlock once the
// previous chapter holds enough stars, the chapter-opening goods 1013 while it does not, or only
// the name of the chapter to pass first. Opening a chapter writes its open mark to the save record
// and switches the level-choice screen to it.
#pragma once

#include <string>

#include "ChapterConfig.h"
#include "Hud.h"
#include "engine/Geometry.h"

inline constexpr const char* kChapterPreviewLayout = "ui/ChooseSection.json";
inline constexpr const char* kChapterPreviewName = "ChapterPreViewUI";
inline constexpr int kChapterPictureTag = 100;  // on "Image_6"
inline constexpr int kChapterTitleTag = 100;    // on "Label_Name"
inline constexpr int kChapterModelTag = 100;    // on each "tower"i and "monster"i
inline constexpr int kVersusMarkTag = 100;      // on "Model"
inline constexpr int kStarsMissingTag = 100;    // on "Label_State"
inline constexpr const char* kMonsterShadow = "res/images/yingzi.png";
inline constexpr const char* kMonsterTable = "Data/Monster.json";
// The region of the chapter picture shown in the frame, from its top-left corner unless the
// chapter row gives one.
inline constexpr engine::Vec2 kChapterPictureOrigin{830, 410};
inline constexpr engine::Size kChapterPictureSize{286, 196};

namespace ChapterPreViewUI {

// Opens the preview of the chapter; nothing while another popup is open.
void Show(const ChapterRow& row);

// Stars the chapter still needs from its previous chapter (never below 0).
int StarsMissing(const ChapterRow& row);
// The unlock condition line: the previous chapter's id, its bracketed name and the stars needed.
std::string ConditionText(const ChapterRow& row);
// The story text, with the level advice after an empty line when the chapter shows it.
std::string IntroduceText(const ChapterRow& row);

}  // namespace ChapterPreViewUI
