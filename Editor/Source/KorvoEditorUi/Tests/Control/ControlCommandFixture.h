#pragma once

// A real editor session and camera with the editor command set on a dispatcher, driven by
// request lines as a client would send them.

#include "KorvoEditorUi/Control/ApiDispatcher.h"
#include "KorvoEditorUi/Control/EditorApiCommands.h"
#include "KorvoEditorUi/Session/EditorSession.h"
#include "KorvoEditorUi/Viewport/EditorCamera.h"

#include <gtest/gtest.h>

#include <string>

struct FControlCommandFixture : public ::testing::Test
{
	FEditorSession Session;
	FEditorCamera Camera;
	FApiDispatcher Dispatcher;

	FControlCommandFixture() { RegisterEditorApiCommands(Dispatcher, Session, Camera); }

	// The whole reply of {"cmd": Command, "params": Params}.
	FOrderedJson Call(const std::string& Command, const std::string& Params = "{}")
	{
		const std::string Line = R"({"id":1,"cmd":")" + Command + R"(","params":)" + Params + "}";
		return FOrderedJson::parse(Dispatcher.HandleImmediate(Line));
	}

	FOrderedJson Result(const std::string& Command, const std::string& Params = "{}")
	{
		const FOrderedJson Reply = Call(Command, Params);
		EXPECT_TRUE(Reply["ok"].get<bool>()) << Command << " " << Params << ": " << Reply.dump();
		return Reply.value("result", FOrderedJson());
	}

	// The error text, or "(succeeded)".
	std::string Error(const std::string& Command, const std::string& Params = "{}")
	{
		const FOrderedJson Reply = Call(Command, Params);
		return Reply["ok"].get<bool>() ? std::string("(succeeded)") : Reply["error"].get<std::string>();
	}

	std::uint64_t Create(const std::string& Params = "{}") { return Result("create_entity", Params)["entity"]; }
};
