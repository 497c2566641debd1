/*
 * Keeps the selected content paths as an ordered list without duplicates, whose last element is
 * the primary one. Clicks reorder that list, and the primary serves as the anchor of the next
 * range. A drag reads it against the listed entries, so its paths follow the listing's order and
 * not the order of selection. The remaining helpers shorten labels, format sizes and thin out
 * nested targets without touching a selection.
 */
#include "KorvoEditorUi/Content/ContentSelection.h"

#include "KorvoEditorUi/Content/ContentNames.h"
#include "KorvoEditorUi/Session/ContentDragPayload.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

bool FContentSelection::Contains(std::string_view Path) const
{
	return std::find(Paths.begin(), Paths.end(), Path) != Paths.end();
}

// A path already selected moves to the end, which makes it the primary.
void FContentSelection::Add(std::string_view Path)
{
	Paths.erase(std::remove(Paths.begin(), Paths.end(), Path), Paths.end());
	Paths.emplace_back(Path);
}

void FContentSelection::Toggle(std::string_view Path)
{
	const auto Found = std::find(Paths.begin(), Paths.end(), Path);
	if (Found != Paths.end())
	{
		Paths.erase(Found);
		return;
	}
	Paths.emplace_back(Path);
}

const std::string& FContentSelection::GetPrimary() const
{
	static const std::string Empty;
	return Paths.empty() ? Empty : Paths.back();
}

// An empty result drops the path, and of equal results the first keeps its place: A, B, C mapped
// to X, Y, X leaves X, Y with Y as primary.
void FContentSelection::Map(const std::function<std::string(const std::string&)>& Function)
{
	std::vector<std::string> Mapped;
	for (const std::string& Path : Paths)
	{
		std::string Result = Function(Path);
		if (!Result.empty() && std::find(Mapped.begin(), Mapped.end(), Result) == Mapped.end())
		{
			Mapped.push_back(std::move(Result));
		}
	}
	Paths = std::move(Mapped);
}

void ApplyTileClick(FContentSelection& Selection, const std::vector<FContentEntry>& Entries, const std::string& Path,
                    bool bShift, bool bCtrlOrSuper)
{
	if (bShift)
	{
		// A copy, because the clear below would destroy the string GetPrimary refers to.
		const std::string Anchor = Selection.Paths.empty() ? Path : Selection.GetPrimary();
		if (!bCtrlOrSuper)
		{
			Selection.Clear();
		}
		const auto FindListed = [&](const std::string& Wanted)
		{
			return std::find_if(Entries.begin(), Entries.end(),
			                    [&](const FContentEntry& Entry) { return Entry.Path == Wanted; });
		};
		const auto AnchorAt = FindListed(Anchor);
		const auto PathAt = FindListed(Path);
		if (AnchorAt != Entries.end() && PathAt != Entries.end())
		{
			const auto First = std::min(AnchorAt, PathAt);
			const auto Last = std::max(AnchorAt, PathAt);
			for (auto Entry = First; Entry <= Last; ++Entry)
			{
				// The clicked path is held back and added last, so it becomes the next anchor.
				// With a, b, c, d listed and b primary, a shift-click on d selects b, c, d.
				if (Entry->Path != Path)
				{
					Selection.Add(Entry->Path);
				}
			}
		}
		Selection.Add(Path);
		return;
	}
	if (bCtrlOrSuper)
	{
		Selection.Toggle(Path);
		return;
	}
	Selection.Clear();
	if (!Path.empty())
	{
		Selection.Paths.push_back(Path);
	}
}

FContentDrag BeginContentDrag(FContentSelection& Selection, const std::vector<FContentEntry>& Entries,
                              const std::string& Path)
{
	if (!Selection.Contains(Path))
	{
		Selection.Clear();
		Selection.Add(Path);
	}
	FContentDrag Drag;
	bool bAllModels = true;
	for (const FContentEntry& Entry : Entries)
	{
		if (Selection.Contains(Entry.Path))
		{
			Drag.Paths.push_back(Entry.Path);
			bAllModels = bAllModels && Entry.Kind == EContentKind::Model;
		}
	}
	// The flag starts true, so a drag without paths needs its own test.
	Drag.PayloadType = bAllModels && !Drag.Paths.empty() ? ContentModelPayloadType : ContentItemPayloadType;
	return Drag;
}

std::string CutTileLabel(std::string_view Name, float MaxWidth, const std::function<float(std::string_view)>& Measure)
{
	if (Measure(Name) <= MaxWidth)
	{
		return std::string(Name);
	}
	std::size_t Keep = Name.size();
	while (Keep > 0)
	{
		// Step back one whole character: continuation bytes are 10xxxxxx.
		--Keep;
		// For "a" followed by the two-byte "é", Keep goes from 3 to 2, meets the continuation byte
		// and drops to 1, giving "a...".
		while (Keep > 0 && (static_cast<unsigned char>(Name[Keep]) & 0xC0) == 0x80)
		{
			--Keep;
		}
		const std::string Label = std::string(Name.substr(0, Keep)) + "...";
		if (Measure(Label) <= MaxWidth)
		{
			return Label;
		}
	}
	// Returned even when wider than MaxWidth.
	return "...";
}

std::string FormatContentSize(std::uint64_t Bytes)
{
	char Text[64] = {};
	if (Bytes < 1024)
	{
		std::snprintf(Text, sizeof(Text), "%llu B", static_cast<unsigned long long>(Bytes));
	}
	else if (Bytes < 1048576)
	{
		// 1536 bytes read "1.5 KiB"; 1048575 round up to "1024.0 KiB".
		std::snprintf(Text, sizeof(Text), "%.1f KiB", static_cast<double>(Bytes) / 1024.0);
	}
	else
	{
		std::snprintf(Text, sizeof(Text), "%.1f MiB", static_cast<double>(Bytes) / 1048576.0);
	}
	return Text;
}

std::vector<std::string> DropNestedTargets(const std::vector<std::string>& Targets)
{
	std::vector<std::string> Kept;
	for (const std::string& Target : Targets)
	{
		// A target is inside another when mapping that other path away changes it: "Props/Chair"
		// goes when "Props" is listed too. Equal targets do not count as nested, so duplicates
		// both stay.
		const bool bInside =
		    std::any_of(Targets.begin(), Targets.end(),
		                [&](const std::string& Other)
		                { return Other != Target && MapContentPath(Target, Other, "<deleted>") != Target; });
		if (!bInside)
		{
			Kept.push_back(Target);
		}
	}
	return Kept;
}
