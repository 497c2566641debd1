/*
 * Creates, copies, replaces and deletes the blend spaces of the open model and finds free names
 * for them. Each edit runs its checks first, then calls BeginChange, then writes to BlendSpaces
 * and raises Revision, so a refused edit leaves the list and Revision as they were. Blend spaces
 * are addressed by their position in the list, and no edit here lets two of them share a name.
 */
#include "KorvoEditorUi/Animation/AnimationEditModel.h"

#include <fmt/format.h>

#include <cstddef>
#include <utility>

namespace
{
constexpr int MaxUniqueSuffix = 99999;
const char* const NoBlendSpace = "There is no such blend space";

// A count other than 2 is stored as passed, so ValidateBlendSpace judges the caller's own number
// rather than a corrected one.
FBlendSpace MakeDefaultBlendSpace(const std::string& Name, std::int32_t Dimensions)
{
	FBlendSpace Space;
	Space.Name = Name;
	Space.Length = 1.0f;
	if (Dimensions == 2)
	{
		Space.Dimensions = 2;
		Space.AxisXName = "X";
		Space.AxisYName = "Y";
		Space.Min = {-1.0f, -1.0f};
		Space.Max = {1.0f, 1.0f};
	}
	else
	{
		Space.Dimensions = Dimensions;
		Space.AxisXName = "Speed";
		Space.AxisYName = "Direction";
		Space.Min = {0.0f, 0.0f};
		Space.Max = {6.0f, 1.0f};
	}
	return Space;
}

std::string NameTakenMessage(const std::string& Name)
{
	return fmt::format("There is already a blend space named '{}'", Name);
}
} // namespace

// A new blend space goes to the end, so existing indices stay valid and the returned index is the
// new size minus one.
TResult<int> FAnimationEditModel::CreateBlendSpace(const std::string& Name, std::int32_t Dimensions)
{
	if (!bOpen)
	{
		return TResult<int>::Failure("No model is open");
	}
	FBlendSpace Space = MakeDefaultBlendSpace(Name, Dimensions);
	if (FStatus Status = ValidateBlendSpace(Space); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	if (FindBlendSpace(Name) >= 0)
	{
		return TResult<int>::Failure(NameTakenMessage(Name));
	}
	BeginChange("", true);
	BlendSpaces.push_back(std::move(Space));
	++Revision;
	return TResult<int>::Success(static_cast<int>(BlendSpaces.size() - 1));
}

TResult<int> FAnimationEditModel::DuplicateBlendSpace(std::int32_t Index, const std::string& Name)
{
	if (!bOpen || Index < 0 || static_cast<std::size_t>(Index) >= BlendSpaces.size())
	{
		return TResult<int>::Failure(NoBlendSpace);
	}
	FBlendSpace Copy = BlendSpaces[static_cast<std::size_t>(Index)];
	Copy.Name = Name;
	if (FStatus Status = ValidateBlendSpace(Copy); !Status.bOk)
	{
		return TResult<int>::Failure(Status.Error);
	}
	if (FindBlendSpace(Name) >= 0)
	{
		return TResult<int>::Failure(NameTakenMessage(Name));
	}
	BeginChange("", true);
	BlendSpaces.push_back(std::move(Copy));
	++Revision;
	return TResult<int>::Success(static_cast<int>(BlendSpaces.size() - 1));
}

// The name loop skips the entry being replaced, so a blend space can keep its own name. A value
// equal to the stored one succeeds without a change or a new Revision.
FStatus FAnimationEditModel::SetBlendSpace(std::int32_t Index, const FBlendSpace& Space, bool bMerge)
{
	if (!bOpen || Index < 0 || static_cast<std::size_t>(Index) >= BlendSpaces.size())
	{
		return FStatus::Failure(NoBlendSpace);
	}
	if (FStatus Status = ValidateBlendSpace(Space); !Status.bOk)
	{
		return Status;
	}
	for (std::size_t Other = 0; Other < BlendSpaces.size(); ++Other)
	{
		if (static_cast<std::int32_t>(Other) != Index && BlendSpaces[Other].Name == Space.Name)
		{
			return FStatus::Failure(NameTakenMessage(Space.Name));
		}
	}
	if (AreBlendSpacesEqual(BlendSpaces[static_cast<std::size_t>(Index)], Space))
	{
		return FStatus::Success();
	}
	BeginChange(fmt::format("blend/{}", Index), bMerge);
	BlendSpaces[static_cast<std::size_t>(Index)] = Space;
	++Revision;
	return FStatus::Success();
}

// Later blend spaces move down by one: after deleting index 1 of three, the former index 2 is
// index 1.
FStatus FAnimationEditModel::DeleteBlendSpace(std::int32_t Index)
{
	if (!bOpen || Index < 0 || static_cast<std::size_t>(Index) >= BlendSpaces.size())
	{
		return FStatus::Failure(NoBlendSpace);
	}
	BeginChange("", true);
	BlendSpaces.erase(BlendSpaces.begin() + Index);
	++Revision;
	return FStatus::Success();
}

// With "Walk" and "Walk 2" taken, "Walk" gives "Walk 3". If every suffix up to the limit is taken,
// the taken Base comes back, and CreateBlendSpace refuses it.
std::string FAnimationEditModel::MakeUniqueBlendSpaceName(std::string_view Base) const
{
	if (FindBlendSpace(Base) < 0)
	{
		return std::string(Base);
	}
	for (int Number = 2; Number <= MaxUniqueSuffix; ++Number)
	{
		std::string Candidate = fmt::format("{} {}", Base, Number);
		if (FindBlendSpace(Candidate) < 0)
		{
			return Candidate;
		}
	}
	return std::string(Base);
}
