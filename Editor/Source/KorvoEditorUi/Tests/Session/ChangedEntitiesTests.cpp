#include "KorvoEditorUi/Session/ChangedEntities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The ids the record gives for the changes after Since up to Counter, or "none".
std::string Find(const FChangedEntities& Record, std::uint64_t Since, std::uint64_t Counter, std::uint64_t Generation)
{
	const auto Found = FindChangedEntities(Record, Since, Counter, Generation);
	if (!Found)
	{
		return "none";
	}
	std::string Ids;
	for (const FChangedEntity& Change : *Found)
	{
		Ids += std::to_string(Change.Entity.Id) + " ";
	}
	return Ids;
}
} // namespace

TEST(ChangedEntitiesTests, TheRecordGivesOnlyRunsOfChangesItHoldsWhole)
{
	// Changes 1 to 3 of generation 0 named entities 1, then 2 and 3, then 1 again.
	FChangedEntities Record;
	const std::vector<FEntity> Two = {FEntity{2, 0}, FEntity{3, 0}};
	NoteChangedEntities(Record, 1, 0, std::vector<FEntity>{FEntity{1, 0}});
	NoteChangedEntities(Record, 2, 0, Two);
	NoteChangedEntities(Record, 3, 0, std::vector<FEntity>{FEntity{1, 0}});
	struct FCase
	{
		const char* Name;
		std::uint64_t Since;
		std::uint64_t Counter;
		std::uint64_t Generation;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {"all of them", 0, 3, 0, "1 2 3 1 "},
	    {"after the first", 1, 3, 0, "2 3 1 "},
	    {"nothing since", 3, 3, 0, ""},
	    {"a change counted after the record", 3, 4, 0, "none"},
	    {"another scene generation", 1, 3, 1, "none"},
	    {"a look from after the counter", 4, 3, 0, "none"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Find(Record, Case.Since, Case.Counter, Case.Generation), Case.Expected) << Case.Name;
	}

	// Change 4 named nothing (counted bare); change 5 starts the record again after it.
	NoteChangedEntities(Record, 5, 0, std::vector<FEntity>{FEntity{7, 0}});
	EXPECT_EQ(Find(Record, 3, 5, 0), "none") << "change 4 is not held";
	EXPECT_EQ(Find(Record, 4, 5, 0), "7 ");
	// The first change of a new generation starts afresh even when the counter follows on.
	NoteChangedEntities(Record, 6, 1, std::vector<FEntity>{FEntity{8, 0}});
	EXPECT_EQ(Find(Record, 5, 6, 1), "8 ");
	EXPECT_EQ(Find(Record, 4, 6, 1), "none") << "change 5 was of another generation";
	// A change of more entities than the record keeps is held by nobody.
	NoteChangedEntities(Record, 7, 1, std::vector<FEntity>(ChangedEntitiesLimit + 1, FEntity{9, 0}));
	EXPECT_EQ(Find(Record, 6, 7, 1), "none");
	EXPECT_EQ(Find(Record, 7, 7, 1), "");
}
