/*
 * Times GPU passes with a ring of query slots, reading a slot's results when its turn comes round
 * again. BeginGpuTimings has to run before the frame's passes, since it picks the queries that
 * BeginGpuPass and EndGpuPass use; without a pick both do nothing.
 */
#include "ModelRendererImpl.h"

void FModelRenderer::FImpl::BeginGpuTimings(bool bEnabled)
{
	ActiveQueries = nullptr;
	if (!bEnabled)
	{
		GpuTimings = FGpuTimings{};
		for (FGpuTimerSlot& Slot : TimerSlots)
		{
			if (Slot.bUsed)
			{
				for (FGpuTimerQueryRef& Query : Slot.Queries)
				{
					if (Query != nullptr)
					{
						Device->ResetTimerQuery(*Query);
					}
				}
				Slot.bUsed = false;
			}
		}
		return;
	}
	// With three slots, enabled calls 0 and 3 both land on slot 0.
	FGpuTimerSlot& Slot = TimerSlots[TimerFrame % TimerSlots.size()];
	++TimerFrame;
	if (Slot.bUsed)
	{
		for (FGpuTimerQueryRef& Query : Slot.Queries)
		{
			// One unfinished query leaves this frame untimed and the previous GpuTimings in place;
			// the slot stays used and is polled again next turn.
			if (Query == nullptr || !Device->PollTimerQuery(*Query))
			{
				return;
			}
		}
		FGpuTimings Read;
		Read.bValid = true;
		for (std::size_t Pass = 0; Pass < GpuPassCount; ++Pass)
		{
			Read.Milliseconds[Pass] = Device->GetTimerQueryTime(*Slot.Queries[Pass]) * 1000.0f;
			Device->ResetTimerQuery(*Slot.Queries[Pass]);
		}
		Slot.bUsed = false;
		GpuTimings = Read;
		++GpuTimingsSerial;
	}
	for (FGpuTimerQueryRef& Query : Slot.Queries)
	{
		if (Query == nullptr)
		{
			Query = Device->CreateTimerQuery();
			// Queries created before a failure stay in the slot, so a later turn creates just the
			// missing ones.
			if (Query == nullptr)
			{
				return;
			}
		}
	}
	ActiveQueries = &Slot.Queries;
}

void FModelRenderer::FImpl::BeginGpuPass(EGpuPass Pass)
{
	if (ActiveQueries != nullptr)
	{
		CommandList->BeginTimerQuery((*ActiveQueries)[static_cast<std::size_t>(Pass)].get());
	}
}

void FModelRenderer::FImpl::EndGpuPass(EGpuPass Pass)
{
	if (ActiveQueries != nullptr)
	{
		CommandList->EndTimerQuery((*ActiveQueries)[static_cast<std::size_t>(Pass)].get());
	}
}
