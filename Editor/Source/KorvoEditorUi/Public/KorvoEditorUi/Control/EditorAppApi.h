#pragma once

// The editor-application commands of the control endpoint: "ping", "get_render_settings",
// "set_render_settings", "quit" and the asynchronous "screenshot". One object, created by the
// entry after the session, the viewport's render settings and the dispatcher, before the
// control server; it registers its commands in the constructor and must stay at one address
// (handlers point at it) and outlive every pump. Main thread only.
//
// What the entry does with it each frame:
//     Server.Pump();
//     if (App.bQuitRequested) { sleep 100 ms so the reply goes out; leave the frame loop; }
//     ... draw and present the frame ...
//     FScreenshotRequest Request;
//     while (App.TakeScreenshotRequest(Request))
//         CompleteScreenshot(Request, ScreenshotTarget, Renderer, Registry, Camera, Instances, Light, Environment,
//                            Settings);
// and it sets ListUnsavedDocuments so that "quit" without discard also refuses while scripts,
// screens or asset editors hold unsaved work.

#include "KorvoEditorUi/Control/ApiDispatcher.h"

#include "KorvoCore/Camera.h"
#include "KorvoCore/Lighting.h"
#include "KorvoCore/Registry.h"
#include "KorvoRHI/RenderSettings.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FEditorSession;
class FModelRenderer;
class FViewportTarget;

inline constexpr std::uint32_t ScreenshotMinSide = 16;
inline constexpr std::uint32_t ScreenshotMaxSide = 4096;

// One queued screenshot; movable only, since it holds the request's reply function.
struct FScreenshotRequest
{
	std::uint32_t Width = 1280;
	std::uint32_t Height = 720;
	std::filesystem::path Path;
	bool bBase64 = false;
	FApiReplyFunction Reply;

	FScreenshotRequest() = default;
	FScreenshotRequest(FScreenshotRequest&&) = default;
	FScreenshotRequest& operator=(FScreenshotRequest&&) = default;
	FScreenshotRequest(const FScreenshotRequest&) = delete;
	FScreenshotRequest& operator=(const FScreenshotRequest&) = delete;
};

class FEditorAppApi
{
public:
	FEditorAppApi(FApiDispatcher& Dispatcher, FEditorSession& InSession, FRenderSettings& InSettings,
	              std::string InVersion, std::filesystem::path InScreenshotDirectory);
	FEditorAppApi(const FEditorAppApi&) = delete;
	FEditorAppApi& operator=(const FEditorAppApi&) = delete;

	// Moves the oldest queued request into Out; false, leaving Out alone, when none waits.
	bool TakeScreenshotRequest(FScreenshotRequest& Out);

	FEditorSession& Session;
	FRenderSettings& Settings;
	std::string Version;
	std::filesystem::path ScreenshotDirectory; // empty: only screenshots to a given path are taken
	std::uint32_t ScreenshotCounter = 0;
	std::deque<FScreenshotRequest> Screenshots;
	// Set by "quit", never cleared.
	bool bQuitRequested = false;
	// The open documents besides the scene that hold unsaved changes, by the names the user
	// knows them by; unset means none.
	std::function<std::vector<std::string>()> ListUnsavedDocuments;

private:
	FApiResult Quit(const FOrderedJson& Params);
	void QueueScreenshot(const FOrderedJson& Params, FApiReplyFunction Reply);
};

// The thirteen settings the commands read and write, in their fixed order.
FOrderedJson DescribeSettings(const FRenderSettings& Settings);

// Readers shared by these commands: an absent key succeeds and leaves Out alone; on false the
// message names the key and Out is untouched.
bool ReadBool(const FOrderedJson& Params, std::string_view Key, bool& Out, std::string& OutMessage);
bool ReadNumber(const FOrderedJson& Params, std::string_view Key, double Min, double Max, float& Out,
                std::string& OutMessage);
// A plain non-negative integer literal from 16 to 4096.
bool ReadSize(const FOrderedJson& Params, std::string_view Key, std::uint32_t& Out, std::string& OutMessage);

// Renders, reads back, encodes and writes one request and answers it exactly once. The file
// is replaced only once the whole picture is written, so a failure keeps an older one. The
// scene's sea, fog, lights, volumes and probes are handed again, as the viewport used them up.
void CompleteScreenshot(FScreenshotRequest& Request, FViewportTarget& Target, FModelRenderer& Renderer, FRegistry& Scene,
                        const FCamera& Camera, std::span<const FModelInstance> Instances, const FMainLight& Light,
                        const FEnvironmentSettings& Environment, const FRenderSettings& Settings);
