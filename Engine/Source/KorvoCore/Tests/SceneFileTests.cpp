/*
 * Holds the scene format to three promises: the text is the same byte for byte on every save, it
 * loads back to the same components, and a refused load or save leaves registry and file as they
 * were. The fixture owns one type registry and one entity registry, and Save and Load pass between
 * them through strings. Output is compared with golden files and with DumpSceneDocument, which
 * builds the same document through the JSON library. The text follows entity order and type
 * registration order, so a change to either alters the goldens.
 */
#include "KorvoCore/SceneFile.h"

#include "KorvoCore/BuiltinComponents.h"
#include "KorvoCore/Components.h"

#include "KorvoTest/BigText.h"
#include "KorvoTest/LogCapture.h"
#include "KorvoTest/TempFolder.h"
#include "KorvoTest/TemporaryFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <new>

namespace
{
// Read in chunks: the stream-iterator form trips GCC 12's null-dereference warning at -O3.
std::string ReadFile(const std::filesystem::path& Path)
{
	// Binary mode keeps line endings untouched, as the comparisons are made byte for byte. The
	// last read of a file usually comes up short and fails, yet leaves bytes behind: 5000 bytes
	// arrive as 4096 and then 904, and gcount keeps the loop going for that rest. The read after
	// it yields 0 and ends the loop.
	std::ifstream Stream(Path, std::ios::binary);
	std::string Text;
	char Chunk[4096];
	while (Stream.read(Chunk, sizeof(Chunk)) || Stream.gcount() > 0)
	{
		Text.append(Chunk, static_cast<std::size_t>(Stream.gcount()));
	}
	return Text;
}

// Golden scene texts live beside this file. Running the tests with KORVO_UPDATE_GOLDEN=1
// (Tools/RegenerateSceneGoldens.sh) rewrites them from the current writer on purpose.
const std::filesystem::path GoldenFolder =
    std::filesystem::path(KORVO_SOURCE_DIR) / "Engine/Source/KorvoCore/Tests/Golden";

// The mere presence of the variable switches to writing, whatever its value, and a run in that
// mode compares nothing. The ASSERT leaves only this helper, so the calling test continues after a
// missing golden.
void ExpectMatchesGolden(const std::string& Text, const char* Name)
{
	const std::filesystem::path Golden = GoldenFolder / Name;
	if (std::getenv("KORVO_UPDATE_GOLDEN") != nullptr)
	{
		// The unnamed stream is closed at the end of this statement, so the text is on disk before
		// the test goes on.
		std::ofstream(Golden, std::ios::binary) << Text;
		return;
	}
	ASSERT_TRUE(std::filesystem::exists(Golden)) << Golden;
	EXPECT_EQ(Text, ReadFile(Golden)) << "the scene text differs from " << Golden;
}

// Never registered with Types, so an entity can own it while the writer has no name to save it
// under.
struct FUnregisteredComponent
{
	int Value = 0;
};

class SceneFileTests : public testing::Test
{
protected:
	SceneFileTests() { RegisterBuiltinComponents(Types); }

	// Uses EXPECT because ASSERT needs a function that returns void. When a save fails, the error
	// is reported here and the caller receives whatever Value holds, so a later comparison may
	// fail as well.
	std::string Save(const FRegistry& Source) const
	{
		const TResult<std::string> Text = SaveSceneToString(Source, Types);
		EXPECT_TRUE(Text) << Text.Error;
		return Text.Value;
	}

	// Adds to the fixture's Registry instead of replacing its content. The returned entities stand
	// in the order of the file, so tests may address them by index.
	std::vector<FEntity> Load(std::string_view Text)
	{
		TResult<std::vector<FEntity>> Loaded = LoadSceneFromString(Registry, Types, Text);
		EXPECT_TRUE(Loaded) << Loaded.Error;
		return Loaded.Value;
	}

	// Has to agree with ExampleScene.kmap: a new component or another position here calls for a
	// new golden file.
	FEntity MakeExampleEntity(FRegistry& Target) const
	{
		const FEntity Entity = Target.CreateEntity();
		Target.Add<FNameComponent>(Entity, "Player");
		Target.Add<FTransformComponent>(Entity).Position = glm::vec3(0.0f, 1.5f, -2.0f);
		return Entity;
	}

	FTypeRegistry Types;
	FRegistry Registry;
};

// Takes the inside of the entities array, without the brackets. Several entities are joined by the
// caller with commas, and an invalid piece is passed through as it is.
std::string SceneWith(const std::string& Entities)
{
	return R"({"format": "korvo-scene", "version": 1, "entities": [)" + Entities + "]}";
}
} // namespace

TEST_F(SceneFileTests, ExampleSceneIsWrittenByteForByte)
{
	MakeExampleEntity(Registry);
	ExpectMatchesGolden(Save(Registry), "ExampleScene.kmap");
}

TEST_F(SceneFileTests, EmptyRegistryWritesAnEmptyEntityList)
{
	const std::string Text = Save(Registry);
	EXPECT_EQ(Text, "{\n\t\"format\": \"korvo-scene\",\n\t\"version\": 1,\n\t\"entities\": []\n}\n");
	ExpectMatchesGolden(Text, "EmptyScene.kmap");
}

TEST_F(SceneFileTests, EveryBuiltinTypeRoundTripsWithItsDefaults)
{
	const FEntity Full = Registry.CreateEntity();
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		Info->Add(Registry, Full);
	}
	// A second, bare entity shows that no component of the full one leaks into its neighbour when
	// the scene is loaded.
	Registry.CreateEntity();
	const std::string Text = Save(Registry);
	ExpectMatchesGolden(Text, "BuiltinDefaults.kmap");

	FRegistry Reloaded;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromString(Reloaded, Types, Text);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	ASSERT_EQ(Loaded.Value.size(), 2u);
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		EXPECT_TRUE(Info->Has(Reloaded, Loaded.Value[0])) << Info->Name;
		EXPECT_FALSE(Info->Has(Reloaded, Loaded.Value[1])) << Info->Name;
	}
	EXPECT_EQ(Save(Reloaded), Text) << "saving the loaded scene gives the same bytes";
}

TEST_F(SceneFileTests, FloatsAreWrittenByTheShortestTextRule)
{
	struct FCase
	{
		float Value;
		const char* Text;
	};
	// A float is written with the fewest digits that identify it, so 0.1f gives 0.1 and not the
	// longer digits of its double value. Whole numbers lose their fraction at 10000 but keep it at
	// 100000.0, and negative zero becomes plain 0. Any change to these rules rewrites existing
	// scene files.
	const FCase Cases[] = {
	    {0.1f, "0.1"},          {1.0f, "1"},   {10000.0f, "10000"}, {100000.0f, "100000.0"},           {1e-7f, "1e-07"},
	    {-0.0f, "0"},           {1.5f, "1.5"}, {-2.0f, "-2"},       {3.4028235e+38f, "3.4028235e+38"}, {0.3f, "0.3"},
	    {123456.7f, "123456.7"}};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FieldValueToJson(Case.Value).dump(), Case.Text) << Case.Value;
	}
	EXPECT_EQ(FieldValueToJson(glm::vec3(0.1f, 1.0f, -0.0f)).dump(), "[0.1,1,0]");
	EXPECT_EQ(FieldValueToJson(glm::quat(1.0f, 0.0f, 0.5f, 0.0f)).dump(), "[0,0.5,0,1]") << "x, y, z, then w";
	EXPECT_EQ(FieldValueToJson(std::int32_t(-7)).dump(), "-7");
	EXPECT_EQ(FieldValueToJson(true).dump(), "true");
	EXPECT_EQ(FieldValueToJson(std::string("caf\xC3\xA9")).dump(), "\"caf\xC3\xA9\"");
}

TEST_F(SceneFileTests, FloatTextReadsBackToTheSameFloat)
{
	const FEntity Entity = Registry.CreateEntity();
	FTransformComponent& Transform = Registry.Add<FTransformComponent>(Entity);
	Transform.Position = glm::vec3(0.1f, 100000.0f, 1e-7f);
	// The sign of -0.0f is lost in the text, which holds 0. The comparison below still passes
	// because the two zeros compare equal.
	Transform.Scale = glm::vec3(std::numeric_limits<float>::max(), -0.0f, 123456.7f);
	const std::string Text = Save(Registry);
	ExpectMatchesGolden(Text, "FloatText.kmap");
	FRegistry Reloaded;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromString(Reloaded, Types, Text);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	const FTransformComponent& Read = Reloaded.Get<FTransformComponent>(Loaded.Value[0]);
	EXPECT_EQ(Read.Position, Transform.Position);
	EXPECT_EQ(Read.Scale, Transform.Scale);
}

TEST_F(SceneFileTests, NonFiniteFloatFromElsewhereIsWrittenAsZeroWithAWarning)
{
	// Must exist before the conversion, or the warnings would be missed. Each bad component warns
	// on its own, so one vector with an infinity and a NaN gives two messages. They come out as
	// 0.0, while an ordinary zero is written as 0.
	FLogCapture Capture;
	EXPECT_EQ(FieldValueToJson(
	              glm::vec3(std::numeric_limits<float>::infinity(), 1.0f, std::numeric_limits<float>::quiet_NaN()))
	              .dump(),
	          "[0.0,1,0.0]");
	EXPECT_THAT(Capture.TakeMessages(), testing::ElementsAre("A non-finite float was written to a scene as 0",
	                                                         "A non-finite float was written to a scene as 0"));
}

TEST_F(SceneFileTests, GoldenExampleLoadsAndSavesBackUnchanged)
{
	const std::string Golden = ReadFile(GoldenFolder / "ExampleScene.kmap");
	const std::vector<FEntity> Loaded = Load(Golden);
	ASSERT_EQ(Loaded.size(), 1u);
	EXPECT_EQ(Registry.Get<FNameComponent>(Loaded[0]).Name, "Player");
	EXPECT_EQ(Registry.Get<FTransformComponent>(Loaded[0]).Position, glm::vec3(0.0f, 1.5f, -2.0f));
	EXPECT_EQ(Save(Registry), Golden);
	EXPECT_EQ(Save(Registry), Golden) << "saving twice gives identical bytes";
}

TEST_F(SceneFileTests, ComponentsComeOutInRegistrationOrder)
{
	// The text names Transform first, but Save walks the types in registration order. Loading a
	// hand-edited file and saving it therefore brings the components back into the standard order.
	Load(SceneWith(R"({"components": {"Transform": {}, "Name": {"Name": "B"}}})"));
	FRegistry Expected;
	const FEntity Entity = Expected.CreateEntity();
	Expected.Add<FNameComponent>(Entity, "B");
	Expected.Add<FTransformComponent>(Entity);
	EXPECT_EQ(Save(Registry), Save(Expected));
}

TEST_F(SceneFileTests, EntitiesWithoutComponentsRoundTrip)
{
	// The component is left out, but its entity is not: it is saved with an empty components
	// object, so the number of entities stays the same.
	Registry.Add<FUnregisteredComponent>(Registry.CreateEntity());
	const std::string Text = Save(Registry);
	EXPECT_NE(Text.find("\t\t{\n\t\t\t\"components\": {}\n\t\t}"), std::string::npos) << Text;
	// An entity may leave out the components key altogether, which means the same as giving an
	// empty object.
	FRegistry Other;
	const TResult<std::vector<FEntity>> Loaded =
	    LoadSceneFromString(Other, Types, SceneWith("{}, {\"components\": {}}"));
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_EQ(Loaded.Value.size(), 2u);
	EXPECT_EQ(Other.GetAliveCount(), 2u);
}

TEST_F(SceneFileTests, LoadingAddsToWhatTheRegistryHolds)
{
	// Kept takes Id 0 and Freed Id 1. The first loaded entity reuses Id 1 with the next
	// generation, and the second gets the new Id 2, so handles to existing entities stay valid
	// across a load.
	const FEntity Kept = MakeExampleEntity(Registry);
	const FEntity Freed = Registry.CreateEntity();
	Registry.DestroyEntity(Freed);
	const std::vector<FEntity> Loaded = Load(SceneWith("{}, {}"));
	EXPECT_EQ(Loaded, (std::vector<FEntity>{{Freed.Id, Freed.Generation + 1}, {2, 0}}));
	EXPECT_TRUE(Registry.IsAlive(Kept));
	EXPECT_EQ(Registry.Get<FNameComponent>(Kept).Name, "Player");
}

TEST_F(SceneFileTests, ListedFieldsAreSetAndTheRestKeepDefaults)
{
	// Mixes the extremes a field must accept: both ends of the 32-bit range, the largest float,
	// and a whole number 1 for a Float field. The opposite is refused elsewhere: 1.0 is no value
	// for an Int32 field.
	const std::vector<FEntity> Loaded = Load(SceneWith(
	    R"({"components": {"Brush": {"Sides": 2147483647, "NumSteps": -2147483648, "InnerRadius": 1, "StepWidth": 1.5,
	        "CounterClockwise": true, "Shape": "Cylinder"}, "Transform": {"Rotation": [0, 0, 0, 2]},
	        "Camera": {"FarPlane": 3.4028235e+38}}})"));
	ASSERT_EQ(Loaded.size(), 1u);
	const FBrushComponent& Brush = Registry.Get<FBrushComponent>(Loaded[0]);
	EXPECT_EQ(Brush.Sides, 2147483647);
	// Written as a subtraction because 2147483648 does not fit an int, so the literal would take a
	// wider type before the minus sign is applied.
	EXPECT_EQ(Brush.NumSteps, -2147483647 - 1);
	EXPECT_EQ(Brush.InnerRadius, 1.0f);
	EXPECT_EQ(Brush.StepWidth, 1.5f);
	EXPECT_TRUE(Brush.bCounterClockwise);
	EXPECT_EQ(Brush.Shape, "Cylinder");
	EXPECT_EQ(Brush.Type, "Additive") << "an absent field keeps its default";
	EXPECT_EQ(Brush.StepHeight, 0.2f);
	// The file lists w last, so [0, 0, 0, 2] is w = 2, which is normalised to the identity. The
	// glm constructor takes w first.
	EXPECT_EQ(Registry.Get<FTransformComponent>(Loaded[0]).Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
	EXPECT_EQ(Registry.Get<FCameraComponent>(Loaded[0]).FarPlane, std::numeric_limits<float>::max());
}

TEST_F(SceneFileTests, HugeFiniteRotationLoadsNormalisedAndSavesLoadably)
{
	// Squaring 3e38 gives 9e76, far past the float maximum of about 3.4e38. A length computed in
	// floats would be infinite and the division would give zeros, so the right answer, 1 / sqrt(2)
	// for x and y, needs a wider or scaled calculation.
	const std::vector<FEntity> Loaded =
	    Load(SceneWith(R"({"components": {"Transform": {"Rotation": [3e38, 3e38, 0, 0]}}})"));
	ASSERT_EQ(Loaded.size(), 1u);
	const glm::quat Rotation = Registry.Get<FTransformComponent>(Loaded[0]).Rotation;
	EXPECT_NEAR(Rotation.x, 0.70710678f, 1e-6f);
	EXPECT_NEAR(Rotation.y, 0.70710678f, 1e-6f);
	FRegistry Reloaded;
	// The normalised rotation must itself be accepted by the loader, or a scene could be opened
	// once and then never again.
	const TResult<std::vector<FEntity>> Again = LoadSceneFromString(Reloaded, Types, Save(Registry));
	EXPECT_TRUE(Again) << Again.Error;
}

TEST_F(SceneFileTests, DuplicateKeysCountOnceWithTheLastValue)
{
	// Two levels of duplicates are resolved: the second Name component replaces the one holding
	// "First", and inside it "Final" replaces "Last".
	const std::vector<FEntity> Loaded = Load(SceneWith(
	    R"({"components": {"Name": {"Name": "First"}, "Transform": {}, "Name": {"Name": "Last", "Name": "Final"}}})"));
	ASSERT_EQ(Loaded.size(), 1u);
	EXPECT_EQ(Registry.Get<FNameComponent>(Loaded[0]).Name, "Final");
}

// Scenes are judged part by part from their text; each case pins the answer the whole parsed
// value gives: keys count once at their first place with their last value, an entity's keys
// are checked before its components, and a component's fields are judged in order.
TEST_F(SceneFileTests, ScenesReadPieceByPieceAnswerAsTheParsedValueDoes)
{
	struct FCase
	{
		std::string Text;
		std::string Message;
	};
	// A name the file holds is quoted by its first characters only, however long.
	const std::string Long(100'000, 'k');
	const std::string Quoted = std::string(64, 'k') + "…";
	// Several rows differ only in a repeated key. With Name given as 5, then Junk, then Name as
	// "x", the valid last value counts and Junk is the first error; without the repeat, the 5 is
	// reported before Junk. In the same way the bad Transform is replaced by a later empty one,
	// which leaves Nope to be named. Format and version are judged before the entities, even when
	// the entities come first in the text.
	const FCase Refused[] = {
	    {SceneWith(R"({"components": {"Name": {")" + Long + R"(": 1}}})"),
	     "Entity 0: component 'Name' has no field '" + Quoted + "'"},
	    {SceneWith(R"({"components": {")" + Long + R"(": {}}})"), "Entity 0: unknown component '" + Quoted + "'"},
	    {SceneWith(R"({")" + Long + R"(": 1})"),
	     "Entity 0: unknown key '" + Quoted + "' (an entity only has 'components')"},
	    {R"({")" + Long + R"(": 1, "format": "korvo-scene", "version": 1, "entities": []})",
	     "Unknown key '" + Quoted + "' in the scene (expected format, version and entities)"},
	    {SceneWith(R"({"components": {"Name": {"Name": 5, "Junk": 1, "Name": "x"}}})"),
	     "Entity 0: component 'Name' has no field 'Junk'"},
	    {SceneWith(R"({"components": {"Name": {"Name": 5, "Junk": 1}}})"),
	     "Entity 0: Name.Name: expected a string for a String field"},
	    {SceneWith(R"({"components": {"Name": {"Junk": 1, "Name": 5}}})"),
	     "Entity 0: component 'Name' has no field 'Junk'"},
	    {SceneWith(R"({"components": {"Transform": {"Bad": 1}, "Nope": {}, "Transform": {}}})"),
	     "Entity 0: unknown component 'Nope'"},
	    {SceneWith(R"({"components": {"Nope": {}, "Transform": {"Bad": 1}}})"), "Entity 0: unknown component 'Nope'"},
	    {SceneWith(R"({"components": {"Transform": {"Position": [1, 2, 3, 4, 5]}}})"),
	     "Entity 0: Transform.Position: expected an array of 3 finite numbers [x, y, z] for a Vec3 field"},
	    {SceneWith(R"({"components": {"Transform": {"Rotation": {"x": [1, 2, 3, 4]}}}})"),
	     "Entity 0: Transform.Rotation: expected an array of 4 finite numbers [x, y, z, w] for a Quat field"},
	    {SceneWith(R"({"components": {"Name": {"Name": [1, 2, 3, 4, 5, 6]}}})"),
	     "Entity 0: Name.Name: expected a string for a String field"},
	    {SceneWith(R"({"components": {}, "extra": 1, "components": 5})"),
	     "Entity 0: unknown key 'extra' (an entity only has 'components')"},
	    {SceneWith(R"({"components": {"Name": {"Name": "ok"}}}, {"components": {"Name": {"N\u0061me": 1}}})"),
	     "Entity 1: Name.Name: expected a string for a String field"},
	    {R"({"format": "korvo-scene", "version": 1, "entities": 5, "entities": [5]})", "Entity 0: must be an object"},
	    {R"({"entities": [5], "format": ["korvo-scene"], "version": 1})",
	     "Not a scene file: \"format\" must be \"korvo-scene\""},
	    {R"({"format": "korvo-scene", "version": {"v": 1}, "entities": [5]})",
	     "The \"version\" of the scene file must be a whole number"},
	    {R"({"format": "korvo-scene", "version": [1], "entities": [5]})",
	     "The \"version\" of the scene file must be a whole number"},
	    {"\xEF\xBB\xBF" + SceneWith(R"({"components": {"Name": {"Junk": 1}}})"),
	     "Entity 0: component 'Name' has no field 'Junk'"},
	};
	// All rows load into the same Registry, so the count after the loop would reveal an entity
	// left behind by any of them.
	for (const FCase& Case : Refused)
	{
		const TResult<std::vector<FEntity>> Loaded = LoadSceneFromString(Registry, Types, Case.Text);
		EXPECT_FALSE(Loaded) << Case.Text;
		EXPECT_EQ(Loaded.Error, Case.Message) << Case.Text;
	}
	EXPECT_EQ(Registry.GetAliveCount(), 0u) << "a refused scene adds nothing";

	const std::vector<FEntity> Loaded = Load(SceneWith(
	    R"({"components": 5, "components": {"N\u0061me": {"N\u0061me": "Esc\u00e9"}, "Spin": {"RadiansPerSecond": 1e-400}}})"));
	ASSERT_EQ(Loaded.size(), 1u);
	EXPECT_EQ(Registry.Get<FNameComponent>(Loaded[0]).Name, "Esc\xc3\xa9");
	EXPECT_EQ(Save(Registry).find("1e-400"), std::string::npos) << "a number too small for a double reads as 0";
}

TEST_F(SceneFileTests, ByteOrderMarkIsAccepted)
{
	EXPECT_EQ(Load("\xEF\xBB\xBF" + SceneWith("{}")).size(), 1u);
}

TEST_F(SceneFileTests, AnimationPlaybackStateIsNotSaved)
{
	const FEntity Entity = Registry.CreateEntity();
	FAnimationComponent& Animation = Registry.Add<FAnimationComponent>(Entity);
	// Time is a stored field and comes back as 1.25. ActiveClip and FadeElapsed describe a running
	// playback, so after loading they hold their defaults.
	Animation.Time = 1.25f;
	Animation.ActiveClip = "Walk";
	Animation.FadeElapsed = 0.5f;
	FRegistry Reloaded;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromString(Reloaded, Types, Save(Registry));
	ASSERT_TRUE(Loaded) << Loaded.Error;
	const FAnimationComponent& Read = Reloaded.Get<FAnimationComponent>(Loaded.Value[0]);
	EXPECT_EQ(Read.Time, 1.25f);
	EXPECT_EQ(Read.ActiveClip, "");
	EXPECT_EQ(Read.FadeElapsed, 0.0f);
}

TEST_F(SceneFileTests, MalformedScenesFailWithTheirMessageAndChangeNothing)
{
	struct FCase
	{
		std::string Text;
		std::string Message;
	};
	// Placed twice before a broken entity, which makes that one number 2, as counting starts at 0.
	// A loader that added entities while reading would leave the two valid ones behind.
	const std::string Valid = R"({"components": {"Name": {"Name": "ok"}}})";
	// The messages are compared whole, including the position from the JSON library: in {"format":
	// "korvo-scene",} the closing brace is column 26. The number rows sit just past a limit, such
	// as 2147483648 for an Int32. 3.5e+38 is finite as a double but too large for a float, so it
	// is refused as not finite.
	const FCase Cases[] = {
	    {"", "Scene is not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 1: syntax error "
	         "while parsing value - unexpected end of input; expected '[', '{', or a literal"},
	    {R"({"format": "korvo-scene",})",
	     "Scene is not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 26: syntax error "
	     "while parsing object key - unexpected '}'; expected string literal"},
	    {"// scene\n{}", "Scene is not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 1: "
	                     "syntax error while parsing value - invalid literal; last read: '/'"},
	    {"{} x", "Scene is not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 4: syntax "
	             "error while parsing value - invalid literal; last read: '{} x'; expected end of input"},
	    {R"({"format": 1e400})", "Scene is not valid JSON: [json.exception.out_of_range.406] number overflow parsing "
	                             "'1e400'"},
	    {"[]", "Scene must be a JSON object"},
	    {R"({"name": 1})", "Unknown key 'name' in the scene (expected format, version and entities)"},
	    {"{}", "Not a scene file: \"format\" must be \"korvo-scene\""},
	    {R"({"format": "korvo-scenes", "version": 1, "entities": []})",
	     "Not a scene file: \"format\" must be \"korvo-scene\""},
	    {R"({"format": 7, "version": 1, "entities": []})", "Not a scene file: \"format\" must be \"korvo-scene\""},
	    {R"({"format": "korvo-scene", "entities": []})", "The scene file has no \"version\" (a whole number)"},
	    {R"({"format": "korvo-scene", "version": 2, "entities": []})",
	     "The scene file has version 2, newer than the version 1 that this KORVO reads: update KORVO to open it"},
	    {R"({"format": "korvo-scene", "version": 0, "entities": []})",
	     "The scene file has version 0 and this KORVO cannot upgrade it (no step from version 0)"},
	    {R"({"format": "korvo-scene", "version": 1.0, "entities": []})",
	     "The \"version\" of the scene file must be a whole number"},
	    {R"({"format": "korvo-scene", "version": 1})", "Scene is missing an \"entities\" array"},
	    {R"({"format": "korvo-scene", "version": 1, "entities": {}})", "Scene is missing an \"entities\" array"},
	    {SceneWith("5"), "Entity 0: must be an object"},
	    {SceneWith(R"({"components": {}, "name": "x"})"),
	     "Entity 0: unknown key 'name' (an entity only has 'components')"},
	    {SceneWith(R"({"components": []})"), "Entity 0: 'components' must be an object"},
	    {SceneWith(R"({"components": {"Transfrom": {}}})"), "Entity 0: unknown component 'Transfrom'"},
	    {SceneWith(R"({"components": {"Transform": []}})"), "Entity 0: component 'Transform' must be an object"},
	    {SceneWith(R"({"components": {"Transform": {"position": [0, 0, 0]}}})"),
	     "Entity 0: component 'Transform' has no field 'position'"},
	    {SceneWith(Valid + ", " + Valid + R"(, {"components": {"Transform": {"Position": [1, 2]}}})"),
	     "Entity 2: Transform.Position: expected an array of 3 finite numbers [x, y, z] for a Vec3 field"},
	    {SceneWith(R"({"components": {"Brush": {"Sides": 2147483648}}})"),
	     "Entity 0: Brush.Sides: integer is outside the 32-bit range"},
	    {SceneWith(R"({"components": {"Brush": {"Sides": -2147483649}}})"),
	     "Entity 0: Brush.Sides: integer is outside the 32-bit range"},
	    {SceneWith(R"({"components": {"Brush": {"Sides": 1.0}}})"),
	     "Entity 0: Brush.Sides: expected an integer for a Int32 field"},
	    {SceneWith(R"({"components": {"Brush": {"Sides": true}}})"),
	     "Entity 0: Brush.Sides: expected an integer for a Int32 field"},
	    {SceneWith(R"({"components": {"Spin": {"RadiansPerSecond": "1"}}})"),
	     "Entity 0: Spin.RadiansPerSecond: expected a finite number for a Float field"},
	    {SceneWith(R"({"components": {"Spin": {"RadiansPerSecond": null}}})"),
	     "Entity 0: Spin.RadiansPerSecond: expected a finite number for a Float field"},
	    {SceneWith(R"({"components": {"Spin": {"RadiansPerSecond": true}}})"),
	     "Entity 0: Spin.RadiansPerSecond: expected a finite number for a Float field"},
	    {SceneWith(R"({"components": {"Spin": {"RadiansPerSecond": 3.5e+38}}})"),
	     "Entity 0: Spin.RadiansPerSecond: expected a finite number for a Float field"},
	    {SceneWith(R"({"components": {"Model": {"Visible": 1}}})"),
	     "Entity 0: Model.Visible: expected true or false for a Bool field"},
	    {SceneWith(R"({"components": {"Model": {"Visible": 0}}})"),
	     "Entity 0: Model.Visible: expected true or false for a Bool field"},
	    {SceneWith(R"({"components": {"Model": {"Asset": 5}}})"),
	     "Entity 0: Model.Asset: expected a string for a String field"},
	    {SceneWith(R"({"components": {"Transform": {"Rotation": [0, 0, 0, 0]}}})"),
	     "Entity 0: Transform.Rotation: the value is not valid for this field"},
	    {SceneWith(R"({"components": {"Transform": {"Rotation": [0, 0, 1]}}})"),
	     "Entity 0: Transform.Rotation: expected an array of 4 finite numbers [x, y, z, w] for a Quat field"},
	    {SceneWith(R"({"components": {"Transform": {"Rotation": [0, 0, "1", 1]}}})"),
	     "Entity 0: Transform.Rotation: expected an array of 4 finite numbers [x, y, z, w] for a Quat field"},
	    {SceneWith(R"({"components": {"Transform": {"Scale": [1, 1e39, 1]}}})"),
	     "Entity 0: Transform.Scale: expected an array of 3 finite numbers [x, y, z] for a Vec3 field"},
	};
	MakeExampleEntity(Registry);
	// The freed Id is a trap for loaders that create entities first and remove them on failure.
	// Each such attempt would raise the generation of this Id, which the alive list and the saved
	// text do not show, but the last check of this test does.
	const FEntity Freed = Registry.CreateEntity();
	Registry.DestroyEntity(Freed);
	const std::string Before = Save(Registry);
	const std::vector<FEntity> AliveBefore = Registry.GetAliveEntities();
	// The state is compared after every row and not once at the end, so a failure points to the
	// text that caused it.
	for (const FCase& Case : Cases)
	{
		const TResult<std::vector<FEntity>> Loaded = LoadSceneFromString(Registry, Types, Case.Text);
		EXPECT_FALSE(Loaded) << Case.Text;
		EXPECT_EQ(Loaded.Error, Case.Message) << Case.Text;
		EXPECT_EQ(Registry.GetAliveEntities(), AliveBefore) << Case.Text;
		EXPECT_EQ(Save(Registry), Before) << Case.Text;
	}
	EXPECT_EQ(Registry.CreateEntity(), (FEntity{Freed.Id, Freed.Generation + 1})) << "no failed load used an Id";
}

TEST_F(SceneFileTests, FilesAreWrittenThroughATemporaryAndReadBack)
{
	const FTempFolder Folder;
	const std::filesystem::path Target = Folder.Get() / "Level.kmap";
	MakeExampleEntity(Registry);
	const FStatus Saved = SaveSceneToFile(Registry, Types, Target);
	ASSERT_TRUE(Saved) << Saved.Error;
	EXPECT_FALSE(HasTemporaryFileBeside(Folder.Get() / "Level.kmap"));
	// The golden was checked against Save, which builds a string. Matching it here shows that the
	// file and string writers give the same bytes.
	EXPECT_EQ(ReadFile(Target), ReadFile(GoldenFolder / "ExampleScene.kmap"));

	FRegistry Reloaded;
	const TResult<std::vector<FEntity>> Loaded = LoadSceneFromFile(Reloaded, Types, Target);
	ASSERT_TRUE(Loaded) << Loaded.Error;
	EXPECT_EQ(Reloaded.Get<FNameComponent>(Loaded.Value[0]).Name, "Player");
}

TEST_F(SceneFileTests, FileFailuresNameThePath)
{
	const FTempFolder Folder;
	const std::filesystem::path Missing = Folder.Get() / "Missing.kmap";
	EXPECT_EQ(LoadSceneFromFile(Registry, Types, Missing).Error,
	          fmt::format("Cannot open scene file '{}'", Missing.string()));
	// Errors in the content are the loader's own sentence with the path in front, while a file
	// that cannot be opened has the path inside the sentence.
	const std::filesystem::path Broken = Folder.Write("Broken.kmap", SceneWith("5"));
	EXPECT_EQ(LoadSceneFromFile(Registry, Types, Broken).Error,
	          fmt::format("{}: Entity 0: must be an object", Broken.string()));
	const std::filesystem::path Empty = Folder.Write("Empty.kmap", "");
	EXPECT_TRUE(
	    LoadSceneFromFile(Registry, Types, Empty).Error.starts_with(Empty.string() + ": Scene is not valid JSON: "));

	// Saving does not create missing folders. The end of the message is the system's own text for
	// the error.
	const std::filesystem::path NoFolder = Folder.Get() / "Absent" / "Level.kmap";
	EXPECT_EQ(SaveSceneToFile(Registry, Types, NoFolder).Error,
	          fmt::format("Cannot open '{}' for writing: No such file or directory", NoFolder.string()));
	EXPECT_EQ(Registry.GetAliveCount(), 0u);
}

TEST_F(SceneFileTests, FailedRenameRemovesTheTemporaryFile)
{
	const FTempFolder Folder;
	const std::filesystem::path Target = Folder.Get() / "Level.kmap";
	// A directory that is not empty cannot be replaced by renaming a file over it. The scene is
	// thus written in full to its temporary file and fails only at the last step, where the
	// temporary file must be cleaned up.
	std::filesystem::create_directories(Target / "Occupied");
	const FStatus Saved = SaveSceneToFile(Registry, Types, Target);
	EXPECT_FALSE(Saved);
	EXPECT_TRUE(Saved.Error.starts_with(fmt::format("Cannot replace '{}': ", Target.string()))) << Saved.Error;
	// The reason after the colon comes from the system, so the test only requires that there is
	// one.
	EXPECT_GT(Saved.Error.size(), fmt::format("Cannot replace '{}': ", Target.string()).size());
	EXPECT_FALSE(HasTemporaryFileBeside(Folder.Get() / "Level.kmap"));
	EXPECT_TRUE(std::filesystem::is_directory(Target / "Occupied"));
}

TEST_F(SceneFileTests, NonFiniteValueRefusesTheSaveAndKeepsTheOldFile)
{
	const FTempFolder Folder;
	const std::filesystem::path Target = Folder.Get() / "Level.kmap";
	MakeExampleEntity(Registry);
	ASSERT_TRUE(SaveSceneToFile(Registry, Types, Target));
	const std::string Original = ReadFile(Target);

	const FEntity Broken = Registry.CreateEntity();
	// Set directly on the component, because SetField refuses values that are not finite. Code
	// that writes to the registry can still produce them, so the save has to check again.
	Registry.Add<FTransformComponent>(Broken).Rotation.x = std::numeric_limits<float>::infinity();
	const std::string Expected =
	    fmt::format("Entity {} cannot be saved: Transform.Rotation holds a non-finite value", EntityToHandle(Broken));
	EXPECT_EQ(SaveSceneToString(Registry, Types).Error, Expected);
	FLogCapture Capture;
	EXPECT_EQ(SaveSceneToFile(Registry, Types, Target).Error, Expected);
	// A single value passed to FieldValueToJson is written as 0 with a warning. A whole save
	// refuses instead, and must do so before any value is converted, so nothing is logged here.
	EXPECT_TRUE(Capture.Take().empty());
	EXPECT_EQ(ReadFile(Target), Original);
	EXPECT_FALSE(HasTemporaryFileBeside(Folder.Get() / "Level.kmap"));

	// Mended first, since the save reports the first bad field it meets and would otherwise name
	// the rotation again instead of the spin.
	Registry.Get<FTransformComponent>(Broken).Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
	Registry.Add<FSpinComponent>(Broken).RadiansPerSecond = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(SaveSceneToString(Registry, Types).Error,
	          fmt::format("Entity {} cannot be saved: Spin.RadiansPerSecond holds a non-finite value",
	                      EntityToHandle(Broken)));
}

TEST(FieldValueJsonTests, ConversionOutsideTheSixTypesFails)
{
	// The JSON value 1 is well formed, so only the type, which is none of the enumerators, can be
	// the cause of the error.
	EXPECT_EQ(FieldValueFromJson(static_cast<EFieldType>(9), FOrderedJson(1)).Error, "unknown field type");
}

TEST(SceneFormatTests, DescriptionOfTheSceneFormat)
{
	// These values decide messages and bytes tested elsewhere. With no upgrade steps a version 0
	// file is refused, and since a missing key does not mean the current version, a file without
	// one is refused too. An indent of 1 with a tab character gives one tab for each level.
	// Raising CurrentVersion calls for an upgrade step from version 1, or existing scenes no
	// longer open.
	const FFormatInfo& Info = GetSceneFormatInfo();
	EXPECT_STREQ(Info.Name, "scene");
	EXPECT_STREQ(Info.Extension, ".kmap");
	EXPECT_STREQ(Info.VersionKey, "version");
	EXPECT_FALSE(Info.bMissingKeyMeansCurrent);
	EXPECT_EQ(Info.CurrentVersion, 1);
	EXPECT_TRUE(Info.Steps.empty());
	EXPECT_EQ(Info.Indent, 1);
	EXPECT_EQ(Info.IndentChar, '\t');
	EXPECT_STREQ(SceneFormatName, "korvo-scene");
	EXPECT_EQ(SceneFormatVersion, 1);
}

namespace
{
// Puts a comma before each item except the first, so three items give "a,b,c" and a count of 0
// gives an empty string. JSON allows no trailing comma, which would turn the expected message into
// a syntax error.
std::string RepeatJoined(int Count, const std::function<std::string(int)>& Item)
{
	std::string Text;
	for (int Index = 0; Index < Count; ++Index)
	{
		Text += (Index ? "," : "") + Item(Index);
	}
	return Text;
}

TEST_F(SceneFileTests, HostileFilesAreAnsweredWithTheirSentence)
{
	const FTempFolder Folder;
	const auto Key = [](int Index)
	{
		return "\"k" + std::to_string(Index) + "\":0";
	};
	// Ignores the index on purpose: the same key each time makes 100000 duplicates of one valid
	// field.
	const auto Same = [](int)
	{
		return std::string(R"("Name":"x")");
	};
	struct FCase
	{
		const char* Name;
		std::string Text;
		std::string Message;
	};
	// The key rows must be answered with the first offender, k0, without a cost that grows with
	// the square of the count. The duplicates are valid, so the 5 after them is there to show that
	// reading got past entity 0. The unclosed brackets must stop at the depth limit of 512, before
	// recursion could use up the stack and before the missing end is noticed.
	const FCase Cases[] = {
	    {"ManyRootKeys.kmap", "{" + RepeatJoined(100000, Key) + "}",
	     "Unknown key 'k0' in the scene (expected format, version and entities)"},
	    {"ManyFieldKeys.kmap", SceneWith(R"({"components":{"Transform":{)" + RepeatJoined(100000, Key) + "}}}"),
	     "Entity 0: component 'Transform' has no field 'k0'"},
	    {"ManyDuplicates.kmap", SceneWith(R"({"components":{"Name":{)" + RepeatJoined(100000, Same) + "}}},5"),
	     "Entity 1: must be an object"},
	    {"DeepNesting.kmap", SceneWith(std::string(100000, '[')),
	     "Scene is not valid JSON: arrays and objects are nested deeper than 512 levels"},
	};
	for (const FCase& Case : Cases)
	{
		const std::filesystem::path File = Folder.Write(Case.Name, Case.Text);
		EXPECT_EQ(LoadSceneFromFile(Registry, Types, File).Error, File.string() + ": " + Case.Message);
	}

	const std::filesystem::path Huge = Folder.Write("Huge.kmap", "");
	// Growing an empty file by resizing writes no data, so one byte over the limit costs hardly
	// any disk space. The loader has to refuse it by size, before reading.
	std::filesystem::resize_file(Huge, MaxSceneFileBytes + 1);
	EXPECT_EQ(LoadSceneFromFile(Registry, Types, Huge).Error,
	          fmt::format("Scene file '{}' is larger than the limit of {} bytes", Huge.string(), MaxSceneFileBytes));
	const std::filesystem::path Endless = Folder.Get() / "Endless.kmap";
	// Reading this device never reaches an end, and its reported size says nothing about that. The
	// link has to be followed and the kind of file checked before the first read.
	std::filesystem::create_symlink("/dev/zero", Endless);
	EXPECT_EQ(LoadSceneFromFile(Registry, Types, Endless).Error,
	          fmt::format("Scene file '{}' is not a regular file", Endless.string()));
	EXPECT_EQ(Registry.GetAliveCount(), 0u) << "a refused scene adds nothing";
}

// A file whose head rules it out is refused from the head: these are a gigabyte each, of which
// only the head was ever written (the rest reads as NUL bytes), and the sentence is the head's,
// not the one the NUL bytes past it would bring. The first of a name given twice is the one
// judged, as the loader judges it.
TEST_F(SceneFileTests, AFileItsHeadRulesOutIsRefusedFromTheHead)
{
	const FTempFolder Folder;
	struct FCase
	{
		const char* Name;
		const char* Head;
		const char* Message;
	};
	// Each head stops inside an open entities array, so none of these files is complete JSON. A
	// loader that parsed the whole file first would report a syntax error in place of the sentence
	// expected here.
	const FCase Cases[] = {
	    {"Newer.kmap", R"({"format": "korvo-scene", "version": 2, "entities": [)",
	     "The scene file has version 2, newer than the version 1 that this KORVO reads: update KORVO to open it"},
	    {"NewerFirst.kmap", R"({"version": 2, "format": "korvo-scene", "version": 1, "entities": [)",
	     "The scene file has version 2, newer than the version 1 that this KORVO reads: update KORVO to open it"},
	    {"Other.kmap", R"({"format": "korvo-material", "version": 1, "entities": [)",
	     "Not a scene file: \"format\" must be \"korvo-scene\""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const std::filesystem::path File = Folder.Write(Case.Name, Case.Head);
		// Exactly the limit, which the size check still accepts. One byte more and the file would
		// be refused for its size, and the head would not be tested at all.
		std::filesystem::resize_file(File, MaxSceneFileBytes);
		EXPECT_EQ(LoadSceneFromFile(Registry, Types, File).Error, File.string() + ": " + Case.Message);
		EXPECT_EQ(Registry.GetAliveCount(), 0u);
	}
}
} // namespace

namespace
{
// The scene document built value by value and dumped by the JSON library, the text the writer
// must give byte for byte.
std::string DumpSceneDocument(const FRegistry& Source, const FTypeRegistry& Types)
{
	// The ordered JSON type keeps keys in the order of insertion. With the sorted default type,
	// "components" would still match, but the fields and the three root keys would come out
	// alphabetically.
	FOrderedJson Entities = FOrderedJson::array();
	for (const FEntity Entity : Source.GetAliveEntities())
	{
		FOrderedJson Components = FOrderedJson::object();
		for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
		{
			// A null pointer means the entity lacks this type, so only the components it has are
			// written, in registration order.
			if (const void* Component = Info->GetConst(Source, Entity))
			{
				FOrderedJson Fields = FOrderedJson::object();
				for (const FFieldInfo& Field : Info->Fields)
				{
					Fields[Field.Name] = FieldValueToJson(Field.Get(Component));
				}
				Components[Info->Name] = std::move(Fields);
			}
		}
		// The inner braces form one key and value pair and the outer ones the object around it, so
		// each entity becomes {"components": {...}}.
		Entities.push_back({{"components", std::move(Components)}});
	}
	FOrderedJson Document = FOrderedJson::object();
	Document["format"] = SceneFormatName;
	Document["version"] = SceneFormatVersion;
	Document["entities"] = std::move(Entities);
	// Takes its indentation from the same format description as the writer, so a change of indent
	// alone cannot make the two differ.
	return DumpFormatJson(Document, GetSceneFormatInfo());
}
} // namespace

TEST_F(SceneFileTests, TextIsTheJsonLibrarysDumpForAnyNameAndAnyNumber)
{
	// Covers the ways a string can need escaping: a quote without a backslash, a backslash without
	// a quote, both, control characters, and none at all. The name with broken UTF-8 must be
	// treated as the library treats it, since text made of raw bytes would not be valid JSON.
	const std::string Names[] = {"plain",
	                             "quote \" and backslash \\",
	                             "Textures\\Crate.png, a backslash and no quote",
	                             "\"quoted\" and no backslash",
	                             "tab\tnew line\ncarriage\rbell\x07",
	                             "\x7f delete",
	                             "\xc5\xbdlu\xc5\xa5ou\xc4\x8dk\xc3\xbd \xf0\x9f\x90\x8e",
	                             "broken \xff\xfe UTF-8 \xc3",
	                             ""};
	// Picks values where number formatting changes its form: both zeros, exponents of either sign,
	// the largest float, the smallest normal one, and 16777216, which is 2^24, the point beyond
	// which floats skip whole numbers.
	const float Numbers[] = {0.0f,          -0.0f, 1.0f,         0.1f,       100000.0f, 1e-7f,           -2.5e-5f,
	                         3.4028235e38f, 1e20f, 123456789.0f, 0.3333333f, -7.0f,     1.17549435e-38f, 16777216.0f};
	for (const std::string& Name : Names)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity, Name);
	}
	for (std::size_t Index = 0; Index < std::size(Numbers); ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		const float Number = Numbers[Index];
		// One number gives three texts: 0.1 is also tried as -0.1 and 0.05. Halving cannot
		// overflow, and for the smallest normal float it reaches the subnormal range.
		Registry.Add<FTransformComponent>(Entity).Position = glm::vec3(Number, -Number, Number * 0.5f);
		Registry.Add<FSpinComponent>(Entity).RadiansPerSecond = Number;
	}
	Registry.CreateEntity();
	EXPECT_EQ(Save(Registry), DumpSceneDocument(Registry, Types));
}

TEST_F(SceneFileTests, LargeScenesAreWrittenInEntityOrderAcrossParts)
{
	// Enough entities for several parts, some destroyed so that the Ids have gaps.
	std::vector<FEntity> Made;
	for (int Index = 0; Index < 9000; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity, "Crate " + std::to_string(Index));
		if (Index % 3 == 0)
		{
			Registry.Add<FTransformComponent>(Entity).Position.x = static_cast<float>(Index) * 0.37f;
		}
		Made.push_back(Entity);
	}
	// Removes the indices 0, 7, 14 and so on, 1286 of the 9000. Parts cut by Id and parts cut by
	// position among the living entities then no longer agree, which would show up as lost,
	// repeated or misplaced entities.
	for (std::size_t Index = 0; Index < Made.size(); Index += 7)
	{
		Registry.DestroyEntity(Made[Index]);
	}
	// Texts of this size go through IsSameBigText because a failed EXPECT_EQ would print both in
	// full and work out their difference.
	EXPECT_TRUE(IsSameBigText(Save(Registry), DumpSceneDocument(Registry, Types)));
	// The indices are chosen with care: 3000 and 8004 are multiples of 3, so these entities have a
	// Transform, and not multiples of 7, so they are still alive. They lie far apart, so the error
	// must follow entity order and not which part finishes first.
	Registry.Get<FTransformComponent>(Made[3000]).Position.y = std::numeric_limits<float>::infinity();
	Registry.Get<FTransformComponent>(Made[8004]).Scale.z = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(SaveSceneToString(Registry, Types).Error,
	          "Entity " + std::to_string(EntityToHandle(Made[3000])) +
	              " cannot be saved: Transform.Position holds a non-finite value")
	    << "the first entity that cannot be saved is named";
}

namespace
{
// Stands for any value whose copy needs memory: its field cannot be read once memory runs short.
struct FMemoryHungryComponent
{
	bool bOutOfMemory = false;
};
} // namespace

// A large scene is written in parts on the workers; memory running out in any one of them,
// on the editor's thread or on the recovery copy's own, fails the save with its sentence
// and leaves the saved file as it was.
TEST_F(SceneFileTests, RunningOutOfMemoryInAnyPartFailsTheSaveWithASentence)
{
	Types.Register<FMemoryHungryComponent>("MemoryHungry").Field("OutOfMemory", &FMemoryHungryComponent::bOutOfMemory);
	// Types are kept in registration order, so the one just registered is at the back, and its
	// single field is at index 0.
	FFieldInfo& Field = Types.GetAll().back()->Fields[0];
	// The original getter is copied into the lambda before Field.Get is replaced. Calling
	// Field.Get from inside would call the lambda itself without end.
	Field.Get = [Read = Field.Get](const void* Component)
	{
		if (static_cast<const FMemoryHungryComponent*>(Component)->bOutOfMemory)
		{
			// Thrown on whichever thread is reading the entity. An exception that left a worker
			// unhandled could end the program, so the writer has to catch it there and bring it
			// back as a failed result.
			throw std::bad_alloc();
		}
		return Read(Component);
	};
	constexpr int Count = 9000;
	std::vector<FEntity> Made;
	for (int Index = 0; Index < Count; ++Index)
	{
		const FEntity Entity = Registry.CreateEntity();
		Registry.Add<FNameComponent>(Entity, "Crate " + std::to_string(Index));
		Registry.Add<FMemoryHungryComponent>(Entity);
		Made.push_back(Entity);
	}
	const FTempFolder Folder;
	const std::filesystem::path Target = Folder.Get() / "Level.kmap";
	// Saved while no flag is set, which gives the file that every failing save below has to leave
	// untouched.
	ASSERT_TRUE(SaveSceneToFile(Registry, Types, Target));
	const std::string Saved = ReadFile(Target);

	struct FCase
	{
		const char* Name;
		std::vector<int> Failing;
	};
	// The first and last entities put the failure at either end of the work. The third case fails
	// many times across the range, and must still give one sentence and not a mixture or a crash.
	const FCase Cases[] = {
	    {"the first entity", {0}},
	    {"the last entity", {Count - 1}},
	    {"one entity of every thousand", {5, 1005, 2005, 3005, 4005, 5005, 6005, 7005, 8005}},
	};
	const std::string Expected = "The scene cannot be saved: there is not enough memory for its text";
	for (const FCase& Case : Cases)
	{
		for (const int Index : Case.Failing)
		{
			Registry.Get<FMemoryHungryComponent>(Made[Index]).bOutOfMemory = true;
		}
		EXPECT_EQ(SaveSceneToFile(Registry, Types, Target).Error, Expected) << Case.Name;
		EXPECT_TRUE(IsSameBigText(ReadFile(Target), Saved)) << Case.Name << ": the saved file is kept";
		EXPECT_FALSE(HasTemporaryFileBeside(Target)) << Case.Name;
		// The async policy forces a new thread; the default one might run the save inside get, on
		// this thread. The registry is shared without a lock, which holds up only because this
		// thread does not touch it until get returns.
		std::future<TResult<std::string>> Recovery =
		    std::async(std::launch::async, [this] { return SaveSceneToString(Registry, Types); });
		// An exception that escaped the save would be thrown again by get and fail the test, so
		// this also shows that the error arrives as a result.
		EXPECT_EQ(Recovery.get().Error, Expected) << Case.Name << ", on a thread of its own";
		// Clearing the flags after get keeps the cases independent: a flag left set would make the
		// following cases, and the final save, fail for the wrong reason.
		for (const int Index : Case.Failing)
		{
			Registry.Get<FMemoryHungryComponent>(Made[Index]).bOutOfMemory = false;
		}
	}
	EXPECT_TRUE(SaveSceneToFile(Registry, Types, Target)) << "the scene saves once memory is back";
}
