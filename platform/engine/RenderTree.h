// The one walk that draws a node tree. Every canvas (the window's renderer, the recording canvas
// of tests and headless snapshots) is fed by it, so what a test records is what a window shows.
#pragma once

#include "engine/Canvas.h"
#include "engine/Node.h"

namespace engine {

// Draws `root` and its subtree onto `canvas` in draw order (as VisitInDrawOrder: children with
// z < 0, the node, then the other children; ties by insertion). A hidden node is skipped with its
// whole subtree. Each visible node gets Canvas::BeginNode, then Draw with its world transform
// (node space to screen) and its displayed opacity and colour (its own multiplied by those of the
// ancestors that cascade theirs). A node whose GetChildClip gives a rectangle has its own drawing
// and its subtree wrapped in PushClipRect / PopClip. A root that has a parent starts from the
// parent's world transform and cascaded opacity and colour, as it would in the full tree.
void RenderTree(Node* root, Canvas& canvas);

}  // namespace engine
