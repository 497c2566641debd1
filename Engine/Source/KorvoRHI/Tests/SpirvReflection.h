#pragma once

// A small SPIR-V reader for the shader-interface tests: which variables sit at which
// descriptor set and binding, the push-constant block, stage inputs and outputs by location,
// capabilities, version and the compute work-group size.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

struct FSpirvBinding
{
	std::string Name;
	std::uint32_t Set = 0;
	std::uint32_t Binding = 0;

	auto operator<=>(const FSpirvBinding&) const = default;
};

struct FSpirvModule
{
	std::uint32_t Version = 0;
	// 0 vertex, 4 fragment, 5 compute (SPIR-V execution models).
	std::uint32_t ExecutionModel = ~0u;
	std::string EntryName;
	std::set<std::uint32_t> Capabilities;
	// Variables with a descriptor set, named by variable, or by block type when anonymous.
	std::set<FSpirvBinding> Bindings;
	std::string PushConstantBlock;
	std::map<std::uint32_t, std::string> Inputs;
	std::map<std::uint32_t, std::string> Outputs;
	std::optional<std::array<std::uint32_t, 3>> LocalSize;
	// Byte offset of each member of each named struct type (blocks and their records).
	std::map<std::string, std::map<std::string, std::uint32_t>> MemberOffsets;
};

// Null when the words are not a well-formed module.
std::optional<FSpirvModule> ReflectSpirv(std::span<const std::uint32_t> Words);
