/*
 * Renders a cubemap of the scene from one position by casting a ray through the centre of each
 * texel. Worker threads run the same lambda and draw row numbers from an atomic counter, so a row
 * is written by one worker alone and the cube needs no lock. A hit is shaded from its surface and
 * a miss takes the sky, while the optional progress object carries the row count out and the
 * cancel request in.
 */
#include "KorvoEditorUi/Bake/ReflectionBaker.h"

#include "Bake/BakeWorkers.h"

#include <algorithm>
#include <atomic>
#include <cmath>

TResult<FCubemap> BakeReflectionCube(const FReflectionBakeInput& Input, FNimbraBakeProgress* Progress)
{
	if (Input.Scene == nullptr)
	{
		return TResult<FCubemap>::Failure("There is no scene to bake");
	}
	if (Input.FaceSize < MinReflectionFaceSize || Input.FaceSize > MaxReflectionFaceSize)
	{
		return TResult<FCubemap>::Failure("The reflection size is out of range");
	}
	if (!std::isfinite(Input.Position.x) || !std::isfinite(Input.Position.y) || !std::isfinite(Input.Position.z))
	{
		return TResult<FCubemap>::Failure("The reflection probe has no usable position");
	}
	const std::uint32_t Size = Input.FaceSize;
	// A work item is one row of one face: a size of 64 gives 384 items, and item 130 is face 2,
	// row 2.
	const std::uint32_t Rows = 6 * Size;
	if (Progress != nullptr)
	{
		Progress->Done.store(0);
		Progress->Total.store(Rows);
	}
	FCubemap Cube = MakeConstantCubemap(Size, glm::vec3(0.0f));
	const std::uint32_t Threads = Input.Threads == 0 ? GetAutomaticBakeThreads() : Input.Threads;
	std::atomic<std::uint32_t> Counter = 0;
	RunBakeWorkers(std::min(Threads, Rows),
	               [&]()
	               {
		               for (;;)
		               {
			               const std::uint32_t Item = Counter.fetch_add(1);
			               // Cancel is looked at once per row, so a row already begun is finished
			               // first.
			               if (Item >= Rows || (Progress != nullptr && Progress->Cancel.load()))
			               {
				               return;
			               }
			               const std::uint32_t Face = Item / Size;
			               const std::uint32_t Row = Item % Size;
			               for (std::uint32_t Column = 0; Column < Size; ++Column)
			               {
				               const glm::vec3 Direction = glm::normalize(CubeFaceUvToDirection(
				                   Face, (float(Column) + 0.5f) / float(Size), (float(Row) + 0.5f) / float(Size)));
				               FNimbraHit Hit;
				               Cube.Texel(Face, Column, Row) =
				                   Input.Scene->Raycast(Input.Position, Direction, 100000.0f, Hit)
				                       ? ShadeNimbraSurface(Input, Input.ProbeGrid,
				                                            Input.Position + Direction * Hit.Distance, Hit)
				                       : SampleNimbraSky(Input, Direction);
			               }
			               if (Progress != nullptr)
			               {
				               Progress->Done.fetch_add(1);
			               }
		               }
	               });
	// Cancelled rows would stay black, so the partial cube is not handed out.
	if (Progress != nullptr && Progress->Cancel.load())
	{
		return TResult<FCubemap>::Failure("The bake was cancelled");
	}
	return TResult<FCubemap>::Success(std::move(Cube));
}
