#pragma once

#include "KorvoUI/UiDocument.h"

#include <vector>

// Appends, in widget-index order, every widget that can take input: visible with all its
// ancestors, interactive, and itself enabled (an ancestor's Enabled does not matter).
void CollectUsableUiWidgets(const FUiWidget& Widget, std::vector<const FUiWidget*>& OutWidgets);
