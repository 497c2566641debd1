#pragma once

// The editor command set of the control endpoint: 30 synchronous commands that query and edit
// the scene through the editor session (so every edit is validated, counted as unsaved and
// recorded for undo like the editor's own), load and save scenes, run play mode, play sound,
// read the editor log, move the editor camera and tell where the panels stand. The entry calls
// RegisterEditorApiCommands once, right after creating the dispatcher; the session and the
// camera must outlive the dispatcher. Everything here runs on the main thread, inside the control server's pump.
//
// The shared pieces below are the parameter readers every handler uses (each writes one
// English sentence into OutError and returns false) and the field assignments of
// create_entity, set_field and set_fields.

#include "KorvoEditorUi/Control/ApiDispatcher.h"

#include "KorvoCore/Reflection.h"
#include "KorvoCore/Registry.h"
#include "KorvoCore/Result.h"

#include <glm/vec3.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class FEditorSession;
struct FEditorCamera;

inline constexpr double ApiAdvanceStepLimit = 0.1;
inline constexpr double ApiAdvanceFrameLimit = 100000.0;
inline constexpr std::uint64_t ApiLogPageLimit = 1000;

void RegisterEditorApiCommands(FApiDispatcher& Dispatcher, FEditorSession& Session, FEditorCamera& Camera);

// "entity": a non-negative integer literal naming a live entity.
bool GetEntity(const FEditorSession& Session, const FOrderedJson& Params, FEntity& OutEntity, std::string& OutError);
// Any string, the empty one included.
bool GetString(const FOrderedJson& Params, std::string_view Name, std::string& OutValue, std::string& OutError);
// A string that becomes a path: refused when it holds a control character.
bool GetPath(const FOrderedJson& Params, std::string_view Name, std::filesystem::path& OutPath, std::string& OutError);
// Optional readers leave the value alone when the member is absent.
bool ReadOptionalBool(const FOrderedJson& Params, std::string_view Name, bool& InOutValue, std::string& OutError);
bool ReadOptionalNumber(const FOrderedJson& Params, std::string_view Name, float& InOutValue, std::string& OutError);
// Three finite numbers within the float range.
bool ReadVec3(const FOrderedJson& Value, glm::vec3& OutVector);
FOrderedJson Vec3ToJson(const glm::vec3& Vector);
FApiResult FromStatus(const FStatus& Status, FOrderedJson Result);

struct FFieldAssignment
{
	std::string Field;
	FFieldValue Value;
};

struct FComponentAssignment
{
	std::string Component;
	std::vector<FFieldAssignment> Fields;
};

// {Component: {Field: value}} or [Component, ...], every name resolved and every value
// converted to its field's type; reads only the type registry.
TResult<std::vector<FComponentAssignment>> ParseAssignments(const FTypeRegistry& Types, const FOrderedJson& Components);
// What applying would refuse, found before anything is written: a component the entity lacks
// (unless bAddMissing) or a value its field rejects. A null entity is one about to be created.
FStatus CheckAssignments(FEditorSession& Session, FEntity Entity, const std::vector<FComponentAssignment>& List,
                         bool bAddMissing);
// In list order through the session, stopping at the first failure with earlier edits kept.
FStatus ApplyAssignments(FEditorSession& Session, FEntity Entity, const std::vector<FComponentAssignment>& List,
                         bool bAddMissing);

// {"mode", "paused", "play_time_seconds", "dirty", "entity_count", "selection", "save_path",
// "can_undo", "can_redo"}, the answer of get_state and of every command that changes them.
FOrderedJson DescribeState(const FEditorSession& Session);
// {"available": false}, or {"available", "silent", "master_volume", "playing", "paused"}.
FOrderedJson DescribeAudio(const FEditorSession& Session);
