// The whole widget toolkit in one include: the widget kinds, find by name and path, and the
// layout and scene file readers.
#pragma once

#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LayoutReader.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/SceneReader.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextField.h"
#include "ui/TextStyle.h"
#include "ui/Widget.h"
