/*
 * Holds the reflected component types to a fixed list: their names, their order, their field
 * counts and each field's type and default. A table of expected defaults is walked in step with
 * the registered types, so it has to stay in registration order. Other tests write fields through
 * reflection and check that nothing else changes, and that registering the types twice is fatal.
 * The last two check the order in which a transform's matrix applies scale, rotation and position.
 */
#include "KorvoCore/BuiltinComponents.h"

#include "KorvoCore/Components.h"
#include "KorvoCore/Reflection.h"

#include "CheckLine.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One expected field. Value serves twice: its contents are the default, and the type it holds is
// the type the field must be registered with.
struct FDefault
{
	const char* Type;
	const char* Field;
	FFieldValue Value;
};

// Builds the std::string explicitly, so that the value holds text and does not depend on what a
// bare character pointer would convert to.
FFieldValue Text(const char* Value)
{
	return std::string(Value);
}
// Fixes the type to std::int32_t, so these rows expect an integer field; the float rows carry an f
// suffix for the same reason.
FFieldValue Int(std::int32_t Value)
{
	return Value;
}
FFieldValue Vec(float X, float Y, float Z)
{
	return glm::vec3(X, Y, Z);
}

// Every reflected field of the built-in types in registration order, with its default.
const std::vector<FDefault>& GetExpectedDefaults()
{
	// Rows are matched by position, not looked up by name. A new field needs its row at the same
	// place here, and its type's count and the total in the count test must go up with it. The
	// quaternion is written w first, so 1, 0, 0, 0 is no rotation.
	static const std::vector<FDefault> Defaults = {
	    {"Name", "Name", Text("")},
	    {"Transform", "Position", Vec(0, 0, 0)},
	    {"Transform", "Rotation", glm::quat(1.0f, 0.0f, 0.0f, 0.0f)},
	    {"Transform", "Scale", Vec(1, 1, 1)},
	    {"Spin", "Axis", Vec(0, 1, 0)},
	    {"Spin", "RadiansPerSecond", 0.0f},
	    {"Model", "Asset", Text("builtin:cube")},
	    {"Model", "Tint", Vec(1, 1, 1)},
	    {"Model", "Material", Text("")},
	    {"Model", "Visible", true},
	    {"DirectionalLight", "Color", Vec(1, 1, 1)},
	    {"DirectionalLight", "Intensity", 3.0f},
	    {"DirectionalLight", "CastShadows", true},
	    {"DirectionalLight", "ShadowSoftness", 0.02f},
	    {"PointLight", "Color", Vec(1, 1, 1)},
	    {"PointLight", "Intensity", 20.0f},
	    {"PointLight", "Range", 10.0f},
	    {"SpotLight", "Color", Vec(1, 1, 1)},
	    {"SpotLight", "Intensity", 40.0f},
	    {"SpotLight", "Range", 15.0f},
	    {"SpotLight", "InnerAngle", 20.0f},
	    {"SpotLight", "OuterAngle", 35.0f},
	    {"Camera", "FieldOfView", 60.0f},
	    {"Camera", "NearPlane", 0.1f},
	    {"Camera", "FarPlane", 1000.0f},
	    {"Camera", "Main", false},
	    {"Environment", "Asset", Text("builtin:sky")},
	    {"Environment", "Intensity", 1.0f},
	    {"Environment", "ShowBackground", true},
	    {"Environment", "Haze", 1.0f},
	    {"Environment", "Clouds", true},
	    {"Environment", "CloudCoverage", 0.5f},
	    {"Environment", "CloudDensity", 0.8f},
	    {"Environment", "CloudSpeed", 1.0f},
	    {"Environment", "CloudDirection", 45.0f},
	    {"Sea", "Size", 1000.0f},
	    {"Sea", "WaveHeight", 1.5f},
	    {"Sea", "Wavelength", 40.0f},
	    {"Sea", "Choppiness", 0.6f},
	    {"Sea", "WindDirection", 30.0f},
	    {"Sea", "WaveSpeed", 1.0f},
	    {"Sea", "DeepColor", Vec(0.01f, 0.07f, 0.12f)},
	    {"Sea", "ScatterColor", Vec(0.05f, 0.35f, 0.38f)},
	    {"Sea", "Foam", 0.5f},
	    {"Fog", "Density", 0.02f},
	    {"Fog", "HeightFalloff", 0.05f},
	    {"Fog", "Anisotropy", 0.6f},
	    {"Fog", "StartDistance", 0.0f},
	    {"Fog", "MaxDistance", 800.0f},
	    {"Fog", "LightShafts", 1.0f},
	    {"Fog", "Color", Vec(0.7f, 0.8f, 0.9f)},
	    {"Animation", "Clip", Text("")},
	    {"Animation", "Time", 0.0f},
	    {"Animation", "Speed", 1.0f},
	    {"Animation", "Loop", true},
	    {"Animation", "Playing", true},
	    {"Animation", "BlendTime", 0.2f},
	    {"Animation", "BlendSpace", Text("")},
	    {"Animation", "BlendX", 0.0f},
	    {"Animation", "BlendY", 0.0f},
	    {"Animation", "BlendResponse", 0.1f},
	    {"Brush", "Shape", Text("Box")},
	    {"Brush", "Type", Text("Additive")},
	    {"Brush", "Size", Vec(1, 1, 1)},
	    {"Brush", "Sides", Int(16)},
	    {"Brush", "InnerRadius", 1.0f},
	    {"Brush", "StepWidth", 2.0f},
	    {"Brush", "StepHeight", 0.2f},
	    {"Brush", "StepLength", 0.4f},
	    {"Brush", "NumSteps", Int(10)},
	    {"Brush", "AngleOfCurve", 90.0f},
	    {"Brush", "CounterClockwise", false},
	    {"Brush", "AddToFirstStep", 0.0f},
	    {"Brush", "StepThickness", 0.2f},
	    {"Terrain", "Resolution", Int(65)},
	    {"Terrain", "Size", 100.0f},
	    {"Terrain", "HeightRange", 64.0f},
	    {"Terrain", "Heights", Text("")},
	    {"Terrain", "WeightResolution", Int(256)},
	    {"Terrain", "Weights", Text("")},
	    {"Terrain", "LayerTexture0", Text("")},
	    {"Terrain", "LayerTexture1", Text("")},
	    {"Terrain", "LayerTexture2", Text("")},
	    {"Terrain", "LayerTexture3", Text("")},
	    {"Terrain", "LayerSize0", 4.0f},
	    {"Terrain", "LayerSize1", 4.0f},
	    {"Terrain", "LayerSize2", 4.0f},
	    {"Terrain", "LayerSize3", 4.0f},
	    {"Terrain", "LayerTint0", Vec(0.28f, 0.46f, 0.22f)},
	    {"Terrain", "LayerTint1", Vec(0.45f, 0.33f, 0.2f)},
	    {"Terrain", "LayerTint2", Vec(0.5f, 0.5f, 0.5f)},
	    {"Terrain", "LayerTint3", Vec(0.8f, 0.72f, 0.5f)},
	    {"Foliage", "Mesh", Text("builtin:cube")},
	    {"Foliage", "Visible", true},
	    {"Foliage", "Density", 10.0f},
	    {"Foliage", "Radius", 1.0f},
	    {"Foliage", "ScaleMin", 0.9f},
	    {"Foliage", "ScaleMax", 1.1f},
	    {"Foliage", "ZOffsetMin", 0.0f},
	    {"Foliage", "ZOffsetMax", 0.0f},
	    {"Foliage", "RandomYaw", true},
	    {"Foliage", "AlignToNormal", true},
	    {"Foliage", "AlignMaxAngle", 35.0f},
	    {"Foliage", "BaseOnGround", true},
	    {"Foliage", "SlopeMax", 45.0f},
	    {"Foliage", "CullDistance", 150.0f},
	    {"Foliage", "FadeRange", 15.0f},
	    {"Foliage", "Animate", true},
	    {"Foliage", "Clip", Text("")},
	    {"Foliage", "AnimationSpeed", 1.0f},
	    {"Foliage", "AnimationVariants", Int(4)},
	    {"Foliage", "AnimationDistance", 60.0f},
	    {"Foliage", "WindStrength", 8.0f},
	    {"Foliage", "Collision", false},
	    {"Foliage", "CollisionRadius", 0.3f},
	    {"Foliage", "CollisionHeight", 2.0f},
	    {"Foliage", "Instances", Text("")},
	    {"NimbraVolume", "Enabled", true},
	    {"NimbraVolume", "Size", Vec(20, 10, 20)},
	    {"NimbraVolume", "Spacing", 2.0f},
	    {"NimbraVolume", "Intensity", 1.0f},
	    {"NimbraVolume", "Bake", Text("")},
	    {"ReflectionProbe", "Enabled", true},
	    {"ReflectionProbe", "Size", Vec(10, 6, 10)},
	    {"ReflectionProbe", "Intensity", 1.0f},
	    {"ReflectionProbe", "Bake", Text("")},
	};
	return Defaults;
}

class BuiltinComponentsTests : public testing::Test
{
protected:
	// Each test gets a new fixture and so its own type registry, which matters because registering
	// the types into the same registry again aborts.
	BuiltinComponentsTests() { RegisterBuiltinComponents(Types); }

	FTypeRegistry Types;
	FRegistry Registry;
};
} // namespace

TEST_F(BuiltinComponentsTests, SeventeenTypesInOrderWithTheirFieldCounts)
{
	// Collecting the list first and comparing it whole also catches a type that is missing, added
	// or out of order, and a failure prints both lists.
	std::vector<std::pair<std::string, std::size_t>> Listed;
	std::size_t Total = 0;
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		Listed.emplace_back(Info->Name, Info->Fields.size());
		Total += Info->Fields.size();
	}
	const std::vector<std::pair<std::string, std::size_t>> Expected = {
	    {"Name", 1},         {"Transform", 3},      {"Spin", 2},   {"Model", 4},       {"DirectionalLight", 4},
	    {"PointLight", 3},   {"SpotLight", 5},      {"Camera", 4}, {"Environment", 9}, {"Sea", 9},
	    {"Fog", 7},          {"Animation", 10},     {"Brush", 13}, {"Terrain", 18},    {"Foliage", 25},
	    {"NimbraVolume", 5}, {"ReflectionProbe", 4}};
	EXPECT_EQ(Listed, Expected);
	EXPECT_EQ(Total, 126u);
}

TEST_F(BuiltinComponentsTests, EveryFieldReadsItsDefaultByNameInOrder)
{
	const std::vector<FDefault>& Defaults = GetExpectedDefaults();
	// Runs on across types and is not reset for each: Name takes row 0, Transform rows 1 to 3, and
	// Spin starts at row 4.
	std::size_t Row = 0;
	for (const std::unique_ptr<FComponentInfo>& Info : Types.GetAll())
	{
		// A new entity for each type, so the component read back is the one just added, with
		// nothing set on it yet.
		const FEntity Entity = Registry.CreateEntity();
		Info->Add(Registry, Entity);
		const void* Component = Info->GetConst(Registry, Entity);
		// Stops here on null, since every field below is read through this pointer.
		ASSERT_NE(Component, nullptr) << Info->Name;
		for (const FFieldInfo& Field : Info->Fields)
		{
			// Must come before the lookup: with more fields registered than rows in the table, the
			// test ends here instead of reading past its end.
			ASSERT_LT(Row, Defaults.size());
			const FDefault& Expected = Defaults[Row++];
			SCOPED_TRACE(testing::Message() << Expected.Type << "." << Expected.Field);
			EXPECT_EQ(Info->Name, Expected.Type);
			EXPECT_EQ(Field.Name, Expected.Field);
			EXPECT_EQ(Field.Type, GetFieldValueType(Expected.Value));
			// Looking the field up by type and field name must lead to the very object in the
			// type's list, so addresses are compared. Stopping on a mismatch also keeps a null
			// result from being used on the next line.
			const FFieldInfo* Found = Types.Find(Expected.Type)->FindField(Expected.Field);
			ASSERT_EQ(Found, &Field);
			// Exact comparison, floats included, so a row has to spell the same value as the
			// component's initialiser; a rounded one would fail.
			EXPECT_TRUE(Found->Get(Component) == Expected.Value);
		}
	}
	// Catches rows left over at the end, which the loop alone would not notice when the last
	// registered fields are gone.
	EXPECT_EQ(Row, Defaults.size());
}

TEST_F(BuiltinComponentsTests, SameFieldNameInTwoTypesIsTwoFields)
{
	const FEntity Entity = Registry.CreateEntity();
	Registry.Add<FFogComponent>(Entity);
	Registry.Add<FDirectionalLightComponent>(Entity);
	// Fog and DirectionalLight both have a Color. The name is looked up within one type, so
	// setting the fog's must leave the light at its default white.
	const FFieldInfo* FogColor = Types.Find("Fog")->FindField("Color");
	ASSERT_TRUE(FogColor->Set(Types.Find("Fog")->Get(Registry, Entity), glm::vec3(0.1f, 0.2f, 0.3f)));
	EXPECT_EQ(Registry.Get<FFogComponent>(Entity).Color, glm::vec3(0.1f, 0.2f, 0.3f));
	EXPECT_EQ(Registry.Get<FDirectionalLightComponent>(Entity).Color, glm::vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(BuiltinComponentsTests, SettingAnimationTimeLeavesPlaybackStateAlone)
{
	// The component is a plain local in no registry; Set needs just the address of an object of
	// the right type.
	FAnimationComponent Animation;
	// These members have no row in the table of defaults: they are playback state that reflection
	// does not list. They get values other than empty or zero so that a write to Time that reset
	// them would show.
	Animation.ActiveClip = "Walk";
	Animation.FadeElapsed = 0.25f;
	Animation.CurveValues.push_back(FAnimationCurveValue{"Blink", 0.5f});
	ASSERT_TRUE(Types.Find("Animation")->FindField("Time")->Set(&Animation, 2.0f));
	EXPECT_EQ(Animation.Time, 2.0f);
	EXPECT_EQ(Animation.ActiveClip, "Walk");
	EXPECT_EQ(Animation.FadeElapsed, 0.25f);
	ASSERT_EQ(Animation.CurveValues.size(), 1u);
	EXPECT_EQ(Animation.CurveValues[0].Name, "Blink");
}

TEST(BuiltinComponentsDeathTest, SecondRegistrationStopsAtTheDuplicateName)
{
	// Name is the first type registered, so the second call already fails there. The whole block
	// runs in the child process, and the pattern checks the condition, the header that holds the
	// check and the message.
	EXPECT_DEATH(
	    {
		    FTypeRegistry Types;
		    RegisterBuiltinComponents(Types);
		    RegisterBuiltinComponents(Types);
	    },
	    MakeCheckLinePattern("Find(Name) == nullptr", "Reflection.h",
	                         "A component named 'Name' is already registered"));
}

TEST(TransformMatrixTests, DefaultTransformIsTheIdentity)
{
	// Exact equality works because a zero position, an identity rotation and a scale of 1 involve
	// no rounding.
	EXPECT_EQ(FTransformComponent().GetMatrix(), glm::mat4(1.0f));
}

TEST(TransformMatrixTests, ScalesThenRotatesThenMoves)
{
	FTransformComponent Transform;
	Transform.Position = glm::vec3(1.0f, 2.0f, 3.0f);
	// About 0.7071, the sine and cosine of 45 degrees. As a quaternion's w and y this is a turn of
	// 90 degrees about +Y, which takes +X to -Z.
	const float Half = std::sqrt(0.5f);
	Transform.Rotation = glm::quat(Half, 0.0f, Half, 0.0f);
	Transform.Scale = glm::vec3(2.0f);
	const glm::mat4 Matrix = Transform.GetMatrix();
	const glm::vec4 Origin = Matrix * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
	// The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved to (1, 2, 1).
	// Moving before turning would give (3, 2, -3) instead.
	const glm::vec4 UnitX = Matrix * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
	EXPECT_NEAR(Origin.x, 1.0f, 1e-5f);
	EXPECT_NEAR(Origin.y, 2.0f, 1e-5f);
	EXPECT_NEAR(Origin.z, 3.0f, 1e-5f);
	EXPECT_NEAR(UnitX.x, 1.0f, 1e-5f);
	EXPECT_NEAR(UnitX.y, 2.0f, 1e-5f);
	EXPECT_NEAR(UnitX.z, 1.0f, 1e-5f);
}
