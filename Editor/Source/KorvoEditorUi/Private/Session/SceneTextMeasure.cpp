#include "KorvoEditorUi/Session/SceneTextMeasure.h"

#include "KorvoCore/SceneFile.h"

#include <utility>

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
		if (Entities[Index].Id >= Sizes.ById.size())
		{
			Sizes.ById.resize(std::size_t(Entities[Index].Id) + 1);
		}
		Sizes.ById[Entities[Index].Id] = {Entities[Index], Bytes.Value[Index]};
		Sizes.EntityBytes += Bytes.Value[Index];
	}
	Sizes.Count = Entities.size();
	return TResult<FEntityTextSizes>::Success(std::move(Sizes));
}

namespace
{
std::uint64_t GetSceneBytes(const FEntityTextSizes& Sizes)
{
	return Sizes.EntityBytes + MeasureSceneFrameText(Sizes.Count);
}
} // namespace

void FSceneTextMeasure::SetMeasured(const FSceneTextState& Now, std::uint64_t Bytes)
{
	Measured = Now;
	Oversize = Bytes > MaxSceneFileBytes ? std::optional<std::uint64_t>(Bytes) : std::nullopt;
	Sizes.reset();
}

void FSceneTextMeasure::SetSizes(const FSceneTextState& Now, TResult<FEntityTextSizes> Measure)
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
	SetSizes(Now, std::move(Measure));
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

bool FSceneTextMeasure::Follow(const FSceneTextState& Now, const FChangedEntities& Changes, const FRegistry& Registry,
                               const FTypeRegistry& Types)
{
	if (!Sizes || Work.IsBusy() || Measured.SceneGeneration != Now.SceneGeneration || Measured.Loads != Now.Loads)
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
	// An entity named twice is measured twice: each time its share is taken out and put back.
	for (const FChangedEntity& Change : *Named)
	{
		const FEntity Entity = Change.Entity;
		if (Entity.IsNull())
		{
			continue;
		}
		if (Entity.Id >= Kept.ById.size())
		{
			Kept.ById.resize(std::size_t(Entity.Id) + 1);
		}
		FEntityTextSizes::FSlot& Slot = Kept.ById[Entity.Id];
		if (Slot.Entity == Entity)
		{
			Kept.EntityBytes -= Slot.Bytes;
			--Kept.Count;
			Slot = {};
		}
		if (!Registry.IsAlive(Entity))
		{
			continue;
		}
		const TResult<std::uint64_t> Bytes = MeasureEntityText(Registry, Types, Entity);
		if (!Bytes)
		{
			SetMeasured(Now, 0);
			return true;
		}
		Slot = {Entity, Bytes.Value};
		Kept.EntityBytes += Bytes.Value;
		++Kept.Count;
	}
	if (Kept.Count != Registry.GetAliveCount())
	{
		// Entities came or went unnamed (an Id taken again among them): what is kept no longer
		// says which are counted.
		Sizes.reset();
		return false;
	}
	Measured = Now;
	const std::uint64_t Bytes = GetSceneBytes(Kept);
	Oversize = Bytes > MaxSceneFileBytes ? std::optional<std::uint64_t>(Bytes) : std::nullopt;
	return true;
}

void FSceneTextMeasure::Update(const FSceneTextState& Now, double Time, const FChangedEntities& Changes,
                               const FRegistry& Registry, const FTypeRegistry& Types)
{
	if (std::optional<TResult<FEntityTextSizes>> Done = Work.TakeResult())
	{
		SetSizes(Running, std::move(*Done));
	}
	if (!(Now == Seen))
	{
		Seen = Now;
		SeenSince = Time;
	}
	if (Measured == Now || Follow(Now, Changes, Registry, Types))
	{
		return;
	}
	if (!Oversize)
	{
		// Fits by the last measure, and no longer followed: the writer's own measure guards it.
		Sizes.reset();
		return;
	}
	if (Work.IsBusy() || Time - SeenSince < QuietSeconds)
	{
		return;
	}
	Running = Now;
	std::shared_ptr<const FRegistry> Snapshot = Registry.Clone();
	Work.Start([Snapshot = std::move(Snapshot), &Types](const std::atomic<bool>&)
	           { return MeasureEntityTextSizes(*Snapshot, Types); });
}
