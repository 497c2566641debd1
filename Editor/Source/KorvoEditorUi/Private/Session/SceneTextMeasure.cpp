#include "KorvoEditorUi/Session/SceneTextMeasure.h"

#include "KorvoCore/SceneFile.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace
{
std::uint64_t GetSceneBytes(const FEntityTextSizes& Sizes)
{
	return Sizes.EntityBytes + MeasureSceneFrameText(Sizes.Count);
}

void KeepSize(FEntityTextSizes& Sizes, FEntity Entity, std::uint64_t Bytes)
{
	if (Entity.Id >= Sizes.ById.size())
	{
		Sizes.ById.resize(std::size_t(Entity.Id) + 1);
	}
	Sizes.ById[Entity.Id] = {Entity, Bytes};
	Sizes.EntityBytes += Bytes;
	++Sizes.Count;
}
} // namespace

TResult<FEntityTextSizes> MeasureEntityTextSizes(const FRegistry& Registry, const FTypeRegistry& Types)
{
	const std::vector<FEntity> Entities = Registry.GetAliveEntities();
	TResult<std::vector<std::uint64_t>> Bytes = MeasureEntityTexts(Registry, Types, Entities);
	if (!Bytes)
	{
		return TResult<FEntityTextSizes>::Failure(std::move(Bytes.Error));
	}
	FEntityTextSizes Sizes;
	for (std::size_t Index = 0; Index < Entities.size(); ++Index)
	{
		KeepSize(Sizes, Entities[Index], Bytes.Value[Index]);
	}
	return TResult<FEntityTextSizes>::Success(std::move(Sizes));
}

void FSceneTextMeasure::ForgetChanges(const FSceneTextState& Now)
{
	Changes.Entries.clear();
	Changes.FirstCounter = Now.ChangeCounter;
	Changes.LastCounter = Now.ChangeCounter;
	Changes.SceneGeneration = Now.SceneGeneration;
}

void FSceneTextMeasure::SetMeasured(const FSceneTextState& Now, std::uint64_t Bytes)
{
	Measured = Now;
	Oversize = Bytes > MaxSceneFileBytes ? std::optional<std::uint64_t>(Bytes) : std::nullopt;
	Sizes.reset();
	Pass.reset();
	ForgetChanges(Now);
}

void FSceneTextMeasure::Keep(const FSceneTextState& Now, TResult<FEntityTextSizes> Measure)
{
	const std::uint64_t Bytes = Measure ? GetSceneBytes(Measure.Value) : 0;
	SetMeasured(Now, Bytes);
	// Only a scene too large is followed; one that fits is left to the writer's own measure.
	if (Oversize)
	{
		Sizes = std::move(Measure.Value);
	}
}

TResult<std::uint64_t> FSceneTextMeasure::MeasureWhole(const FSceneTextState& Now, const FRegistry& Registry,
                                                       const FTypeRegistry& Types)
{
	TResult<FEntityTextSizes> Measure = MeasureEntityTextSizes(Registry, Types);
	TResult<std::uint64_t> Bytes = Measure ? TResult<std::uint64_t>::Success(GetSceneBytes(Measure.Value))
	                                       : TResult<std::uint64_t>::Failure(Measure.Error);
	Keep(Now, std::move(Measure));
	return Bytes;
}

ESceneTextFit FSceneTextMeasure::GetFit(const FSceneTextState& Now) const
{
	if (!Oversize)
	{
		return ESceneTextFit::Fits;
	}
	return Measured == Now ? ESceneTextFit::TooLarge : ESceneTextFit::Measuring;
}

void FSceneTextMeasure::NoteChanged(std::uint64_t Counter, std::uint64_t Generation, std::span<const FEntity> Entities)
{
	if (Oversize)
	{
		NoteChangedEntities(Changes, Counter, Generation, Entities);
	}
}

void FSceneTextMeasure::DropStalePass(const FSceneTextState& Now)
{
	if (Pass && (Pass->Start.Loads != Now.Loads ||
	             !FindChangedEntities(Changes, Pass->Start.ChangeCounter, Now.ChangeCounter, Now.SceneGeneration)))
	{
		// A change that named none came during the pass: what it measured may be stale.
		Pass.reset();
	}
}

bool FSceneTextMeasure::StartFollow(const FSceneTextState& Now, const FRegistry& Registry)
{
	if (!Sizes || Pass || Measured.SceneGeneration != Now.SceneGeneration || Measured.Loads != Now.Loads)
	{
		return false;
	}
	const std::optional<std::span<const FChangedEntity>> Named =
	    FindChangedEntities(Changes, Measured.ChangeCounter, Now.ChangeCounter, Now.SceneGeneration);
	if (!Named)
	{
		return false;
	}
	FEntityTextSizes& Kept = *Sizes;
	// Every named entity's share is taken out, then each one alive is counted once to be
	// measured again, however often it was named.
	for (const FChangedEntity& Change : *Named)
	{
		const FEntity Entity = Change.Entity;
		if (!Entity.IsNull() && Entity.Id < Kept.ById.size() && Kept.ById[Entity.Id].Entity == Entity)
		{
			Kept.EntityBytes -= Kept.ById[Entity.Id].Bytes;
			--Kept.Count;
			Kept.ById[Entity.Id] = {};
		}
	}
	std::vector<FEntity> Alive;
	for (const FChangedEntity& Change : *Named)
	{
		const FEntity Entity = Change.Entity;
		// Already counted here; an Id still counted for an entity gone unnamed is left to the
		// count at the end of the pass.
		if (Entity.IsNull() || !Registry.IsAlive(Entity) ||
		    (Entity.Id < Kept.ById.size() && Kept.ById[Entity.Id].Entity == Entity))
		{
			continue;
		}
		KeepSize(Kept, Entity, 0);
		Alive.push_back(Entity);
	}
	Pass = FPass{.Start = Now, .Entities = std::move(Alive), .Next = 0, .Sizes = std::move(Kept)};
	Sizes.reset();
	ForgetChanges(Now);
	return true;
}

void FSceneTextMeasure::MeasureSlice(const FSceneTextState& Now, const FRegistry& Registry, const FTypeRegistry& Types)
{
	FPass& Running = *Pass;
	const std::size_t End =
	    std::min(Running.Entities.size(), Running.Next + std::max<std::size_t>(EntitiesPerSlice, 1));
	// Those gone since the pass started are measured as empty: they were named as they went, so
	// the follow after it counts them out, as it counts in those made meanwhile.
	const std::span<const FEntity> Slice =
	    std::span<const FEntity>(Running.Entities).subspan(Running.Next, End - Running.Next);
	Running.Next = End;
	const TResult<std::vector<std::uint64_t>> Bytes = MeasureEntityTexts(Registry, Types, Slice);
	if (!Bytes)
	{
		SetMeasured(Now, 0);
		return;
	}
	for (std::size_t Index = 0; Index < Slice.size(); ++Index)
	{
		FEntityTextSizes::FSlot* Slot =
		    Slice[Index].Id < Running.Sizes.ById.size() ? &Running.Sizes.ById[Slice[Index].Id] : nullptr;
		if (Slot != nullptr && Slot->Entity == Slice[Index])
		{
			Running.Sizes.EntityBytes += Bytes.Value[Index] - Slot->Bytes;
			Slot->Bytes = Bytes.Value[Index];
			continue;
		}
		KeepSize(Running.Sizes, Slice[Index], Bytes.Value[Index]);
	}
	if (Running.Next < Running.Entities.size())
	{
		return;
	}
	FPass Done = std::move(Running);
	Pass.reset();
	// Each entity counted was measured unchanged since the start or was named since, so the
	// sizes hold for the start once the changes since are followed.
	if (Done.Start == Now && Done.Sizes.Count != Registry.GetAliveCount())
	{
		// Entities came or went unnamed: what is kept no longer says which are counted.
		return;
	}
	Measured = Done.Start;
	const std::uint64_t SceneBytes = GetSceneBytes(Done.Sizes);
	Oversize = SceneBytes > MaxSceneFileBytes ? std::optional<std::uint64_t>(SceneBytes) : std::nullopt;
	// Only a scene too large is followed; one that fits is left to the writer's own measure.
	if (Oversize)
	{
		Sizes = std::move(Done.Sizes);
	}
}

bool FSceneTextMeasure::Follow(const FSceneTextState& Now, const FRegistry& Registry, const FTypeRegistry& Types)
{
	DropStalePass(Now);
	while (!(Measured == Now))
	{
		if (!Pass && !StartFollow(Now, Registry))
		{
			return false;
		}
		while (Pass)
		{
			MeasureSlice(Now, Registry, Types);
		}
	}
	return true;
}

void FSceneTextMeasure::Update(const FSceneTextState& Now, double Time, const FRegistry& Registry,
                               const FTypeRegistry& Types)
{
	if (!(Now == Seen))
	{
		Seen = Now;
		SeenSince = Time;
	}
	DropStalePass(Now);
	const auto Began = std::chrono::steady_clock::now();
	// At least one slice a call, so a pass ends however slow the machine.
	while (!(Measured == Now))
	{
		if (!Oversize)
		{
			// Fits by the last measure, and no longer followed: the writer's own measure guards it.
			Sizes.reset();
			return;
		}
		if (!Pass && !StartFollow(Now, Registry))
		{
			if (Time - SeenSince < QuietSeconds)
			{
				return;
			}
			Sizes.reset();
			ForgetChanges(Now);
			Pass = FPass{.Start = Now, .Entities = Registry.GetAliveEntities(), .Next = 0, .Sizes = {}};
		}
		MeasureSlice(Now, Registry, Types);
		if (std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count() >= SecondsPerUpdate)
		{
			return;
		}
	}
}
