/*
 * Tests the brush asset name, a text form of a brush's shape and settings. MakeBrushAsset writes a
 * name from a sanitised brush, ParseBrushAsset reads it back into a component, and SyncBrushModels
 * stores it in the Model component of the same entity. The name holds just the settings its shape
 * uses, so the round trip is checked against SanitizeBrush for those and against the defaults for
 * the rest. Error texts are compared in full, so rewording one means changing its row here.
 */
#include "KorvoCore/Brush.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

FBrushComponent MakeShape(const char* Shape)
{
	FBrushComponent Brush;
	Brush.Shape = Shape;
	return Brush;
}
} // namespace

TEST(BrushTests, ShapeNamesAreExact)
{
	for (std::uint8_t Value = 0; Value < 7; ++Value)
	{
		const auto Shape = static_cast<EBrushShape>(Value);
		// Starting from a real shape means that for every other shape the parser has to write its
		// result for the comparison to hold.
		EBrushShape Parsed = EBrushShape::SpiralStair;
		EXPECT_TRUE(ParseBrushShape(GetBrushShapeName(Shape), Parsed));
		EXPECT_EQ(Parsed, Shape);
	}
	EXPECT_EQ(GetBrushShapeName(EBrushShape::LinearStair), "LinearStair");
	EXPECT_EQ(GetBrushShapeName(static_cast<EBrushShape>(7)), "");
	EBrushShape Untouched = EBrushShape::Cone;
	// Matching is case-sensitive and does not trim spaces, and a failed parse leaves the output as
	// it was.
	EXPECT_FALSE(ParseBrushShape("box", Untouched));
	EXPECT_FALSE(ParseBrushShape("Box ", Untouched));
	EXPECT_EQ(Untouched, EBrushShape::Cone);
}

TEST(BrushTests, AssetNamesListTheShapesSettings)
{
	struct FCase
	{
		FBrushComponent Brush;
		const char* Name;
	};
	// Out-of-range settings are clamped before they are written: 200 sides become 64, a size of 0
	// becomes 0.01 and 1e9 becomes 10000.
	FBrushComponent Cylinder = MakeShape("Cylinder");
	Cylinder.Sides = 200;
	Cylinder.Size = {2.5f, 0.0f, 1e9f};
	// Zero steps become 1, and a NaN width falls back to the default of 2 instead of being
	// clamped.
	FBrushComponent Linear = MakeShape("LinearStair");
	Linear.NumSteps = 0;
	Linear.StepWidth = NaN;
	Linear.AddToFirstStep = 0.1f;
	// The angle is cut from 400 to 360. Type has no place in the name, so a subtractive brush gets
	// the same name as an additive one.
	FBrushComponent Curved = MakeShape("CurvedStair");
	Curved.bCounterClockwise = true;
	Curved.AngleOfCurve = 400.0f;
	Curved.Type = "Subtractive";
	const FCase Cases[] = {
	    {FBrushComponent(), "brush:Box;Size=1,1,1"},
	    {MakeShape("SpiralStair"), "brush:SpiralStair;InnerRadius=1;StepWidth=2;StepHeight=0.2;StepThickness=0.2;"
	                               "NumSteps=10;AngleOfCurve=90;CounterClockwise=0"},
	    {Cylinder, "brush:Cylinder;Size=2.5,0.01,10000;Sides=64"},
	    {MakeShape("Sphere"), "brush:Sphere;Size=1,1,1;Sides=16"},
	    {Linear, "brush:LinearStair;StepWidth=2;StepHeight=0.2;StepLength=0.4;NumSteps=1;AddToFirstStep=0.1"},
	    {Curved, "brush:CurvedStair;InnerRadius=1;StepWidth=2;StepHeight=0.2;NumSteps=10;AngleOfCurve=360;"
	             "CounterClockwise=1;AddToFirstStep=0"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<std::string> Name = MakeBrushAsset(Case.Brush);
		ASSERT_TRUE(Name) << Name.Error;
		EXPECT_EQ(Name.Value, Case.Name);
	}
	EXPECT_EQ(MakeBrushAsset(MakeShape("box")).Error, "Unknown brush shape 'box'");
}

TEST(BrushTests, NamesReadBackAsTheSanitisedBrush)
{
	const char* const Shapes[] = {"Box", "Cylinder", "Cone", "Sphere", "LinearStair", "CurvedStair", "SpiralStair"};
	for (const char* Shape : Shapes)
	{
		FBrushComponent Brush = MakeShape(Shape);
		// Set to something other than the default to show that it is lost: the name does not carry
		// Type, so it reads back as "Additive".
		Brush.Type = "Subtractive";
		Brush.Size = {0.3f, 2.0f, 7.25f};
		Brush.Sides = 5;
		Brush.InnerRadius = 0.7f;
		Brush.StepWidth = 1.1f;
		Brush.StepHeight = 0.15f;
		Brush.StepLength = 0.33f;
		// Above the limit on purpose; the three stair shapes must read back 256, and the others,
		// which do not write the setting, the default.
		Brush.NumSteps = 300;
		Brush.AngleOfCurve = 123.456f;
		Brush.bCounterClockwise = true;
		Brush.AddToFirstStep = 0.05f;
		Brush.StepThickness = 0.3f;
		const TResult<FBrushComponent> Parsed = ParseBrushAsset(MakeBrushAsset(Brush).Value);
		ASSERT_TRUE(Parsed) << Parsed.Error;
		// Values are compared with the sanitised brush, not the raw one, because clamping happens
		// before the name is written. Equality is exact, so numbers such as 0.3f and 123.456f must
		// survive the trip through text without losing a bit.
		const FBrushComponent Expected = SanitizeBrush(Brush);
		const FBrushComponent Defaults;
		const std::string_view Name = Shape;
		// These two flags mirror which settings each shape writes: round shapes have Size and
		// Sides, turning stairs have InnerRadius, AngleOfCurve and CounterClockwise. A setting
		// added to a shape's name must be added to the matching expectation below.
		const bool bRound = Name == "Cylinder" || Name == "Cone" || Name == "Sphere";
		const bool bTurning = Name == "CurvedStair" || Name == "SpiralStair";
		EXPECT_EQ(Parsed.Value.Shape, Shape);
		EXPECT_EQ(Parsed.Value.Type, "Additive");
		EXPECT_EQ(Parsed.Value.Size, (Name == "Box" || bRound) ? Expected.Size : Defaults.Size) << Shape;
		EXPECT_EQ(Parsed.Value.Sides, bRound ? Expected.Sides : Defaults.Sides) << Shape;
		EXPECT_EQ(Parsed.Value.InnerRadius, bTurning ? Expected.InnerRadius : Defaults.InnerRadius) << Shape;
		EXPECT_EQ(Parsed.Value.NumSteps, Name.ends_with("Stair") ? 256 : Defaults.NumSteps) << Shape;
		EXPECT_EQ(Parsed.Value.StepLength, Name == "LinearStair" ? Expected.StepLength : Defaults.StepLength) << Shape;
		EXPECT_EQ(Parsed.Value.AngleOfCurve, bTurning ? Expected.AngleOfCurve : Defaults.AngleOfCurve) << Shape;
		EXPECT_EQ(Parsed.Value.bCounterClockwise, bTurning) << Shape;
		EXPECT_EQ(Parsed.Value.AddToFirstStep,
		          (Name == "LinearStair" || Name == "CurvedStair") ? Expected.AddToFirstStep : Defaults.AddToFirstStep)
		    << Shape;
		EXPECT_EQ(Parsed.Value.StepThickness, Name == "SpiralStair" ? Expected.StepThickness : Defaults.StepThickness)
		    << Shape;
	}
}

TEST(BrushTests, ParsingAcceptsAnyKeyOrderAndNumberSpelling)
{
	// Numbers may use an exponent, a hexadecimal float or a leading space: 1.2e1 is 12 and 0x1p-1
	// is 0.5. Sides appears twice, which is accepted; both spellings mean 12. Parsed values are
	// sanitised too, so the height of 0 becomes 0.01.
	const TResult<FBrushComponent> Parsed =
	    ParseBrushAsset("brush:Cone;Sides=1.2e1;Size=2,0,2;InnerRadius= 0x1p-1;Sides=12.0;CounterClockwise=1");
	ASSERT_TRUE(Parsed) << Parsed.Error;
	EXPECT_EQ(Parsed.Value.Shape, "Cone");
	EXPECT_EQ(Parsed.Value.Size, glm::vec3(2.0f, 0.01f, 2.0f));
	EXPECT_EQ(Parsed.Value.Sides, 12);
	EXPECT_EQ(Parsed.Value.InnerRadius, 0.5f);
	EXPECT_TRUE(Parsed.Value.bCounterClockwise);
	const TResult<FBrushComponent> Box = ParseBrushAsset("brush:Box;Sides=8");
	ASSERT_TRUE(Box) << Box.Error;
	EXPECT_EQ(Box.Value.Sides, 8) << "kept although a box never writes it";
	EXPECT_EQ(ParseBrushAsset("brush:Box;Sides=2").Value.Sides, 3);
}

TEST(BrushTests, BadNamesSayWhichPartFailed)
{
	struct FCase
	{
		const char* Name;
		const char* Error;
	};
	// Each error quotes the offending part and then the whole name. A trailing ";" starts another,
	// empty setting, so it is an error. Sides must be a whole number, although 12.0 passes in the
	// test above. 1e39 fails because it is larger than a float can hold, and "2 " because nothing
	// may follow the number.
	const FCase Cases[] = {
	    {"Box;Size=1,1,1", "'Box;Size=1,1,1' is not a brush asset name"},
	    {"brush:", "Unknown brush shape '' in 'brush:'"},
	    {"brush:Wedge;Size=1,1,1", "Unknown brush shape 'Wedge' in 'brush:Wedge;Size=1,1,1'"},
	    {"brush:Box;", "Brush setting '' has no value in 'brush:Box;'"},
	    {"brush:Box;Size", "Brush setting 'Size' has no value in 'brush:Box;Size'"},
	    {"brush:Box;Width=2", "Unknown brush setting 'Width' in 'brush:Box;Width=2'"},
	    {"brush:Box;Size=1,2", "Bad value '1,2' for brush setting 'Size' in 'brush:Box;Size=1,2'"},
	    {"brush:Box;Size=1,2,3,4", "Bad value '1,2,3,4' for brush setting 'Size' in 'brush:Box;Size=1,2,3,4'"},
	    {"brush:Box;Sides=3.5", "Bad value '3.5' for brush setting 'Sides' in 'brush:Box;Sides=3.5'"},
	    {"brush:Box;NumSteps=2000000",
	     "Bad value '2000000' for brush setting 'NumSteps' in 'brush:Box;NumSteps=2000000'"},
	    {"brush:Box;StepWidth=inf", "Bad value 'inf' for brush setting 'StepWidth' in 'brush:Box;StepWidth=inf'"},
	    {"brush:Box;StepWidth=nan", "Bad value 'nan' for brush setting 'StepWidth' in 'brush:Box;StepWidth=nan'"},
	    {"brush:Box;StepWidth=1e39", "Bad value '1e39' for brush setting 'StepWidth' in 'brush:Box;StepWidth=1e39'"},
	    {"brush:Box;StepWidth=", "Bad value '' for brush setting 'StepWidth' in 'brush:Box;StepWidth='"},
	    {"brush:Box;StepWidth=2 ", "Bad value '2 ' for brush setting 'StepWidth' in 'brush:Box;StepWidth=2 '"},
	    {"brush:Box;CounterClockwise=true",
	     "Bad value 'true' for brush setting 'CounterClockwise' in 'brush:Box;CounterClockwise=true'"},
	    {"brush:Box;Size=1,1,1;;", "Brush setting '' has no value in 'brush:Box;Size=1,1,1;;'"},
	};
	for (const FCase& Case : Cases)
	{
		const TResult<FBrushComponent> Parsed = ParseBrushAsset(Case.Name);
		EXPECT_FALSE(Parsed) << Case.Name;
		EXPECT_EQ(Parsed.Error, Case.Error);
	}
}

TEST(BrushTests, SyncRepointsModelsOnlyWhenTheNameChanges)
{
	FRegistry Registry;
	const FEntity Brush = Registry.CreateEntity();
	Registry.Add<FBrushComponent>(Brush).Shape = "Cylinder";
	Registry.Add<FModelComponent>(Brush).Asset = "builtin:cube";
	const FEntity Broken = Registry.CreateEntity();
	// An unknown shape has no asset name, so the sync must leave this entity's model as it is.
	Registry.Add<FBrushComponent>(Broken).Shape = "Wedge";
	Registry.Add<FModelComponent>(Broken).Asset = "Models/Keep.glb";

	SyncBrushModels(Registry);
	EXPECT_EQ(Registry.Get<FModelComponent>(Brush).Asset, "brush:Cylinder;Size=1,1,1;Sides=16");
	EXPECT_EQ(Registry.Get<FModelComponent>(Broken).Asset, "Models/Keep.glb");
	// A newly built string moved into Asset would bring its own buffer, so an unchanged address
	// shows that the second sync left the string alone. No component is added in between, which
	// could have moved the storage.
	const char* Storage = Registry.Get<FModelComponent>(Brush).Asset.data();
	SyncBrushModels(Registry);
	EXPECT_EQ(Registry.Get<FModelComponent>(Brush).Asset.data(), Storage) << "an up-to-date name is not rewritten";
	Registry.Get<FBrushComponent>(Brush).Sides = 8;
	SyncBrushModels(Registry);
	EXPECT_EQ(Registry.Get<FModelComponent>(Brush).Asset, "brush:Cylinder;Size=1,1,1;Sides=8");
}
