// Reads layout files: JSON widget trees in our own format (described in res/README.md). The
// root object of the file is the root widget; "children" arrays nest further widgets.
//
// A file that is missing, is not JSON, or whose root is not an object gives nullptr and a log
// line. Inside a good file, reading never fails as a whole: a wrong field is logged and skipped,
// an unknown key is logged and ignored, an unknown widget type is logged and read as a plain
// widget, a missing image is logged and the widget loads without it (keeping the file's "size").
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "ui/Widget.h"

namespace ui {

// Widgets nested deeper than this are left out (with a log line).
inline constexpr int kMaxLayoutDepth = 64;

// The file is found through the search paths.
WidgetPtr LoadLayout(const std::string& path);
WidgetPtr LoadLayoutFromText(std::string_view text, const std::string& nameForLog);
WidgetPtr LoadLayoutFromJson(const nlohmann::json& root, const std::string& nameForLog);

// A new widget of a layout type name ("Button", "Layout", ...); nullptr for an unknown name.
WidgetPtr CreateWidgetOfType(const std::string& type);

}  // namespace ui
