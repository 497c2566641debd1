/*
 * Turns the document's animations array into clips on Model, one clip per element, and stops the
 * import at the first malformed part. Each channel is taken through the same path: target node and
 * property, then its sampler, then the sampler's key times and values, which are read as floats
 * through ReadAccessorFloats. Nodes and accessors must already be loaded, because channels are
 * checked against Model.Nodes and samplers name accessors by index.
 */
#include "GltfImporter.h"

#include <fmt/format.h>

#include <algorithm>

namespace KorvoGltf
{
namespace
{
// Only proves that the index is present and fits a signed 32-bit integer. The caller still has to
// compare it with the size of the animation's samplers array.
TResult<std::uint32_t> ReadChannelSampler(const FJson& Channel, const std::string& ChannelPath)
{
	const FJson* Sampler = Find(Channel, "sampler");
	if (Sampler == nullptr)
	{
		return TResult<std::uint32_t>::Failure(At(ChannelPath, "sampler is missing"));
	}
	return ReadUInt(*Sampler, 2147483647, ChannelPath + ".sampler");
}
} // namespace

FStatus FImporter::LoadAnimations()
{
	const TResult<const FJson*> Array = GetArray("animations");
	if (!Array || Array.Value == nullptr)
	{
		return Array.ToStatus();
	}
	for (std::size_t AnimationIndex = 0; AnimationIndex < Array.Value->size(); ++AnimationIndex)
	{
		const FJson& Animation = (*Array.Value)[AnimationIndex];
		const std::string Path = fmt::format("animations[{}]", AnimationIndex);
		if (!Animation.is_object())
		{
			return FStatus::Failure(At(Path, "expected an object"));
		}
		FAnimationClip Clip;
		Clip.Name = ReadName(Animation);
		// An unnamed clip is called after its position, so animations[2] becomes "Animation2". The
		// result is not checked against the names of other clips.
		if (Clip.Name.empty())
		{
			Clip.Name = fmt::format("Animation{}", AnimationIndex);
		}
		const FJson* Samplers = Find(Animation, "samplers");
		const FJson* Channels = Find(Animation, "channels");
		if (Samplers == nullptr || Channels == nullptr || !Samplers->is_array() || !Channels->is_array())
		{
			return FStatus::Failure(At(Path, "samplers and channels must be arrays"));
		}
		for (std::size_t ChannelIndex = 0; ChannelIndex < Channels->size(); ++ChannelIndex)
		{
			const FJson& Channel = (*Channels)[ChannelIndex];
			const std::string ChannelPath = fmt::format("{}.channels[{}]", Path, ChannelIndex);
			const FJson* Target = Find(Channel, "target");
			if (Target == nullptr || !Target->is_object())
			{
				return FStatus::Failure(At(ChannelPath, "needs a target"));
			}
			const FJson* TargetPath = Find(*Target, "path");
			if (TargetPath == nullptr || !TargetPath->is_string())
			{
				return FStatus::Failure(At(ChannelPath, "target.path is missing"));
			}
			const std::string& PathText = TargetPath->get_ref<const std::string&>();
			const FJson* TargetNode = Find(*Target, "node");
			// Skipped channels leave before their sampler is looked at, so a bad sampler used only
			// by them does not fail the import. A clip whose channels are all skipped is still
			// added, with no channels.
			if (TargetNode == nullptr || PathText == "weights")
			{
				continue;
			}
			FAnimationChannel Out;
			if (PathText == "translation")
			{
				Out.Path = EAnimationPath::Translation;
			}
			else if (PathText == "rotation")
			{
				Out.Path = EAnimationPath::Rotation;
			}
			else if (PathText == "scale")
			{
				Out.Path = EAnimationPath::Scale;
			}
			else
			{
				return FStatus::Failure(At(ChannelPath, fmt::format("target.path '{}' is not supported", PathText)));
			}
			const TResult<std::uint32_t> Node = ReadUInt(*TargetNode, 2147483647, ChannelPath + ".target.node");
			if (!Node)
			{
				return Node.ToStatus();
			}
			// The comparison needs the final node list, so nodes have to be loaded first. With the
			// 2147483647 limit above, the cast to a signed index below cannot change the value.
			if (Node.Value >= Model.Nodes.size())
			{
				return FStatus::Failure(At(ChannelPath, fmt::format("target.node {} does not exist", Node.Value)));
			}
			Out.NodeIndex = static_cast<std::int32_t>(Node.Value);
			const TResult<std::uint32_t> SamplerIndex = ReadChannelSampler(Channel, ChannelPath);
			if (!SamplerIndex)
			{
				return SamplerIndex.ToStatus();
			}
			// Must come before the indexing below: operator[] on a const JSON array does no bounds
			// check of its own.
			if (SamplerIndex.Value >= Samplers->size())
			{
				return FStatus::Failure(At(ChannelPath, fmt::format("sampler {} does not exist", SamplerIndex.Value)));
			}
			const FJson& Sampler = (*Samplers)[SamplerIndex.Value];
			const std::string SamplerPath = fmt::format("{}.samplers[{}]", Path, SamplerIndex.Value);
			const FJson* Input = Find(Sampler, "input");
			const FJson* Output = Find(Sampler, "output");
			if (Input == nullptr || Output == nullptr)
			{
				return FStatus::Failure(At(SamplerPath, "input and output are required"));
			}
			// Without an interpolation member the channel keeps the default from
			// FAnimationChannel. A value that is not a string matches no mode and ends in the last
			// error.
			if (const FJson* Interpolation = Find(Sampler, "interpolation"))
			{
				const std::string Mode = Interpolation->is_string() ? Interpolation->get<std::string>() : std::string();
				if (Mode == "LINEAR")
				{
					Out.Interpolation = EAnimationInterpolation::Linear;
				}
				else if (Mode == "STEP")
				{
					Out.Interpolation = EAnimationInterpolation::Step;
				}
				else if (Mode == "CUBICSPLINE")
				{
					return FStatus::Failure(At(SamplerPath, "CUBICSPLINE interpolation is not supported"));
				}
				else
				{
					return FStatus::Failure(At(SamplerPath, "interpolation must be LINEAR or STEP"));
				}
			}
			const TResult<std::uint32_t> InputIndex = ReadUInt(*Input, 2147483647, SamplerPath + ".input");
			if (!InputIndex)
			{
				return InputIndex.ToStatus();
			}
			const TResult<std::uint32_t> OutputIndex = ReadUInt(*Output, 2147483647, SamplerPath + ".output");
			if (!OutputIndex)
			{
				return OutputIndex.ToStatus();
			}
			// Key times are requested as one component with bRequireFloat set, while the values
			// below pass false for it.
			TResult<std::vector<float>> Times = ReadAccessorFloats(InputIndex.Value, 1, true, SamplerPath);
			if (!Times)
			{
				return Times.ToStatus();
			}
			for (std::size_t Key = 0; Key < Times.Value.size(); ++Key)
			{
				// The negated comparison refuses equal neighbours as well as falling ones: times
				// 0, 0.5, 0.5 fail at key 2. It is also true when either side is NaN. A first key
				// at exactly 0 is accepted.
				if (Times.Value[Key] < 0.0f || (Key > 0 && !(Times.Value[Key] > Times.Value[Key - 1])))
				{
					return FStatus::Failure(
					    At(SamplerPath, "key times must be positive and increase from one key to the next"));
				}
			}
			// Rotations have four numbers per key; translation and scale have three. This one
			// number sets the accessor shape, the value count and the copy stride below, so all
			// three stay in step.
			const std::uint32_t Components = Out.Path == EAnimationPath::Rotation ? 4 : 3;
			const TResult<std::vector<float>> Values =
			    ReadAccessorFloats(OutputIndex.Value, Components, false, SamplerPath);
			if (!Values)
			{
				return Values.ToStatus();
			}
			const std::size_t ValueCount = Values.Value.size() / Components;
			// Keeps Times and Values parallel, one value per key. For a rotation, 12 floats make 3
			// values and need exactly 3 key times.
			if (ValueCount != Times.Value.size())
			{
				return FStatus::Failure(
				    At(SamplerPath, fmt::format("has {} key times but {} values", Times.Value.size(), ValueCount)));
			}
			// All paths share vec4 storage, so translation and scale keys keep 0 in the fourth
			// component.
			Out.Values.resize(ValueCount, glm::vec4(0.0f));
			for (std::size_t Key = 0; Key < ValueCount; ++Key)
			{
				for (std::uint32_t Component = 0; Component < Components; ++Component)
				{
					// The source is one flat run of floats: with 3 components, key 2 and component
					// 1 read element 2 * 3 + 1 = 7.
					Out.Values[Key][static_cast<int>(Component)] = Values.Value[Key * Components + Component];
				}
			}
			Out.Times = std::move(Times.Value);
			// Times increase, so the last one is the channel's end, and channels ending at 1.5 and
			// 2.0 give a clip of at least 2.0. back() needs a key to exist; LoadAccessors refuses
			// a count of 0. This has to run before Out is moved away on the next line.
			Clip.Duration = std::max(Clip.Duration, Out.Times.back());
			Clip.Channels.push_back(std::move(Out));
		}
		// A clip joins the model only once all its channels have passed; a failure part way drops
		// it but leaves earlier clips in Model.Animations.
		Model.Animations.push_back(std::move(Clip));
	}
	return FStatus::Success();
}
} // namespace KorvoGltf
