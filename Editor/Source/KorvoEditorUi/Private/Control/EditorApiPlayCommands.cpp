/*
 * Loads and saves scenes and controls play mode for an API client. Each handler checks its
 * parameters, calls the session and answers with the state as it stands afterwards, or with the
 * session's error. Saving is the exception: its reply is handed to the session as part of a
 * callback and is sent once the outcome is known. Pausing and advancing need a session that is
 * already playing, and stopping makes earlier entity handles useless to the client.
 */
#include "Control/EditorApiRegistration.h"

#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/PathText.h"
#include "KorvoEditorUi/Control/EditorApiCommands.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// Callers pass the session call itself as the Status argument, so it has finished before
// DescribeState runs and the reply shows its effect.
FApiResult StateAfter(const FEditorSession& Session, const FStatus& Status)
{
	return Status ? FApiResult::Success(DescribeState(Session)) : FApiResult::Failure(Status.Error);
}

bool HasSceneExtension(const std::filesystem::path& Path)
{
	// Lower-casing makes "Level.KMAP" pass. A file named just ".kmap" has no extension by the
	// rules of std::filesystem, so it is refused. The lambda takes unsigned char because tolower
	// is undefined for negative values.
	std::string Extension = Path.filename().extension().string();
	std::transform(Extension.begin(), Extension.end(), Extension.begin(),
	               [](unsigned char Character) { return static_cast<char>(std::tolower(Character)); });
	return Extension == ".kmap";
}

FApiResult LoadScene(FEditorSession& Session, const FOrderedJson& Params)
{
	std::filesystem::path Path;
	std::string Error;
	if (!GetPath(Params, "path", Path, Error))
	{
		return FApiResult::Failure(Error);
	}
	// Taken before the load so that growth can be seen: from 3 entities to 10 the scene has gained
	// some, while a file that adds none leaves the count alone and the scene is not marked.
	const std::uint32_t Before = Session.Registry.GetAliveCount();
	const FStatus Loaded = Session.LoadScene(Path);
	// Entities merged into a scene that no file holds as it now stands are unsaved work,
	// or a quit without discard would drop them.
	if (Loaded && Session.Registry.GetAliveCount() > Before && Session.SavePath.empty())
	{
		Session.MarkChanged();
	}
	return StateAfter(Session, Loaded);
}

// Replies when the save is decided, which for a scene being measured again is a few frames on.
void SaveScene(FEditorSession& Session, const FOrderedJson& Params, FApiReplyFunction Reply)
{
	// Copied before SetSavePath can change it, so that the callback below can put it back if the
	// write fails.
	const std::filesystem::path Previous = Session.SavePath;
	if (Params.contains("path"))
	{
		constexpr std::string_view Expected = "a non-empty string";
		std::string Text;
		if (FStatus Status = ReadJsonText(Params, "", "path", Text, Expected); !Status || Text.empty())
		{
			Reply(FApiResult::Failure(FormatJsonTypeError("path", Expected)));
			return;
		}
		TResult<std::filesystem::path> Made = MakePathFromText(Text, "'path'");
		if (!Made)
		{
			Reply(FApiResult::Failure(std::move(Made.Error)));
			return;
		}
		const std::filesystem::path& Path = Made.Value;
		if (!HasSceneExtension(Path))
		{
			Reply(FApiResult::Failure("'path' must be a scene file ending in .kmap"));
			return;
		}
		Session.SetSavePath(Path);
	}
	if (Session.SavePath.empty())
	{
		Reply(FApiResult::Failure("There is no save path: pass 'path'"));
		return;
	}
	// Path is a copy of the save path at the time of the request, so the reply names the file this
	// save was for even if the path has changed since. Session is captured by reference and must
	// still exist when the callback runs. Reply is moved in, so it cannot be used after this call.
	Session.RequestSave(
	    [&Session, Previous, Path = Session.SavePath, Reply = std::move(Reply)](const FStatus& Saved)
	    {
		    if (!Saved)
		    {
			    // A path that could not be written must not catch the editor's own later saves.
			    Session.SetSavePath(Previous);
			    Reply(FApiResult::Failure(Saved.Error));
			    return;
		    }
		    FOrderedJson Result = FOrderedJson::object();
		    Result["path"] = Path.string();
		    Reply(FApiResult::Success(std::move(Result)));
	    });
}

// Stopping loads the scene as it was before play, so every entity comes back as a new one; the
// editor carries its own selection over, a client has to ask again.
constexpr std::string_view HandlesRenewed = "Every entity is made anew, so handles taken before stop no longer "
                                            "name them: list_entities gives the new handles.";

FApiResult Stop(FEditorSession& Session)
{
	const FStatus Stopped = Session.StopPlay();
	if (!Stopped)
	{
		return FApiResult::Failure(Stopped.Error);
	}
	FOrderedJson State = DescribeState(Session);
	State["note"] = HandlesRenewed;
	return FApiResult::Success(std::move(State));
}

FApiResult Pause(FEditorSession& Session, const FOrderedJson& Params)
{
	// With no 'paused' given the command pauses; passing false resumes.
	bool bPaused = true;
	std::string Error;
	if (!ReadOptionalBool(Params, "paused", bPaused, Error))
	{
		return FApiResult::Failure(Error);
	}
	if (!Session.bPlaying)
	{
		return FApiResult::Failure("Not playing");
	}
	Session.SetPaused(bPaused);
	return FApiResult::Success(DescribeState(Session));
}

FApiResult Advance(FEditorSession& Session, const FOrderedJson& Params)
{
	const auto Seconds = Params.find("seconds");
	if (Seconds == Params.end() || !Seconds->is_number() || !(Seconds->get<double>() > 0.0) ||
	    !std::isfinite(Seconds->get<double>()))
	{
		return FApiResult::Failure("Parameter 'seconds' (a positive number) is required");
	}
	constexpr std::string_view StepExpected = "a number above 0 and at most 0.1";
	double Step = 1.0 / 60.0;
	if (!ReadJsonNumber(Params, "", "step", Step, StepExpected) || !(Step > 0.0) || !(Step <= ApiAdvanceStepLimit))
	{
		return FApiResult::Failure(FormatJsonTypeError("step", StepExpected));
	}
	if (!Session.bPlaying)
	{
		return FApiResult::Failure("Not playing: call 'play' first");
	}
	const double Total = Seconds->get<double>();
	// Bounds the work of one call, since the loop below runs to its end before the reply. 0.25
	// seconds at a step of 0.1 counts as 3 frames, because the shorter last one is rounded up.
	if (std::ceil(Total / Step) > ApiAdvanceFrameLimit)
	{
		return FApiResult::Failure(fmt::format("That is more than {} frames: use a larger step or advance in parts",
		                                       std::uint64_t(ApiAdvanceFrameLimit)));
	}
	double Remaining = Total;
	// Steps are full until the rest is shorter: 0.25 at 0.1 runs 0.1, 0.1 and about 0.05. The 1e-9
	// threshold drops the tiny remainder that repeated subtraction can leave, which would
	// otherwise cost an extra step. bPlaying is tested each time because play may end during a
	// step.
	while (Remaining > 1e-9 && Session.bPlaying)
	{
		const double Delta = std::min(Step, Remaining);
		// The step is rounded to float precision, but Remaining is reduced by the unrounded Delta,
		// so the rounding does not change how many steps run.
		Session.Step(static_cast<double>(static_cast<float>(Delta)));
		Remaining -= Delta;
	}
	return FApiResult::Success(DescribeState(Session));
}
} // namespace

void RegisterScenePlayCommands(FApiDispatcher& Dispatcher, FEditorSession& Session)
{
	Dispatcher.RegisterSync("load_scene", "params: path. Adds the entities of a scene file to the scene.",
	                        [&Session](const FOrderedJson& Params) { return LoadScene(Session, Params); });
	// Uses Register instead of RegisterSync because the handler gets a reply function to call
	// later, not a result to return at once.
	Dispatcher.Register("save_scene",
	                    "params: path (optional; if given it becomes the save path). Writes the scene, answering once "
	                    "the save is decided.",
	                    [&Session](const FOrderedJson& Params, FApiReplyFunction Reply)
	                    { SaveScene(Session, Params, std::move(Reply)); });
	Dispatcher.RegisterSync("play", "Stores the scene and starts running the scripts.",
	                        [&Session](const FOrderedJson&) { return StateAfter(Session, Session.StartPlay()); });
	Dispatcher.RegisterSync(
	    "stop", "Stops playing and restores the scene to what it was before play. " + std::string(HandlesRenewed),
	    [&Session](const FOrderedJson&) { return Stop(Session); });
	Dispatcher.RegisterSync("pause",
	                        "params: paused (bool, default true). Pauses or resumes the scripts while playing.",
	                        [&Session](const FOrderedJson& Params) { return Pause(Session, Params); });
	Dispatcher.RegisterSync("advance",
	                        "params: seconds, step (optional, default 1/60). While playing, runs the scripts for that "
	                        "much game time, at once and even if paused.",
	                        [&Session](const FOrderedJson& Params) { return Advance(Session, Params); });
}
