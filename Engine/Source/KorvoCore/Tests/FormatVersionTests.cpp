/*
 * Runs version reading, age comparison, upgrading and JSON dumping against a made-up "sample"
 * format whose current version is 3. The upgrade tests pair a document from MakeDocument with a
 * step table passed through MakeFormat, chosen so that steps succeed, fail, throw, are absent or
 * remove the version member. Steps leave their mark in the document itself, so a run is judged by
 * the trail, by the value and place of the version member, and by the returned count or error
 * text.
 */
#include "KorvoCore/FormatVersion.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
// Each step appends its from-version to "trail", so tests see which steps ran in which order.
FStatus AppendTrail(FOrderedJson& Document, int FromVersion)
{
	// On first use operator[] adds "trail" as null and push_back turns that null into an array.
	// Ordered JSON appends new members, so the trail lands after "body".
	Document["trail"].push_back(FromVersion);
	return FStatus::Success();
}

FStatus StepFrom1(FOrderedJson& Document)
{
	return AppendTrail(Document, 1);
}
FStatus StepFrom2(FOrderedJson& Document)
{
	return AppendTrail(Document, 2);
}
FStatus FailingStep(FOrderedJson&)
{
	return FStatus::Failure("The 'trail' key is malformed.");
}
FStatus ThrowingStep(FOrderedJson& Document)
{
	// at() throws for a key that is not there, so the success below is not reached with documents
	// from MakeDocument.
	Document.at("absent");
	return FStatus::Success();
}

FStatus ErasingStep(FOrderedJson& Document)
{
	Document.erase("version");
	return FStatus::Success();
}

// MakeFormat takes these tables as spans, which do not own their elements; arrays at namespace
// scope outlive every format built from them.
constexpr FFormatUpgradeStep ErasingFrom2[] = {{2, ErasingStep}};
// Step 2 is listed before step 1, so a trail of [1,2] can come only from following version
// numbers, not table order.
constexpr FFormatUpgradeStep BothSteps[] = {{2, StepFrom2}, {1, StepFrom1}};
constexpr FFormatUpgradeStep OnlyFrom2[] = {{2, StepFrom2}};
// A null function under version 1 must give the same error as having no entry for version 1.
constexpr FFormatUpgradeStep UnsetFrom1[] = {{1, nullptr}, {2, StepFrom2}};
constexpr FFormatUpgradeStep FailingFrom2[] = {{1, StepFrom1}, {2, FailingStep}};
constexpr FFormatUpgradeStep ThrowingFrom2[] = {{1, StepFrom1}, {2, ThrowingStep}};

FFormatInfo MakeFormat(std::span<const FFormatUpgradeStep> Steps, bool bMissingKeyMeansCurrent = false)
{
	FFormatInfo Format;
	Format.Name = "sample";
	Format.Extension = ".sample";
	Format.VersionKey = "version";
	Format.bMissingKeyMeansCurrent = bMissingKeyMeansCurrent;
	Format.CurrentVersion = 3;
	Format.Steps = Steps;
	return Format;
}

// The version is taken as JSON rather than as an int so that tests can plant text, floats or null.
// It sits between two other members, which lets a dump show whether it was rewritten in place or
// removed and appended.
FOrderedJson MakeDocument(FOrderedJson Version)
{
	FOrderedJson Document = FOrderedJson::object();
	Document["format"] = "sample";
	Document["version"] = std::move(Version);
	Document["body"] = 1;
	return Document;
}
} // namespace

TEST(FormatVersionTests, VersionMustBeAWholeNumberInRange)
{
	const FFormatInfo Format = MakeFormat(BothSteps);
	// The type counts as well as the value: 1.0 is refused because it is stored as a float.
	// 1000001 is one past the largest accepted version, and UINT64_MAX would turn into -1 if it
	// were cast to a signed type before the range check.
	for (const FOrderedJson& Refused : {FOrderedJson(1.0), FOrderedJson("1"), FOrderedJson(true), FOrderedJson(-1),
	                                    FOrderedJson(1000001), FOrderedJson(UINT64_MAX), FOrderedJson(nullptr)})
	{
		const TResult<std::int32_t> Version = ReadFormatVersion(MakeDocument(Refused), Format);
		EXPECT_FALSE(Version) << Refused.dump();
		EXPECT_EQ(Version.Error, "The \"version\" of the sample file must be a whole number") << Refused.dump();
	}
	// Both ends of the range are accepted, and the maximum is given as an unsigned number because
	// the JSON library stores signed and unsigned integers as different types.
	EXPECT_EQ(ReadFormatVersion(MakeDocument(0), Format).Value, 0);
	EXPECT_EQ(ReadFormatVersion(MakeDocument(1000000u), Format).Value, 1000000);
}

TEST(FormatVersionTests, MissingVersionIsCurrentOnlyWhereTheFormatSaysSo)
{
	const FOrderedJson WithoutVersion = {{"format", "sample"}};
	const TResult<std::int32_t> Required = ReadFormatVersion(WithoutVersion, MakeFormat(BothSteps));
	EXPECT_EQ(Required.Error, "The sample file has no \"version\" (a whole number)");
	// A root that is not an object gets the missing-version message, not a separate error about
	// its type.
	for (const FOrderedJson& NotAnObject : {FOrderedJson::array({1, 2}), FOrderedJson("text")})
	{
		EXPECT_EQ(ReadFormatVersion(NotAnObject, MakeFormat(BothSteps)).Error,
		          "The sample file has no \"version\" (a whole number)");
	}

	FOrderedJson Document = WithoutVersion;
	// With the flag set, a missing version is taken as 3, so there is nothing to run and the count
	// is 0.
	const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, MakeFormat(BothSteps, true));
	ASSERT_TRUE(Upgraded) << Upgraded.Error;
	EXPECT_EQ(Upgraded.Value, 0);
	EXPECT_EQ(Document, WithoutVersion) << "no version member is added when nothing ran";
}

TEST(FormatVersionTests, AgeComparesWithTheCurrentVersion)
{
	const FFormatInfo Format = MakeFormat(BothSteps);
	EXPECT_EQ(GetFormatAge(2, Format), EFormatAge::Older);
	EXPECT_EQ(GetFormatAge(3, Format), EFormatAge::Current);
	EXPECT_EQ(GetFormatAge(4, Format), EFormatAge::Newer);
}

TEST(FormatVersionTests, CurrentDocumentIsLeftAlone)
{
	FOrderedJson Document = MakeDocument(3);
	const FOrderedJson Before = Document;
	const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, MakeFormat(BothSteps));
	EXPECT_EQ(Upgraded.Value, 0);
	EXPECT_EQ(Document, Before);
}

TEST(FormatVersionTests, StepsRunInVersionOrderAndTheVersionKeepsItsPlace)
{
	FOrderedJson Document = MakeDocument(1);
	const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, MakeFormat(BothSteps));
	ASSERT_TRUE(Upgraded) << Upgraded.Error;
	// The value counts the steps that ran: 1 to 2 and 2 to 3.
	EXPECT_EQ(Upgraded.Value, 2);
	EXPECT_EQ(Document.dump(), R"({"format":"sample","version":3,"body":1,"trail":[1,2]})");
}

TEST(FormatVersionTests, VersionMemberRemovedByAStepIsAppended)
{
	FOrderedJson Document = MakeDocument(2);
	// ErasingStep takes the member out, so writing version 3 afterwards has no old place to reuse
	// and puts it last, behind "body".
	const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, MakeFormat(ErasingFrom2));
	ASSERT_TRUE(Upgraded) << Upgraded.Error;
	EXPECT_EQ(Document.dump(), R"({"format":"sample","body":1,"version":3})");
}

TEST(FormatVersionTests, UpgradeFailuresAndTheirMessages)
{
	struct FCase
	{
		std::span<const FFormatUpgradeStep> Steps;
		FOrderedJson Version;
		const char* Message;
		bool bDocumentUntouched;
	};
	// The document changes in one case alone: with FailingFrom2, StepFrom1 has already added its
	// trail when the step from 2 fails. In the other cases no step runs, because the version is
	// newer, is not a whole number, or has no usable step to start from. The empty span shows that
	// a format without steps reports this the same way.
	const FCase Cases[] = {
	    {BothSteps, 4,
	     "The sample file has version 4, newer than the version 3 that this KORVO reads: update KORVO to open it",
	     true},
	    {OnlyFrom2, 1, "The sample file has version 1 and this KORVO cannot upgrade it (no step from version 1)", true},
	    {UnsetFrom1, 1, "The sample file has version 1 and this KORVO cannot upgrade it (no step from version 1)",
	     true},
	    {{}, 0, "The sample file has version 0 and this KORVO cannot upgrade it (no step from version 0)", true},
	    {FailingFrom2, 1, "Upgrading the sample file from version 2 failed: The 'trail' key is malformed.", false},
	    {BothSteps, "2", "The \"version\" of the sample file must be a whole number", true},
	};
	for (const FCase& Case : Cases)
	{
		FOrderedJson Document = MakeDocument(Case.Version);
		const FOrderedJson Before = Document;
		const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, MakeFormat(Case.Steps));
		EXPECT_FALSE(Upgraded);
		EXPECT_EQ(Upgraded.Error, Case.Message);
		EXPECT_EQ(Document == Before, Case.bDocumentUntouched) << Case.Message;
	}
}

TEST(FormatVersionTests, FailedStepLeavesEarlierStepsApplied)
{
	FOrderedJson Document = MakeDocument(1);
	// The result is ignored because the state left behind is what matters: content from step 1
	// under the old version number 1. There is no rollback, so a caller that needs the original
	// must keep its own copy.
	UpgradeFormat(Document, MakeFormat(FailingFrom2));
	EXPECT_EQ(Document["trail"], FOrderedJson::array({1}));
	EXPECT_EQ(Document["version"], 1) << "the version member is only set after every step ran";
}

TEST(FormatVersionTests, ThrowingStepBecomesAFailedStep)
{
	FOrderedJson Document = MakeDocument(1);
	const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, MakeFormat(ThrowingFrom2));
	EXPECT_FALSE(Upgraded);
	// The exception must not escape UpgradeFormat. Only the prefix is compared, which leaves the
	// wording after it open.
	EXPECT_TRUE(Upgraded.Error.starts_with("Upgrading the sample file from version 2 failed: ")) << Upgraded.Error;
}

TEST(FormatVersionTests, DumpUsesTheFormatIndentAndEndsWithALineFeed)
{
	const FFormatInfo Format = MakeFormat(BothSteps);
	EXPECT_EQ(DumpFormatJson(FOrderedJson::object(), Format), "{}\n");
	// The two bytes of the accented letter are valid UTF-8 and pass through unescaped. The lone
	// 0xFF is not, and comes out as the replacement character EF BF BD instead of making the dump
	// throw, which is the JSON library's default.
	const FOrderedJson Document = {{"name", "Caf\xC3\xA9"}, {"list", FOrderedJson::array()}, {"bad", "a\xFF"}};
	EXPECT_EQ(DumpFormatJson(Document, Format),
	          "{\n\t\"name\": \"Caf\xC3\xA9\",\n\t\"list\": [],\n\t\"bad\": \"a\xEF\xBF\xBD\"\n}\n");
	FFormatInfo Spaced = Format;
	Spaced.Indent = 2;
	Spaced.IndentChar = ' ';
	EXPECT_EQ(DumpFormatJson(FOrderedJson{{"a", 1}}, Spaced), "{\n  \"a\": 1\n}\n");
}
