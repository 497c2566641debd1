/*
 * Lets an API client control sound, read the editor log and move the editor camera through named
 * commands. The registration function at the end binds each name to a lambda, which hands the JSON
 * parameters to a handler or builds the answer itself. Handlers check their input, act on the
 * session's audio engine, its log or the camera, and return either a JSON object or an error
 * sentence. The lambdas hold the session and the camera by reference, so both must live as long as
 * the dispatcher can run these commands.
 */
#include "Control/EditorApiRegistration.h"

#include "KorvoAudio/AudioEngine.h"
#include "KorvoCore/JsonObjectReader.h"
#include "KorvoEditorUi/Control/EditorApiCommands.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace
{
// Info leaves the switch by break, so it shares the last return with any value outside the
// enumerators. A new level is reported as "info" until it gets its own case.
const char* GetLevelName(EEditorLogLevel Level)
{
	switch (Level)
	{
	case EEditorLogLevel::Warning:
		return "warning";
	case EEditorLogLevel::Error:
		return "error";
	case EEditorLogLevel::Info:
		break;
	}
	return "info";
}

FApiResult SetMasterVolume(FEditorSession& Session, const FOrderedJson& Params)
{
	// ReadOptionalNumber accepts a missing key and would leave the 1.0 below in place, so without
	// this check a call with no volume would quietly set the master volume to 1.
	if (!Params.contains("volume"))
	{
		return FApiResult::Failure("Parameter 'volume' (a number) is required");
	}
	float Volume = 1.0f;
	std::string Error;
	if (!ReadOptionalNumber(Params, "volume", Volume, Error))
	{
		return FApiResult::Failure(Error);
	}
	if (Session.AudioEngine == nullptr)
	{
		return FApiResult::Failure("Audio is not available");
	}
	// Written as a negated in-range test so that a NaN, for which both comparisons are false, is
	// refused too. Both ends are allowed: 0 and 10 pass, 10.5 does not.
	if (!(Volume >= 0.0f && Volume <= 10.0f))
	{
		return FApiResult::Failure("'volume' must be from 0 to 10");
	}
	Session.AudioEngine->SetMasterVolume(Volume);
	return FApiResult::Success(DescribeAudio(Session));
}

FApiResult PlaySound(FEditorSession& Session, const FOrderedJson& Params)
{
	if (Session.AudioEngine == nullptr)
	{
		return FApiResult::Failure("Audio is not available");
	}
	std::filesystem::path Path;
	std::string Error;
	FPlayParams Play;
	// The reads run from left to right and stop at the first failure, so Error describes the first
	// bad parameter. An optional number that is missing keeps the default that FPlayParams gave
	// it.
	if (!GetPath(Params, "path", Path, Error) || !ReadOptionalNumber(Params, "volume", Play.Volume, Error) ||
	    !ReadOptionalNumber(Params, "pitch", Play.Pitch, Error) ||
	    !ReadOptionalNumber(Params, "pan", Play.Pan, Error) ||
	    !ReadOptionalNumber(Params, "min_distance", Play.MinDistance, Error) ||
	    !ReadOptionalNumber(Params, "max_distance", Play.MaxDistance, Error) ||
	    !ReadOptionalBool(Params, "loop", Play.bLoop, Error) ||
	    !ReadOptionalBool(Params, "stream", Play.bStream, Error))
	{
		return FApiResult::Failure(Error);
	}
	// The presence of a position, not its value, makes the sound spatial: [0, 0, 0] still gives a
	// 3D sound, placed at the origin. A malformed one fails the call before anything plays.
	if (const auto It = Params.find("position"); It != Params.end())
	{
		if (!ReadVec3(*It, Play.Position))
		{
			return FApiResult::Failure("'position' must be [x, y, z]");
		}
		Play.bSpatial = true;
	}
	const TResult<std::uint32_t> Started = Session.AudioEngine->Play(Path, Play);
	if (!Started)
	{
		return FApiResult::Failure(Started.Error);
	}
	FOrderedJson Result = FOrderedJson::object();
	Result["sound"] = Started.Value;
	return FApiResult::Success(std::move(Result));
}

FApiResult GetLog(const FEditorSession& Session, const FOrderedJson& Params)
{
	std::uint64_t Since = 0;
	std::uint64_t Max = 200;
	constexpr std::string_view SinceExpected = "a non-negative integer";
	std::int64_t SinceRead = 0;
	// Read as signed so that a negative value can be seen and refused. Cast straight to unsigned,
	// -1 would become a huge index far past the end of the log.
	if (!ReadJsonInteger(Params, "", "since", SinceRead, SinceExpected) || SinceRead < 0)
	{
		return FApiResult::Failure(FormatJsonTypeError("since", SinceExpected));
	}
	Since = static_cast<std::uint64_t>(SinceRead);
	const std::string MaxExpected = fmt::format("an integer from 1 to {}", ApiLogPageLimit);
	std::int64_t MaxRead = static_cast<std::int64_t>(Max);
	if (!ReadJsonInteger(Params, "", "max", MaxRead, MaxExpected) || MaxRead < 1 ||
	    static_cast<std::uint64_t>(MaxRead) > ApiLogPageLimit)
	{
		return FApiResult::Failure(FormatJsonTypeError("max", MaxExpected));
	}
	Max = static_cast<std::uint64_t>(MaxRead);
	const FEditorLog& Log = Session.Log;
	const std::uint64_t Total = Log.TotalCount;
	const std::uint64_t Kept = Log.Lines.size();
	// Indices count over all Total lines, while Log.Lines holds just the last Kept of them, so
	// Total - Kept is the index of its first element. With Total 1000 and Kept 400, a request
	// since 0 starts at 600, which is Lines[0], and with max 200 it ends after 799 and returns
	// next 800. TotalCount must not fall below Lines.size(), or the unsigned difference would
	// wrap.
	std::uint64_t Index = std::max(Since, Total - Kept);
	FOrderedJson Lines = FOrderedJson::array();
	while (Index < Total && Lines.size() < Max)
	{
		const FEditorLogLine& Line = Log.Lines[static_cast<std::size_t>(Index - (Total - Kept))];
		FOrderedJson Entry = FOrderedJson::object();
		Entry["index"] = Index;
		Entry["level"] = GetLevelName(Line.Level);
		Entry["text"] = Line.Text;
		Lines.push_back(std::move(Entry));
		++Index;
	}
	FOrderedJson Result = FOrderedJson::object();
	Result["lines"] = std::move(Lines);
	Result["next"] = Index;
	return FApiResult::Success(std::move(Result));
}

FApiResult SetCamera(FEditorCamera& Camera, const FOrderedJson& Params)
{
	glm::vec3 Position(0.0f);
	glm::vec3 Target(0.0f);
	const auto PositionIt = Params.find("position");
	const auto TargetIt = Params.find("target");
	if (PositionIt == Params.end() || TargetIt == Params.end() || !ReadVec3(*PositionIt, Position) ||
	    !ReadVec3(*TargetIt, Target))
	{
		return FApiResult::Failure("Parameters 'position' and 'target' (each [x, y, z]) are required");
	}
	// Two points this close give no usable view direction, so the call fails before the camera is
	// touched.
	if (glm::length(Target - Position) < 0.0001f)
	{
		return FApiResult::Failure("'target' must be away from 'position'");
	}
	Camera.SetLookAt(Position, Target);
	FOrderedJson Result = FOrderedJson::object();
	// Read back from the camera instead of echoing the parameters, so the client sees what
	// SetLookAt made of them.
	Result["position"] = Vec3ToJson(Camera.Position);
	Result["forward"] = Vec3ToJson(Camera.GetForward());
	return FApiResult::Success(std::move(Result));
}

FApiResult Focus(const FEditorSession& Session, FEditorCamera& Camera, const FOrderedJson& Params)
{
	FEntity Entity;
	std::string Error;
	if (!GetEntity(Session, Params, Entity, Error))
	{
		return FApiResult::Failure(Error);
	}
	float Distance = 4.0f;
	// A missing 'distance' leaves the 4 in place. The negated comparison refuses zero, negative
	// numbers and NaN alike.
	if (!ReadJsonFloat(Params, "", "distance", Distance) || !(Distance > 0.0f))
	{
		return FApiResult::Failure(FormatJsonTypeError("distance", "a positive number"));
	}
	FGizmoTransform Transform;
	if (!Session.GetTransform(Entity, Transform))
	{
		return FApiResult::Failure("The entity has no Transform");
	}
	Camera.FocusOn(Transform.Position, Distance);
	FOrderedJson Result = FOrderedJson::object();
	Result["position"] = Vec3ToJson(Camera.Position);
	return FApiResult::Success(std::move(Result));
}
} // namespace

void RegisterAudioLogCameraCommands(FApiDispatcher& Dispatcher, FEditorSession& Session, FEditorCamera& Camera)
{
	// DescribeAudio is called here and in stop_sounds with no test of AudioEngine, so it has to
	// cope with a null engine.
	Dispatcher.RegisterSync("get_audio_state",
	                        "Whether sound is available, whether it is silent (no sound device), the master volume and "
	                        "how many sounds play.",
	                        [&Session](const FOrderedJson&) { return FApiResult::Success(DescribeAudio(Session)); });
	Dispatcher.RegisterSync(
	    "play_sound",
	    "params: path (relative to the Content folder); optional volume, pitch, pan, loop, stream, min_distance, "
	    "max_distance, position [x,y,z] (makes it a 3D sound). Plays now, in edit mode too. Returns the sound id.",
	    [&Session](const FOrderedJson& Params) { return PlaySound(Session, Params); });
	Dispatcher.RegisterSync("stop_sounds", "Stops every sound.",
	                        [&Session](const FOrderedJson&)
	                        {
		                        // With no engine there is nothing to stop, so the command still
		                        // succeeds, while play_sound and set_master_volume fail in that
		                        // case.
		                        if (Session.AudioEngine != nullptr)
		                        {
			                        Session.AudioEngine->StopAll();
		                        }
		                        return FApiResult::Success(DescribeAudio(Session));
	                        });
	Dispatcher.RegisterSync("set_master_volume", "params: volume (0 to 10, 1 is normal).",
	                        [&Session](const FOrderedJson& Params) { return SetMasterVolume(Session, Params); });
	Dispatcher.RegisterSync(
	    "get_log",
	    "params: since (a line index, default 0), max (default 200). The editor log; 'next' is the index to ask for "
	    "next time.",
	    [&Session](const FOrderedJson& Params) { return GetLog(Session, Params); });
	Dispatcher.RegisterSync("get_camera", "The editor camera: position and forward direction.",
	                        [&Camera](const FOrderedJson&)
	                        {
		                        FOrderedJson Result = FOrderedJson::object();
		                        Result["position"] = Vec3ToJson(Camera.Position);
		                        Result["forward"] = Vec3ToJson(Camera.GetForward());
		                        Result["move_speed"] = static_cast<double>(Camera.MoveSpeed);
		                        return FApiResult::Success(std::move(Result));
	                        });
	Dispatcher.RegisterSync(
	    "set_camera", "params: position [x,y,z], target [x,y,z]. Puts the editor camera there, looking at the target.",
	    [&Camera](const FOrderedJson& Params) { return SetCamera(Camera, Params); });
	Dispatcher.RegisterSync("focus",
	                        "params: entity, distance (optional, default 4). Puts the camera in front of the entity's "
	                        "position.",
	                        [&Session, &Camera](const FOrderedJson& Params) { return Focus(Session, Camera, Params); });
}
