#pragma once

// The GPU renderer of the scene's models, shared by the player, the editor's viewports and its
// asset previews. It caches models, materials, textures and the environment on the GPU and
// draws a frame's draw list (shadows, ambient occlusion, the lit scene, sky, tone mapping)
// into an FFrameTarget. Main thread only, no locks. Uploads (ResolveModel, SetMaterial, the
// environment build) open, execute and wait on the renderer's one command list, so they run
// only outside Render. Creation failures are logged under "Renderer" and become false or null.
// Destroy the renderer before the device it was made on.

#include "KorvoAssets/AnimationClip.h"
#include "KorvoAssets/AnimationLibrary.h"
#include "KorvoAssets/BlendSpace.h"
#include "KorvoAssets/ImportedModel.h"
#include "KorvoAssets/MaterialAsset.h"
#include "KorvoAssets/ModelAnimation.h"
#include "KorvoCore/Camera.h"
#include "KorvoCore/Fog.h"
#include "KorvoCore/GpuTimings.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/Sea.h"
#include "KorvoRHI/FrameTarget.h"
#include "KorvoRHI/GpuDevice.h"
#include "KorvoRHI/NimbraVolumes.h"
#include "KorvoRHI/ReflectionProbes.h"
#include "KorvoRHI/RenderSettings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t InvalidModelIndex = ~0u;

class FModelRenderer
{
public:
	using FClipFade = ::FClipFade;
	using FBlendInput = ::FBlendInput;
	using FNimbraVolumeSource = ::FNimbraVolumeSource;
	using FReflectionProbeSource = ::FReflectionProbeSource;

	using FClipInfo = ::FAnimationClipInfo;
	using FClipTrack = ::FAnimationTrack;
	using FSkeletonNode = ::FSkeletonNodePose;

	// Null after logging the step that failed. A null device is a fatal check.
	static std::unique_ptr<FModelRenderer> Create(FGpuDevice* Device, std::filesystem::path ContentRoot);
	~FModelRenderer();
	FModelRenderer(const FModelRenderer&) = delete;
	FModelRenderer& operator=(const FModelRenderer&) = delete;

	// Draws one frame of a view into the target; false when a resource step failed (it has
	// logged why) and nothing was recorded. An invalid target is a fatal check. Any number of
	// views can be drawn in one frame: each target's depth image names a view, which keeps its
	// own frame-size images and history from one frame to the next (the swapchain's images
	// share one depth buffer and so one view). A view is dropped once its depth image is gone.
	bool Render(const FFrameTarget& Target, const FCamera& Camera, std::span<const FModelInstance> Instances,
	            const FMainLight& Light, const FEnvironmentSettings& Environment, const FRenderSettings& Settings);

	// What the next Render draws besides its draw list, set by scene collection before each
	// Render. Each Render takes them and starts the next one empty, so what was set for one view
	// never reaches another.
	void SetSea(std::optional<FSeaSettings> Sea);
	void SetLocalLights(std::vector<FLocalLight> Lights);
	void SetFog(std::optional<FFogSettings> Fog);
	// Baked GI volumes and reflection probes of the scene for the next Render; files load when
	// their identity changes and stay loaded for later frames that ask for the same files,
	// failures are reported once. Nothing happens before the first rendered frame.
	void SetNimbraVolumes(std::vector<FNimbraVolumeSource> Sources);
	void SetReflectionProbes(std::vector<FReflectionProbeSource> Sources);

	// The model index of an asset name, InvalidModelIndex (remembered) when it cannot be used.
	std::uint32_t ResolveModel(std::string_view Name);
	// False, outputs untouched, for an unknown index or empty bounds.
	bool GetModelBounds(std::uint32_t ModelIndex, glm::vec3& OutMin, glm::vec3& OutMax) const;
	std::size_t GetModelCount() const;

	// Node matrices per draw item and joint matrices per skin (both cleared first); false, and
	// one warning per model and name, when the model lacks the clip or blend space.
	bool PoseModel(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
	               std::vector<glm::mat4>& OutNodeMatrices, std::vector<std::vector<glm::mat4>>* OutSkinMatrices,
	               const FClipFade* Fade, const FBlendInput* Blend);
	// The same outputs for the rest pose of a skinned model, its joints where the file's node
	// transforms put them: what a skinned model that plays nothing is drawn with. False (outputs
	// cleared) for a model without skins.
	bool PoseRestModel(std::uint32_t ModelIndex, std::vector<glm::mat4>& OutNodeMatrices,
	                   std::vector<std::vector<glm::mat4>>& OutSkinMatrices) const;
	std::vector<FClipInfo> GetModelClips(std::uint32_t ModelIndex) const;
	// Null for an unknown index or a model without animation data.
	std::shared_ptr<const FImportedModel> GetModelRig(std::uint32_t ModelIndex) const;
	// Editor queries over the model's CPU-side animation data (KorvoAssets/ModelAnimation.h,
	// shared through GetAnimationLibrary). Unknown indices and models without animation data
	// give empty answers, null pointers or false.
	std::vector<FSkeletonNode> PoseSkeleton(std::uint32_t ModelIndex, std::string_view Clip, float Time, bool bLoop,
	                                        const FBlendInput* Blend) const;
	std::vector<FClipTrack> GetClipTracks(std::uint32_t ModelIndex, std::int32_t ClipIndex) const;
	const std::vector<FAnimationClip>* GetImportedClips(std::uint32_t ModelIndex) const;
	const std::vector<FBlendSpace>* GetModelBlendSpaces(std::uint32_t ModelIndex) const;
	// Channels naming no node or with mismatched key lists are dropped; earlier rigs handed out
	// by GetModelRig stay as they were.
	bool SetModelClips(std::uint32_t ModelIndex, std::vector<FAnimationClip> Clips);
	// Invalid blend spaces and later ones of a name already kept are dropped.
	bool SetModelBlendSpaces(std::uint32_t ModelIndex, std::vector<FBlendSpace> Spaces);

	// A material file's new content for every model that uses it (uploads, so outside Render);
	// ForgetMaterial makes the next use read the file again.
	void SetMaterial(const std::string& Path, const FMaterialAsset& Asset);
	void ForgetMaterial(const std::string& Path);

	// Timings of the passes, valid a few frames after they were asked for in the settings; the
	// serial moves whenever new GPU timings arrive.
	const FGpuTimings& GetGpuTimings() const;
	std::uint64_t GetGpuTimingsSerial() const;
	FCpuTimings& AccessCpuTimings();

	// The CPU-side animation data of every model loaded so far, by asset name; curve and event
	// collection for the scripts read it, and models it loaded first are not read again here.
	FAnimationLibrary& GetAnimationLibrary();

	// When set, models get edge index buffers for the wireframe view.
	bool bBuildWireIndices = false;

	// The renderer's inside, for this module's scene collection and tests; its type is private
	// to the module.
	struct FImpl;
	FImpl& GetInternals() const { return *Impl; }

private:
	FModelRenderer() = default;

	std::unique_ptr<FImpl> Impl;
};
