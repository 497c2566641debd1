/*
 * Serves the commands that concern the editor as a whole: its version, the render settings,
 * quitting and screenshots. Settings are changed and reported within the call. A screenshot is
 * only queued here together with its reply function; the code that renders takes requests out
 * through TakeScreenshotRequest and answers them. Quitting sets bQuitRequested, fails the requests
 * still in the queue and makes later ones fail at once, so no client is left waiting for an image.
 */
#include "KorvoEditorUi/Control/EditorAppApi.h"

#include "KorvoCore/JsonObjectReader.h"
#include "KorvoCore/NimbraSettings.h"
#include "KorvoCore/PathText.h"
#include "KorvoEditorUi/Session/EditorSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace
{
FApiResult SetRenderSettings(FRenderSettings& Settings, const FOrderedJson& Params)
{
	// Refusing unknown names turns a misspelt setting into an error instead of a call that does
	// nothing. A new setting has to be added to this list as well as to the reads below, or it
	// will be refused.
	if (const std::string* Unknown = FindUnknownJsonKey(
	        Params, {"exposure", "shadows", "shadow_distance", "ambient_occlusion", "ambient_occlusion_radius",
	                 "ambient_occlusion_strength", "back_face_culling", "nimbra", "nimbra_quality", "nimbra_intensity",
	                 "nimbra_debug", "nimbra_screen", "nimbra_screen_strength"}))
	{
		return FApiResult::Failure("Unknown render setting '" + *Unknown + "'");
	}
	// All reads go into a copy, and Nimbra refers into that copy, so the settings change together
	// or not at all. With exposure 2 and nimbra_intensity 9, the second is out of range, the call
	// fails and the live exposure stays as it was.
	FRenderSettings Copy = Settings;
	FNimbraSettings& Nimbra = Copy.Nimbra;
	std::string Message;
	if (!ReadNumber(Params, "exposure", 0.0, 100.0, Copy.Exposure, Message) ||
	    !ReadBool(Params, "shadows", Copy.bShadows, Message) ||
	    !ReadNumber(Params, "shadow_distance", 0.0, 100000.0, Copy.ShadowDistance, Message) ||
	    !ReadBool(Params, "ambient_occlusion", Copy.bAmbientOcclusion, Message) ||
	    !ReadNumber(Params, "ambient_occlusion_radius", 0.0, 100.0, Copy.AmbientOcclusionRadius, Message) ||
	    !ReadNumber(Params, "ambient_occlusion_strength", 0.0, 1.0, Copy.AmbientOcclusionStrength, Message) ||
	    !ReadBool(Params, "back_face_culling", Copy.bBackFaceCulling, Message) ||
	    !ReadBool(Params, "nimbra", Nimbra.bEnabled, Message) ||
	    !ReadBool(Params, "nimbra_debug", Nimbra.bDebug, Message) ||
	    !ReadBool(Params, "nimbra_screen", Nimbra.bScreen, Message) ||
	    !ReadNumber(Params, "nimbra_screen_strength", 0.0, 4.0, Nimbra.ScreenStrength, Message) ||
	    !ReadNumber(Params, "nimbra_intensity", 0.0, 4.0, Nimbra.Intensity, Message))
	{
		return FApiResult::Failure(Message);
	}
	constexpr std::string_view Qualities = "\"low\", \"medium\", \"high\" or \"ultra\"";
	std::string Quality;
	// ReadJsonText also succeeds for a missing key, which leaves Quality empty. The contains test
	// then skips the parsing, so leaving the setting out keeps the current quality.
	if (!ReadJsonText(Params, "", "nimbra_quality", Quality, Qualities) ||
	    (Params.contains("nimbra_quality") && !ParseNimbraQuality(Quality, Nimbra.Quality)))
	{
		return FApiResult::Failure(FormatJsonTypeError("nimbra_quality", Qualities));
	}
	Settings = Copy;
	return FApiResult::Success(DescribeSettings(Settings));
}
} // namespace

bool ReadBool(const FOrderedJson& Params, std::string_view Key, bool& Out, std::string& OutMessage)
{
	FStatus Read = ReadJsonBool(Params, "", Key, Out);
	if (!Read)
	{
		OutMessage = std::move(Read.Error);
	}
	return Read.bOk;
}

// Min and Max are both allowed values. The {:f} format writes six decimals, so a refusal reads "a
// number from 0.000000 to 100.000000".
bool ReadNumber(const FOrderedJson& Params, std::string_view Key, double Min, double Max, float& Out,
                std::string& OutMessage)
{
	const std::string Expected = fmt::format("a number from {:f} to {:f}", Min, Max);
	double Number = 0.0;
	FStatus Read = ReadJsonNumber(Params, "", Key, Number, Expected);
	if (Read && !Params.contains(Key))
	{
		return true;
	}
	// The finite test is needed beside the range, because a NaN is neither below Min nor above
	// Max. The range is checked on the double, before it is narrowed to float.
	if (Read && (!std::isfinite(Number) || Number < Min || Number > Max))
	{
		Read = FStatus::Failure(FormatJsonTypeError(Key, Expected));
	}
	if (!Read)
	{
		OutMessage = std::move(Read.Error);
		return false;
	}
	Out = static_cast<float>(Number);
	return true;
}

bool ReadSize(const FOrderedJson& Params, std::string_view Key, std::uint32_t& Out, std::string& OutMessage)
{
	const std::string Expected = fmt::format("an integer from {} to {}", ScreenshotMinSide, ScreenshotMaxSide);
	std::int64_t Size = 0;
	// Read as 64 bits so that the range test sees the real number. Narrowed first, 4294967312
	// would turn into 16 and pass as a valid side.
	FStatus Read = ReadJsonInteger(Params, "", Key, Size, Expected);
	// A missing key leaves Size at 0, which the range test would refuse. Returning here keeps the
	// caller's default side.
	if (Read && !Params.contains(Key))
	{
		return true;
	}
	if (Read && (Size < ScreenshotMinSide || Size > ScreenshotMaxSide))
	{
		Read = FStatus::Failure(FormatJsonTypeError(Key, Expected));
	}
	if (!Read)
	{
		OutMessage = std::move(Read.Error);
		return false;
	}
	Out = static_cast<std::uint32_t>(Size);
	return true;
}

// Uses the same keys that SetRenderSettings accepts, so the two lists have to be kept in step when
// a setting is added.
FOrderedJson DescribeSettings(const FRenderSettings& Settings)
{
	FOrderedJson Json = FOrderedJson::object();
	Json["exposure"] = static_cast<double>(Settings.Exposure);
	Json["shadows"] = Settings.bShadows;
	Json["shadow_distance"] = static_cast<double>(Settings.ShadowDistance);
	Json["ambient_occlusion"] = Settings.bAmbientOcclusion;
	Json["ambient_occlusion_radius"] = static_cast<double>(Settings.AmbientOcclusionRadius);
	Json["ambient_occlusion_strength"] = static_cast<double>(Settings.AmbientOcclusionStrength);
	Json["back_face_culling"] = Settings.bBackFaceCulling;
	Json["nimbra"] = Settings.Nimbra.bEnabled;
	Json["nimbra_quality"] = GetNimbraQualityName(Settings.Nimbra.Quality);
	Json["nimbra_intensity"] = static_cast<double>(Settings.Nimbra.Intensity);
	Json["nimbra_debug"] = Settings.Nimbra.bDebug;
	Json["nimbra_screen"] = Settings.Nimbra.bScreen;
	Json["nimbra_screen_strength"] = static_cast<double>(Settings.Nimbra.ScreenStrength);
	return Json;
}

// The lambdas registered here capture this, so the object must stay at its address and outlive the
// dispatcher's use of these commands.
FEditorAppApi::FEditorAppApi(FApiDispatcher& Dispatcher, FEditorSession& InSession, FRenderSettings& InSettings,
                             std::string InVersion, std::filesystem::path InScreenshotDirectory)
    : Session(InSession), Settings(InSettings), Version(std::move(InVersion)),
      ScreenshotDirectory(std::move(InScreenshotDirectory))
{
	Dispatcher.RegisterSync("ping", "The editor's version and the protocol version. Use it to check the connection.",
	                        [this](const FOrderedJson&)
	                        {
		                        FOrderedJson Result = FOrderedJson::object();
		                        Result["editor"] = "KorvoEditor";
		                        Result["version"] = Version;
		                        Result["protocol"] = 1;
		                        return FApiResult::Success(std::move(Result));
	                        });
	Dispatcher.RegisterSync("get_render_settings", "The viewport's render settings.",
	                        [this](const FOrderedJson&) { return FApiResult::Success(DescribeSettings(Settings)); });
	Dispatcher.RegisterSync(
	    "set_render_settings",
	    "params (all optional): exposure (0-100), shadows, shadow_distance (0-100000), ambient_occlusion, "
	    "ambient_occlusion_radius (0-100), ambient_occlusion_strength (0-1), back_face_culling, nimbra (true/false: "
	    "false uses the classic low end lighting), nimbra_quality (\"low\", \"medium\", \"high\" or \"ultra\"), "
	    "nimbra_intensity (0-4), nimbra_debug (shows the probes' light), nimbra_screen (true/false: light that bounces "
	    "between the surfaces on screen), nimbra_screen_strength (0-4).",
	    [this](const FOrderedJson& Params) { return SetRenderSettings(Settings, Params); });
	Dispatcher.RegisterSync("quit",
	                        "params: discard (bool, default false). Closes the editor. Refused if the scene has "
	                        "unsaved changes, unless discard is true.",
	                        [this](const FOrderedJson& Params) { return Quit(Params); });
	Dispatcher.Register("screenshot",
	                    "params (all optional): width, height (16-4096, default 1280x720), path (a .png file; "
	                    "default: the editor's screenshot folder), base64 (bool: also return the image). Renders the "
	                    "scene from the editor camera. Returns path, width, height.",
	                    [this](const FOrderedJson& Params, FApiReplyFunction Reply)
	                    { QueueScreenshot(Params, std::move(Reply)); });
}

// Hands out requests in the order they came. Whoever takes one also takes over its Reply and has
// to call it, because Quit answers only those still in the queue. When the queue is empty, Out is
// left untouched.
bool FEditorAppApi::TakeScreenshotRequest(FScreenshotRequest& Out)
{
	if (Screenshots.empty())
	{
		return false;
	}
	Out = std::move(Screenshots.front());
	Screenshots.pop_front();
	return true;
}

// Each refusal returns before bQuitRequested is set, so a refused quit leaves the editor running
// and the queue intact. Unsaved work is checked before play is stopped, so a refusal for that
// reason does not interrupt play either.
FApiResult FEditorAppApi::Quit(const FOrderedJson& Params)
{
	bool bDiscard = false;
	std::string Message;
	if (!ReadBool(Params, "discard", bDiscard, Message))
	{
		return FApiResult::Failure(Message);
	}
	if (!bDiscard)
	{
		if (Session.IsDirty())
		{
			return FApiResult::Failure("The scene has unsaved changes: call save_scene first, or pass discard: true");
		}
		// ListUnsavedDocuments may be unset; that counts as no unsaved documents, where calling an
		// empty function would throw.
		const std::vector<std::string> Unsaved =
		    ListUnsavedDocuments ? ListUnsavedDocuments() : std::vector<std::string>();
		if (!Unsaved.empty())
		{
			// The verb follows the count: one entry gives "A has unsaved changes", two give "A, B
			// have unsaved changes".
			return FApiResult::Failure(fmt::format("{} {} unsaved changes: save them first, or pass discard: true",
			                                       fmt::join(Unsaved, ", "), Unsaved.size() == 1 ? "has" : "have"));
		}
	}
	// Done even when discard is true, so a failure to stop play can still refuse the quit.
	if (Session.bPlaying)
	{
		if (const FStatus Stopped = Session.StopPlay(); !Stopped)
		{
			return FApiResult::Failure("Cannot quit: " + Stopped.Error);
		}
	}
	bQuitRequested = true;
	// The editor leaves its loop before screenshots are taken; their clients hear why now,
	// while the connections still stand.
	for (FScreenshotRequest& Request : Screenshots)
	{
		Request.Reply(FApiResult::Failure("The editor is closing; the screenshot was not taken"));
	}
	// Each of these requests has had its answer, so they are dropped before TakeScreenshotRequest
	// could hand one out for a second reply.
	Screenshots.clear();
	return FApiResult::Success(FOrderedJson::object());
}

// Reply is used once on each way through: a refused request calls it and returns, and an accepted
// one moves it into the queue. A new early return has to call it too, or the client gets no
// answer.
void FEditorAppApi::QueueScreenshot(const FOrderedJson& Params, FApiReplyFunction Reply)
{
	FScreenshotRequest Request;
	std::string Message;
	if (!ReadSize(Params, "width", Request.Width, Message) || !ReadSize(Params, "height", Request.Height, Message) ||
	    !ReadBool(Params, "base64", Request.bBase64, Message))
	{
		Reply(FApiResult::Failure(Message));
		return;
	}
	// Quit has already answered and cleared the queue by now, so a request added after it would
	// wait for an answer that does not come.
	if (bQuitRequested)
	{
		Reply(FApiResult::Failure("The editor is closing; the screenshot was not taken"));
		return;
	}
	if (Params.contains("path"))
	{
		std::string Path;
		// An empty string is refused and not treated as a missing path, so the default folder is
		// used only when the key is left out.
		if (!ReadJsonText(Params, "", "path", Path) || Path.empty())
		{
			Reply(FApiResult::Failure(FormatJsonTypeError("path", "a file name ending in .png")));
			return;
		}
		TResult<std::filesystem::path> Made = MakePathFromText(Path, "'path'");
		if (!Made)
		{
			Reply(FApiResult::Failure(std::move(Made.Error)));
			return;
		}
		Request.Path = std::move(Made.Value);
		// Compared in lower case, so "Shot.PNG" is accepted, while a name without an extension is
		// refused.
		std::string Extension = Request.Path.filename().extension().string();
		std::transform(Extension.begin(), Extension.end(), Extension.begin(),
		               [](unsigned char Character) { return static_cast<char>(std::tolower(Character)); });
		if (Extension != ".png")
		{
			Reply(FApiResult::Failure("'path' must end in .png"));
			return;
		}
	}
	else
	{
		// Only requests without a path raise the counter, so default names stay consecutive and
		// differ from each other for the life of this object.
		++ScreenshotCounter;
		Request.Path = ScreenshotDirectory / fmt::format("screenshot_{}.png", ScreenshotCounter);
	}
	Request.Reply = std::move(Reply);
	Screenshots.push_back(std::move(Request));
}
