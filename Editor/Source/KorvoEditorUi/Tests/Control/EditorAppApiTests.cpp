/*
 * Feeds JSON request lines to an in-process dispatcher and compares the reply text, mostly
 * character for character, for ping, render settings, quit and screenshot. The session and
 * settings objects are shared with the command object, so a test changes them directly to set up a
 * case and reads them back to see a command's effect. A screenshot takes a longer path: a valid
 * request is only queued, the test takes it off the queue, and its answer comes later through the
 * callback given with the request.
 */
#include "KorvoEditorUi/Control/EditorAppApi.h"

#include "KorvoEditorUi/Session/EditorSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct FAppFixture : public ::testing::Test
{
	FEditorSession Session;
	FRenderSettings Settings;
	FApiDispatcher Dispatcher;
	// Declared after the three objects it is built from, because members are constructed in
	// declaration order and destroyed in reverse.
	FEditorAppApi App{Dispatcher, Session, Settings, "0.1.0", "/state/Screenshots"};
	std::vector<std::string> Replies;

	// The reply text of a line, or "(later)" when the command answers after Handle.
	std::string Send(const std::string& Command, const std::string& Params = "{}")
	{
		// A late reply to an earlier command lands in this same list, so each call starts from an
		// empty one.
		Replies.clear();
		Dispatcher.Handle(R"({"id":1,"cmd":")" + Command + R"(","params":)" + Params + "}",
		                  [this](std::string Text) { Replies.push_back(std::move(Text)); });
		// The last reply is the one returned: when a quit also answers a queued screenshot, this
		// holds only if the quit's own answer comes after it.
		return Replies.empty() ? std::string("(later)") : Replies.back();
	}

	// The message goes into the JSON as it stands, so quotes inside it must already be escaped by
	// the caller, as in the 'nimbra_quality' cases.
	static std::string Failed(const std::string& Message)
	{
		return R"({"id":1,"ok":false,"error":")" + Message + "\"}";
	}
};
} // namespace

TEST_F(FAppFixture, PingAndRenderSettingsAnswerInTheirFixedShape)
{
	EXPECT_EQ(Send("ping", R"({"x":1})"),
	          R"({"id":1,"ok":true,"result":{"editor":"KorvoEditor","version":"0.1.0","protocol":1}})");
	// Set after the command object was built, so the reply shows that it reads the live settings.
	// The float 0.8f prints as 0.800000011920929 because it is widened to double.
	Settings.Exposure = 0.8f;
	const std::string Defaults =
	    R"({"exposure":0.800000011920929,"shadows":true,"shadow_distance":150.0,"ambient_occlusion":true,)"
	    R"("ambient_occlusion_radius":1.0,"ambient_occlusion_strength":1.0,"back_face_culling":true,"nimbra":true,)"
	    R"("nimbra_quality":"Medium","nimbra_intensity":1.0,"nimbra_debug":false,"nimbra_screen":true,)"
	    R"("nimbra_screen_strength":1.0})";
	EXPECT_EQ(Send("get_render_settings"), R"({"id":1,"ok":true,"result":)" + Defaults + "}");
	EXPECT_EQ(Send("set_render_settings"), R"({"id":1,"ok":true,"result":)" + Defaults + "}");

	struct FCase
	{
		std::string Params;
		std::string Error;
	};
	// Unknown names win over bad values: exposure 500 together with 'fog' reports 'fog'. Types are
	// strict too, so true is no number and 1 is no boolean.
	const std::vector<FCase> Refused = {
	    {R"({"exposure":101})", "'exposure' must be a number from 0.000000 to 100.000000"},
	    {R"({"exposure":"2"})", "'exposure' must be a number from 0.000000 to 100.000000"},
	    {R"({"exposure":true})", "'exposure' must be a number from 0.000000 to 100.000000"},
	    {R"({"exposure":2,"fog":1})", "Unknown render setting 'fog'"},
	    {R"({"exposure":500,"fog":1})", "Unknown render setting 'fog'"},
	    {R"({"nimbra_intensity":9,"nimbra_screen_strength":9})",
	     "'nimbra_screen_strength' must be a number from 0.000000 to 4.000000"},
	    {R"({"shadow_distance":100000.5})", "'shadow_distance' must be a number from 0.000000 to 100000.000000"},
	    {R"({"shadows":1})", "'shadows' must be true or false"},
	    {R"({"nimbra_quality":3,"exposure":2})",
	     R"('nimbra_quality' must be \"low\", \"medium\", \"high\" or \"ultra\")"},
	    {R"({"nimbra_quality":"best"})", R"('nimbra_quality' must be \"low\", \"medium\", \"high\" or \"ultra\")"},
	};
	for (const FCase& Case : Refused)
	{
		EXPECT_EQ(Send("set_render_settings", Case.Params), Failed(Case.Error)) << Case.Params;
	}
	// Some refused requests also carried a valid exposure of 2, so an exposure still at 0.8 proves
	// that a request is applied whole or not at all.
	EXPECT_EQ(Send("get_render_settings"), R"({"id":1,"ok":true,"result":)" + Defaults + "}")
	    << "refused requests change nothing";

	// The quality name is matched without regard to case and reported as "Ultra"; 100000 is the
	// inclusive upper bound of the distance.
	const std::string Changed = Send("set_render_settings", R"({"exposure":0.3,"nimbra_quality":"ULTRA",)"
	                                                        R"("shadow_distance":100000,"ambient_occlusion":false})");
	EXPECT_NE(Changed.find(R"("exposure":0.30000001192092896,)"), std::string::npos) << Changed;
	EXPECT_NE(Changed.find(R"("nimbra_quality":"Ultra")"), std::string::npos) << Changed;
	EXPECT_EQ(Settings.ShadowDistance, 100000.0f);
	EXPECT_FALSE(Settings.bAmbientOcclusion);
	// Position 8 is right after {"id":1, so this checks success without spelling out the settings.
	// Negative zero passes the lower bound of 0.
	EXPECT_EQ(Send("set_render_settings", R"({"exposure":-0.0})").find(R"("ok":true)"), 8u);
	EXPECT_EQ(Send("set_render_settings", R"({"exposure":100})").find(R"("ok":true)"), 8u);
}

TEST_F(FAppFixture, QuitRefusesWhileAnythingIsUnsaved)
{
	EXPECT_EQ(Send("quit", R"({"discard":"yes"})"), Failed("'discard' must be true or false"));
	Session.MarkChanged();
	EXPECT_EQ(Send("quit"), Failed("The scene has unsaved changes: call save_scene first, or pass discard: true"));
	// Equal counters are what makes the scene count as saved; no file is written here.
	Session.SavedChangeCounter = Session.ChangeCounter;
	std::vector<std::string> Unsaved = {"Scripts/Door.lua", "Screens/Hud.kui"};
	// The list is captured by reference, so the pop_back below changes the next answer from two
	// names with "have" to one with "has".
	App.ListUnsavedDocuments = [&Unsaved]
	{
		return Unsaved;
	};
	EXPECT_EQ(Send("quit"),
	          Failed("Scripts/Door.lua, Screens/Hud.kui have unsaved changes: save them first, or pass discard: true"));
	Unsaved.pop_back();
	EXPECT_EQ(Send("quit"), Failed("Scripts/Door.lua has unsaved changes: save them first, or pass discard: true"));
	EXPECT_FALSE(App.bQuitRequested);

	// A screenshot queued before the quit is answered by it; one asked for after is refused.
	EXPECT_EQ(Send("screenshot"), "(later)");
	// Copies a list that is still empty. The first screenshot's refusal goes to Replies, so Early
	// ends up with the answer to id 7 alone.
	std::vector<std::string> Early = Replies;
	Dispatcher.Handle(R"({"id":7,"cmd":"screenshot"})", [&Early](std::string Text) { Early.push_back(Text); });
	EXPECT_EQ(Send("quit", R"({"discard":true})"), R"({"id":1,"ok":true,"result":{}})");
	EXPECT_TRUE(App.bQuitRequested);
	EXPECT_EQ(Early, std::vector<std::string>{R"({"id":7,"ok":false,"error":"The editor is closing; the screenshot )"
	                                          R"(was not taken"})"});
	EXPECT_EQ(Send("screenshot"), Failed("The editor is closing; the screenshot was not taken"));
	FScreenshotRequest Left;
	EXPECT_FALSE(App.TakeScreenshotRequest(Left));
}

TEST_F(FAppFixture, QuitDuringPlayStopsPlayWhenOnlyPlayChangedTheScene)
{
	ASSERT_TRUE(Session.CreateEmptyEntity("Kept"));
	// Marks "Kept" as saved before play starts, leaving "Play only" as the sole later change; quit
	// then needs no discard.
	Session.SavedChangeCounter = Session.ChangeCounter;
	ASSERT_TRUE(Session.StartPlay());
	ASSERT_TRUE(Session.CreateEmptyEntity("Play only"));
	EXPECT_EQ(Send("quit"), R"({"id":1,"ok":true,"result":{}})");
	EXPECT_FALSE(Session.bPlaying);
	EXPECT_TRUE(App.bQuitRequested);
}

TEST_F(FAppFixture, ScreenshotRequestsAreCheckedThenQueuedInOrder)
{
	struct FCase
	{
		std::string Params;
		std::string Error;
	};
	// Sizes must be written as JSON integers, so 640.0 and 1.28e3 are refused although they are
	// whole numbers in range. The width is checked before the path, and a bare ".png" has no name
	// before its extension.
	const std::vector<FCase> Refused = {
	    {R"({"width":15})", "'width' must be an integer from 16 to 4096"},
	    {R"({"width":4097})", "'width' must be an integer from 16 to 4096"},
	    {R"({"width":640.0})", "'width' must be an integer from 16 to 4096"},
	    {R"({"width":-5})", "'width' must be an integer from 16 to 4096"},
	    {R"({"height":1.28e3})", "'height' must be an integer from 16 to 4096"},
	    {R"({"width":15,"path":"x.jpg"})", "'width' must be an integer from 16 to 4096"},
	    {R"({"base64":"true"})", "'base64' must be true or false"},
	    {R"({"path":""})", "'path' must be a file name ending in .png"},
	    {R"({"path":null})", "'path' must be a file name ending in .png"},
	    {R"({"path":5})", "'path' must be a file name ending in .png"},
	    {R"({"path":"a.jpg"})", "'path' must end in .png"},
	    {R"({"path":".png"})", "'path' must end in .png"},
	    {R"({"path":"dir/"})", "'path' must end in .png"},
	    {R"({"path":"shot.png/x"})", "'path' must end in .png"},
	};
	for (const FCase& Case : Refused)
	{
		EXPECT_EQ(Send("screenshot", Case.Params), Failed(Case.Error)) << Case.Params;
	}
	EXPECT_EQ(App.ScreenshotCounter, 0u);
	EXPECT_EQ(Send("screenshot"), "(later)");
	// Both sizes sit on their inclusive bounds, and the extension is accepted in capitals.
	EXPECT_EQ(Send("screenshot", R"({"width":16,"height":4096,"path":"shots/a.PNG","base64":true})"), "(later)");
	EXPECT_EQ(Send("screenshot"), "(later)");

	FScreenshotRequest Request;
	ASSERT_TRUE(App.TakeScreenshotRequest(Request));
	EXPECT_EQ(Request.Path, std::filesystem::path("/state/Screenshots/screenshot_1.png"));
	EXPECT_EQ(Request.Width, 1280u);
	EXPECT_EQ(Request.Height, 720u);
	ASSERT_TRUE(App.TakeScreenshotRequest(Request));
	EXPECT_EQ(Request.Path, std::filesystem::path("shots/a.PNG"));
	EXPECT_EQ(Request.Width, 16u);
	EXPECT_EQ(Request.Height, 4096u);
	EXPECT_TRUE(Request.bBase64);
	ASSERT_TRUE(App.TakeScreenshotRequest(Request));
	// The screenshot with its own path used up no number, so the third request gets 2, not 3.
	EXPECT_EQ(Request.Path, std::filesystem::path("/state/Screenshots/screenshot_2.png"));
	EXPECT_FALSE(App.TakeScreenshotRequest(Request));

	// Without a state folder only a screenshot to a given path is taken.
	FEditorAppApi Stateless{Dispatcher, Session, Settings, "0.1.0", {}};
	// Built on the same dispatcher, the second command object now answers "screenshot" in place of
	// the fixture's.
	EXPECT_EQ(Send("screenshot"), Failed("The editor has no state folder to keep screenshots in: give a 'path'"));
	EXPECT_EQ(Send("screenshot", R"({"path":"shots/b.png"})"), "(later)");
	ASSERT_TRUE(Stateless.TakeScreenshotRequest(Request));
	EXPECT_EQ(Request.Path, std::filesystem::path("shots/b.png"));
	EXPECT_EQ(Stateless.ScreenshotCounter, 0u);
	// Answering the taken request runs the callback stored by Send, with the id of the original
	// line.
	Request.Reply(FApiResult::Success(1));
	EXPECT_EQ(Replies, std::vector<std::string>{R"({"id":1,"ok":true,"result":1})"});
}
