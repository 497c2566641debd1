/*
 * Checks how key and axis names turn into values and back, and how FInputState gathers one frame
 * of keyboard, mouse and gamepad input. The state tests feed a fresh FInputState and read it back.
 * EndFrame is the frame boundary: press edges and mouse motion end there, while held keys, axes,
 * the gamepad connection and a cursor lock request carry over until changed or cleared.
 */
#include "KorvoScripting/InputState.h"

#include "KorvoPlatform/PlatformInput.h"
#include "KorvoTest/TestNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The reading must be marked connected, because a disconnected one reads as zero on the axes
// whatever its sticks hold.
FGamepadReading MakeStickReading(float X, float Y)
{
	FGamepadReading Reading;
	Reading.bConnected = true;
	Reading.LeftStickX = X;
	Reading.LeftStickY = Y;
	return Reading;
}
} // namespace

TEST(InputNameTests, KeyNamesParseWithoutRegardToAsciiCase)
{
	struct FCase
	{
		const char* Name;
		std::optional<EInputKey> Expected;
	};
	const FCase Cases[] = {
	    {"space", EInputKey::Space},
	    {"SPACE", EInputKey::Space},
	    {"Space", EInputKey::Space},
	    {"gamepadrightbumper", EInputKey::GamepadRightBumper},
	    {" Space", std::nullopt},
	    {"Spacebar", std::nullopt},
	    {"", std::nullopt},
	    // A Latin-1 byte must not lower-case into a match, nor trip undefined behaviour.
	    {"\xC9nter", std::nullopt},
	    {"Enter\xFF", std::nullopt},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ParseInputKey(Case.Name), Case.Expected) << "name '" << Case.Name << "'";
	}
}

TEST(InputNameTests, EveryKeyAndAxisNameReadsBackToItsValue)
{
	// Walks the values by number, so they must run without gaps from zero; a key whose name is
	// missing or shared with another cannot read back to itself.
	for (std::size_t Index = 0; Index < InputKeyCount; ++Index)
	{
		const EInputKey Key = static_cast<EInputKey>(Index);
		EXPECT_EQ(ParseInputKey(GetInputKeyName(Key)), Key) << GetInputKeyName(Key);
	}
	for (std::size_t Index = 0; Index < InputAxisCount; ++Index)
	{
		const EInputAxis Axis = static_cast<EInputAxis>(Index);
		EXPECT_EQ(ParseInputAxis(GetInputAxisName(Axis)), Axis) << GetInputAxisName(Axis);
	}
	EXPECT_EQ(ParseInputAxis("lefttrigger"), EInputAxis::LeftTrigger);
	EXPECT_EQ(ParseInputAxis("LeftTrigger "), std::nullopt);
	// With 27 keys and 6 axes numbered from zero, these are the first values past the end.
	EXPECT_EQ(GetInputKeyName(static_cast<EInputKey>(27)), "");
	EXPECT_EQ(GetInputAxisName(static_cast<EInputAxis>(6)), "");
}

TEST(InputNameTests, ListsJoinNamesInValueOrder)
{
	EXPECT_EQ(ListInputKeyNames(), "Up, Down, Left, Right, W, A, S, D, Q, E, R, F, Space, LeftShift, LeftControl, "
	                               "Enter, Escape, MouseLeft, MouseRight, MouseMiddle, GamepadA, GamepadB, GamepadX, "
	                               "GamepadY, GamepadLeftBumper, GamepadRightBumper, GamepadStart");
	EXPECT_EQ(ListInputAxisNames(), "LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger");
}

TEST(InputStateTests, PressEdgeLastsOneFrameAndSurvivesARelease)
{
	FInputState Input;
	Input.SetDown(EInputKey::W, true);
	EXPECT_TRUE(Input.IsDown(EInputKey::W));
	EXPECT_TRUE(Input.WasPressed(EInputKey::W));
	Input.EndFrame();
	// Reporting a key down again without a release is no new edge.
	Input.SetDown(EInputKey::W, true);
	EXPECT_TRUE(Input.IsDown(EInputKey::W));
	EXPECT_FALSE(Input.WasPressed(EInputKey::W)) << "a key held over two frames is pressed only in the first";

	// The edge has to be stored apart from the held state, or a tap shorter than a frame would be
	// lost.
	Input.SetDown(EInputKey::Space, true);
	Input.SetDown(EInputKey::Space, false);
	EXPECT_FALSE(Input.IsDown(EInputKey::Space));
	EXPECT_TRUE(Input.WasPressed(EInputKey::Space)) << "a press and release within one frame still counts";
}

TEST(InputStateTests, OutOfRangeKeysAndAxesAreIgnored)
{
	FInputState Input;
	const EInputKey Bad = static_cast<EInputKey>(200);
	Input.SetDown(Bad, true);
	EXPECT_FALSE(Input.IsDown(Bad));
	EXPECT_FALSE(Input.WasPressed(Bad));
	EXPECT_EQ(Input.GetAxis(static_cast<EInputAxis>(6)), 0.0f);
}

TEST(InputStateTests, MouseMotionSumsFiniteDeltasUntilTheFrameEnds)
{
	FInputState Input;
	Input.AddMouseMotion(1.0f, 2.0f);
	Input.AddMouseMotion(3.0f, 4.0f);
	// One bad component discards the whole call: if the finite 3 here were added, DeltaX would be
	// 7, and the finite 1 below would make DeltaY 7.
	Input.AddMouseMotion(3.0f, std::numeric_limits<float>::quiet_NaN());
	Input.AddMouseMotion(std::numeric_limits<float>::infinity(), 1.0f);
	EXPECT_EQ(Input.GetMouseMotion().DeltaX, 4.0f);
	EXPECT_EQ(Input.GetMouseMotion().DeltaY, 6.0f);
	Input.EndFrame();
	EXPECT_EQ(Input.GetMouseMotion().DeltaX, 0.0f);
	EXPECT_EQ(Input.GetMouseMotion().DeltaY, 0.0f);
}

TEST(InputStateTests, SticksUseARadialDeadZone)
{
	struct FCase
	{
		float X, Y, ExpectedX, ExpectedY;
	};
	const float Diagonal = std::sqrt(0.5f);
	// The values fit a dead zone of 0.2 on the stick's length, with the rest rescaled: (0.15, 0.1)
	// has length 0.18 and reads zero, and 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. Longer vectors are
	// cut to length 1 in the same direction, and a NaN component counts as zero.
	const FCase Cases[] = {
	    {0.15f, 0.1f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f, 0.0f},   {1.0f, 1.0f, Diagonal, Diagonal},
	    {0.6f, 0.0f, 0.5f, 0.0f},  {-0.6f, 0.0f, -0.5f, 0.0f}, {5.0f, 0.0f, 1.0f, 0.0f},
	    {NaN, 1.0f, 0.0f, 1.0f},
	};
	for (const FCase& Case : Cases)
	{
		FInputState Input;
		Input.SetGamepad(MakeStickReading(Case.X, Case.Y));
		EXPECT_NEAR(Input.GetAxis(EInputAxis::LeftStickX), Case.ExpectedX, 1e-5f) << Case.X << ", " << Case.Y;
		EXPECT_NEAR(Input.GetAxis(EInputAxis::LeftStickY), Case.ExpectedY, 1e-5f) << Case.X << ", " << Case.Y;
	}
}

TEST(InputStateTests, TriggersUseALinearDeadZone)
{
	struct FCase
	{
		float Value, Expected;
	};
	// These fit a dead zone of 0.05: (0.525 - 0.05) / 0.95 = 0.5. Results stay within 0 to 1, so
	// -1 reads as 0.
	const FCase Cases[] = {{0.04f, 0.0f}, {1.0f, 1.0f}, {0.525f, 0.5f}, {2.0f, 1.0f}, {-1.0f, 0.0f}};
	for (const FCase& Case : Cases)
	{
		FGamepadReading Reading;
		Reading.bConnected = true;
		Reading.RightTrigger = Case.Value;
		FInputState Input;
		Input.SetGamepad(Reading);
		EXPECT_NEAR(Input.GetAxis(EInputAxis::RightTrigger), Case.Expected, 1e-6f) << Case.Value;
	}
}

TEST(InputStateTests, DisconnectedReadingReleasesButtonsAndZeroesAxes)
{
	FGamepadReading Reading;
	Reading.bConnected = true;
	Reading.bA = true;
	Reading.bStart = true;
	Reading.RightStickX = 1.0f;
	Reading.LeftTrigger = 1.0f;
	FInputState Input;
	Input.SetGamepad(Reading);
	EXPECT_TRUE(Input.IsGamepadConnected());
	EXPECT_TRUE(Input.IsDown(EInputKey::GamepadA));
	EXPECT_TRUE(Input.WasPressed(EInputKey::GamepadStart));
	EXPECT_EQ(Input.GetAxis(EInputAxis::RightStickX), 1.0f);

	// Buttons and axes in the reading stay set, so the connection flag alone must release them.
	Reading.bConnected = false;
	Input.SetGamepad(Reading);
	EXPECT_FALSE(Input.IsGamepadConnected());
	// Covers the gamepad buttons by relying on them being last in the key order.
	for (std::size_t Index = static_cast<std::size_t>(EInputKey::GamepadA); Index < InputKeyCount; ++Index)
	{
		EXPECT_FALSE(Input.IsDown(static_cast<EInputKey>(Index))) << KeyNames[Index];
	}
	for (std::size_t Index = 0; Index < InputAxisCount; ++Index)
	{
		EXPECT_EQ(Input.GetAxis(static_cast<EInputAxis>(Index)), 0.0f) << AxisNames[Index];
	}
}

TEST(InputStateTests, EndFrameKeepsHeldStateAndClearResetsEverything)
{
	FGamepadReading Reading = MakeStickReading(1.0f, 0.0f);
	FInputState Input;
	Input.SetGamepad(Reading);
	Input.SetDown(EInputKey::MouseLeft, true);
	Input.RequestCursorLock(true);
	Input.EndFrame();
	EXPECT_TRUE(Input.IsDown(EInputKey::MouseLeft));
	EXPECT_EQ(Input.GetAxis(EInputAxis::LeftStickX), 1.0f);
	EXPECT_TRUE(Input.IsGamepadConnected());
	EXPECT_TRUE(Input.IsCursorLockRequested());

	// Added after EndFrame, which would have zeroed it, so that Clear has motion to reset.
	Input.AddMouseMotion(2.0f, 2.0f);
	Input.Clear();
	EXPECT_FALSE(Input.IsDown(EInputKey::MouseLeft));
	EXPECT_FALSE(Input.WasPressed(EInputKey::MouseLeft));
	EXPECT_EQ(Input.GetAxis(EInputAxis::LeftStickX), 0.0f);
	EXPECT_EQ(Input.GetMouseMotion().DeltaX, 0.0f);
	EXPECT_FALSE(Input.IsGamepadConnected());
	EXPECT_FALSE(Input.IsCursorLockRequested());
}
