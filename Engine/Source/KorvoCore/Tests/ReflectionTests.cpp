/*
 * Registers plain structs with an FTypeRegistry and works on their members through the
 * descriptions it hands out. Register returns a builder whose Field calls fill an FComponentInfo;
 * Find gives that description back, and its fields read, check and write a member through a
 * pointer to the component. The tests cover which values a field takes, how rotations are
 * rescaled, how long descriptions stay valid, and the hooks that reach components inside an
 * FRegistry. Registration mistakes end the process, so they run as death tests.
 */
#include "KorvoCore/Reflection.h"

#include "CheckLine.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Has at least one member for each field type. Most defaults are not zero, so a getter that
// returned an empty value instead of the member would be noticed.
struct FSample
{
	bool bFlag = false;
	std::int32_t Count = 3;
	float Speed = 1.5f;
	std::string Label = "start";
	glm::vec3 Position{1.0f, 2.0f, 3.0f};
	glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
	glm::vec3 Scale{1.0f, 1.0f, 1.0f};
};

struct FOther
{
	float Speed = 0.0f;
};

// The fixture leaves this type out. Tests that need one more C++ type register it themselves,
// because a registry takes each C++ type once.
struct FUnregistered
{
	int Value = 0;
};

// Comparing floats with == treats 0.0 and -0.0 as equal, so the bytes are compared instead. A
// quaternion is four floats with no padding between them, which makes memcmp meaningful here.
bool SameBits(const glm::quat& A, const glm::quat& B)
{
	return std::memcmp(&A, &B, sizeof(glm::quat)) == 0;
}

class ReflectionTests : public testing::Test
{
protected:
	ReflectionTests()
	{
		// The order of these calls is the order in which the fields are listed later, and a test
		// compares that list entry by entry.
		Types.Register<FSample>("Sample")
		    .Field("Flag", &FSample::bFlag)
		    .Field("Count", &FSample::Count)
		    .Field("Speed", &FSample::Speed)
		    .Field("Label", &FSample::Label)
		    .Field("Position", &FSample::Position)
		    .Field("Rotation", &FSample::Rotation)
		    .Field("Scale", &FSample::Scale);
		Types.Register<FOther>("Other").Field("Speed", &FOther::Speed);
		// Points at the description owned by Types, so it is valid for as long as the fixture's
		// registry is.
		Info = Types.Find("Sample");
	}

	// Dereferences the result of FindField unchecked, so Name must be one of the fields registered
	// for "Sample", in the same case.
	const FFieldInfo& FieldOf(std::string_view Name) const { return *Info->FindField(Name); }

	// Set on a fresh component; returns whether it was written.
	bool Set(std::string_view Name, const FFieldValue& Value) { return FieldOf(Name).Set(&Component, Value); }

	FTypeRegistry Types;
	const FComponentInfo* Info = nullptr;
	FSample Component;
};
} // namespace

TEST(FieldValueTests, AlternativeIndexIsTheFieldType)
{
	// A default value holds the first alternative, a bool set to false. Tying alternative order to
	// EFieldType means that reordering either one alone breaks these lines.
	EXPECT_EQ(GetFieldValueType(FFieldValue()), EFieldType::Bool);
	EXPECT_EQ(std::get<bool>(FFieldValue()), false);
	EXPECT_EQ(GetFieldValueType(FFieldValue(std::int32_t(1))), EFieldType::Int32);
	EXPECT_EQ(GetFieldValueType(FFieldValue(1.0f)), EFieldType::Float);
	EXPECT_EQ(GetFieldValueType(FFieldValue(std::string("a"))), EFieldType::String);
	EXPECT_EQ(GetFieldValueType(FFieldValue(glm::vec3(0.0f))), EFieldType::Vec3);
	EXPECT_EQ(GetFieldValueType(FFieldValue(glm::quat(1.0f, 0.0f, 0.0f, 0.0f))), EFieldType::Quat);
}

TEST(FieldValueTests, TypeNamesAreFixedTexts)
{
	// Indices 0 to 5 are the real types. 6, 7 and, further down, 255 lie outside the enumerators
	// and must still give a text rather than read past a table.
	const char* Expected[] = {"Bool", "Int32", "Float", "String", "Vec3", "Quat", "Unknown", "Unknown"};
	for (int Index = 0; Index < 8; ++Index)
	{
		EXPECT_STREQ(FieldTypeToString(static_cast<EFieldType>(Index)), Expected[Index]);
	}
	EXPECT_STREQ(FieldTypeToString(static_cast<EFieldType>(255)), "Unknown");
}

TEST_F(ReflectionTests, NamesMatchExactlyAndPerType)
{
	// Compares addresses, not contents: Find hands out the registry's own description and not a
	// copy.
	EXPECT_EQ(Types.Find("Sample"), Types.GetAll()[0].get());
	EXPECT_EQ(Types.Find("sample"), nullptr);
	EXPECT_EQ(Types.Find("Sampl"), nullptr);
	EXPECT_EQ(Types.Find(""), nullptr);
	EXPECT_EQ(Info->FindField("position"), nullptr);
	EXPECT_EQ(Info->FindField(""), nullptr);
	EXPECT_EQ(Types.Find("Other")->FindField("Label"), nullptr) << "fields are looked up per type";
	// Both types have a field called "Speed", so equal pointers here would mean that the two share
	// one description.
	EXPECT_NE(Types.Find("Other")->FindField("Speed"), Info->FindField("Speed"));
}

TEST_F(ReflectionTests, FieldsKeepCallOrderAndTheirMemberTypes)
{
	std::vector<std::pair<std::string, EFieldType>> Listed;
	for (const FFieldInfo& Field : Info->Fields)
	{
		Listed.emplace_back(Field.Name, Field.Type);
	}
	const std::vector<std::pair<std::string, EFieldType>> Expected = {
	    {"Flag", EFieldType::Bool},    {"Count", EFieldType::Int32},   {"Speed", EFieldType::Float},
	    {"Label", EFieldType::String}, {"Position", EFieldType::Vec3}, {"Rotation", EFieldType::Quat},
	    {"Scale", EFieldType::Vec3}};
	EXPECT_EQ(Listed, Expected);
}

TEST_F(ReflectionTests, GetCopiesTheStoredMemberUnchanged)
{
	// Written straight to the member because Set refuses NaN. Get does no checking and must return
	// it as it is; isnan is needed since NaN is unequal to itself.
	Component.Speed = NaN;
	const FFieldValue Speed = FieldOf("Speed").Get(&Component);
	ASSERT_EQ(GetFieldValueType(Speed), EFieldType::Float);
	EXPECT_TRUE(std::isnan(std::get<float>(Speed)));
	EXPECT_EQ(FieldOf("Count").Get(&Component), FFieldValue(std::int32_t(3)));
	EXPECT_EQ(FieldOf("Label").Get(&Component), FFieldValue(std::string("start")));
	EXPECT_EQ(FieldOf("Position").Get(&Component), FFieldValue(glm::vec3(1.0f, 2.0f, 3.0f)));
}

TEST_F(ReflectionTests, ValuesAreAcceptedOrRefusedByTheRulesOfTheirKind)
{
	struct FCase
	{
		const char* Field;
		FFieldValue Value;
		bool bAccepted;
	};
	// A value must hold exactly the field's type: an Int32 is not turned into a Float, nor a Vec3
	// into a Quat. Floats must be finite, in vectors and quaternions too. The position with -1e30
	// is accepted although its square, 1e60, overflows a float, so the rule looks at components
	// and not at length. A quaternion must also be long enough to rescale: lengths 0 and 1e-7 are
	// refused, length 2 is accepted.
	const FCase Cases[] = {
	    {"Flag", true, true},
	    {"Flag", std::int32_t(1), false},
	    {"Count", std::int32_t(-2147483647 - 1), true},
	    {"Count", 1.0f, false},
	    {"Speed", -0.0f, true},
	    {"Speed", std::numeric_limits<float>::denorm_min(), true},
	    {"Speed", NaN, false},
	    {"Speed", Infinity, false},
	    {"Speed", -Infinity, false},
	    {"Speed", std::int32_t(1), false},
	    {"Label", std::string(), true},
	    {"Label", std::string("caf\xC3\xA9"), true},
	    {"Label", false, false},
	    {"Position", glm::vec3(1.0f, NaN, 0.0f), false},
	    {"Position", glm::vec3(0.0f, 0.0f, -Infinity), false},
	    {"Position", glm::vec3(-1e30f, 0.0f, 5.0f), true},
	    {"Rotation", glm::quat(0.0f, 0.0f, 0.0f, 0.0f), false},
	    {"Rotation", glm::quat(NaN, 0.0f, 0.0f, 0.0f), false},
	    {"Rotation", glm::quat(1.0f, Infinity, 0.0f, 0.0f), false},
	    {"Rotation", glm::quat(1e-7f, 0.0f, 0.0f, 0.0f), false},
	    {"Rotation", glm::vec3(0.0f, 0.0f, 0.0f), false},
	    {"Rotation", glm::quat(0.0f, 2.0f, 0.0f, 0.0f), true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.Field << " with a "
		                                << FieldTypeToString(GetFieldValueType(Case.Value)));
		// Keeps the defaults for comparison. Validate and Set must give the same answer, and after
		// a refusal the target's field must still equal this one's.
		const FSample Before;
		EXPECT_EQ(FieldOf(Case.Field).Validate(Case.Value), Case.bAccepted);
		FSample Target;
		EXPECT_EQ(FieldOf(Case.Field).Set(&Target, Case.Value), Case.bAccepted);
		if (!Case.bAccepted)
		{
			EXPECT_EQ(FieldOf(Case.Field).Get(&Target), FieldOf(Case.Field).Get(&Before))
			    << "a refused value changes nothing";
		}
	}
}

TEST_F(ReflectionTests, AcceptedValuesAreStored)
{
	EXPECT_TRUE(Set("Label", std::string()));
	EXPECT_EQ(Component.Label, "");
	EXPECT_TRUE(Set("Count", std::int32_t(-7)));
	EXPECT_EQ(Component.Count, -7);
	EXPECT_TRUE(Set("Speed", -0.0f));
	// -0.0f == 0.0f is true, so only the sign bit shows that the negative zero was stored as
	// given.
	EXPECT_TRUE(std::signbit(Component.Speed));
}

TEST_F(ReflectionTests, QuaternionIsRescaledToUnitLength)
{
	// The length is 2, so each component is divided by 2 and y becomes 1.
	ASSERT_TRUE(Set("Rotation", glm::quat(0.0f, 0.0f, 2.0f, 0.0f)));
	EXPECT_EQ(Component.Rotation, glm::quat(0.0f, 0.0f, 1.0f, 0.0f));
}

TEST_F(ReflectionTests, NearlyUnitQuaternionIsStoredBitForBit)
{
	// Floats just above 1 are about 1.2e-7 apart, so the sum rounds to a value slightly larger
	// than 1, which the next line confirms. A length this close to 1 is within tolerance and must
	// be stored without a division that could change its bits.
	const glm::quat Nearly(1.0f + 4e-7f, 0.0f, 0.0f, 0.0f);
	ASSERT_NE(Nearly.w, 1.0f);
	ASSERT_TRUE(Set("Rotation", Nearly));
	EXPECT_TRUE(SameBits(Component.Rotation, Nearly));
}

TEST_F(ReflectionTests, HugeFiniteQuaternionIsNormalisedNotZeroed)
{
	// Squaring 3e38 overflows a float. A length computed that way would be infinite, and dividing
	// by it would store zeros. The right result has two equal components of 1/sqrt(2), about
	// 0.70710678.
	const glm::quat Huge(3e38f, 3e38f, 0.0f, 0.0f);
	ASSERT_TRUE(FieldOf("Rotation").Validate(Huge));
	ASSERT_TRUE(Set("Rotation", Huge));
	EXPECT_NEAR(Component.Rotation.w, 0.70710678f, 1e-6f);
	EXPECT_NEAR(Component.Rotation.x, 0.70710678f, 1e-6f);
	EXPECT_NEAR(glm::length(Component.Rotation), 1.0f, 1e-6f);
}

TEST_F(ReflectionTests, ValidateLeavesTheCallersValueAlone)
{
	// Length 5 is acceptable, but the rescaling belongs to Set and what it stores. Validate gives
	// a verdict and leaves the value at 5; the component then receives 1.
	const FFieldValue Offered = glm::quat(0.0f, 0.0f, 0.0f, 5.0f);
	EXPECT_TRUE(FieldOf("Rotation").Validate(Offered));
	EXPECT_EQ(std::get<glm::quat>(Offered), glm::quat(0.0f, 0.0f, 0.0f, 5.0f));
	ASSERT_TRUE(Set("Rotation", Offered));
	EXPECT_EQ(Component.Rotation, glm::quat(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(TypeRegistryTests, NewRegistryIsEmpty)
{
	const FTypeRegistry Types;
	EXPECT_TRUE(Types.GetAll().empty());
	EXPECT_EQ(Types.Find("Transform"), nullptr);
}

TEST(TypeRegistryTests, NamesDifferingInCaseAreDifferentTypes)
{
	FTypeRegistry Types;
	Types.Register<FSample>("Sample");
	Types.Register<FOther>("sample");
	ASSERT_EQ(Types.GetAll().size(), 2u);
	EXPECT_EQ(Types.Find("sample")->Name, "sample");
}

TEST(TypeRegistryTests, BuilderAndDescriptionSurviveLaterRegistrations)
{
	FTypeRegistry Types;
	// The builder and the pointer from Find are both held across two more registrations.
	// Descriptions must therefore keep their address while the list grows, or the later Field call
	// would write to memory that is gone.
	TComponentBuilder<FSample> Builder = Types.Register<FSample>("Sample");
	const FComponentInfo* Found = Types.Find("Sample");
	Types.Register<FOther>("Other");
	Types.Register<FUnregistered>("Third");
	Builder.Field("Count", &FSample::Count);
	EXPECT_EQ(Types.Find("Sample"), Found);
	ASSERT_EQ(Found->Fields.size(), 1u);
	EXPECT_EQ(Found->Fields[0].Name, "Count");
}

TEST(TypeRegistryTests, FieldNamesAreFreeTextAndMayShareAMember)
{
	FTypeRegistry Types;
	// Field names have to differ just as byte strings, so "Speed" and "speed" can stand side by
	// side. Several names may lead to one member: what is set through one is read back through the
	// other.
	Types.Register<FSample>("Sample")
	    .Field("Speed", &FSample::Speed)
	    .Field("speed", &FSample::Speed)
	    .Field("m/s \xE2\x86\x92 x.y", &FSample::Speed);
	const FComponentInfo& Info = *Types.Find("Sample");
	ASSERT_EQ(Info.Fields.size(), 3u);
	EXPECT_EQ(Info.Fields[2].Name, "m/s \xE2\x86\x92 x.y");
	FSample Component;
	ASSERT_TRUE(Info.FindField("speed")->Set(&Component, 4.0f));
	EXPECT_EQ(std::get<float>(Info.FindField("Speed")->Get(&Component)), 4.0f);
}

TEST(TypeRegistryTests, HooksReachTheComponentsOfAnyRegistry)
{
	FTypeRegistry Types;
	Types.Register<FSample>("Sample");
	// The description is not bound to a registry; each hook is given the registry and the entity
	// to work on.
	const FComponentInfo& Info = *Types.Find("Sample");
	FRegistry Registry;
	const FEntity Entity = Registry.CreateEntity();
	EXPECT_FALSE(Info.Has(Registry, Entity));
	EXPECT_EQ(Info.Get(Registry, Entity), nullptr);
	Info.Add(Registry, Entity);
	ASSERT_TRUE(Info.Has(Registry, Entity));
	const auto* Stored = static_cast<const FSample*>(Info.GetConst(Registry, Entity));
	ASSERT_EQ(Stored, Registry.TryGet<FSample>(Entity));
	EXPECT_EQ(Stored->Count, 3);
	EXPECT_EQ(Stored->Label, "start");
	EXPECT_EQ(Info.Get(Registry, Entity), Stored);
	Info.Remove(Registry, Entity);
	EXPECT_FALSE(Registry.Has<FSample>(Entity));

	Info.Add(Registry, Entity);
	Registry.DestroyEntity(Entity);
	// The new entity takes over the freed Id with a later generation. The component now stored
	// under that Id belongs to it, so the hooks must answer the old handle with false and null.
	const FEntity Reused = Registry.CreateEntity();
	Registry.Add<FSample>(Reused);
	EXPECT_FALSE(Info.Has(Registry, Entity));
	EXPECT_EQ(Info.Get(Registry, Entity), nullptr);
	EXPECT_EQ(Info.GetConst(Registry, Entity), nullptr);
}

TEST(TypeRegistryDeathTest, RegistrationMistakesAreFatal)
{
	// Each row names the check expected to fail, its message and the call that causes it. The
	// lambdas capture nothing, which lets them convert to plain function pointers.
	struct FCase
	{
		const char* Condition;
		std::string Message;
		void (*Misuse)(FTypeRegistry&);
	};
	const FCase Cases[] = {
	    {"!Name.empty()", "Component names cannot be empty",
	     [](FTypeRegistry& Types)
	     {
		     Types.Register<FSample>("");
	     }},
	    {"Find(Name) == nullptr", "A component named 'Sample' is already registered",
	     [](FTypeRegistry& Types)
	     {
		     Types.Register<FOther>("Sample");
	     }},
	    {"Find(Name) == nullptr", "A component named 'Sample' is already registered",
	     [](FTypeRegistry& Types)
	     {
		     // Name and type are both taken here. The name is checked first, so the message is the
		     // one about the name.
		     Types.Register<FSample>("Sample");
	     }},
	    {"Existing != TypeId", "The C++ type of component 'Renamed' is already registered",
	     [](FTypeRegistry& Types)
	     {
		     // The name is new and passes its check, so the failure comes from the C++ type being
		     // registered under another name.
		     Types.Register<FSample>("Renamed");
	     }},
	    {"!FieldName.empty()", "Field names cannot be empty (component 'Other')",
	     [](FTypeRegistry& Types)
	     {
		     Types.Register<FOther>("Other").Field("", &FOther::Speed);
	     }},
	    {"Info.FindField(FieldName) == nullptr", "Component 'Sample2' already has a field named 'Position'",
	     [](FTypeRegistry& Types)
	     {
		     // Uses a type not yet registered, as FSample would already fail in Register before a
		     // field is added.
		     Types.Register<FUnregistered>("Sample2")
		         .Field("Position", &FUnregistered::Value)
		         .Field("Position", &FUnregistered::Value);
	     }},
	};
	for (const FCase& Case : Cases)
	{
		// EXPECT_DEATH runs the block in a child process and matches what it prints to stderr. The
		// registry is built inside the block, so each case starts from the same single
		// registration.
		EXPECT_DEATH(
		    {
			    FTypeRegistry Types;
			    Types.Register<FSample>("Sample");
			    Case.Misuse(Types);
		    },
		    MakeCheckLinePattern(Case.Condition, "Reflection.h", Case.Message))
		    << Case.Message;
	}
}
