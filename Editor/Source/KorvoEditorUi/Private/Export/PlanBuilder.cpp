/*
 * Collects the Content files an export needs by starting from named files or folders and following
 * the references inside them. AddDirectory feeds each file it finds to AddAsset, which picks the
 * dependency reader by extension. Every path, direct or discovered, enters the shared Files set
 * through AddFile, so its checks hold for the whole set. The first failure is returned up the
 * chain and stops the work, while files added before it stay in the set. References of OBJ models
 * that cannot be met become Warnings instead.
 */
#include "PlanBuilder.h"

#include "ExportFindings.h"
#include "KorvoAssets/AnimationSidecar.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoAssets/Uri.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoEditorUi/Content/ObjMtlDependencies.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoPhysics/CollisionSet.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace
{
// The error code overload keeps an unreadable path from throwing; it simply counts as not a file.
bool IsExistingFile(const std::filesystem::path& Path)
{
	std::error_code Error;
	return std::filesystem::is_regular_file(Path, Error);
}

std::string NeedsMessage(const std::string& Referrer, const std::string& Path)
{
	return Referrer + " needs '" + Path + "', which is not in the Content folder";
}

std::string UnsafeMessage(const std::string& Referrer, const std::string& Path)
{
	return Referrer + " names '" + Path + "', which is not a path inside the Content folder";
}

bool IsModelExtension(const std::string& Extension)
{
	return Extension == ".gltf" || Extension == ".glb" || Extension == ".obj" || Extension == ".fbx";
}
} // namespace

// Only ASCII letters are lowered, so the result does not depend on the locale and "Tree.GLTF" is
// handled like "tree.gltf".
std::string ExtensionOf(const std::string& Path)
{
	std::string Extension = std::filesystem::path(Path).extension().string();
	for (char& Character : Extension)
	{
		if (Character >= 'A' && Character <= 'Z')
		{
			Character = static_cast<char>(Character - 'A' + 'a');
		}
	}
	return Extension;
}

FPlanBuilder::FPlanBuilder(std::filesystem::path InContentDirectory) : ContentDirectory(std::move(InContentDirectory))
{
	std::error_code Error;
	CanonicalContentDirectory = std::filesystem::canonical(ContentDirectory, Error);
	// An empty canonical path marks a Content folder that could not be resolved. IsContentFile
	// then refuses every path, so AddFile can add nothing.
	if (Error)
	{
		CanonicalContentDirectory.clear();
	}
}

// Judges only where the path ends up after links are resolved. AddFile has already tested that it
// names a regular file.
bool FPlanBuilder::IsContentFile(const std::string& Path) const
{
	if (CanonicalContentDirectory.empty())
	{
		return false;
	}
	std::error_code Error;
	const std::filesystem::path Resolved = std::filesystem::canonical(ContentDirectory / Path, Error);
	if (Error)
	{
		return false;
	}
	const std::filesystem::path Relative = Resolved.lexically_relative(CanonicalContentDirectory);
	// With Content at /p/Content, a link resolving to /p/Shared/a.png gives "../Shared/a.png" and
	// is refused. "." would be the Content folder itself, and an empty result means no relative
	// path exists. The empty test must come first, because begin() of an empty path has no element
	// to read.
	return !Relative.empty() && *Relative.begin() != ".." && Relative != ".";
}

// The path's text is checked before it is joined to the Content folder and looked up on disk.
// Files changes only after all checks pass, and adding the same path again does no harm because it
// is a set.
FStatus FPlanBuilder::AddFile(const std::string& Path, const std::string& Referrer)
{
	if (!IsSafeContentPath(Path))
	{
		return FStatus::Failure(UnsafeMessage(Referrer, Path));
	}
	if (!IsExistingFile(ContentDirectory / Path))
	{
		return FStatus::Failure(NeedsMessage(Referrer, Path));
	}
	// A link inside Content may point anywhere; only what really lies in Content is exported.
	if (!IsContentFile(Path))
	{
		return FStatus::Failure(Referrer + " names '" + Path +
		                        "', which is a link to a file outside the Content folder");
	}
	Files.insert(Path);
	return FStatus::Success();
}

// Dependencies are added with AddFile rather than by calling back here, so they are not searched
// for further references and files that name each other cannot cause a loop.
FStatus FPlanBuilder::AddAsset(const std::string& Path, const std::string& Referrer)
{
	if (FStatus Added = AddFile(Path, Referrer); !Added)
	{
		return Added;
	}
	const std::string Extension = ExtensionOf(Path);
	// All model types may have sidecars, so this comes before the type-specific readers. A .glb or
	// .fbx model gets nothing beyond them.
	if (IsModelExtension(Extension))
	{
		if (FStatus Sidecars = AddModelSidecars(Path); !Sidecars)
		{
			return Sidecars;
		}
	}
	if (Extension == ".gltf")
	{
		return AddGltfDependencies(Path);
	}
	if (Extension == ".obj")
	{
		return AddObjDependencies(Path);
	}
	if (Extension == ".kmat")
	{
		return AddMaterialTextures(Path);
	}
	return FStatus::Success();
}

FStatus FPlanBuilder::AddModelSidecars(const std::string& Path)
{
	// The animations and collision kept beside a model are optional; when present the game
	// needs them.
	const std::string Referrer = "The model '" + Path + "'";
	for (const std::string& Sidecar : {GetAnimationSidecarName(Path), GetCollisionAssetName(Path)})
	{
		std::error_code Error;
		// The status of the link itself is asked for, not of its target. A sidecar that is a
		// broken link therefore counts as present and makes AddFile fail with a message, rather
		// than being skipped as absent.
		if (Sidecar.empty() ||
		    !std::filesystem::exists(std::filesystem::symlink_status(ContentDirectory / Sidecar, Error)))
		{
			continue;
		}
		if (FStatus Added = AddFile(Sidecar, Referrer); !Added)
		{
			return Added;
		}
	}
	return FStatus::Success();
}

FStatus FPlanBuilder::AddMaterialTextures(const std::string& Path)
{
	const TResult<FMaterialAsset> Material = ParseMaterialAsset(ReadText(ContentDirectory / Path));
	// A material that does not parse adds no textures and does not fail the plan; AddAsset has
	// already added the material file itself.
	if (!Material)
	{
		return FStatus::Success();
	}
	for (const std::string& Texture : Material.Value.TexturePaths)
	{
		if (Texture.empty())
		{
			continue;
		}
		if (FStatus Added = AddFile(Texture, "The material '" + Path + "'"); !Added)
		{
			return Added;
		}
	}
	return FStatus::Success();
}

// Reads the two glTF arrays that can name outside files. Entries without a string "uri" are passed
// over, as glTF allows an image to live in a buffer view instead.
FStatus FPlanBuilder::AddGltfDependencies(const std::string& Path)
{
	nlohmann::ordered_json Document;
	ParseOrderedJsonText(ReadText(ContentDirectory / Path), Document);
	// Valid JSON is not enough: a root that is an array or a number is refused too, since the
	// lookups by key below need an object.
	if (!Document.is_object())
	{
		return FStatus::Failure("The model '" + Path + "' is not a valid glTF file");
	}
	// glTF references are relative to the model's own folder, not to Content.
	const std::filesystem::path BaseFolder = (ContentDirectory / Path).parent_path();
	for (const char* Key : {"buffers", "images"})
	{
		const auto Found = Document.find(Key);
		if (Found == Document.end() || !Found->is_array())
		{
			continue;
		}
		for (const nlohmann::ordered_json& Element : *Found)
		{
			if (!Element.is_object())
			{
				continue;
			}
			const auto Uri = Element.find("uri");
			if (Uri == Element.end() || !Uri->is_string())
			{
				continue;
			}
			const std::string& UriText = Uri->get_ref<const std::string&>();
			// A data URI carries its bytes inside the model's text, so there is no file to add.
			if (IsDataUri(UriText))
			{
				continue;
			}
			const TResult<std::filesystem::path> Resolved = ResolveRelativeUri(BaseFolder, UriText);
			if (!Resolved)
			{
				return FStatus::Failure("The model '" + Path + "' has a bad file reference: " + Resolved.Error);
			}
			std::error_code Error;
			// Turns the resolved location back into the Content-relative form that Files holds,
			// with forward slashes on every platform. This call follows links, so a reference that
			// leaves Content gives a path starting with "..".
			const std::string Relative =
			    std::filesystem::relative(Resolved.Value, ContentDirectory, Error).generic_string();
			if (Error || !IsSafeContentPath(Relative))
			{
				return FStatus::Failure("The model '" + Path + "' refers to a file outside the Content folder");
			}
			if (FStatus Added = AddFile(Relative, "The model '" + Path + "'"); !Added)
			{
				return Added;
			}
		}
	}
	return FStatus::Success();
}

// Follows two levels: the model names material libraries, and each library names textures. Missing
// or unsafe names only warn and are skipped, but a file that passes CheckNamed can still fail in
// AddFile, for instance a link leading outside Content, and that ends the plan.
FStatus FPlanBuilder::AddObjDependencies(const std::string& Path)
{
	const std::string ObjText = ReadText(ContentDirectory / Path);
	const std::filesystem::path ModelFolder = std::filesystem::path(Path).parent_path();
	// A library or texture the model names but Content lacks is reported, never dropped quietly.
	const auto CheckNamed = [this](const std::string& Name, const std::string& Resolved, const std::string& Referrer)
	{
		// Both forms are tested because normalising can hide parts of what was written: "Models"
		// joined with "../Tex/a.png" becomes "Tex/a.png".
		if (!IsSafeContentPath(Name) || !IsSafeContentPath(Resolved))
		{
			Warnings.push_back(UnsafeMessage(Referrer, Name));
			return false;
		}
		if (!IsExistingFile(ContentDirectory / Resolved))
		{
			Warnings.push_back(NeedsMessage(Referrer, Resolved));
			return false;
		}
		return true;
	};
	for (const std::string& Name : ListObjMaterialLibraries(ObjText))
	{
		const std::string Library = (ModelFolder / Name).lexically_normal().generic_string();
		if (!CheckNamed(Name, Library, "The model '" + Path + "'"))
		{
			continue;
		}
		if (FStatus Added = AddFile(Library, "The model '" + Path + "'"); !Added)
		{
			return Added;
		}
		// Texture names are taken relative to the library's folder, which may differ from the
		// model's.
		const std::filesystem::path LibraryFolder = std::filesystem::path(Library).parent_path();
		for (const std::string& TextureName : ListMtlTextures(ReadText(ContentDirectory / Library)))
		{
			const std::string Texture = (LibraryFolder / TextureName).lexically_normal().generic_string();
			if (!CheckNamed(TextureName, Texture, "The material library '" + Library + "'"))
			{
				continue;
			}
			if (FStatus Added = AddFile(Texture, "The material library '" + Library + "'"); !Added)
			{
				return Added;
			}
		}
	}
	return FStatus::Success();
}

// Adds every regular file below the folder with its dependencies, except files whose own name
// starts with a dot. A folder that cannot be opened skips the loop and is reported by the error
// test after it.
FStatus FPlanBuilder::AddDirectory(const std::string& Folder, const std::string& Referrer)
{
	std::error_code Error;
	std::filesystem::recursive_directory_iterator Walk(ContentDirectory / Folder, Error);
	const std::filesystem::recursive_directory_iterator End;
	while (!Error && Walk != End)
	{
		const std::filesystem::directory_entry& Entry = *Walk;
		// Kept apart from Error, which controls the loop, so one entry whose type cannot be read
		// is skipped without ending the walk.
		std::error_code TypeError;
		const bool bFile = Entry.is_regular_file(TypeError);
		const std::string Name = Entry.path().filename().string();
		if (bFile && !Name.empty() && Name[0] != '.')
		{
			// The walk started from ContentDirectory, so comparing the text of the paths is enough
			// here; links are left for AddFile to judge.
			const std::string Relative = Entry.path().lexically_relative(ContentDirectory).generic_string();
			if (FStatus Added = AddAsset(Relative, Referrer); !Added)
			{
				return Added;
			}
		}
		Walk.increment(Error);
	}
	// A failed increment also ends the walk, so this test is what tells a complete listing from a
	// broken one.
	if (Error)
	{
		return FStatus::Failure("Cannot read the folder '" + Folder + "': " + Error.message());
	}
	return FStatus::Success();
}
