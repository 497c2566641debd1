/*
 * Reads a SPIR-V word stream in one walk, gathering names, decorations, pointer types and
 * variables by id, and then joins them into the module description. The join looks everything up
 * by id after the walk has ended, so it does not depend on the order in which those instructions
 * appeared. A bad header or a broken instruction length gives up on the whole module instead of
 * returning a partial one.
 */
#include "SpirvReflection.h"

#include <array>
#include <unordered_map>

namespace
{
constexpr std::uint32_t OpEntryPoint = 15;
constexpr std::uint32_t OpExecutionMode = 16;
constexpr std::uint32_t OpCapability = 17;
constexpr std::uint32_t OpName = 5;
constexpr std::uint32_t OpMemberName = 6;
constexpr std::uint32_t OpMemberDecorate = 72;
constexpr std::uint32_t DecorationOffset = 35;
constexpr std::uint32_t OpTypePointer = 32;
constexpr std::uint32_t OpVariable = 59;
constexpr std::uint32_t OpDecorate = 71;
constexpr std::uint32_t DecorationLocation = 30;
constexpr std::uint32_t DecorationDescriptorSet = 34;
constexpr std::uint32_t DecorationBinding = 33;
constexpr std::uint32_t StorageInput = 1;
constexpr std::uint32_t StorageOutput = 3;
constexpr std::uint32_t StoragePushConstant = 9;
constexpr std::uint32_t ExecutionModeLocalSize = 17;

// SPIR-V packs a string four bytes to a word, lowest byte first, and ends it with a zero byte:
// 0x6E69616D reads as "main". Stopping at the zero lets callers pass all remaining operands, even
// when other data follows the string.
std::string ReadString(std::span<const std::uint32_t> Words)
{
	std::string Text;
	for (std::uint32_t Word : Words)
	{
		for (int Byte = 0; Byte < 4; ++Byte)
		{
			const char Character = static_cast<char>((Word >> (8 * Byte)) & 0xff);
			if (Character == '\0')
			{
				return Text;
			}
			Text.push_back(Character);
		}
	}
	return Text;
}
} // namespace

std::optional<FSpirvModule> ReflectSpirv(std::span<const std::uint32_t> Words)
{
	// The header takes five words, the magic number first. A module stored in the other byte order
	// fails this comparison and is rejected.
	if (Words.size() < 5 || Words[0] != 0x07230203u)
	{
		return std::nullopt;
	}
	FSpirvModule Module;
	Module.Version = Words[1];
	std::unordered_map<std::uint32_t, std::string> Names;
	std::unordered_map<std::uint32_t, std::uint32_t> Sets;
	std::unordered_map<std::uint32_t, std::uint32_t> BindingNumbers;
	std::unordered_map<std::uint32_t, std::uint32_t> Locations;
	std::unordered_map<std::uint32_t, std::uint32_t> PointeeTypes;
	struct FVariable
	{
		std::uint32_t Id;
		std::uint32_t Type;
		std::uint32_t Storage;
	};
	std::vector<FVariable> Variables;
	std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> MemberNames;
	std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> Offsets;

	for (std::size_t At = 5; At < Words.size();)
	{
		// The high half counts the words of the instruction including this one, the low half is
		// the opcode: 0x0004003B is an OpVariable (59) of four words, so three operands.
		const std::uint32_t Count = Words[At] >> 16;
		const std::uint32_t Op = Words[At] & 0xffff;
		// A zero count would never advance the loop, and a count past the end would make the
		// subspan invalid.
		if (Count == 0 || At + Count > Words.size())
		{
			return std::nullopt;
		}
		const std::span<const std::uint32_t> Operands = Words.subspan(At + 1, Count - 1);
		switch (Op)
		{
		case OpEntryPoint:
			Module.ExecutionModel = Operands[0];
			// Operand 1 is the id of the entry function, so the name starts at operand 2; the
			// interface ids after it are cut off by the string's terminator.
			Module.EntryName = ReadString(Operands.subspan(2));
			break;
		case OpExecutionMode:
			if (Operands.size() >= 5 && Operands[1] == ExecutionModeLocalSize)
			{
				Module.LocalSize = std::array<std::uint32_t, 3>{Operands[2], Operands[3], Operands[4]};
			}
			break;
		case OpCapability:
			Module.Capabilities.insert(Operands[0]);
			break;
		case OpName:
			Names[Operands[0]] = ReadString(Operands.subspan(1));
			break;
		case OpMemberName:
			MemberNames[{Operands[0], Operands[1]}] = ReadString(Operands.subspan(2));
			break;
		case OpMemberDecorate:
			if (Operands.size() >= 4 && Operands[2] == DecorationOffset)
			{
				Offsets[{Operands[0], Operands[1]}] = Operands[3];
			}
			break;
		case OpDecorate:
			if (Operands.size() >= 3 && Operands[1] == DecorationDescriptorSet)
			{
				Sets[Operands[0]] = Operands[2];
			}
			else if (Operands.size() >= 3 && Operands[1] == DecorationBinding)
			{
				BindingNumbers[Operands[0]] = Operands[2];
			}
			else if (Operands.size() >= 3 && Operands[1] == DecorationLocation)
			{
				Locations[Operands[0]] = Operands[2];
			}
			break;
		case OpTypePointer:
			PointeeTypes[Operands[0]] = Operands[2];
			break;
		case OpVariable:
			// The result type comes before the result id in OpVariable, hence the swapped
			// operands.
			Variables.push_back({Operands[1], Operands[0], Operands[2]});
			break;
		default:
			break;
		}
		At += Count;
	}

	for (const FVariable& Variable : Variables)
	{
		const std::string& Name = Names[Variable.Id];
		// A variable's type is a pointer, so the block's name hangs on the type pointed to.
		// Lookups of unnamed ids insert an empty string, and the reference above survives a rehash
		// because unordered_map keeps its elements in place.
		const std::string& TypeName = Names[PointeeTypes[Variable.Type]];
		if (Sets.contains(Variable.Id))
		{
			Module.Bindings.insert({Name.empty() ? TypeName : Name, Sets[Variable.Id], BindingNumbers[Variable.Id]});
		}
		else if (Variable.Storage == StoragePushConstant)
		{
			Module.PushConstantBlock = TypeName;
		}
		else if (Variable.Storage == StorageInput && Locations.contains(Variable.Id))
		{
			Module.Inputs[Locations[Variable.Id]] = Name;
		}
		else if (Variable.Storage == StorageOutput && Locations.contains(Variable.Id))
		{
			Module.Outputs[Locations[Variable.Id]] = Name;
		}
	}
	for (const auto& [Member, Offset] : Offsets)
	{
		Module.MemberOffsets[Names[Member.first]][MemberNames[Member]] = Offset;
	}
	return Module;
}
