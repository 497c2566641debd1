/*
 * Works out which content files a game needs, starting from its manifest. Scenes come first, from
 * the manifest and from paths quoted in scripts, and are loaded to collect the asset names in
 * their components. Those names, the scripts, the screens and the manifest's includes then go
 * through one FPlanBuilder, which gathers the files and its own warnings. A failed scene,
 * component asset or include ends the plan with an error, while a path that a script only
 * mentions, or a screen's missing image or font, gives a warning.
 */
#include "KorvoEditorUi/Export/ContentPlan.h"

#include "ContentFiles.h"
#include "ExportFindings.h"
#include "PlanBuilder.h"

#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/GeneratedModels.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoGame/GameManifest.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoUI/UiDocument.h"
#include "KorvoUI/UiFile.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace
{
// Whether every folder and file name of Path is one the engine loads. Empty names and ".."
// pass, so that the caller names a path that leaves the Content folder.
bool HasLoadableNames(std::string_view Path)
{
	std::size_t Start = 0;
	// The test is <= so that a trailing slash still has its empty last name checked. "UI/a.png"
	// checks "UI" and "a.png", then Start becomes 9, past the size of 8, and the loop ends.
	while (Start <= Path.size())
	{
		const std::size_t End = std::min(Path.find('/', Start), Path.size());
		if (!CheckContentPathName(Path.substr(Start, End - Start)))
		{
			return false;
		}
		Start = End + 1;
	}
	return true;
}

bool IsQuote(char Character)
{
	return Character == '"' || Character == '\'';
}

// Only Text is lowered, and only its ASCII letters, so Suffix must already be in lower case:
// ".PNG" matches ".png", but a suffix written ".PNG" would match nothing.
bool EndsWithNoCase(std::string_view Text, std::string_view Suffix)
{
	if (Text.size() < Suffix.size())
	{
		return false;
	}
	const std::string_view Tail = Text.substr(Text.size() - Suffix.size());
	for (std::size_t Index = 0; Index < Suffix.size(); ++Index)
	{
		char Character = Tail[Index];
		if (Character >= 'A' && Character <= 'Z')
		{
			Character = static_cast<char>(Character - 'A' + 'a');
		}
		if (Character != Suffix[Index])
		{
			return false;
		}
	}
	return true;
}

// Strings in quotes or long brackets, read as Lua reads them (a string ends at its own quote,
// "\'" is a quote in it; [[ ]] and [==[ ]==] end at their own bracket), whose text is a path that
// ends in one of Suffixes (each with its dot) with at least one character before it. A string
// its quote never closes on its line may be an apostrophe in a comment, so the scan goes on
// after it; past such a quote no later quote of its kind on that line is taken to close, and
// past a long bracket that never closes (no script the game loads has one) none is looked for:
// so every byte is looked at a bounded number of times.
template <std::size_t N>
std::vector<std::string> FindQuotedPaths(std::string_view Text, const std::array<std::string_view, N>& Suffixes)
{
	std::vector<std::string> Paths;
	const auto Take = [&Paths, &Suffixes](std::string Read)
	{
		if (HasLoadableNames(Read) &&
		    std::any_of(Suffixes.begin(), Suffixes.end(),
		                [&Read](std::string_view Suffix)
		                { return Read.size() > Suffix.size() && EndsWithNoCase(Read, Suffix); }))
		{
			Paths.push_back(std::move(Read));
		}
	};
	// For each quote kind, the position up to which no closing quote exists. Quotes of that kind
	// before it are skipped without another scan of the line.
	std::size_t UnclosedUntil[2] = {0, 0}; // for '"' and for '\''
	bool bLongStrings = true;
	std::size_t Index = 0;
	while (Index < Text.size())
	{
		if (Text[Index] == '[' && bLongStrings)
		{
			// The number of equals signs must be the same at both ends: for "[==[" Equals is Index
			// + 3, so Close gets two signs and becomes "]==]". A "[" that opens no long string
			// falls through and is passed as an ordinary character.
			const std::size_t Equals = Text.find_first_not_of('=', Index + 1);
			if (Equals != std::string_view::npos && Text[Equals] == '[')
			{
				const std::string Close = "]" + std::string(Equals - Index - 1, '=') + "]";
				std::size_t Start = Equals + 1;
				Start += Start < Text.size() && Text[Start] == '\n' ? 1 : 0; // as Lua skips it
				const std::size_t Found = Text.find(Close, Start);
				if (Found == std::string_view::npos)
				{
					bLongStrings = false;
					++Index;
					continue;
				}
				Take(std::string(Text.substr(Start, Found - Start)));
				Index = Found + Close.size();
				continue;
			}
		}
		const char Quote = Text[Index];
		// Any other character also picks the second slot, which does no harm because IsQuote is
		// tested before the slot is used.
		std::size_t& Unclosed = UnclosedUntil[Quote == '"' ? 0 : 1];
		if (!IsQuote(Quote) || Index < Unclosed)
		{
			++Index;
			continue;
		}
		std::string Read;
		bool bPath = true;
		std::size_t End = Index + 1;
		while (End < Text.size() && Text[End] != Quote && Text[End] != '\n')
		{
			if (Text[End] == '\\')
			{
				// Only an escaped apostrophe can be part of a path. Any other escape drops the
				// string, but the scan goes on to its closing quote so that the text after it is
				// read in step. Skipping two characters keeps an escaped quote from ending the
				// string.
				bPath = bPath && End + 1 < Text.size() && Text[End + 1] == '\'';
				Read += '\'';
				End += 2;
				continue;
			}
			Read += Text[End];
			++End;
		}
		if (End >= Text.size() || Text[End] != Quote)
		{
			// Only the quote itself is passed, not the rest of the line. In: don't use "a.png" the
			// apostrophe never closes, yet the double-quoted path after it is still found.
			Unclosed = End;
			++Index;
			continue;
		}
		if (bPath)
		{
			Take(std::move(Read));
		}
		Index = End + 1;
	}
	return Paths;
}

struct FNamedFile
{
	std::string Path;
	std::string Referrer;
};

// Names as the components hold them, summed over all scenes. Empty names and duplicates may be
// among them; the empty ones are dropped when the lists are added to the builder.
struct FSceneNames
{
	std::vector<std::string> Models;
	std::vector<std::string> Materials;
	std::vector<std::string> Environments;
	std::vector<std::string> Sounds;
	std::vector<std::string> Scripts;
	std::vector<std::string> TerrainLayers;
	std::vector<FNamedFile> BakedLights;
};

void CollectSceneNames(FRegistry& Registry, FSceneNames& Names)
{
	// A brush or terrain builds its entity's model itself, so that model names no file.
	Registry.Each<FModelComponent>(
	    [&Names, &Registry](FEntity Entity, FModelComponent& Model)
	    {
		    if (!Registry.Has<FBrushComponent>(Entity) && !Registry.Has<FTerrainComponent>(Entity))
		    {
			    Names.Models.push_back(Model.Asset);
		    }
	    });
	Registry.Each<FFoliageComponent>([&Names](FEntity, FFoliageComponent& Foliage)
	                                 { Names.Models.push_back(Foliage.Mesh); });
	// Unlike the asset above, the material is taken from brushes and terrains too, since they can
	// still name one.
	Registry.Each<FModelComponent>([&Names](FEntity, FModelComponent& Model)
	                               { Names.Materials.push_back(Model.Material); });
	Registry.Each<FEnvironmentComponent>([&Names](FEntity, FEnvironmentComponent& Environment)
	                                     { Names.Environments.push_back(Environment.Asset); });
	Registry.Each<FAudioSourceComponent>([&Names](FEntity, FAudioSourceComponent& Source)
	                                     { Names.Sounds.push_back(Source.Asset); });
	Registry.Each<FScriptComponent>([&Names](FEntity, FScriptComponent& Script)
	                                { Names.Scripts.push_back(Script.Script); });
	Registry.Each<FTerrainComponent>(
	    [&Names](FEntity, FTerrainComponent& Terrain)
	    {
		    for (const std::string* Layer :
		         {&Terrain.LayerTexture0, &Terrain.LayerTexture1, &Terrain.LayerTexture2, &Terrain.LayerTexture3})
		    {
			    Names.TerrainLayers.push_back(*Layer);
		    }
	    });
	Registry.Each<FNimbraVolumeComponent>(
	    [&Names](FEntity, FNimbraVolumeComponent& Volume)
	    {
		    // A disabled volume, or one never baked, contributes nothing, so its file is neither
		    // planned nor warned about.
		    if (Volume.bEnabled && !Volume.Bake.empty())
		    {
			    Names.BakedLights.push_back({Volume.Bake, "An NimbraVolume component"});
		    }
	    });
	Registry.Each<FReflectionProbeComponent>(
	    [&Names](FEntity, FReflectionProbeComponent& Probe)
	    {
		    if (Probe.bEnabled && !Probe.Bake.empty())
		    {
			    Names.BakedLights.push_back({Probe.Bake, "A ReflectionProbe component"});
		    }
	    });
}

// Adds the names in order and stops at the first failure. With bSkipBuiltin,
// IsBuiltinOrGeneratedAsset alone decides what is skipped; without it, only empty names are.
FStatus AddComponentAssets(FPlanBuilder& Builder, const std::vector<std::string>& Names, const char* Referrer,
                           bool bSkipBuiltin)
{
	for (const std::string& Name : Names)
	{
		if (bSkipBuiltin ? IsBuiltinOrGeneratedAsset(Name) : Name.empty())
		{
			continue;
		}
		if (FStatus Added = Builder.AddAsset(Name, Referrer); !Added)
		{
			return Added;
		}
	}
	return FStatus::Success();
}
} // namespace

std::vector<std::string> FindQuotedScenePaths(std::string_view Text)
{
	static constexpr std::array<std::string_view, 1> Suffixes{".kmap"};
	return FindQuotedPaths(Text, Suffixes);
}

std::vector<std::string> FindQuotedAssetPaths(std::string_view Text)
{
	// Keep these in lower case and the count equal to the number of entries. A larger count would
	// leave empty suffixes, which any non-empty text ends in.
	static constexpr std::array<std::string_view, 19> Suffixes{
	    ".gltf", ".glb", ".obj", ".fbx",  ".material.json", ".kmat", ".hdr", ".wav", ".mp3",  ".flac",
	    ".ogg",  ".png", ".jpg", ".jpeg", ".tga",           ".ttf",  ".otf", ".kui", ".kanim"};
	return FindQuotedPaths(Text, Suffixes);
}

TResult<FContentPlan> PlanGameContent(const std::filesystem::path& ContentDirectory, const FGameManifest& Manifest)
{
	using FResult = TResult<FContentPlan>;
	if (FStatus Valid = ValidateGameManifest(Manifest); !Valid)
	{
		return FResult::Failure(Valid.Error);
	}
	std::error_code Error;
	if (!std::filesystem::is_directory(ContentDirectory, Error))
	{
		return FResult::Failure("The Content folder '" + ContentDirectory.string() + "' does not exist");
	}

	// The component types must be registered before the first scene is loaded, as the loader is
	// given this registry to read them with.
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	RegisterPhysicsComponents(Types);
	RegisterAudioComponents(Types);
	FPlanBuilder Builder(ContentDirectory);
	FContentPlan Plan;

	// Manifest scenes go in first, so a scene that a script also quotes keeps "The game" as its
	// referrer in messages.
	std::vector<FNamedFile> Scenes;
	for (const std::string& Scene : Manifest.Scenes)
	{
		Scenes.push_back({Scene, "The game"});
	}
	const std::vector<std::filesystem::path> Scripts = ListTopLevelScripts(ContentDirectory);
	for (const std::filesystem::path& Script : Scripts)
	{
		const std::string Referrer = "Scripts/" + Script.filename().string();
		for (const std::string& Scene : FindQuotedScenePaths(ReadText(Script)))
		{
			std::error_code TypeError;
			// The path check comes before the join, because joining an absolute path would replace
			// ContentDirectory and look outside it.
			if (!IsSafeContentPath(Scene) || !std::filesystem::is_regular_file(ContentDirectory / Scene, TypeError))
			{
				Plan.Warnings.push_back(Referrer + " mentions the scene '" + Scene +
				                        "', which is not in the Content folder");
				continue;
			}
			const bool bListed = std::any_of(Scenes.begin(), Scenes.end(),
			                                 [&Scene](const FNamedFile& Listed) { return Listed.Path == Scene; });
			if (!bListed)
			{
				Scenes.push_back({Scene, Referrer});
			}
		}
	}

	FSceneNames Names;
	for (const FNamedFile& Scene : Scenes)
	{
		if (FStatus Added = Builder.AddFile(Scene.Path, Scene.Referrer); !Added)
		{
			return FResult::Failure(Added.Error);
		}
		// A fresh registry for each scene keeps the entities of earlier scenes from being
		// collected again; only Names carries over.
		FRegistry Registry;
		const auto Loaded = LoadSceneFromFile(Registry, Types, ContentDirectory / Scene.Path);
		if (!Loaded)
		{
			return FResult::Failure("Cannot load the scene '" + Scene.Path + "': " + Loaded.Error);
		}
		CollectSceneNames(Registry, Names);
	}

	// All four calls run while the list is built, before any result is looked at. The loop then
	// reports the first failure in this order, so a bad model is named before a bad sound.
	for (FStatus Added : {AddComponentAssets(Builder, Names.Models, "A Model component", true),
	                      AddComponentAssets(Builder, Names.Materials, "A Model component's material", false),
	                      AddComponentAssets(Builder, Names.Environments, "An Environment component", true),
	                      AddComponentAssets(Builder, Names.Sounds, "An AudioSource component", false)})
	{
		if (!Added)
		{
			return FResult::Failure(Added.Error);
		}
	}
	for (const FNamedFile& Baked : Names.BakedLights)
	{
		// A path that leaves the folder is an error, but a bake that is merely absent is a warning
		// and is left out of the plan.
		if (!IsSafeContentPath(Baked.Path))
		{
			return FResult::Failure(Baked.Referrer + " names '" + Baked.Path +
			                        "', which is not a path inside the Content folder");
		}
		std::error_code TypeError;
		if (!std::filesystem::is_regular_file(ContentDirectory / Baked.Path, TypeError))
		{
			Plan.Warnings.push_back(
			    Baked.Referrer + " names the baked light '" + Baked.Path +
			    "', which is not in the Content folder (bake Nimbra again); the game runs without it");
			continue;
		}
		if (FStatus Added = Builder.AddFile(Baked.Path, Baked.Referrer); !Added)
		{
			return FResult::Failure(Added.Error);
		}
	}
	for (const std::string& Script : Names.Scripts)
	{
		if (Script.empty())
		{
			continue;
		}
		// The component holds a name without folder or extension: "Door" becomes
		// "Scripts/Door.lua".
		if (FStatus Added = Builder.AddFile("Scripts/" + Script + ".lua",
		                                    "A Script component (scripts load only from Content/Scripts)");
		    !Added)
		{
			return FResult::Failure(Added.Error);
		}
	}
	for (const std::string& Layer : Names.TerrainLayers)
	{
		if (Layer.empty())
		{
			continue;
		}
		if (FStatus Added = Builder.AddFile(Layer, "A Terrain component"); !Added)
		{
			return FResult::Failure(Added.Error);
		}
	}

	// Every top-level script is added, whether or not a component names it, as the scenes alone do
	// not show which ones are used.
	for (const std::filesystem::path& Script : Scripts)
	{
		const std::string Path = "Scripts/" + Script.filename().string();
		if (FStatus Added = Builder.AddFile(Path, "The game"); !Added)
		{
			return FResult::Failure(Added.Error);
		}
		for (const std::string& Asset : FindQuotedAssetPaths(ReadText(Script)))
		{
			// AddAsset is not reached for an unsafe path. Its failure is only a warning here,
			// since a quoted text may be a mere mention and not something the script loads.
			if (!IsSafeContentPath(Asset) || !Builder.AddAsset(Asset, Path))
			{
				Plan.Warnings.push_back(
				    Path + " mentions '" + Asset +
				    "', which is not in the Content folder (add it to 'include' if the script needs it)");
			}
		}
	}

	for (const std::filesystem::path& Screen : ListScreenFiles(ContentDirectory))
	{
		// The builder gets paths relative to the content folder with forward slashes on every
		// platform, such as "UI/Menu/Main.kui".
		const std::string Path = Screen.lexically_relative(ContentDirectory).generic_string();
		if (FStatus Added = Builder.AddFile(Path, "The game"); !Added)
		{
			return FResult::Failure(Added.Error);
		}
		const TResult<FUiDocument> Document = ParseUiDocument(ReadText(Screen));
		// The screen has to parse to give up its image and font names, so an invalid one ends the
		// plan.
		if (!Document)
		{
			return FResult::Failure("The screen '" + Path + "' is not valid: " + Document.Error);
		}
		// These are pointers, used only within this pass of the loop while Document is alive.
		std::vector<const FUiWidget*> Widgets;
		CollectUiWidgets(Document.Value, Widgets);
		for (const FUiWidget* Widget : Widgets)
		{
			for (const std::string* Value : {&Widget->Image, &Widget->Font})
			{
				if (!Value->empty() && !Builder.AddFile(*Value, "The screen '" + Path + "'"))
				{
					Plan.Warnings.push_back("The screen '" + Path + "' names '" + *Value +
					                        "', which is not in the Content folder");
				}
			}
		}
	}

	for (const std::string& Include : Manifest.Include)
	{
		std::error_code TypeError;
		const bool bFolder =
		    IsSafeContentPath(Include) && std::filesystem::is_directory(ContentDirectory / Include, TypeError);
		// Whatever is not an existing folder goes to AddAsset, including an unsafe path, and a
		// failure of either call ends the plan.
		FStatus Added = bFolder ? Builder.AddDirectory(Include, "'include'") : Builder.AddAsset(Include, "'include'");
		if (!Added)
		{
			return FResult::Failure(Added.Error);
		}
	}

	// The builder's warnings are joined only here, after the last call that could add one, and
	// follow the plan's own.
	Plan.Warnings.insert(Plan.Warnings.end(), Builder.Warnings.begin(), Builder.Warnings.end());
	Plan.Files.assign(Builder.Files.begin(), Builder.Files.end());
	return FResult::Success(std::move(Plan));
}

TResult<std::vector<std::string>> PlanTemplateFiles(const std::filesystem::path& ContentDirectory,
                                                    const FGameManifest& Manifest)
{
	// Runs the full plan, so a template fails for the same reasons as a game; the plan's warnings
	// are dropped and only the file list is returned.
	TResult<FContentPlan> Plan = PlanGameContent(ContentDirectory, Manifest);
	if (!Plan)
	{
		return TResult<std::vector<std::string>>::Failure(Plan.Error);
	}
	return TResult<std::vector<std::string>>::Success(std::move(Plan.Value.Files));
}
