/*
 * Builds small projects in temporary folders and checks which files a game export would take from
 * them, and with which errors or warnings. The helpers write scenes, materials and screens through
 * the engine's own serializers, so the planner reads real file formats, while scripts and models
 * are written as plain text. Most tests then hand the folder and a manifest to PlanGameContent and
 * compare the whole result, a file list in byte order or an exact message. The last parts go below
 * that level, to the scanner that finds quoted paths in script text and to the builder that
 * collects the files.
 */
#include "KorvoEditorUi/Export/ContentPlan.h"

#include "Export/PlanBuilder.h"

#include "KorvoAssets/MaterialAsset.h"
#include "KorvoAudio/AudioSource.h"
#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/SceneFile.h"
#include "KorvoPhysics/PhysicsComponents.h"
#include "KorvoScripting/ScriptComponent.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoUI/UiFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Writes a scene whose entities are filled in by Fill.
void WriteScene(const FTempFolder& Content, const std::string& Path, const std::function<void(FRegistry&)>& Fill)
{
	// Fill may add components of any of these four modules, so all four are registered before the
	// scene is saved.
	FTypeRegistry Types;
	RegisterBuiltinComponents(Types);
	RegisterScriptComponents(Types);
	RegisterPhysicsComponents(Types);
	RegisterAudioComponents(Types);
	FRegistry Registry;
	Fill(Registry);
	// Path may lie in a folder that does not exist yet, such as "Scenes/Main.kmap" in a fresh
	// Content folder, so its parent folders are made first.
	std::filesystem::create_directories((Content.Get() / Path).parent_path());
	// A failed ASSERT leaves only this helper, not the test that called it: the test is marked as
	// failed but runs on without the scene file.
	ASSERT_TRUE(SaveSceneToFile(Registry, Types, Content.Get() / Path));
}

// Only texture slots 0 and 2 are filled. Leaving out Normal stores an empty path, which the
// planner takes as no reference: Bark.kmat is written that way and its plan has neither error nor
// warning.
void WriteMaterial(const FTempFolder& Content, const std::string& Path, const std::string& BaseColor,
                   const std::string& Normal = {})
{
	FMaterialAsset Material;
	Material.TexturePaths[0] = BaseColor;
	Material.TexturePaths[2] = Normal;
	Content.Write(Path, SerializeMaterialAsset(Material));
}

// Makes a screen with one picture and one text under the root. An empty Font draws no warning from
// the planner, so a test can look at the picture alone.
void WriteScreen(const FTempFolder& Content, const std::string& Path, const std::string& Name, const std::string& Image,
                 const std::string& Font)
{
	FUiDocument Document;
	Document.Name = Name;
	Document.Root.Name = "Root";
	FUiWidget Picture;
	Picture.Name = "Picture";
	Picture.Type = EUiWidgetType::Image;
	Picture.Image = Image;
	FUiWidget Label;
	Label.Name = "Label";
	Label.Type = EUiWidgetType::Text;
	Label.Font = Font;
	// The braces copy both widgets, so they have to be filled in completely before this line;
	// later changes to Picture or Label would not reach the document.
	Document.Root.Children = {Picture, Label};
	Content.Write(Path, SerializeUiDocument(Document));
}

// Sets just the scenes and the include list. Every other setting of the manifest keeps its
// default, so whatever else turns up in a plan was found by the planner itself.
FGameManifest Manifest(std::vector<std::string> Scenes, std::vector<std::string> Include = {})
{
	FGameManifest Game;
	Game.Scenes = std::move(Scenes);
	Game.Include = std::move(Include);
	return Game;
}

// Only two of the five entries lead to files, both looked up beside the model: for
// Models/Tree.gltf they are Models/Tree.bin and Models/Bark.png. The data URI carries its bytes in
// itself, and the image whose uri is a number and the one without a uri are passed over without a
// warning.
const char* GltfWithBufferAndImage =
    R"({"asset":{"version":"2.0"},"buffers":[{"uri":"Tree.bin"},{"uri":"data:application/octet-stream;base64,AAAA"}],"images":[{"uri":"Bark.png"},{"uri":5},{}]})";
} // namespace

// The comparison is exact in both directions: a reference the planner does not follow leaves a
// file out, and a file it takes without reason, such as Unused/Big.png, makes the list too long.
TEST(ContentPlan, AProjectUsingEveryKindOfReferenceListsExactlyItsFiles)
{
	FTempFolder Content;
	WriteScene(Content, "Scenes/Main.kmap",
	           [](FRegistry& Registry)
	           {
		           const FEntity Tree = Registry.CreateEntity();
		           Registry.Add<FModelComponent>(
		               Tree, FModelComponent{"Models/Tree.gltf", {1, 1, 1}, "Materials/Bark.kmat", true});
		           Registry.Add<FModelComponent>(Registry.CreateEntity(),
		                                         FModelComponent{"Models/Rock.obj", {1, 1, 1}, "", true});
		           // A "builtin:" asset stands for no file, so it adds nothing to the plan and is
		           // not reported as missing.
		           Registry.Add<FModelComponent>(Registry.CreateEntity()).Asset = "builtin:cube";
		           Registry.Add<FEnvironmentComponent>(Registry.CreateEntity()).Asset = "Sky/Day.hdr";
		           Registry.Add<FAudioSourceComponent>(Registry.CreateEntity()).Asset = "Sounds/Wind.wav";
		           // A script is named without folder or extension: "Logic/Door" has to become
		           // Scripts/Logic/Door.lua in the plan.
		           Registry.Add<FScriptComponent>(Registry.CreateEntity()).Script = "Logic/Door";
		           FTerrainComponent& Terrain = Registry.Add<FTerrainComponent>(Registry.CreateEntity());
		           Terrain.LayerTexture0 = "Terrain/Grass.png";
		           Terrain.LayerTexture1 = "Terrain/Mud.png";
		           Terrain.LayerTexture2 = "Terrain/Rock.png";
		           Terrain.LayerTexture3 = "Terrain/Snow.png";
		           Registry.Add<FNimbraVolumeComponent>(Registry.CreateEntity()).Bake = "Bakes/Main.nimbra";
	           });
	Content.Write("Models/Tree.gltf", GltfWithBufferAndImage);
	Content.Write("Models/Tree.bin", "bin");
	Content.Write("Models/Bark.png", "png");
	// Nothing in the scene or the model names these two files. They are found by adding a suffix
	// to the model's own path, so they must travel with Tree.gltf.
	Content.Write("Models/Tree.gltf.kanim", "{}");
	Content.Write("Models/Tree.gltf.collision", "{}");
	Content.Write("Models/Rock.obj", "mtllib Rock.mtl\nv 0 0 0\n");
	// Paths in OBJ and MTL files count from the folder of the file that names them:
	// Textures/Stone.png in Models/Rock.mtl is Models/Textures/Stone.png, not a file in the
	// top-level Textures folder.
	Content.Write("Models/Rock.mtl", "newmtl Stone\nmap_Kd Textures/Stone.png\n");
	Content.Write("Models/Textures/Stone.png", "png");
	WriteMaterial(Content, "Materials/Bark.kmat", "Textures/BarkColor.png");
	Content.Write("Textures/BarkColor.png", "png");
	Content.Write("Sky/Day.hdr", "hdr");
	Content.Write("Sounds/Wind.wav", "wav");
	// No component uses this sound. It gets into the plan only because Scripts/Game.lua mentions
	// it in quotes.
	Content.Write("Sounds/Chime.wav", "wav");
	Content.Write("Scripts/Logic/Door.lua", "return {}");
	// No component names this script either, yet it is planned. The scene in its comment is in the
	// plan already through the manifest and must still be listed once.
	Content.Write("Scripts/Game.lua", "korvo.audio.play('Sounds/Chime.wav') -- and \"Scenes/Main.kmap\"\n");
	Content.Write("Terrain/Grass.png", "png");
	Content.Write("Terrain/Mud.png", "png");
	Content.Write("Terrain/Rock.png", "png");
	Content.Write("Terrain/Snow.png", "png");
	Content.Write("Bakes/Main.nimbra", "baked");
	// The manifest does not mention this screen, so the planner has to find it under UI by itself
	// and then follow its picture and its font.
	WriteScreen(Content, "UI/Menus/Title.kui", "Title", "UI/Logo.png", "Fonts/Title.ttf");
	Content.Write("UI/Logo.png", "png");
	Content.Write("Fonts/Title.ttf", "ttf");
	Content.Write("Extra/Credits.txt", "credits");
	// Lies in the included folder but must not appear in the plan, which shows that an include
	// does not take this system file along.
	Content.Write("Extra/.DS_Store", "junk");
	Content.Write("Unused/Big.png", "not planned");

	const TResult<FContentPlan> Plan = PlanGameContent(Content.Get(), Manifest({"Scenes/Main.kmap"}, {"Extra"}));
	ASSERT_TRUE(Plan) << Plan.Error;
	// Listed in byte order, because the vectors are compared element by element:
	// "Models/Tree.gltf" comes before the longer "Models/Tree.gltf.collision".
	const std::vector<std::string> Expected = {"Bakes/Main.nimbra",
	                                           "Extra/Credits.txt",
	                                           "Fonts/Title.ttf",
	                                           "Materials/Bark.kmat",
	                                           "Models/Bark.png",
	                                           "Models/Rock.mtl",
	                                           "Models/Rock.obj",
	                                           "Models/Textures/Stone.png",
	                                           "Models/Tree.bin",
	                                           "Models/Tree.gltf",
	                                           "Models/Tree.gltf.collision",
	                                           "Models/Tree.gltf.kanim",
	                                           "Scenes/Main.kmap",
	                                           "Scripts/Game.lua",
	                                           "Scripts/Logic/Door.lua",
	                                           "Sky/Day.hdr",
	                                           "Sounds/Chime.wav",
	                                           "Sounds/Wind.wav",
	                                           "Terrain/Grass.png",
	                                           "Terrain/Mud.png",
	                                           "Terrain/Rock.png",
	                                           "Terrain/Snow.png",
	                                           "Textures/BarkColor.png",
	                                           "UI/Logo.png",
	                                           "UI/Menus/Title.kui"};
	EXPECT_EQ(Plan.Value.Files, Expected);
	// The message is evaluated only when the check fails, so front() is never called on an empty
	// list.
	EXPECT_TRUE(Plan.Value.Warnings.empty()) << Plan.Value.Warnings.front();
}

// Each case builds its own project and gives either the one error that ends the plan or the full,
// ordered list of warnings. The split between the two is the point: what a component, a material,
// a glTF file or 'include' needs is an error, while script mentions, OBJ libraries, screen
// pictures and baked light only warn.
TEST(ContentPlan, MissingReferencesFailThePlanOrWarn)
{
	struct FCase
	{
		// Not only a label: the loop below compares it with "missing include" to choose the
		// include list, so renaming that case changes what it tests.
		const char* Name;
		std::function<void(FTempFolder&)> Make;
		std::string Error;                 // empty: the plan succeeds
		std::vector<std::string> Warnings; // when it succeeds
	};
	// Returns a Fill function for a scene with a single model. The inner lambda keeps its own copy
	// of Asset, so it does not depend on how long the caller's string lives.
	const auto Model = [](const std::string& Asset)
	{
		return [Asset](FRegistry& Registry)
		{
			Registry.Add<FModelComponent>(Registry.CreateEntity()).Asset = Asset;
		};
	};
	const FCase Cases[] = {
	    {"missing manifest scene",
	     [](FTempFolder&) {},
	     "The game needs 'Scenes/Main.kmap', which is not in the Content folder",
	     {}},
	    {"missing terrain layer",
	     [](FTempFolder& Content)
	     {
		     WriteScene(Content, "Scenes/Main.kmap",
		                [](FRegistry& Registry) {
			                Registry.Add<FTerrainComponent>(Registry.CreateEntity()).LayerTexture1 = "Terrain/Sand.png";
		                });
	     },
	     "A Terrain component needs 'Terrain/Sand.png', which is not in the Content folder",
	     {}},
	    {"script made outside the scripts folder",
	     [](FTempFolder& Content)
	     {
		     // The component's "Wander" is looked up only as Scripts/Wander.lua. The file of the
		     // same name under Art must not be accepted in its place, and the message tells the
		     // user why.
		     WriteScene(Content, "Scenes/Main.kmap",
		                [](FRegistry& Registry)
		                { Registry.Add<FScriptComponent>(Registry.CreateEntity()).Script = "Wander"; });
		     Content.Write("Art/Wander.lua", "return {}");
	     },
	     "A Script component (scripts load only from Content/Scripts) needs 'Scripts/Wander.lua', which is not in the "
	     "Content folder",
	     {}},
	    {"empty model asset",
	     [&Model](FTempFolder& Content) { WriteScene(Content, "Scenes/Main.kmap", Model("")); },
	     "A Model component names '', which is not a path inside the Content folder",
	     {}},
	    {"glTF buffer leaving its folder",
	     [&Model](FTempFolder& Content)
	     {
		     // A glTF reference that climbs out of its folder ends the plan, while the OBJ case
		     // below only warns about such a path.
		     WriteScene(Content, "Scenes/Main.kmap", Model("Models/Tree.gltf"));
		     Content.Write("Models/Tree.gltf", R"({"buffers":[{"uri":"../../secret.bin"}]})");
	     },
	     "The model 'Models/Tree.gltf' has a bad file reference: A URI cannot leave its folder",
	     {}},
	    {"material texture missing",
	     [](FTempFolder& Content)
	     {
		     WriteScene(Content, "Scenes/Main.kmap",
		                [](FRegistry& Registry)
		                {
			                // The model itself is built in and needs no file, but its material is
			                // still followed.
			                Registry.Add<FModelComponent>(Registry.CreateEntity(),
			                                              FModelComponent{"builtin:cube", {1, 1, 1}, "M.kmat", true});
		                });
		     // The first texture exists and the second does not, so the error has to name N.png:
		     // finding one texture must not end the search through the slots.
		     WriteMaterial(Content, "M.kmat", "A.png", "N.png");
		     Content.Write("A.png", "png");
	     },
	     "The material 'M.kmat' needs 'N.png', which is not in the Content folder",
	     {}},
	    {"script mentions",
	     [&Model](FTempFolder& Content)
	     {
		     WriteScene(Content, "Scenes/Main.kmap", Model("builtin:cube"));
		     // Every mention is reported, so three times 'Gone.wav' gives three warnings. Scenes
		     // are reported before other files although the scene stands last in the text, and the
		     // extension matches in capitals too.
		     Content.Write("Scripts/Game.lua", "a='Gone.wav' b=\"Gone.wav\" c='Gone.wav' d='Scenes/Other.KMAP'");
	     },
	     "",
	     {"Scripts/Game.lua mentions the scene 'Scenes/Other.KMAP', which is not in the Content folder",
	      "Scripts/Game.lua mentions 'Gone.wav', which is not in the Content folder (add it to 'include' if the script "
	      "needs it)",
	      "Scripts/Game.lua mentions 'Gone.wav', which is not in the Content folder (add it to 'include' if the script "
	      "needs it)",
	      "Scripts/Game.lua mentions 'Gone.wav', which is not in the Content folder (add it to 'include' if the script "
	      "needs it)"}},
	    {"OBJ library and texture missing",
	     [&Model](FTempFolder& Content)
	     {
		     WriteScene(Content, "Scenes/Main.kmap", Model("Models/Rock.obj"));
		     // The warnings show the order of work: Gone.mtl is reported, then Rock.mtl is opened
		     // and its missing Stone.png reported, and only then comes the third line, whose path
		     // is quoted as written because it has no place inside Content.
		     Content.Write("Models/Rock.obj", "mtllib Gone.mtl\nmtllib Rock.mtl\nmtllib ../../../etc/x.mtl\n");
		     Content.Write("Models/Rock.mtl", "map_Kd Stone.png\n");
	     },
	     "",
	     {"The model 'Models/Rock.obj' needs 'Models/Gone.mtl', which is not in the Content folder",
	      "The material library 'Models/Rock.mtl' needs 'Models/Stone.png', which is not in the Content folder",
	      "The model 'Models/Rock.obj' names '../../../etc/x.mtl', which is not a path inside the Content folder"}},
	    {"screen picture missing",
	     [&Model](FTempFolder& Content)
	     {
		     WriteScene(Content, "Scenes/Main.kmap", Model("builtin:cube"));
		     // The font is empty, so the missing picture is the only warning.
		     WriteScreen(Content, "UI/Hud.kui", "Hud", "UI/Gone.png", "");
	     },
	     "",
	     {"The screen 'UI/Hud.kui' names 'UI/Gone.png', which is not in the Content folder"}},
	    {"baked light missing",
	     [](FTempFolder& Content)
	     {
		     WriteScene(Content, "Scenes/Main.kmap",
		                [](FRegistry& Registry)
		                {
			                Registry.Add<FReflectionProbeComponent>(Registry.CreateEntity()).Bake = "Bakes/Probe.bin";
			                FNimbraVolumeComponent& Off = Registry.Add<FNimbraVolumeComponent>(Registry.CreateEntity());
			                // A volume that is switched off needs no baked light: Bakes/Off.bin is
			                // missing as well, but only the probe's file may be reported.
			                Off.bEnabled = false;
			                Off.Bake = "Bakes/Off.bin";
		                });
	     },
	     "",
	     {"A ReflectionProbe component names the baked light 'Bakes/Probe.bin', which is not in the Content folder "
	      "(bake Nimbra again); the game runs without it"}},
	    {"missing include",
	     [&Model](FTempFolder& Content) { WriteScene(Content, "Scenes/Main.kmap", Model("builtin:cube")); },
	     "'include' needs 'Extra/Gone.txt', which is not in the Content folder",
	     {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// A new folder for each case, so no file of an earlier case can satisfy a reference of a
		// later one.
		FTempFolder Content;
		Case.Make(Content);
		const std::vector<std::string> Include = std::string(Case.Name) == "missing include"
		                                             ? std::vector<std::string>{"Extra/Gone.txt"}
		                                             : std::vector<std::string>{};
		const TResult<FContentPlan> Plan = PlanGameContent(Content.Get(), Manifest({"Scenes/Main.kmap"}, Include));
		if (Case.Error.empty())
		{
			// Stops the whole test on failure, since the warnings can be read only from a plan
			// that succeeded; the remaining cases do not run then.
			ASSERT_TRUE(Plan) << Plan.Error;
			EXPECT_EQ(Plan.Value.Warnings, Case.Warnings);
		}
		else
		{
			EXPECT_FALSE(Plan);
			EXPECT_EQ(Plan.Error, Case.Error);
		}
	}
}

// The link has an allowed name and leads to an existing file, so looking at the name and at
// existence is not enough: the planner must check where the link ends.
TEST(ContentPlan, ALinkOutOfContentIsRefused)
{
	FTempFolder Outside;
	const auto Secret = Outside.Write("id_rsa", "private key");
	FTempFolder Content;
	WriteScene(Content, "Scenes/Main.kmap",
	           [](FRegistry& Registry)
	           { Registry.Add<FAudioSourceComponent>(Registry.CreateEntity()).Asset = "Sounds/Key.wav"; });
	std::filesystem::create_directories(Content.Get() / "Sounds");
	std::filesystem::create_symlink(Secret, Content.Get() / "Sounds/Key.wav");

	const TResult<FContentPlan> Plan = PlanGameContent(Content.Get(), Manifest({"Scenes/Main.kmap"}));
	EXPECT_FALSE(Plan);
	EXPECT_EQ(Plan.Error,
	          "An AudioSource component names 'Sounds/Key.wav', which is a link to a file outside the Content folder");

	// Removes the link, not the file it leads to. The name has to be free, because create_symlink
	// throws when something already stands there.
	std::filesystem::remove(Content.Get() / "Sounds/Key.wav");
	// A link that stays inside Content is fine.
	const auto Real = Content.Write("Sounds/Real.wav", "wav");
	// Scene and link name stay the same and only the target changes, so the different result can
	// come only from where the link leads.
	std::filesystem::create_symlink(Real, Content.Get() / "Sounds/Key.wav");
	const TResult<FContentPlan> Inside = PlanGameContent(Content.Get(), Manifest({"Scenes/Main.kmap"}));
	EXPECT_TRUE(Inside) << Inside.Error;
}

// Here the link is a folder, and the file inside it is an ordinary one. The message names
// Private/notes.txt, so the walk enters the linked folder and each file is judged by its real
// place.
TEST(ContentPlan, IncludedFolderLinksOutAreRefused)
{
	FTempFolder Outside;
	Outside.Write("notes.txt", "private");
	FTempFolder Content;
	WriteScene(Content, "Scenes/Main.kmap", [](FRegistry&) {});
	std::filesystem::create_symlink(Outside.Get(), Content.Get() / "Private");
	const TResult<FContentPlan> Plan = PlanGameContent(Content.Get(), Manifest({"Scenes/Main.kmap"}, {"Private"}));
	EXPECT_FALSE(Plan);
	EXPECT_EQ(Plan.Error, "'include' names 'Private/notes.txt', which is a link to a file outside the Content folder");
}

// Checks the scanner on bare text, with no project around it. It is not a Lua parser: paths in
// comments count as well.
TEST(ContentPlan, QuotedPathsAreFoundLeftToRightWithoutOverlap)
{
	struct FCase
	{
		std::string Text;
		// In the order of the text and with repeats: the case that names Al's.kmap in both kinds
		// of quotes expects it twice.
		std::vector<std::string> Scenes;
	};
	// A string is used up with its closing quote: in the second case the text between "a" and the
	// next quote must not be read as a string of its own. Escaped quotes are resolved, so Al\'s
	// becomes Al's, while names with a tab escape, an escaped double quote or an asterisk are
	// dropped. In the long string of level two, the line break after the opening is left out and
	// ]] does not close it, giving x]]y.kmap.
	const FCase Cases[] = {
	    {R"(load("Scenes/A.kmap") load('B.KMAP'))", {"Scenes/A.kmap", "B.KMAP"}},
	    {R"("a" "Scenes/B.kmap")", {"Scenes/B.kmap"}},
	    {R"('.kmap' "x.kmap')", {}}, // nothing before the extension, then a string its quote never closes
	    {R"("Scenes/A.kmap"B.kmap")", {"Scenes/A.kmap"}},
	    {R"("bad*name.kmap" "unclosed.kmap)", {}},
	    // Every character the name rule takes, as a rename writes it into either quote.
	    {R"(load('Scenes/Al\'s.kmap') load("Scenes/Al's.kmap"))", {"Scenes/Al's.kmap", "Scenes/Al's.kmap"}},
	    {"load('A !#$&()+,-.;=@[]^_`{}~Z\xC3\xA9.kmap')", {"A !#$&()+,-.;=@[]^_`{}~Z\xC3\xA9.kmap"}},
	    {R"(load("Scenes/x]]y.kmap", 'a\tb.kmap', "a\"b.kmap"))", {"Scenes/x]]y.kmap"}},
	    {"-- don't load \"Scenes/A.kmap\"\nload('B.kmap')", {"Scenes/A.kmap", "B.kmap"}}, // an apostrophe
	    // Long strings end at their own bracket; one that never closes leaves the quotes after it.
	    {"load([[Scenes/Bob's Level.kmap]], [==[\nx]]y.kmap]==]) --[[ 'In.kmap' ]]",
	     {"Scenes/Bob's Level.kmap", "x]]y.kmap"}},
	    {"t[a[1]] = 'A.kmap' load([=[never.kmap 'B.kmap'", {"A.kmap", "B.kmap"}},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FindQuotedScenePaths(Case.Text), Case.Scenes) << Case.Text;
	}
	// The double ending .material.json is found whole, capitals in the extension are accepted and
	// the path keeps its spelling, and ".wav" is dropped because nothing stands before the
	// extension.
	EXPECT_EQ(FindQuotedAssetPaths(R"(x = "Models/Old.material.json", 'Pics/A.PNG', "M.kmat", ".wav")"),
	          (std::vector<std::string>{"Models/Old.material.json", "Pics/A.PNG", "M.kmat"}));

	// A long quoted run and many quotes finish at once.
	const std::string Long = "\"" + std::string(4'000'000, 'a') + ".kmap\"" + std::string(1'000'000, '\'');
	// One name of four million letters is found, and the million single quotes after it add
	// nothing.
	EXPECT_EQ(FindQuotedScenePaths(Long).size(), 1u);
	std::string Escaped = "'";
	for (int Count = 0; Count < 1'000'000; ++Count)
	{
		Escaped += "\\'";
	}
	// The first quote meets a million escaped ones and no closing quote on its line, and the name
	// on the next line must still be found. Starting again at each escaped quote and reading to
	// the line's end would take about 10^12 steps, so this also guards the running time.
	EXPECT_EQ(FindQuotedScenePaths(Escaped + "\n'Scenes/A.kmap'"), std::vector<std::string>{"Scenes/A.kmap"});
	// Each pair of brackets could open a long string that never closes. The scanner must give
	// these up without searching the rest of the text each time, and still see the quoted name
	// after them.
	EXPECT_EQ(FindQuotedScenePaths(std::string(1'000'000, '[') + "'A.kmap'"), std::vector<std::string>{"A.kmap"});
}

// A rename writes a quote of the new name escaped, and names may hold any sign the engine loads:
// the files a script names so still go into the game, with no warning.
TEST(ContentPlan, AScriptNamingAFileOfAnyLoadableNameBringsItIntoTheGame)
{
	FTempFolder Content;
	// The manifest's only scene is empty, so the other two scenes and the picture can reach the
	// plan through the script alone.
	WriteScene(Content, "Scenes/Main.kmap", [](FRegistry&) {});
	WriteScene(Content, "Scenes/Bob's Level.kmap", [](FRegistry&) {});
	WriteScene(Content, "Scenes/Long's.kmap", [](FRegistry&) {});
	// The two escapes are the UTF-8 bytes of one accented letter. A hex escape takes in all hex
	// digits that follow it, so the space after \xA9 also ends the escape; a digit or a letter
	// from a to f there would change the byte.
	Content.Write("Art/Caf\xC3\xA9 #1 (old)/Pic.png", "p");
	// Uses the three ways to write a string: double quotes, single quotes with an escape (the
	// doubled backslash here is one in the script) and long brackets. "Hud" and "Pic" have no file
	// extension, so they must not cause warnings.
	Content.Write("Scripts/Loader.lua", "local Loader = {}\n"
	                                    "function Loader:OnStart()\n"
	                                    "\tkorvo.ui.set_image(\"Hud\", \"Pic\", \"Art/Caf\xC3\xA9 #1 (old)/Pic.png\")\n"
	                                    "\tkorvo.scene.load('Scenes/Bob\\'s Level.kmap')\n"
	                                    "\tkorvo.scene.load([[Scenes/Long's.kmap]])\n"
	                                    "end\n"
	                                    "return Loader\n");
	const TResult<FContentPlan> Plan = PlanGameContent(Content.Get(), Manifest({"Scenes/Main.kmap"}));
	ASSERT_TRUE(Plan) << Plan.Error;
	EXPECT_EQ(Plan.Value.Files,
	          (std::vector<std::string>{"Art/Caf\xC3\xA9 #1 (old)/Pic.png", "Scenes/Bob's Level.kmap",
	                                    "Scenes/Long's.kmap", "Scenes/Main.kmap", "Scripts/Loader.lua"}));
	// Compared with an empty list instead of calling empty(), so a failure prints the warnings
	// themselves.
	EXPECT_EQ(Plan.Value.Warnings, std::vector<std::string>{});
}

// Byte order puts capitals before small letters: B.png (0x42), Folder (0x46), a.png (0x61). Within
// Folder the dot of .cache (0x2E) comes before a.png. Of the hidden names only .DS_Store is
// dropped; .cache is walked like any other folder.
TEST(ContentPlan, BuilderKeepsFilesOnceInByteOrder)
{
	FTempFolder Content;
	Content.Write("a.png", "a");
	Content.Write("B.png", "b");
	Content.Write("Folder/.DS_Store", "x");
	Content.Write("Folder/a.png", "a");
	Content.Write("Folder/.cache/b.png", "b");
	FPlanBuilder Builder(Content.Get());
	EXPECT_TRUE(Builder.AddFile("a.png", "The game"));
	// Adding a file again succeeds and changes nothing, so several references can share one file.
	EXPECT_TRUE(Builder.AddFile("a.png", "The game"));
	EXPECT_TRUE(Builder.AddFile("B.png", "The game"));
	EXPECT_TRUE(Builder.AddDirectory("Folder", "'include'"));
	EXPECT_EQ(std::vector<std::string>(Builder.Files.begin(), Builder.Files.end()),
	          (std::vector<std::string>{"B.png", "Folder/.cache/b.png", "Folder/a.png", "a.png"}));
	const FStatus Missing = Builder.AddDirectory("Nope", "'include'");
	// Searching backwards from position 0 can match only at the start, so this is a starts-with
	// test; the reason after the colon is left open.
	EXPECT_EQ(Missing.Error.rfind("Cannot read the folder 'Nope': ", 0), 0u) << Missing.Error;
	// The result is in small letters, starts at the last dot, and is empty for a name whose only
	// dot is its first character.
	EXPECT_EQ(ExtensionOf("Models/Tree.GLTF"), ".gltf");
	EXPECT_EQ(ExtensionOf("Models/Tree.material.json"), ".json");
	EXPECT_EQ(ExtensionOf("Models/.hidden"), "");
}
