#pragma once

// A fresh folder under the system temporary folder, removed with everything in it when
// the object goes away. Tests write real files here and read them back.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

class FTempFolder
{
public:
	FTempFolder()
	{
		std::random_device Device;
		const std::filesystem::path Base = std::filesystem::temp_directory_path();
		for (;;)
		{
			Path = Base / ("korvo-test-" + std::to_string(Device()));
			if (std::filesystem::create_directories(Path))
			{
				break;
			}
		}
	}
	~FTempFolder()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(Path, Ignored);
	}
	FTempFolder(const FTempFolder&) = delete;
	FTempFolder& operator=(const FTempFolder&) = delete;

	const std::filesystem::path& Get() const { return Path; }

	// Writes Bytes to a file below the folder (creating sub-folders) and returns its path.
	std::filesystem::path Write(const std::filesystem::path& RelativePath, std::string_view Bytes) const
	{
		const std::filesystem::path Target = Path / RelativePath;
		std::filesystem::create_directories(Target.parent_path());
		std::ofstream Stream(Target, std::ios::binary);
		Stream.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
		return Target;
	}

	static std::string Read(const std::filesystem::path& File)
	{
		std::ifstream Stream(File, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
	}

private:
	std::filesystem::path Path;
};
