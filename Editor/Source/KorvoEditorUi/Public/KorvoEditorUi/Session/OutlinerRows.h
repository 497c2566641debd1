#pragma once

// What the outliner lists: each entity with its label and a one- or two-word display type
// derived from its components ("Light", "Physics Body", ..., "Entity"), on which the details
// header and the icon lookups key too.

#include "KorvoCore/Registry.h"

#include <string>
#include <string_view>
#include <vector>

class FEditorSession;

struct FOutlinerRow
{
	FEntity Entity;
	std::string Label;
	std::string Type;
};

// The first matching rule of a fixed order; "Entity" for none and for a dead entity.
std::string GetEntityType(const FEditorSession& Session, FEntity Entity);
// Every alive entity in ascending Id order whose label, or else display type, holds the
// filter, ignoring ASCII case; all of them for an empty filter.
std::vector<FOutlinerRow> BuildOutlinerRows(const FEditorSession& Session, std::string_view Filter);
// Makes InOutRows what BuildOutlinerRows returns, keeping the strings of rows that did not change.
void RefreshOutlinerRows(const FEditorSession& Session, std::string_view Filter, std::vector<FOutlinerRow>& InOutRows);
