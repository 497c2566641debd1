#pragma once

// A scene that every reader takes but no writer may write: each entity carries a component
// whose fields the editor writes under names of a thousand letters, so a compact file of a few
// megabytes that leaves them at their defaults takes more than a scene file may hold (1 GiB) in
// the editor's layout.

#include "KorvoCore/Reflection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

void RegisterWideComponent(FTypeRegistry& Types);

// Counts in Reads each read of the component's fields for which IsCounted, asked on the reading
// thread, says yes, so a test can tell when and where the scene was measured or written. Reads
// and what IsCounted holds must outlive Types.
void CountWideReads(FTypeRegistry& Types, std::function<bool()> IsCounted, std::atomic<std::uint64_t>& Reads);
// Counts the reads made on Thread.
void CountWideReadsOn(FTypeRegistry& Types, std::thread::id Thread, std::atomic<std::uint64_t>& Reads);

// The compact text of Count entities that carry the component with its defaults.
std::string WriteCompactWideScene(std::size_t Count);

struct FOversizeWideScene
{
	std::size_t Count = 0;        // the fewest entities whose editor's text passes the bound
	std::uint64_t SavedBytes = 0; // that text's size
	std::size_t PerEntity = 0;    // what each entity adds to it
};

// Found by saving scenes of one and two entities.
FOversizeWideScene FindOversizeWideScene();
