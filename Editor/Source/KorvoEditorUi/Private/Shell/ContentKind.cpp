/*
 * Sorts content files into kinds by the end of their name and gives each kind a label to show.
 * ClassifyContentFile lowers the name, then compares it with a table of extensions; the file
 * itself is never opened. Folder is not in that table, so a caller has to set that kind itself.
 */
#include "KorvoEditorUi/Shell/ContentKind.h"

namespace
{
struct FExtensionKind
{
	std::string_view Extension;
	EContentKind Kind = EContentKind::File;
};

// Extensions must be written in lower case with their dot, because they are compared with a
// lowered name. None is the ending of another, so the order of the rows does not matter.
constexpr FExtensionKind ExtensionKinds[] = {
    {".gltf", EContentKind::Model}, {".glb", EContentKind::Model},       {".fbx", EContentKind::Model},
    {".obj", EContentKind::Model},  {".wav", EContentKind::Sound},       {".mp3", EContentKind::Sound},
    {".flac", EContentKind::Sound}, {".hdr", EContentKind::Environment}, {".kmap", EContentKind::Scene},
    {".lua", EContentKind::Script}, {".png", EContentKind::Image},       {".jpg", EContentKind::Image},
    {".jpeg", EContentKind::Image}, {".kmat", EContentKind::Material},   {".kui", EContentKind::UiScreen},
};
} // namespace

std::string Lower(std::string_view Text)
{
	std::string Result(Text);
	for (char& Byte : Result)
	{
		// Only the ASCII letters change, whatever the locale; the bytes of UTF-8 letters beyond
		// ASCII stay as they are.
		if (Byte >= 'A' && Byte <= 'Z')
		{
			Byte = static_cast<char>(Byte - 'A' + 'a');
		}
	}
	return Result;
}

EContentKind ClassifyContentFile(std::string_view Name)
{
	const std::string Lowered = Lower(Name);
	const std::string_view Text = Lowered;
	for (const FExtensionKind& Entry : ExtensionKinds)
	{
		// The size test guards the subtraction, which would wrap around for a name shorter than
		// the extension. "Tree.GLB" is lowered to "tree.glb", and its last four characters match
		// ".glb", so it is a Model.
		if (Text.size() >= Entry.Extension.size() &&
		    Text.substr(Text.size() - Entry.Extension.size()) == Entry.Extension)
		{
			return Entry.Kind;
		}
	}
	return EContentKind::File;
}

const char* ContentKindName(EContentKind Kind)
{
	switch (Kind)
	{
	case EContentKind::Folder:
		return "Folder";
	case EContentKind::Model:
		return "Model";
	case EContentKind::Sound:
		return "Sound";
	case EContentKind::Environment:
		return "Environment";
	case EContentKind::Scene:
		return "Scene";
	case EContentKind::Script:
		return "Script";
	case EContentKind::Image:
		return "Image";
	case EContentKind::Material:
		return "Material";
	case EContentKind::UiScreen:
		return "UI Screen";
	// File leaves the switch to share the final return with values that match no enumerator.
	case EContentKind::File:
		break;
	}
	return "File";
}
