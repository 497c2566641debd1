#pragma once

// Content files travel between panels as a drag payload text: Content-relative paths joined
// by single line feeds, no line feed before the first or after the last, handed to Dear ImGui
// with one terminating NUL. Receivers take the text up to the first NUL. Also here: the
// layout of several models dropped at once and their spawn as one undo step.

#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/vec3.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FEditorSession;

inline constexpr const char* ContentModelPayloadType = "KORVO_CONTENT_MODEL";
inline constexpr const char* ContentItemPayloadType = "KORVO_CONTENT_ITEM";

// Empty paths and paths holding a line feed are left out.
std::string JoinDragPaths(const std::vector<std::string>& Paths);
// Each distinct non-empty path once, in first-seen order.
std::vector<std::string> SplitDragPaths(std::string_view Text);
// Empty when the text holds no path.
std::string FirstDragPath(std::string_view Text);
// The text of a payload's bytes, cut at the first NUL within its size.
std::string_view GetDragPayloadText(const void* Data, std::size_t Size);
// A PNG or JPEG picture by its extension, with at least one byte before the dot.
bool IsImageDragPath(std::string_view Path);

// The first path of a PayloadType drag dropped on the last drawn item this frame (empty when
// its text holds none); nothing while no such drag is dropped. Inside the ImGui frame.
std::optional<std::string> AcceptContentDrop(const char* PayloadType);

// Offsets in the ground plane (Y = 0), one per item, on a grid centred on the origin with
// rows along +Z; the spacing is at least 0.1.
std::vector<glm::vec3> ArrangeDropOffsets(std::size_t Count, float Spacing);
// One model entity per path around Centre, as one undo step, all selected; a failing path
// removes the others again and returns its message.
TResult<std::vector<FEntity>> SpawnModelAssets(FEditorSession& Session, const std::vector<std::string>& Paths,
                                               glm::vec3 Centre, float Spacing);
