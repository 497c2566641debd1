/*
 * Converts collision sets between FCollisionSet and versioned JSON text. SerializeCollisionSet
 * builds one array for each kind of shape and dumps them as one object. ParseCollisionSet goes the
 * other way in four stages, each of which can end the parse: JSON syntax, version, shape readers,
 * then ValidateCollisionSet. The shape readers check structure, meaning members, types and element
 * counts, and leave sizes and finite values to the validation. The small read helpers report bad
 * input as nullptr, false or nullopt, which the shape readers turn into a message.
 */
#include "KorvoPhysics/CollisionFile.h"

#include "KorvoCore/JsonObjectReader.h"

#include <nlohmann/json.hpp>

#include <cfloat>
#include <cstdint>
#include <optional>

namespace
{
// Written keys are in alphabetical order, so files keep the layout of earlier versions.
using FJson = nlohmann::ordered_json;

FJson WriteVector(const glm::vec3& Value)
{
	// Widening a float to double is exact, so ToFloat gets the same float back: 0.1f is written as
	// 0.10000000149011612 and reads as 0.1f again.
	return FJson::array({static_cast<double>(Value.x), static_cast<double>(Value.y), static_cast<double>(Value.z)});
}

FJson WriteRotation(const glm::quat& Value)
{
	// The file order is X, Y, Z, W. ReadRotation depends on it, so both must change together.
	return FJson::array({static_cast<double>(Value.x), static_cast<double>(Value.y), static_cast<double>(Value.z),
	                     static_cast<double>(Value.w)});
}

// Numbers beyond the float range become infinities, which validation then refuses, instead
// of an out-of-range conversion.
float ToFloat(double Value)
{
	if (Value > static_cast<double>(FLT_MAX))
	{
		return HUGE_VALF;
	}
	if (Value < -static_cast<double>(FLT_MAX))
	{
		return -HUGE_VALF;
	}
	return static_cast<float>(Value);
}

// A missing key and a value that ReadJsonNumber refuses both give nullopt, so the caller fails the
// whole shape instead of using the 0.0 that Number starts with.
std::optional<float> ReadNumber(const FJson& Object, const char* Key)
{
	double Number = 0.0;
	if (!Object.contains(Key) || !ReadJsonNumber(Object, "", Key, Number))
	{
		return std::nullopt;
	}
	return ToFloat(Number);
}

// Accepts a null Value, so the result of FindMember can be passed on unchecked. The length must
// match exactly: a vector of two or four numbers is refused, not padded or cut.
bool ReadNumbers(const FJson* Value, std::size_t Count, float* OutNumbers)
{
	if (Value == nullptr || !Value->is_array() || Value->size() != Count)
	{
		return false;
	}
	for (std::size_t Index = 0; Index < Count; ++Index)
	{
		const FJson& Element = (*Value)[Index];
		if (!Element.is_number())
		{
			return false;
		}
		// Integers pass is_number as well, so 1 and 1.0 read alike. A later bad element leaves the
		// earlier ones written, which is why callers drop the buffer when this returns false.
		OutNumbers[Index] = ToFloat(Element.get<double>());
	}
	return true;
}

// The pointer refers into Object, so it is valid only while Object lives and is not modified.
const FJson* FindMember(const FJson& Object, const char* Key)
{
	const auto Found = Object.find(Key);
	return Found == Object.end() ? nullptr : &*Found;
}

std::optional<glm::vec3> ReadVector(const FJson* Value)
{
	float Numbers[3] = {};
	if (!ReadNumbers(Value, 3, Numbers))
	{
		return std::nullopt;
	}
	return glm::vec3(Numbers[0], Numbers[1], Numbers[2]);
}

std::optional<glm::quat> ReadRotation(const FJson* Value)
{
	float Numbers[4] = {};
	if (!ReadNumbers(Value, 4, Numbers))
	{
		return std::nullopt;
	}
	// The glm constructor takes W first, while the file stores it last: [0, 0, 0, 1] becomes
	// quat(1, 0, 0, 0), the identity.
	return glm::quat(Numbers[3], Numbers[0], Numbers[1], Numbers[2]);
}

// Version starts at 0, so a key that leaves it unset cannot pass as version 1.
bool HasVersionOne(const FJson& Root)
{
	std::int64_t Version = 0;
	return ReadJsonInteger(Root, "", "Version", Version) && Version == 1;
}

// A member that is not a list holds no shapes.
const FJson* FindList(const FJson& Root, const char* Key)
{
	const FJson* List = nullptr;
	return ReadJsonArray(Root, "", Key, List) ? List : nullptr;
}

// Appends to Set as it goes, so a failure at the third box leaves two behind. ParseCollisionSet
// drops the whole set in that case. The other shape readers work the same way.
FStatus ReadBoxes(const FJson& Root, FCollisionSet& Set)
{
	const FJson* List = FindList(Root, "Boxes");
	for (std::size_t Index = 0; List != nullptr && Index < List->size(); ++Index)
	{
		const FJson& Element = (*List)[Index];
		std::optional<glm::vec3> Center;
		std::optional<glm::quat> Rotation;
		std::optional<glm::vec3> HalfExtents;
		// For an element that is not an object the optionals stay empty, so the check below
		// refuses it with the same message as a missing member.
		if (Element.is_object())
		{
			Center = ReadVector(FindMember(Element, "Center"));
			Rotation = ReadRotation(FindMember(Element, "Rotation"));
			HalfExtents = ReadVector(FindMember(Element, "HalfExtents"));
		}
		if (!Center || !Rotation || !HalfExtents)
		{
			return FStatus::Failure("A box of the collision file is not Center, Rotation and HalfExtents");
		}
		Set.Boxes.push_back(FCollisionBox{*Center, *Rotation, *HalfExtents});
	}
	return FStatus::Success();
}

FStatus ReadSpheres(const FJson& Root, FCollisionSet& Set)
{
	const FJson* List = FindList(Root, "Spheres");
	for (std::size_t Index = 0; List != nullptr && Index < List->size(); ++Index)
	{
		const FJson& Element = (*List)[Index];
		std::optional<glm::vec3> Center;
		std::optional<float> Radius;
		if (Element.is_object())
		{
			Center = ReadVector(FindMember(Element, "Center"));
			// A zero or negative radius passes here and is refused later by ValidateCollisionSet.
			Radius = ReadNumber(Element, "Radius");
		}
		if (!Center || !Radius)
		{
			return FStatus::Failure("A sphere of the collision file is not Center and Radius");
		}
		Set.Spheres.push_back(FCollisionSphere{*Center, *Radius});
	}
	return FStatus::Success();
}

FStatus ReadCapsules(const FJson& Root, FCollisionSet& Set)
{
	const FJson* List = FindList(Root, "Capsules");
	for (std::size_t Index = 0; List != nullptr && Index < List->size(); ++Index)
	{
		const FJson& Element = (*List)[Index];
		std::optional<glm::vec3> Center;
		std::optional<glm::quat> Rotation;
		std::optional<float> Radius;
		std::optional<float> HalfSegment;
		if (Element.is_object())
		{
			Center = ReadVector(FindMember(Element, "Center"));
			Rotation = ReadRotation(FindMember(Element, "Rotation"));
			Radius = ReadNumber(Element, "Radius");
			// Read as a plain number; ValidateCollisionSet decides the range, where 0 is still
			// allowed.
			HalfSegment = ReadNumber(Element, "HalfSegment");
		}
		if (!Center || !Rotation || !Radius || !HalfSegment)
		{
			return FStatus::Failure("A capsule of the collision file is not Center, Rotation, Radius and HalfSegment");
		}
		Set.Capsules.push_back(FCollisionCapsule{*Center, *Rotation, *Radius, *HalfSegment});
	}
	return FStatus::Success();
}

FStatus ReadConvexes(const FJson& Root, FCollisionSet& Set)
{
	const FJson* List = FindList(Root, "Convexes");
	for (std::size_t Index = 0; List != nullptr && Index < List->size(); ++Index)
	{
		const FJson& Element = (*List)[Index];
		const FJson* Vertices = Element.is_object() ? FindMember(Element, "Vertices") : nullptr;
		// The upper limit is checked before the reserve below, so an oversized list is refused
		// before memory is taken for it. Too few vertices are left for ValidateCollisionSet to
		// find.
		if (Vertices == nullptr || !Vertices->is_array() || Vertices->size() > MaxCollisionConvexVertices)
		{
			return FStatus::Failure("A convex hull of the collision file has no list of at most 256 Vertices");
		}
		FCollisionConvex Convex;
		Convex.Vertices.reserve(Vertices->size());
		for (const FJson& Vertex : *Vertices)
		{
			const std::optional<glm::vec3> Point = ReadVector(&Vertex);
			if (!Point)
			{
				return FStatus::Failure("A vertex of a convex hull of the collision file is not three numbers");
			}
			Convex.Vertices.push_back(*Point);
		}
		Set.Convexes.push_back(std::move(Convex));
	}
	return FStatus::Success();
}
} // namespace

// Does not validate. JSON has no infinity or NaN and the library writes null for them, which the
// readers refuse, so callers should validate first, as FCollisionLibrary::Save does.
std::string SerializeCollisionSet(const FCollisionSet& Set)
{
	FJson Root = FJson::object();
	FJson Boxes = FJson::array();
	for (const FCollisionBox& Box : Set.Boxes)
	{
		// Pairs that start with a string make the library build an object here, not an array. Keys
		// stay in the order written, so a new key has to be placed alphabetically by hand.
		Boxes.push_back(FJson{{"Center", WriteVector(Box.Center)},
		                      {"HalfExtents", WriteVector(Box.HalfExtents)},
		                      {"Rotation", WriteRotation(Box.Rotation)}});
	}
	FJson Capsules = FJson::array();
	for (const FCollisionCapsule& Capsule : Set.Capsules)
	{
		Capsules.push_back(FJson{{"Center", WriteVector(Capsule.Center)},
		                         {"HalfSegment", static_cast<double>(Capsule.HalfSegment)},
		                         {"Radius", static_cast<double>(Capsule.Radius)},
		                         {"Rotation", WriteRotation(Capsule.Rotation)}});
	}
	FJson Convexes = FJson::array();
	for (const FCollisionConvex& Convex : Set.Convexes)
	{
		FJson Vertices = FJson::array();
		for (const glm::vec3& Vertex : Convex.Vertices)
		{
			Vertices.push_back(WriteVector(Vertex));
		}
		Convexes.push_back(FJson{{"Vertices", std::move(Vertices)}});
	}
	FJson Spheres = FJson::array();
	for (const FCollisionSphere& Sphere : Set.Spheres)
	{
		Spheres.push_back(
		    FJson{{"Center", WriteVector(Sphere.Center)}, {"Radius", static_cast<double>(Sphere.Radius)}});
	}
	// All four lists are written even when empty, so the layout does not depend on which kinds a
	// set uses.
	Root["Boxes"] = std::move(Boxes);
	Root["Capsules"] = std::move(Capsules);
	Root["Convexes"] = std::move(Convexes);
	Root["Spheres"] = std::move(Spheres);
	Root["Version"] = 1;
	// Indents by one tab per level and ends the text with a newline.
	return Root.dump(1, '\t') + "\n";
}

TResult<FCollisionSet> ParseCollisionSet(std::string_view Text)
{
	FJson Root;
	const FJsonParseResult Parsed = ParseOrderedJsonText(Text, Root);
	// Tested before the general failure, so that running out of memory is not reported as invalid
	// JSON.
	if (Parsed.Failure == EJsonParseFailure::OutOfMemory)
	{
		return TResult<FCollisionSet>::Failure("The collision file does not fit in memory");
	}
	if (!Parsed || !Root.is_object())
	{
		return TResult<FCollisionSet>::Failure("The collision file is not valid JSON");
	}
	// Comes before any shape is read, so a file of another version is refused for its version and
	// not for a layout these readers do not know.
	if (!HasVersionOne(Root))
	{
		return TResult<FCollisionSet>::Failure("The collision file has no Version 1");
	}
	FCollisionSet Set;
	// The first reader that fails decides the message, so boxes are reported before spheres,
	// capsules and convex hulls. A new kind of shape needs its reader in this list.
	for (FStatus (*Read)(const FJson&, FCollisionSet&) : {&ReadBoxes, &ReadSpheres, &ReadCapsules, &ReadConvexes})
	{
		FStatus Status = Read(Root, Set);
		if (!Status)
		{
			return TResult<FCollisionSet>::Failure(std::move(Status.Error));
		}
	}
	// Catches what the readers let through, such as infinities from ToFloat, sizes of zero, too
	// many shapes and flat hulls.
	FStatus Valid = ValidateCollisionSet(Set);
	if (!Valid)
	{
		return TResult<FCollisionSet>::Failure(std::move(Valid.Error));
	}
	return TResult<FCollisionSet>::Success(std::move(Set));
}
