/*
 * Tests FWindow and the GLFW error reporting behind it: window attributes, the close flag, the
 * shared GLFW lifetime, Vulkan surfaces and the limits of error logging. Most tests create a
 * window through the fixture and check it with direct GLFW or Vulkan calls, while FLogCapture
 * collects the lines logged meanwhile. Tests that alter process-wide state or expect the process
 * to end run in a death-test child, where the exit status or the error output carries the verdict
 * back.
 */
#include "KorvoPlatform/Window.h"

#include "GlfwLifetime.h"
#include "KorvoTest/DeathTestChild.h"
#include "KorvoTest/LogCapture.h"
#include "WindowTestFixture.h"

#include <vulkan/vulkan.h>

#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

namespace
{
using testing::ElementsAre;

// One line matching in all three fields is enough; other lines and their order are ignored, so
// unrelated messages during window creation do not break a test.
bool HasLine(const std::vector<FCapturedLine>& Lines, ELogVerbosity Verbosity, const char* Category,
             const std::string& Message)
{
	return std::any_of(Lines.begin(), Lines.end(),
	                   [&](const FCapturedLine& Line)
	                   { return Line.Verbosity == Verbosity && Line.Category == Category && Line.Message == Message; });
}

TEST_F(FWindowTest, DefaultRequestGivesAResizable1280By720WindowWithoutClientApi)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{});
	ASSERT_NE(Window, nullptr);
	GLFWwindow* Handle = Window->GetNativeHandle();
	ASSERT_NE(Handle, nullptr);
	int Width = 0;
	int Height = 0;
	glfwGetWindowSize(Handle, &Width, &Height);
	EXPECT_EQ(Width, 1280);
	EXPECT_EQ(Height, 720);
	EXPECT_EQ(glfwGetWindowAttrib(Handle, GLFW_RESIZABLE), GLFW_TRUE);
	EXPECT_EQ(glfwGetWindowAttrib(Handle, GLFW_CLIENT_API), GLFW_NO_API) << "the renderer draws through Vulkan";
	int FramebufferWidth = 0;
	int FramebufferHeight = 0;
	Window->GetFramebufferSize(FramebufferWidth, FramebufferHeight);
	EXPECT_EQ(FramebufferWidth, 1280) << "Xvfb has no high-density scaling";
	EXPECT_EQ(FramebufferHeight, 720);
	EXPECT_TRUE(HasLine(Log.Take(), ELogVerbosity::Info, "Platform", "Created window 'KORVO' 1280x720"));
}

TEST_F(FWindowTest, FixedSizeRequestGivesAWindowTheUserCannotResize)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"Fixed", 320, 200, false});
	ASSERT_NE(Window, nullptr);
	EXPECT_EQ(glfwGetWindowAttrib(Window->GetNativeHandle(), GLFW_RESIZABLE), GLFW_FALSE);
	EXPECT_TRUE(HasLine(Log.Take(), ELogVerbosity::Info, "Platform", "Created window 'Fixed' 320x200"));
}

TEST_F(FWindowTest, CloseRequestSetsTheCloseFlag)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"Close", 64, 64, true});
	ASSERT_NE(Window, nullptr);
	// Polling first shows that handling pending events does not set the close flag by itself.
	FWindow::PollEvents();
	EXPECT_FALSE(Window->ShouldClose());
	Window->RequestClose();
	EXPECT_TRUE(Window->ShouldClose());
}

TEST_F(FWindowTest, GlfwStaysInitialisedWhileAnyWindowLives)
{
	FLogCapture Log;
	// The counts below are absolute, so a window left alive by an earlier test would upset them;
	// this stops the test at once in that case.
	ASSERT_EQ(GetGlfwUserCount(), 0);
	std::unique_ptr<FWindow> First = CreateTestWindow(FWindowDesc{"First", 64, 64, true});
	ASSERT_NE(First, nullptr);
	// GLFW's timer starts at zero on initialisation, so a second initialisation would show up as a
	// smaller reading later.
	const double StartedAt = FWindow::GetTimeSeconds();
	std::unique_ptr<FWindow> Second = CreateTestWindow(FWindowDesc{"Second", 64, 64, true});
	ASSERT_NE(Second, nullptr);
	EXPECT_EQ(GetGlfwUserCount(), 2);
	EXPECT_GE(FWindow::GetTimeSeconds(), StartedAt) << "a second window must not restart GLFW's clock";

	First.reset();
	EXPECT_EQ(GetGlfwUserCount(), 1);
	// Serves as a probe for GLFW's state: the call returns null when the library is not
	// initialised.
	EXPECT_NE(glfwGetPrimaryMonitor(), nullptr) << "GLFW must stay alive for the second window";
	EXPECT_FALSE(Second->ShouldClose());

	Second.reset();
	EXPECT_EQ(GetGlfwUserCount(), 0);
	EXPECT_EQ(glfwGetPrimaryMonitor(), nullptr) << "the last window must terminate GLFW";

	// Creating a window after the count has fallen to zero shows that GLFW can be started again in
	// the same process.
	const std::unique_ptr<FWindow> Third = CreateTestWindow(FWindowDesc{"Third", 64, 64, true});
	ASSERT_NE(Third, nullptr);
	EXPECT_EQ(GetGlfwUserCount(), 1);
	EXPECT_NE(glfwGetPrimaryMonitor(), nullptr);
}

TEST_F(FWindowTest, CreatesAVulkanSurfaceThePresentQueueCanUse)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"Surface", 128, 96, true});
	ASSERT_NE(Window, nullptr);
	const std::vector<std::string> Extensions = Window->GetRequiredVulkanInstanceExtensions();
	ASSERT_FALSE(Extensions.empty()) << "Mesa's software Vulkan must be installed";
	EXPECT_EQ(Extensions.front(), "VK_KHR_surface");

	// These pointers refer to the strings in Extensions, which must stay unchanged until
	// vkCreateInstance has returned.
	std::vector<const char*> Names;
	for (const std::string& Extension : Extensions)
	{
		Names.push_back(Extension.c_str());
	}
	VkApplicationInfo Application{};
	Application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
	Application.apiVersion = VK_API_VERSION_1_1;
	VkInstanceCreateInfo CreateInfo{};
	CreateInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
	CreateInfo.pApplicationInfo = &Application;
	CreateInfo.enabledExtensionCount = static_cast<std::uint32_t>(Names.size());
	CreateInfo.ppEnabledExtensionNames = Names.data();
	VkInstance Instance = VK_NULL_HANDLE;
	ASSERT_EQ(vkCreateInstance(&CreateInfo, nullptr, &Instance), VK_SUCCESS);
	// The loader unloads the software driver with the instance, and LeakSanitizer would then
	// report the driver's own globals as leaks from an unknown module: keep it loaded.
	dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);

	// The surface travels as void*. The casts to VkSurfaceKHR below compile only where Vulkan
	// defines that handle as a pointer, as it does on 64-bit platforms.
	void* Surface = nullptr;
	EXPECT_EQ(Window->CreateVulkanSurface(Instance, Surface), VK_SUCCESS);
	ASSERT_NE(Surface, nullptr);

	std::uint32_t DeviceCount = 0;
	// The first call only fetches the count; the second fills the vector sized from it.
	vkEnumeratePhysicalDevices(Instance, &DeviceCount, nullptr);
	std::vector<VkPhysicalDevice> Devices(DeviceCount);
	vkEnumeratePhysicalDevices(Instance, &DeviceCount, Devices.data());
	bool bAnyDevicePresents = false;
	for (VkPhysicalDevice Device : Devices)
	{
		VkBool32 bSupported = VK_FALSE;
		// Only queue family 0 of each device is asked, and one device that can present is enough.
		vkGetPhysicalDeviceSurfaceSupportKHR(Device, 0, static_cast<VkSurfaceKHR>(Surface), &bSupported);
		bAnyDevicePresents = bAnyDevicePresents || bSupported == VK_TRUE;
	}
	EXPECT_TRUE(bAnyDevicePresents) << "some device must be able to present to the window's surface";

	// Vulkan requires the surface to go before its instance and before the window, which lives
	// until the end of the test.
	vkDestroySurfaceKHR(Instance, static_cast<VkSurfaceKHR>(Surface), nullptr);
	vkDestroyInstance(Instance, nullptr);
}

TEST_F(FWindowTest, SurfaceCreationFailureReturnsTheVulkanResultAndNoSurface)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"No surface", 64, 64, true});
	ASSERT_NE(Window, nullptr);
	// An instance created without the surface extensions cannot make surfaces.
	VkInstanceCreateInfo CreateInfo{};
	CreateInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
	VkInstance Instance = VK_NULL_HANDLE;
	ASSERT_EQ(vkCreateInstance(&CreateInfo, nullptr, &Instance), VK_SUCCESS);
	// Starts as a non-null dummy, so the null check below proves that the failing call cleared the
	// output.
	void* Surface = reinterpret_cast<void*>(std::uintptr_t(1));
	EXPECT_EQ(Window->CreateVulkanSurface(Instance, Surface), VK_ERROR_EXTENSION_NOT_PRESENT);
	EXPECT_EQ(Surface, nullptr);
	vkDestroyInstance(Instance, nullptr);
}

TEST_F(FWindowTest, NoVulkanDriverMeansNoExtensionsRatherThanAFailure)
{
	// In a child process: the driver list is read when GLFW first looks for Vulkan.
	const auto CreateWithoutDriver = []
	{
		// Both variables name the loader's driver list, VK_DRIVER_FILES being the newer one.
		// Setting them inside the child leaves the parent's environment as it was for later tests.
		setenv("VK_ICD_FILENAMES", "/nonexistent/icd.json", 1);
		setenv("VK_DRIVER_FILES", "/nonexistent/icd.json", 1);
		FLogCapture Log;
		const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"No Vulkan", 64, 64, true});
		// The parent sees only the exit status, so both conditions are folded into it; the null
		// test comes first to guard the call through Window.
		EndDeathTestChild(Window != nullptr && Window->GetRequiredVulkanInstanceExtensions().empty() ? 0 : 1);
	};
	EXPECT_EXIT(CreateWithoutDriver(), testing::ExitedWithCode(0), "");
}

TEST_F(FWindowTest, EachDistinctGlfwErrorIsLoggedOnce)
{
	FLogCapture Log;
	const std::unique_ptr<FWindow> Window = CreateTestWindow(FWindowDesc{"Errors", 64, 64, true});
	ASSERT_NE(Window, nullptr);
	// Drops the lines logged while the window was created, so that only errors remain to be
	// compared.
	Log.Take();
	// A real error raised by GLFW itself, twice.
	glfwGetWindowAttrib(Window->GetNativeHandle(), 0x7FFF0001);
	glfwGetWindowAttrib(Window->GetNativeHandle(), 0x7FFF0001);
	ReportGlfwError(65544, "Made-up platform failure");
	ReportGlfwError(65544, "Made-up platform failure");
	// Same code as before but different text, which counts as a new error: code and text together
	// decide what is a repeat.
	ReportGlfwError(65544, "Another made-up platform failure");
	ReportGlfwError(65545, nullptr);
	ReportGlfwError(65545, nullptr);
	const std::vector<FCapturedLine> Lines = Log.Take();
	std::vector<std::string> Messages;
	for (const FCapturedLine& Line : Lines)
	{
		EXPECT_EQ(Line.Verbosity, ELogVerbosity::Error);
		EXPECT_EQ(Line.Category, "GLFW");
		Messages.push_back(Line.Message);
	}
	// Seven reports shrink to four lines, in the order of first appearance; a null description is
	// logged as "unknown".
	EXPECT_THAT(Messages,
	            ElementsAre("GLFW error 65539: Invalid window attribute 0x7FFF0001",
	                        "GLFW error 65544: Made-up platform failure",
	                        "GLFW error 65544: Another made-up platform failure", "GLFW error 65545: unknown"));
}

// In a child process, because the remembered errors last as long as the process does.
TEST(GlfwErrorReport, LogsEveryErrorOnceTwoHundredFiftySixAreRemembered)
{
	const auto FillAndReport = []
	{
		FLogCapture Log;
		for (int Code = 0; Code < 256; ++Code)
		{
			ReportGlfwError(Code, "filler");
		}
		// Taking the lines also empties the capture, so the later comparison covers just the three
		// reports that follow.
		const std::size_t FillerLines = Log.Take().size();
		// This pair was remembered during the fill, yet it is expected in the log again: once 256
		// errors are held, repeats are no longer held back, which is also why code 7 appears
		// twice.
		ReportGlfwError(0, "filler");
		ReportGlfwError(7, "new once the set is full");
		ReportGlfwError(7, "new once the set is full");
		const std::vector<std::string> Expected = {"GLFW error 0: filler", "GLFW error 7: new once the set is full",
		                                           "GLFW error 7: new once the set is full"};
		EndDeathTestChild(FillerLines == 256 && Log.TakeMessages() == Expected ? 0 : 1);
	};
	EXPECT_EXIT(FillAndReport(), testing::ExitedWithCode(0), "");
}

TEST(WindowDeathTest, NonPositiveSizesAreAProgrammingError)
{
	// One case breaks the width and the other the height, so both halves of the checked condition
	// are covered.
	const std::vector<std::pair<FWindowDesc, std::string>> Cases = {
	    {FWindowDesc{"Zero", 0, 720, true}, "Invalid window size 0x720"},
	    {FWindowDesc{"Negative", 640, -1, true}, "Invalid window size 640x-1"},
	};
	for (const auto& [Desc, Message] : Cases)
	{
		// The expected text is a regular expression, hence the escaped dots and brackets; the open
		// path and line number keep it independent of the build folder and of edits to Window.cpp.
		EXPECT_DEATH(FWindow::Create(Desc),
		             "Check failed: Desc\\.Width > 0 && Desc\\.Height > 0 \\(.*Window\\.cpp:[0-9]+\\) " + Message)
		    << Desc.Title;
	}
}
} // namespace
