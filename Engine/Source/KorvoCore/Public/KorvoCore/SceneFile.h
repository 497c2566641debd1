#pragma once

// Scene files (".kmap"): every alive entity with every registered component it carries and
// every reflected field, written in a fixed order (entities by Id, components in
// registration order, fields in field order) so an unchanged scene saves to the same bytes.
// Loading is strict and all-or-nothing: the text is validated and staged first, and only a
// scene without any fault creates entities. Use on the thread that owns the registry,
// never while it is being iterated.

#include "KorvoCore/FieldValueJson.h"
#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* SceneFormatName = "korvo-scene";
inline constexpr std::int32_t SceneFormatVersion = 1;

const FFormatInfo& GetSceneFormatInfo();

// The file text. Fails, naming the entity, component and field, when a float holds
// infinity or NaN: such a value cannot be written so that the scene loads again; fails with a
// sentence, never an exception, when memory runs short. Any thread, while nothing writes the
// registry (the recovery copy saves a snapshot on its own thread).
TResult<std::string> SaveSceneToString(const FRegistry& Registry, const FTypeRegistry& Types);

// The size of the text SaveSceneToString would give, counted part by part without holding
// it, so the editor can tell at open whether a scene can be saved; fails as the save would.
TResult<std::uint64_t> MeasureSceneText(const FRegistry& Registry, const FTypeRegistry& Types);

// The size of one alive entity's text in the scene text, without the separator before it; fails
// as the save would. With the frame's size, what lets the editor follow a scene's size edit by edit.
TResult<std::uint64_t> MeasureEntityText(const FRegistry& Registry, const FTypeRegistry& Types, FEntity Entity);

// MeasureEntityText of each of Entities, in their order, on the shared workers.
TResult<std::vector<std::uint64_t>> MeasureEntityTexts(const FRegistry& Registry, const FTypeRegistry& Types,
                                                       std::span<const FEntity> Entities);

// The size of the scene text around its EntityCount entities' texts: the head, the tail and the
// separators between them, so MeasureSceneText is this plus each entity's MeasureEntityText.
std::uint64_t MeasureSceneFrameText(std::size_t EntityCount);

// Writes a temporary file beside Path and renames it over Path; on any failure the target is untouched
// and the temporary file is gone. BeforeWrite, when given, runs once the text is known to fit,
// before anything is written; its failure is returned and nothing is written.
FStatus SaveSceneToFile(const FRegistry& Registry, const FTypeRegistry& Types, const std::filesystem::path& Path,
                        const std::function<FStatus()>& BeforeWrite = {});

// The created entities in file order. On failure the registry is exactly as before.
TResult<std::vector<FEntity>> LoadSceneFromString(FRegistry& Registry, const FTypeRegistry& Types,
                                                  std::string_view Text);

// A scene of a million entities takes a few hundred megabytes of text, well below this; a file
// above it is refused by its size alone, before any of it is read.
constexpr std::uint64_t MaxSceneFileBytes = 1ull << 30;

// A scene is built as a whole document only when an upgrade rewrites it (or when its text is
// one the quick reader leaves to the parser); the document may then take this many bytes per
// byte of text. A scene of the engine's own components takes a third of it in the editor's
// layout, half written compactly; lists of empty lists take more and are refused with a
// sentence instead of exhausting memory.
constexpr std::size_t MaxSceneDocumentBytesPerTextByte = 12;

// Fails, naming the limit, for a scene text the readers would refuse: every scene writer asks
// before writing, so no saved scene is one that opens nowhere.
FStatus CheckSceneFileSize(std::uint64_t Bytes);

// As LoadSceneFromString; messages of the text are prefixed with "<path>: ".
TResult<std::vector<FEntity>> LoadSceneFromFile(FRegistry& Registry, const FTypeRegistry& Types,
                                                const std::filesystem::path& Path);
