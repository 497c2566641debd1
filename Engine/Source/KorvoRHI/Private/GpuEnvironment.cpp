/*
 * Provides the image-based lighting the renderer draws with, one environment being current at a
 * time. EnsureEnvironment decides per request whether the current environment still serves, a
 * spare can be swapped in, or BuildEnvironment has to load and compute a new one. A build records
 * its cube uploads between Open and Close of the shared CommandList, submits them, and replaces
 * CurrentEnvironment only once its binding set exists, so a failed build leaves the previous
 * lighting in place.
 */
#include "ModelRendererImpl.h"

#include "KorvoAssets/Environment.h"
#include "KorvoCore/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace
{
constexpr std::string_view BuiltinSky = "builtin:sky";
// Consecutive requests with the same changed sky before the built-in sky is rebuilt.
constexpr std::uint32_t SkyRebuildDelay = 8;
// Environments built earlier and kept for views that ask for them again (a preview with the
// built-in sky beside a scene with its own), so alternating views do not rebuild every frame.
constexpr std::size_t SpareEnvironmentCount = 3;
} // namespace

void FModelRenderer::FImpl::KeepSpareEnvironment(FGpuEnvironment Environment)
{
	// A null binding set marks the empty state before the first successful build, which is not
	// worth a spare slot.
	if (Environment.BindingSet == nullptr)
	{
		return;
	}
	// One spare per name: the newer one replaces the older and moves to the back, so the front is
	// the one stored longest ago.
	std::erase_if(SpareEnvironments, [&](const FGpuEnvironment& Spare) { return Spare.Name == Environment.Name; });
	SpareEnvironments.push_back(std::move(Environment));
	if (SpareEnvironments.size() > SpareEnvironmentCount)
	{
		SpareEnvironments.erase(SpareEnvironments.begin());
	}
}

bool FModelRenderer::FImpl::TakeSpareEnvironment(std::string_view Name)
{
	const auto Found = std::find_if(SpareEnvironments.begin(), SpareEnvironments.end(),
	                                [Name](const FGpuEnvironment& Spare) { return Spare.Name == Name; });
	if (Found == SpareEnvironments.end())
	{
		return false;
	}
	FGpuEnvironment Taken = std::move(*Found);
	// The taken entry leaves the list before the current one enters it. With three spares this
	// goes 3, 2, 3, so the swap pushes nothing out.
	SpareEnvironments.erase(Found);
	KeepSpareEnvironment(std::exchange(CurrentEnvironment, std::move(Taken)));
	return true;
}

// Records into CommandList, which the caller must have opened, and returns null for an empty chain
// or any failed step. Texture mip count follows the number of levels in the chain.
FGpuTextureRef FModelRenderer::FImpl::CreateCubeTexture(const FCubemapChain& Chain, const char* DebugName)
{
	if (Chain.Levels.empty() || !Chain.Levels[0].IsValid())
	{
		return nullptr;
	}
	FGpuTextureDesc Desc;
	Desc.Width = Chain.Levels[0].Size;
	Desc.Height = Chain.Levels[0].Size;
	Desc.ArraySize = 6;
	Desc.Dimension = EGpuTextureDimension::TextureCube;
	Desc.MipLevels = static_cast<std::uint32_t>(Chain.Levels.size());
	Desc.Format = EGpuFormat::RGBA16_FLOAT;
	Desc.InitialState = EGpuResourceState::ShaderResource;
	Desc.DebugName = DebugName;
	FGpuTextureRef Texture = Device->CreateTexture(Desc);
	if (Texture == nullptr)
	{
		return nullptr;
	}
	for (std::size_t Level = 0; Level < Chain.Levels.size(); ++Level)
	{
		const FCubemap& Cube = Chain.Levels[Level];
		for (std::uint32_t Face = 0; Face < 6; ++Face)
		{
			// Four 16-bit halves make 8 bytes per texel, hence the row pitch below: a face 128
			// texels wide has rows of 1024 bytes.
			const std::vector<std::uint16_t> Halves = ToHalfRgba(Cube.Faces[Face]);
			if (!CommandList->WriteTexture(Texture.get(), Face, static_cast<std::uint32_t>(Level), Halves.data(),
			                               std::size_t(Cube.Size) * 8))
			{
				return nullptr;
			}
		}
	}
	return Texture;
}

bool FModelRenderer::FImpl::BuildEnvironment(std::string_view Name, const FSkyParameters& Sky)
{
	FIblSettings Settings;
	if (Name == BuiltinSky)
	{
		Settings.EnvironmentSize = 128;
	}
	TResult<FCubemap> Source = LoadEnvironmentAsset(Name, ContentRoot, Settings, Sky);
	if (!Source)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer", fmt::format("{}", Source.Error));
		return false;
	}
	FLog::Write(ELogVerbosity::Info, "Renderer", fmt::format("Building the lighting of environment '{}'...", Name));
	const FIblData Ibl = BuildIblData(Source.Value, Settings);

	FGpuEnvironment Built;
	Built.Name = std::string(Name);
	Built.Sky = Sky;
	// Index of the last specular mip, as a float: 6 levels give 5.0.
	Built.MaxSpecularLevel = static_cast<float>(Ibl.Specular.Levels.size()) - 1.0f;
	CommandList->Open();
	Built.Environment = CreateCubeTexture(Ibl.Environment, "EnvironmentSky");
	Built.Specular = CreateCubeTexture(Ibl.Specular, "EnvironmentSpecular");
	// Irradiance is a single cube, wrapped in a chain of one level to go through the same upload
	// path.
	Built.Irradiance = CreateCubeTexture(FCubemapChain{{Ibl.Irradiance}}, "EnvironmentIrradiance");
	// Closed before the results are checked, so the early return below does not leave the list
	// open.
	CommandList->Close();
	if (!Built.Environment || !Built.Specular || !Built.Irradiance)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer",
		            fmt::format("Failed to create the textures of environment '{}'", Name));
		return false;
	}
	if (!ExecuteUploads())
	{
		return false;
	}
	Built.BindingSet = Device->CreateBindingSet(
	    {{FGpuBindingSetItem::MakeTexture(8, Built.Irradiance), FGpuBindingSetItem::MakeTexture(9, Built.Specular),
	      FGpuBindingSetItem::MakeTexture(10, Built.Environment),
	      FGpuBindingSetItem::MakeSampler(8, EnvironmentSampler)}},
	    EnvironmentLayout);
	if (Built.BindingSet == nullptr)
	{
		FLog::Write(ELogVerbosity::Error, "Renderer",
		            fmt::format("Failed to create the bindings of environment '{}'", Name));
		return false;
	}
	// A rebuild under the same name, as after a sky change, overwrites the current environment.
	// Keeping the outdated one as a spare would leave two versions under one name.
	if (CurrentEnvironment.Name != Built.Name)
	{
		KeepSpareEnvironment(std::exchange(CurrentEnvironment, std::move(Built)));
	}
	else
	{
		CurrentEnvironment = std::move(Built);
	}
	return true;
}

// True means that some environment is bound, not necessarily the requested one; false means there
// is none at all.
bool FModelRenderer::FImpl::EnsureEnvironment(std::string_view RequestedName, const FSkyParameters& Sky)
{
	const std::string_view Name = RequestedName.empty() ? BuiltinSky : RequestedName;
	const bool bHasCurrent = CurrentEnvironment.BindingSet != nullptr;
	if (bHasCurrent && CurrentEnvironment.Name == Name)
	{
		// Sky parameters count only for the built-in sky; for other names a change in them is
		// ignored.
		if (Name != BuiltinSky || !SkyParametersDiffer(CurrentEnvironment.Sky, Sky))
		{
			PendingSkyCount = 0;
			return true;
		}
		// Waits for the sky to settle while it is being changed. A new value is stored with count
		// 0, seven repeats raise the count to 7 and keep the old lighting, and the eighth repeat
		// reaches 8 and rebuilds. Another change in between starts the count again.
		if (SkyParametersDiffer(PendingSky, Sky))
		{
			PendingSky = Sky;
			PendingSkyCount = 0;
		}
		else
		{
			++PendingSkyCount;
		}
		if (PendingSkyCount < SkyRebuildDelay)
		{
			return true;
		}
		PendingSkyCount = 0;
	}
	else if (TakeSpareEnvironment(Name))
	{
		PendingSkyCount = 0;
		return true;
	}
	const std::string NameText(Name);
	if (!FailedEnvironments.contains(NameText))
	{
		if (BuildEnvironment(Name, Sky))
		{
			return true;
		}
		// The built-in sky is never remembered as failed: when it cannot be built before any
		// environment exists, the next frame tries again instead of failing for good.
		if (Name != BuiltinSky)
		{
			FailedEnvironments.insert(NameText);
		}
	}
	// After a failure the lighting already bound stays in use.
	if (bHasCurrent)
	{
		return true;
	}
	if (Name == BuiltinSky)
	{
		return false;
	}
	FLog::Write(ELogVerbosity::Warning, "Renderer", fmt::format("Using the built-in sky instead of '{}'", Name));
	// Recurses once at most, since a request for the built-in sky returns before this point.
	return EnsureEnvironment(BuiltinSky, Sky);
}
