#include "KorvoEditorUi/Session/SceneTextMeasure.h"

#include "KorvoCore/SceneFile.h"

#include <utility>

void FSceneTextMeasure::SetMeasured(const FSceneTextState& Now, std::uint64_t Bytes)
{
	Measured = Now;
	Oversize = Bytes > MaxSceneFileBytes ? std::optional<std::uint64_t>(Bytes) : std::nullopt;
}

ESceneTextFit FSceneTextMeasure::GetFit(const FSceneTextState& Now) const
{
	if (!Oversize)
	{
		return ESceneTextFit::Fits;
	}
	return Measured == Now ? ESceneTextFit::TooLarge : ESceneTextFit::Measuring;
}

void FSceneTextMeasure::Update(const FSceneTextState& Now, double Time,
                               const std::function<std::unique_ptr<FRegistry>()>& TakeSnapshot,
                               const FTypeRegistry& Types)
{
	if (std::optional<TResult<std::uint64_t>> Done = Work.TakeResult())
	{
		SetMeasured(Running, *Done ? Done->Value : 0);
	}
	if (!(Now == Seen))
	{
		Seen = Now;
		SeenSince = Time;
	}
	if (GetFit(Now) != ESceneTextFit::Measuring || Work.IsBusy() || Time - SeenSince < QuietSeconds)
	{
		return;
	}
	Running = Now;
	std::shared_ptr<const FRegistry> Snapshot = TakeSnapshot();
	Work.Start([Snapshot = std::move(Snapshot), &Types](const std::atomic<bool>&)
	           { return MeasureSceneText(*Snapshot, Types); });
}
