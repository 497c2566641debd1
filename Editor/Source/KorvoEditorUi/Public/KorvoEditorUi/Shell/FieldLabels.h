#pragma once

// Field labels people can read in narrow panels: a label stands before its field, in a column
// as wide as the widest label in view but no wider than a share of the panel, and a label too
// long for its room ends in "..." and shows whole in a tooltip while the pointer rests on it.
// Each call draws into the current ImGui window, inside a frame, on the thread that owns it.

#include <span>
#include <string_view>

// The most of a panel's width that a label column takes, leaving its fields the rest.
inline constexpr float MaxLabelColumnShare = 0.5f;

// The width of a column holding each of Labels whole at the current font, but no more than
// MaxShare of Available and never below 0.
float MeasureLabelColumn(std::span<const std::string_view> Labels, float Available,
                         float MaxShare = MaxLabelColumnShare);

// The longest start of Label that fits Width at the current font with "..." after it, cut
// between whole UTF-8 characters; empty when not even one character fits.
std::string_view CutLabelToFit(std::string_view Label, float Width);

// Label as an item Width wide and one frame high at the cursor, its text on the line of the
// fields beside it; when it is longer than Width it ends in "...", and hovering it shows it
// whole in a tooltip. Returns whether it was cut.
bool DrawFieldLabel(std::string_view Label, float Width);

// A row of a labelled form: Label in a column ColumnWidth wide, then the cursor after the
// column on the same line with the next item as wide as the rest of the row.
void BeginLabelledRow(std::string_view Label, float ColumnWidth);

// Label before the next field of a row of fields: its text aligned with the field's, then the
// cursor after it on the same line, at the small gap that joins a label to its field.
void DrawLabelBefore(std::string_view Label);

// A button labelled Label (also its id) as wide as its text but no wider than the rest of the
// row; a label too long for that ends in "..." and shows whole in a tooltip while the pointer
// rests on the button. Returns whether it was pressed.
bool DrawFittedButton(std::string_view Label);

// A note in the disabled text colour, wrapped at the window's right edge so that it reads whole
// at any width.
void DrawHint(std::string_view Text);
