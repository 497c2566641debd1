#pragma once

// The kind of an item below the Content folder, decided by its file name alone (never by its
// bytes). The order of the values is fixed: the editor's icon and tile-colour tables are indexed
// by it. Pure functions; safe on any thread.

#include <cstdint>
#include <string>
#include <string_view>

enum class EContentKind : std::uint8_t
{
	Folder,
	Model,
	Sound,
	Environment,
	Scene,
	Script,
	Image,
	Material,
	UiScreen,
	File,
};

// The name with the ASCII letters A to Z lowered; every other byte (UTF-8 included) is kept, so
// the sort order and the name filter never depend on the process's locale.
std::string Lower(std::string_view Text);

// The kind of a file name or whole path by its lower-cased extension; never Folder.
EContentKind ClassifyContentFile(std::string_view Name);

// "Folder", "Model", ..., "UI Screen"; any value past UiScreen gives "File".
const char* ContentKindName(EContentKind Kind);
