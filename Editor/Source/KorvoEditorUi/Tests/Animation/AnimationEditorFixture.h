#pragma once

// The animation window's tests: the Legs model and entity with the window over them.

#include "KorvoEditorUi/Animation/AnimationEditor.h"

#include "Animation/AnimationLegsFixture.h"
#include "KorvoCore/Components.h"

#include <string>

class AnimationEditorFixture : public AnimationLegsFixture
{
protected:
	// The window open on Legs with the edit model opened as a frame would.
	void OpenOnLegs()
	{
		Editor.SetOpen(Session, true);
		Editor.SetTarget(Session, Legs);
		Editor.EnsureEditModel(*Renderer, LegsIndex, LegsModel, Content.Get());
		ASSERT_TRUE(Editor.bModelReady);
	}

	const FAnimationComponent* Animation(FEntity Entity) const
	{
		return Session.Registry.TryGet<FAnimationComponent>(Entity);
	}

	bool RendererHasClip(std::uint32_t Index, const std::string& Name) const
	{
		for (const FModelRenderer::FClipInfo& Clip : Renderer->GetModelClips(Index))
		{
			if (Clip.Name == Name)
			{
				return true;
			}
		}
		return false;
	}

	FAnimationEditor Editor;
};
