#pragma once

// The one rule by which a value widget's changes become undo steps: one activation of the
// widget (a drag, a typed value, a click) is one step. Its first change opens the step and the
// changes after it, in the same activation, merge into that step. "Active and not activated
// this frame" is not that rule: a drag first changes the value some frames after the press,
// which would merge two separate drags into one step. Needs a current ImGui context, inside a
// frame.

// Call right after the widget, in every frame it is drawn, with whether it changed the value:
// true when this change continues a change the same activation already made.
bool TakeDragMerge(bool bChanged);
