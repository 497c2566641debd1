/*
 * Reads and writes the JSON file that sits beside a model and holds its clips, events, curves and
 * blend spaces. Loading goes from the model name to a path, then through ParseAnimationAsset,
 * which parses each clip and ties its channels to nodes of the current rig by name. Broken
 * structure fails the whole file, while a channel whose node is gone, or an event or curve with
 * unusable values, is skipped with a warning. Saving serializes against the same rig and reads the
 * text back before anything is written.
 */
#include "KorvoAssets/AnimationSidecar.h"

#include "KorvoAssets/Uri.h"
#include "KorvoCore/FileRead.h"
#include "KorvoCore/FileWrite.h"
#include "KorvoCore/JsonObjectReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iterator>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace
{
// Parsing skips events and curves beyond these counts with a warning; the rest of the clip still
// loads.
constexpr std::size_t MaxNotifiesPerClip = 256;
constexpr std::size_t MaxCurvesPerClip = 64;

// Finds a node by its name and its place among nodes that share that name. For the names Hip, Arm,
// Arm, asking for Arm with occurrence 1 gives node 2, and occurrence 2 gives -1. Unnamed nodes are
// left out, since channels refer to those by index.
class FNodeLookup
{
public:
	explicit FNodeLookup(const FAnimationRig& Rig)
	{
		for (std::size_t Index = 0; Index < Rig.NodeNames.size(); ++Index)
		{
			if (!Rig.NodeNames[Index].empty())
			{
				Nodes[Rig.NodeNames[Index]].push_back(static_cast<std::int32_t>(Index));
			}
		}
	}

	std::int32_t Find(const std::string& Name, std::int64_t Occurrence) const
	{
		const auto Entry = Nodes.find(Name);
		// The negative test has to come before the cast, which would turn -1 into a huge unsigned
		// number.
		if (Entry == Nodes.end() || Occurrence < 0 || static_cast<std::uint64_t>(Occurrence) >= Entry->second.size())
		{
			return -1;
		}
		return Entry->second[static_cast<std::size_t>(Occurrence)];
	}

private:
	std::unordered_map<std::string, std::vector<std::int32_t>> Nodes;
};

// A channel is either kept (NodeIndex >= 0), left out with a warning, or fails the file.
struct FChannelRead
{
	FAnimationChannel Channel;
	std::string Warning;
	std::string Error;
};

// Checks the shape of the whole channel before it looks for the node, so a malformed channel fails
// the file even when its node is missing. Only a well-formed channel can end in a mere warning.
FChannelRead ParseChannel(const FOrderedJson& Value, const std::string& ClipName, const FNodeLookup& Lookup,
                          const FAnimationRig& Rig)
{
	FChannelRead Read;
	auto Fail = [&Read](std::string Message)
	{
		Read.Error = std::move(Message);
		return Read;
	};
	if (!Value.is_object())
	{
		return Fail("a channel must be an object");
	}
	const auto Path = Value.find("Path");
	if (Path == Value.end() || !Path->is_string())
	{
		return Fail("a channel needs a 'Path' of \"Translation\", \"Rotation\" or \"Scale\"");
	}
	const std::string& PathText = Path->get_ref<const std::string&>();
	if (PathText == "Translation")
	{
		Read.Channel.Path = EAnimationPath::Translation;
	}
	else if (PathText == "Rotation")
	{
		Read.Channel.Path = EAnimationPath::Rotation;
	}
	else if (PathText == "Scale")
	{
		Read.Channel.Path = EAnimationPath::Scale;
	}
	else
	{
		return Fail(fmt::format("unknown channel path '{}'", PathText));
	}
	// Optional: without the entry the channel keeps its default interpolation.
	if (Value.contains("Interpolation"))
	{
		constexpr std::string_view Expected = "\"Linear\" or \"Step\"";
		std::string Text;
		if (FStatus Status = ReadJsonText(Value, "", "Interpolation", Text, Expected); !Status)
		{
			return Fail(std::move(Status.Error));
		}
		if (Text == "Linear")
		{
			Read.Channel.Interpolation = EAnimationInterpolation::Linear;
		}
		else if (Text == "Step")
		{
			Read.Channel.Interpolation = EAnimationInterpolation::Step;
		}
		else
		{
			return Fail(FormatJsonTypeError("Interpolation", Expected));
		}
	}
	const auto Times = Value.find("Times");
	const auto Values = Value.find("Values");
	if (Times == Value.end() || Values == Value.end() || !Times->is_array() || !Values->is_array())
	{
		return Fail("a channel needs 'Times' and 'Values' lists");
	}
	// SampleClip ignores a channel whose counts differ, so a mismatch is reported here, where the
	// message can give both numbers.
	if (Times->size() != Values->size())
	{
		return Fail(fmt::format("a channel has {} times but {} values", Times->size(), Values->size()));
	}
	// Path has to be known by now, because it decides how many numbers each value must have.
	const std::size_t Components = Read.Channel.Path == EAnimationPath::Rotation ? 4 : 3;
	for (std::size_t Key = 0; Key < Times->size(); ++Key)
	{
		float Time = 0.0f;
		// Strictly rising times are what the key search in SampleChannel relies on. Times.back()
		// is only reached from the second key on, when an earlier time has been stored.
		if (!ReadJsonFloatValue((*Times)[Key], Time) || Time < 0.0f || (Key > 0 && !(Time > Read.Channel.Times.back())))
		{
			return Fail("key times must be numbers that are not negative and increase from one key to the next");
		}
		const FOrderedJson& KeyValue = (*Values)[Key];
		if (!KeyValue.is_array() || KeyValue.size() != Components)
		{
			return Fail(fmt::format("every value of a {} channel must be {} numbers", PathText, Components));
		}
		// Translation and scale fill three components and leave the fourth at zero.
		glm::vec4 Vector(0.0f);
		for (std::size_t Component = 0; Component < Components; ++Component)
		{
			if (!ReadJsonFloatValue(KeyValue[Component], Vector[static_cast<int>(Component)]))
			{
				return Fail("a value is not a number");
			}
		}
		Read.Channel.Times.push_back(Time);
		Read.Channel.Values.push_back(Vector);
	}
	std::int32_t Node = -1;
	// Holds the node's name for the lookup and doubles as the text of the warning if no node is
	// found.
	std::string Missing;
	// Node wins when a channel has both Node and NodeIndex.
	if (Value.contains("Node"))
	{
		// Zero means the first node of that name; SerializeClip leaves the entry out in that case.
		std::int64_t Occurrence = 0;
		if (FStatus Status = ReadJsonText(Value, "", "Node", Missing, "a name written as text"); !Status)
		{
			return Fail(std::move(Status.Error));
		}
		if (FStatus Status = ReadJsonInteger(Value, "", "Occurrence", Occurrence); !Status)
		{
			return Fail(std::move(Status.Error));
		}
		Node = Lookup.Find(Missing, Occurrence);
	}
	else if (Value.contains("NodeIndex"))
	{
		std::int64_t Index = -1;
		if (FStatus Status = ReadJsonInteger(Value, "", "NodeIndex", Index); !Status)
		{
			return Fail(std::move(Status.Error));
		}
		Missing = "node " + Value["NodeIndex"].dump();
		if (Index >= 0 && static_cast<std::uint64_t>(Index) < Rig.NodeNames.size())
		{
			const auto Kept = static_cast<std::size_t>(Index);
			// An index is accepted only if it lands on an unnamed node. SerializeClip writes named
			// nodes by name, so an index that hits a named node points at a model whose nodes have
			// changed, and the channel is dropped instead of moving the wrong node.
			Node = Rig.NodeNames[Kept].empty() ? static_cast<std::int32_t>(Kept) : -1;
		}
	}
	else
	{
		return Fail("a channel needs a 'Node'");
	}
	// A model may lose nodes after its animations were saved, so this costs one channel and not
	// the file.
	if (Node < 0)
	{
		Read.Warning = fmt::format("clip '{}': the model has no {}", ClipName, Missing);
		return Read;
	}
	Read.Channel.NodeIndex = Node;
	return Read;
}

// EarlierNames holds the names of the clips read before this one; a new name is added.
TResult<FAnimationClip> ParseClip(const FOrderedJson& Value, std::unordered_set<std::string>& EarlierNames,
                                  const FNodeLookup& Lookup, const FAnimationRig& Rig,
                                  std::vector<std::string>& OutWarnings)
{
	using FResult = TResult<FAnimationClip>;
	// Order matters below: the channels may lengthen the clip, and events and curves are then
	// checked against the final length.
	if (!Value.is_object())
	{
		return FResult::Failure("Every clip must be an object");
	}
	const auto Name = Value.find("Name");
	if (Name == Value.end() || !Name->is_string() || Name->get_ref<const std::string&>().empty())
	{
		return FResult::Failure("Every clip needs a 'Name'");
	}
	FAnimationClip Clip;
	Clip.Name = Name->get<std::string>();
	// Clips are looked up and merged by name, so a second one with the same name would be out of
	// reach. The names come from the caller and cover the whole file.
	if (!EarlierNames.insert(Clip.Name).second)
	{
		return FResult::Failure(fmt::format("Two clips are named '{}'", Clip.Name));
	}
	const auto ClipFailure = [&Clip](std::string_view Message)
	{
		return FResult::Failure(fmt::format("Clip '{}': {}", Clip.Name, Message));
	};
	constexpr std::string_view NotNegative = "a number that is not negative";
	if (FStatus Status = ReadJsonFloat(Value, "", "Duration", Clip.Duration, NotNegative); !Status)
	{
		return ClipFailure(Status.Error);
	}
	if (Clip.Duration < 0.0f)
	{
		return ClipFailure(FormatJsonTypeError("Duration", NotNegative));
	}
	const FOrderedJson* Channels = nullptr;
	if (FStatus Status = ReadJsonArray(Value, "", "Channels", Channels); !Status)
	{
		return ClipFailure(Status.Error);
	}
	if (Channels != nullptr)
	{
		for (const FOrderedJson& Entry : *Channels)
		{
			FChannelRead Read = ParseChannel(Entry, Clip.Name, Lookup, Rig);
			if (!Read.Error.empty())
			{
				return FResult::Failure(fmt::format("Clip '{}': {}", Clip.Name, Read.Error));
			}
			if (!Read.Warning.empty())
			{
				OutWarnings.push_back(std::move(Read.Warning));
				// A skipped channel does not lengthen the clip either.
				continue;
			}
			if (!Read.Channel.Times.empty())
			{
				// The clip lasts at least until its last key. With a Duration of 1.0 and a last
				// key at 1.5 it becomes 1.5, and an event at 1.2 is then accepted.
				Clip.Duration = std::max(Clip.Duration, Read.Channel.Times.back());
			}
			Clip.Channels.push_back(std::move(Read.Channel));
		}
	}
	const FOrderedJson* Notifies = nullptr;
	if (FStatus Status = ReadJsonArray(Value, "", "Notifies", Notifies); !Status)
	{
		return ClipFailure(Status.Error);
	}
	if (Notifies != nullptr)
	{
		for (const FOrderedJson& Entry : *Notifies)
		{
			FAnimationNotify Notify;
			const auto NotifyName = Entry.is_object() ? Entry.find("Name") : Entry.end();
			const auto Time = Entry.is_object() ? Entry.find("Time") : Entry.end();
			// Evaluated left to right, so the iterators are only followed once the entries are
			// known to exist. An event of the wrong shape fails the file, unlike one with an
			// unusable name or time.
			if (!Entry.is_object() || NotifyName == Entry.end() || !NotifyName->is_string() || Time == Entry.end() ||
			    !ReadJsonFloatValue(*Time, Notify.Time))
			{
				return FResult::Failure(fmt::format("Clip '{}': an event needs a 'Name' and a 'Time'", Clip.Name));
			}
			Notify.Name = NotifyName->get<std::string>();
			FStatus Valid = ValidateAnimationNotify(Notify, Clip.Duration);
			// Counts accepted events only, so skipped ones do not use up the limit.
			if (Valid && Clip.Notifies.size() >= MaxNotifiesPerClip)
			{
				Valid = FStatus::Failure("too many events");
			}
			if (!Valid)
			{
				OutWarnings.push_back(
				    fmt::format("clip '{}': event '{}' skipped: {}", Clip.Name, Notify.Name, Valid.Error));
				continue;
			}
			Clip.Notifies.push_back(std::move(Notify));
		}
		// FindNotifiesInWindow reports the events of a clip that does not loop in list order, so
		// the list has to be in time order.
		SortAnimationNotifies(Clip.Notifies);
	}
	const FOrderedJson* Curves = nullptr;
	if (FStatus Status = ReadJsonArray(Value, "", "Curves", Curves); !Status)
	{
		return ClipFailure(Status.Error);
	}
	if (Curves != nullptr)
	{
		for (const FOrderedJson& Entry : *Curves)
		{
			const auto CurveName = Entry.is_object() ? Entry.find("Name") : Entry.end();
			const auto Keys = Entry.is_object() ? Entry.find("Keys") : Entry.end();
			if (!Entry.is_object() || CurveName == Entry.end() || !CurveName->is_string() || Keys == Entry.end() ||
			    !Keys->is_array())
			{
				return FResult::Failure(
				    fmt::format("Clip '{}': a curve needs a 'Name' and a list of 'Keys'", Clip.Name));
			}
			FAnimationCurve Curve;
			Curve.Name = CurveName->get<std::string>();
			for (const FOrderedJson& KeyValue : *Keys)
			{
				FCurveKey Key;
				const auto Time = KeyValue.is_object() ? KeyValue.find("Time") : KeyValue.end();
				const auto Number = KeyValue.is_object() ? KeyValue.find("Value") : KeyValue.end();
				if (!KeyValue.is_object() || Time == KeyValue.end() || Number == KeyValue.end() ||
				    !ReadJsonFloatValue(*Time, Key.Time) || !ReadJsonFloatValue(*Number, Key.Value))
				{
					return FResult::Failure(fmt::format("Clip '{}': curve '{}': a key needs a 'Time' and a 'Value'",
					                                    Clip.Name, Curve.Name));
				}
				std::string Interpolation;
				// A key without the entry keeps the default of FCurveKey. SerializeClip leaves the
				// entry out for Linear keys, so that default has to be Linear for a saved curve to
				// come back unchanged.
				if (!ReadJsonText(KeyValue, "", "Interpolation", Interpolation) ||
				    (KeyValue.contains("Interpolation") && !ParseCurveInterpolation(Interpolation, Key.Interpolation)))
				{
					return ClipFailure(fmt::format("curve '{}': {}", Curve.Name,
					                               FormatJsonTypeError("Interpolation", "Linear, Step or Smooth")));
				}
				Curve.Keys.push_back(Key);
			}
			// Keys may stand in any order in the file. Sorting must come before validation, which
			// would refuse unsorted keys as if their times were equal.
			SortAnimationCurveKeys(Curve);
			FStatus Valid = ValidateAnimationCurve(Curve, Clip.Duration);
			if (Valid && Clip.Curves.size() >= MaxCurvesPerClip)
			{
				Valid = FStatus::Failure("too many curves");
			}
			// As with events, unusable content costs this one curve and leaves a warning that
			// names it.
			if (!Valid)
			{
				OutWarnings.push_back(
				    fmt::format("clip '{}': curve '{}' skipped: {}", Clip.Name, Curve.Name, Valid.Error));
				continue;
			}
			Clip.Curves.push_back(std::move(Curve));
		}
	}
	return FResult::Success(std::move(Clip));
}

// Gives the occurrence number that FNodeLookup::Find turns back into the same node: for Hip, Arm,
// Arm it returns 1 for node 2. It scans all earlier names on each call.
std::size_t CountEarlierWithName(const FAnimationRig& Rig, std::size_t Node)
{
	std::size_t Count = 0;
	for (std::size_t Index = 0; Index < Node; ++Index)
	{
		Count += Rig.NodeNames[Index] == Rig.NodeNames[Node] ? 1 : 0;
	}
	return Count;
}

// These words have to match the ones ParseChannel accepts, or saved channels could not be read
// back.
const char* GetPathName(EAnimationPath Path)
{
	switch (Path)
	{
	case EAnimationPath::Rotation:
		return "Rotation";
	case EAnimationPath::Scale:
		return "Scale";
	default:
		return "Translation";
	}
}

// Writes what ParseClip reads. Entries the reader can do without are left out when they are empty
// or at their default, which keeps the file short.
FOrderedJson SerializeClip(const FAnimationClip& Clip, const FAnimationRig& Rig)
{
	FOrderedJson Object = FOrderedJson::object();
	Object["Name"] = Clip.Name;
	Object["Duration"] = static_cast<double>(Clip.Duration);
	FOrderedJson Channels = FOrderedJson::array();
	for (const FAnimationChannel& Channel : Clip.Channels)
	{
		// Such a channel has no node to name, or would be refused on reading for its uneven lists.
		// It is left out of the file without a message.
		if (Channel.NodeIndex < 0 || static_cast<std::size_t>(Channel.NodeIndex) >= Rig.NodeNames.size() ||
		    Channel.Times.size() != Channel.Values.size())
		{
			continue;
		}
		const auto Node = static_cast<std::size_t>(Channel.NodeIndex);
		FOrderedJson Entry = FOrderedJson::object();
		// Names survive a reordering of the model's nodes, so the raw index is written only for
		// nodes that have no name.
		if (!Rig.NodeNames[Node].empty())
		{
			Entry["Node"] = Rig.NodeNames[Node];
			if (const std::size_t Occurrence = CountEarlierWithName(Rig, Node); Occurrence > 0)
			{
				Entry["Occurrence"] = Occurrence;
			}
		}
		else
		{
			Entry["NodeIndex"] = Channel.NodeIndex;
		}
		Entry["Path"] = GetPathName(Channel.Path);
		Entry["Interpolation"] = Channel.Interpolation == EAnimationInterpolation::Step ? "Step" : "Linear";
		FOrderedJson Times = FOrderedJson::array();
		for (const float Time : Channel.Times)
		{
			Times.push_back(static_cast<double>(Time));
		}
		Entry["Times"] = std::move(Times);
		// The fourth component of a translation or scale is padding, and ParseChannel refuses
		// values with more than three numbers for them.
		const int Components = Channel.Path == EAnimationPath::Rotation ? 4 : 3;
		FOrderedJson Values = FOrderedJson::array();
		for (const glm::vec4& Value : Channel.Values)
		{
			FOrderedJson Vector = FOrderedJson::array();
			for (int Component = 0; Component < Components; ++Component)
			{
				Vector.push_back(static_cast<double>(Value[Component]));
			}
			Values.push_back(std::move(Vector));
		}
		Entry["Values"] = std::move(Values);
		Channels.push_back(std::move(Entry));
	}
	Object["Channels"] = std::move(Channels);
	// Without events there is no Notifies entry, which ParseClip reads as an empty list. Curves
	// are handled alike.
	if (!Clip.Notifies.empty())
	{
		FOrderedJson Notifies = FOrderedJson::array();
		for (const FAnimationNotify& Notify : Clip.Notifies)
		{
			FOrderedJson Entry = FOrderedJson::object();
			Entry["Time"] = static_cast<double>(Notify.Time);
			Entry["Name"] = Notify.Name;
			Notifies.push_back(std::move(Entry));
		}
		Object["Notifies"] = std::move(Notifies);
	}
	if (!Clip.Curves.empty())
	{
		FOrderedJson Curves = FOrderedJson::array();
		for (const FAnimationCurve& Curve : Clip.Curves)
		{
			FOrderedJson Keys = FOrderedJson::array();
			for (const FCurveKey& Key : Curve.Keys)
			{
				FOrderedJson Entry = FOrderedJson::object();
				Entry["Time"] = static_cast<double>(Key.Time);
				Entry["Value"] = static_cast<double>(Key.Value);
				// ParseClip leaves a key without this entry at its default, so only the other two
				// modes are written.
				if (Key.Interpolation != ECurveInterpolation::Linear)
				{
					Entry["Interpolation"] = GetCurveInterpolationName(Key.Interpolation);
				}
				Keys.push_back(std::move(Entry));
			}
			FOrderedJson Entry = FOrderedJson::object();
			Entry["Name"] = Curve.Name;
			Entry["Keys"] = std::move(Keys);
			Curves.push_back(std::move(Entry));
		}
		Object["Curves"] = std::move(Curves);
	}
	return Object;
}
} // namespace

// Appends the extension to the full model name, so Models/Fox.glb becomes Models/Fox.glb.kanim and
// two models that differ only in extension keep separate files. Empty names, names with a colon or
// backslash, and names that start with a slash give an empty result, which callers take as a model
// without such a file.
std::string GetAnimationSidecarName(std::string_view ModelName)
{
	if (ModelName.empty() || ModelName.find(':') != std::string_view::npos || ModelName.front() == '/' ||
	    ModelName.find('\\') != std::string_view::npos)
	{
		return std::string();
	}
	return std::string(ModelName) + ".kanim";
}

const FFormatInfo& GetAnimationsFormatInfo()
{
	// Created on the first call and shared afterwards, so the returned reference stays valid until
	// the program ends.
	static const FFormatInfo Info{"animations", ".kanim", "Version", true, 1, {}, 1, '\t'};
	return Info;
}

// Rig has to be the rig of the model the file belongs to, because node names are turned into its
// indices here. The result is all or nothing apart from warnings: one clip that fails discards the
// clips and blend spaces read before it.
TResult<FParsedAnimations> ParseAnimationAsset(std::string_view Text, const FAnimationRig& Rig)
{
	using FResult = TResult<FParsedAnimations>;
	FOrderedJson Document;
	ParseOrderedJsonText(Text, Document);
	KeepFirstRootValues(Text, {GetAnimationsFormatInfo().VersionKey}, Document);
	if (Document.is_discarded() || !Document.is_object())
	{
		return FResult::Failure("The file is not a JSON object");
	}
	// A file without a Type is accepted; only a wrong one is refused.
	if (const auto Type = Document.find("Type");
	    Type != Document.end() && (!Type->is_string() || Type->get_ref<const std::string&>() != "Animations"))
	{
		return FResult::Failure("The file is not an animation file (its Type is not \"Animations\")");
	}
	// Runs before any content is read, so the code below only has to know the current layout.
	if (const TResult<std::int32_t> Upgraded = UpgradeFormat(Document, GetAnimationsFormatInfo()); !Upgraded)
	{
		return FResult::Failure(Upgraded.Error);
	}
	FParsedAnimations Parsed;
	if (const auto BlendSpaces = Document.find("BlendSpaces"); BlendSpaces != Document.end())
	{
		TResult<std::vector<FBlendSpace>> Spaces = ParseBlendSpaces(*BlendSpaces);
		if (!Spaces)
		{
			return FResult::Failure(std::move(Spaces.Error));
		}
		Parsed.BlendSpaces = std::move(Spaces.Value);
	}
	const FOrderedJson* Clips = nullptr;
	if (FStatus Status = ReadJsonArray(Document, "", "Clips", Clips); !Status)
	{
		return FResult::Failure(std::move(Status.Error));
	}
	// A file without clips is valid, and its blend spaces are still returned.
	if (Clips == nullptr)
	{
		return FResult::Success(std::move(Parsed));
	}
	const FNodeLookup Lookup(Rig);
	// Shared by all ParseClip calls of this file, which is how a repeated name is noticed.
	std::unordered_set<std::string> ClipNames;
	for (const FOrderedJson& Entry : *Clips)
	{
		TResult<FAnimationClip> Clip = ParseClip(Entry, ClipNames, Lookup, Rig, Parsed.Warnings);
		if (!Clip)
		{
			return FResult::Failure(std::move(Clip.Error));
		}
		Parsed.Clips.push_back(std::move(Clip.Value));
	}
	return FResult::Success(std::move(Parsed));
}

// Indices in the clips have to refer to Rig, since the node names in the text are taken from it.
std::string SerializeAnimationAsset(const std::vector<FAnimationClip>& Clips,
                                    const std::vector<FBlendSpace>& BlendSpaces, const FAnimationRig& Rig)
{
	FOrderedJson Document = FOrderedJson::object();
	Document["Type"] = "Animations";
	// Has to remain a version that UpgradeFormat accepts, because MakeAnimationSidecarText parses
	// the text again before it lets it be saved.
	Document["Version"] = 1;
	FOrderedJson ClipArray = FOrderedJson::array();
	for (const FAnimationClip& Clip : Clips)
	{
		ClipArray.push_back(SerializeClip(Clip, Rig));
	}
	Document["Clips"] = std::move(ClipArray);
	if (!BlendSpaces.empty())
	{
		Document["BlendSpaces"] = SerializeBlendSpaces(BlendSpaces);
	}
	return DumpFormatJson(Document, GetAnimationsFormatInfo());
}

std::string SerializeAnimationAsset(const std::vector<FAnimationClip>& Clips, const FAnimationRig& Rig)
{
	return SerializeAnimationAsset(Clips, {}, Rig);
}

// A model without such a file is normal and gives an empty success. Failure is kept for a file
// that exists but cannot be read or used, so callers can tell the two apart.
TResult<FParsedAnimations> LoadAnimationSidecar(std::string_view ModelName,
                                                const std::filesystem::path& ContentDirectory, const FAnimationRig& Rig)
{
	using FResult = TResult<FParsedAnimations>;
	const std::string Name = GetAnimationSidecarName(ModelName);
	if (Name.empty())
	{
		return FResult::Success(FParsedAnimations{});
	}
	const TResult<std::filesystem::path> Path = ResolveRelativeUri(ContentDirectory, Name);
	std::error_code Error;
	// With the error code argument a file system error is not thrown; it counts as no file here.
	if (!Path || !std::filesystem::is_regular_file(Path.Value, Error))
	{
		return FResult::Success(FParsedAnimations{});
	}
	const FFileReadResult Read = ReadFileWithinLimit(Path.Value, MaxAnimationSidecarBytes);
	// Tested before the general failure so that the message can name the limit.
	if (Read.FailedStep == EFileReadStep::TooLarge)
	{
		return FResult::Failure(fmt::format("Cannot use '{}': The file is larger than the limit of {} bytes", Name,
		                                    MaxAnimationSidecarBytes));
	}
	if (!Read)
	{
		return FResult::Failure(fmt::format("Cannot read '{}'", Name));
	}
	TResult<FParsedAnimations> Parsed = ParseAnimationAsset(Read.Bytes, Rig);
	if (!Parsed)
	{
		return FResult::Failure(fmt::format("Cannot use '{}': {}", Name, Parsed.Error));
	}
	return Parsed;
}

// Saving needs a real target, so a name that LoadAnimationSidecar would quietly treat as having no
// file is an error here.
TResult<std::filesystem::path> GetAnimationSidecarPath(std::string_view ModelName,
                                                       const std::filesystem::path& ContentDirectory)
{
	const std::string Name = GetAnimationSidecarName(ModelName);
	if (Name.empty())
	{
		return TResult<std::filesystem::path>::Failure(
		    fmt::format("The model '{}' has no file to keep animations in", ModelName));
	}
	TResult<std::filesystem::path> Path = ResolveRelativeUri(ContentDirectory, Name);
	if (!Path)
	{
		return TResult<std::filesystem::path>::Failure(
		    fmt::format("'{}' is not a valid asset path: {}", Name, Path.Error));
	}
	return Path;
}

TResult<std::string> MakeAnimationSidecarText(std::string_view ModelName, const std::vector<FAnimationClip>& Clips,
                                              const std::vector<FBlendSpace>& BlendSpaces, const FAnimationRig& Rig)
{
	const std::string Name = GetAnimationSidecarName(ModelName);
	std::string Text = SerializeAnimationAsset(Clips, BlendSpaces, Rig);
	// A file its own reader refuses would take every clip, event and blend space of the model
	// with it, so such a file is never written.
	if (Text.size() > MaxAnimationSidecarBytes)
	{
		return TResult<std::string>::Failure(
		    fmt::format("Cannot save '{}': it would have {} bytes, more than the limit of {} bytes "
		                "an animation file may have, so nothing was written",
		                Name, Text.size(), MaxAnimationSidecarBytes));
	}
	// Only a failed parse blocks saving. Warnings from the second reading are not looked at, so an
	// event that the reader would skip does not stop the save.
	if (const TResult<FParsedAnimations> Again = ParseAnimationAsset(Text, Rig); !Again)
	{
		return TResult<std::string>::Failure(fmt::format(
		    "Cannot save '{}': it could not be read again ({}), so nothing was written", Name, Again.Error));
	}
	return TResult<std::string>::Success(std::move(Text));
}

// Replaces the whole file with what is passed in; nothing from an existing file is merged. The
// path is checked before anything is removed or written.
FStatus SaveAnimationSidecar(std::string_view ModelName, const std::filesystem::path& ContentDirectory,
                             const std::vector<FAnimationClip>& Clips, const std::vector<FBlendSpace>& BlendSpaces,
                             const FAnimationRig& Rig)
{
	const TResult<std::filesystem::path> Path = GetAnimationSidecarPath(ModelName, ContentDirectory);
	if (!Path)
	{
		return Path.ToStatus();
	}
	const std::string Name = GetAnimationSidecarName(ModelName);
	std::error_code Error;
	// With nothing to keep, the file is deleted instead of being written empty. Removing a file
	// that does not exist is not an error, so saving an empty set twice succeeds both times.
	if (Clips.empty() && BlendSpaces.empty())
	{
		std::filesystem::remove(Path.Value, Error);
		if (Error)
		{
			return FStatus::Failure(fmt::format("Cannot remove '{}': {}", Name, Error.message()));
		}
		return FStatus::Success();
	}
	// The text is complete and checked before the file is touched, so a refusal here leaves an
	// earlier file as it was.
	const TResult<std::string> Text = MakeAnimationSidecarText(ModelName, Clips, BlendSpaces, Rig);
	if (!Text)
	{
		return Text.ToStatus();
	}
	const FFileWriteResult Written = WriteFileThroughTemporary(Path.Value, Text.Value);
	// Failing to put the new file in place is worded as a save error, other failures as a write
	// error.
	if (Written.FailedStep == EFileWriteStep::Replace)
	{
		return FStatus::Failure(fmt::format("Cannot save '{}': {}", Name, Written.Error.message()));
	}
	if (!Written)
	{
		return FStatus::Failure(fmt::format("Cannot write '{}': {}", Name, Written.Error.message()));
	}
	return FStatus::Success();
}

FStatus SaveAnimationSidecar(std::string_view ModelName, const std::filesystem::path& ContentDirectory,
                             const std::vector<FAnimationClip>& Clips, const FAnimationRig& Rig)
{
	// Passes no blend spaces, so any that an existing file holds are lost, and with no clips
	// either the file is removed.
	return SaveAnimationSidecar(ModelName, ContentDirectory, Clips, {}, Rig);
}

// A clip with a known name is replaced as a whole, events and curves included, and keeps its
// position; others are appended. Merging Run and Jump into Idle and Run gives Idle, Run, Jump,
// with Run from Source. If Source repeats a name, its last clip wins.
void MergeAnimationClips(std::vector<FAnimationClip>& Target, const std::vector<FAnimationClip>& Source)
{
	for (const FAnimationClip& Clip : Source)
	{
		const auto Existing = std::find_if(Target.begin(), Target.end(),
		                                   [&Clip](const FAnimationClip& Other) { return Other.Name == Clip.Name; });
		if (Existing != Target.end())
		{
			*Existing = Clip;
		}
		else
		{
			Target.push_back(Clip);
		}
	}
}
