/*
 * Declares the functions that Lua calls, together with PushRaycastHit, which serves C++ code. The
 * int(lua_State*) form is Lua's own: arguments arrive on the stack from index 1, and the returned
 * int says how many values on top of it are results. Lua's state and the ray hit are only forward
 * declared, so including this header pulls in neither the Lua nor the physics headers.
 */
#pragma once

// The native functions of the korvo interface, one group per source file. Each follows the
// conventions of ScriptArguments.h and is registered through Guarded.

struct lua_State;

// ScriptCoreFunctions.cpp
int KorvoLog(lua_State* L);
int KorvoWarn(lua_State* L);
int KorvoErr(lua_State* L);
int KorvoTime(lua_State* L);
int KorvoQuit(lua_State* L);
// Takes any number of arguments of any type, unlike the log functions, which read one.
int KorvoPrint(lua_State* L);

// ScriptSceneFunctions.cpp
int KorvoGet(lua_State* L);
int KorvoSet(lua_State* L);
int ComponentFields(lua_State* L);
int EntityCreate(lua_State* L);
int EntityDestroy(lua_State* L);
int EntityAlive(lua_State* L);
int EntityList(lua_State* L);
int EntityFind(lua_State* L);
int EntityClone(lua_State* L);
int ComponentAdd(lua_State* L);
int ComponentRemove(lua_State* L);
int ComponentHas(lua_State* L);
int ComponentList(lua_State* L);
int ComponentTypes(lua_State* L);

// ScriptPrefabFunctions.cpp
int PrefabDefine(lua_State* L);
// Takes a prefab name and optional overrides, and returns the new entity or raises an error.
int PrefabSpawn(lua_State* L);
int PrefabExists(lua_State* L);

// ScriptPhysicsFunctions.cpp
struct FScriptRayHit;
// The table a ray cast returns: entity, distance, point and normal, without metatables.
void PushRaycastHit(lua_State* L, const FScriptRayHit& Hit);
// Returns nil for a miss, so scripts must test the result before reading its fields.
int PhysicsRaycast(lua_State* L);
int PhysicsApplyImpulse(lua_State* L);
int PhysicsSetGravity(lua_State* L);
int PhysicsGetGravity(lua_State* L);

// ScriptAnimationFunctions.cpp
int AnimationPlay(lua_State* L);
int AnimationCurrent(lua_State* L);
int AnimationPlayBlend(lua_State* L);
int AnimationSetBlend(lua_State* L);
int AnimationCurrentBlend(lua_State* L);
int AnimationGetCurve(lua_State* L);
int AnimationGetCurves(lua_State* L);

// ScriptGameFunctions.cpp
int CameraSetMain(lua_State* L);
// Returns nil when no main camera is found.
int CameraMain(lua_State* L);
int InputDown(lua_State* L);
int InputPressed(lua_State* L);
int InputAxis(lua_State* L);
// Returns two numbers, the x and the y motion.
int InputMouseDelta(lua_State* L);
int InputAnalog(lua_State* L);
int InputSetCursorLocked(lua_State* L);
// Reports what was requested, not whether the window holds the cursor.
int InputCursorLocked(lua_State* L);
int GameSetPaused(lua_State* L);
int GameIsPaused(lua_State* L);
int SceneLoad(lua_State* L);
// Takes no path, unlike SceneLoad, and checks none.
int SceneReload(lua_State* L);
int SceneCurrent(lua_State* L);

// ScriptAudioFunctions.cpp
int AudioPlay(lua_State* L);
int AudioStop(lua_State* L);
int AudioStopAll(lua_State* L);
int AudioIsPlaying(lua_State* L);
int AudioSetVolume(lua_State* L);
int AudioSetPitch(lua_State* L);
int AudioSetPosition(lua_State* L);
int AudioSetMasterVolume(lua_State* L);
int AudioGetMasterVolume(lua_State* L);

// ScriptUiFunctions.cpp
int UiShow(lua_State* L);
int UiHide(lua_State* L);
int UiHideAll(lua_State* L);
int UiIsShown(lua_State* L);
int UiHasScreen(lua_State* L);
int UiHasWidget(lua_State* L);
int UiScreens(lua_State* L);
int UiShownScreens(lua_State* L);
int UiPointerOverUi(lua_State* L);
int UiSetText(lua_State* L);
int UiSetValue(lua_State* L);
int UiSetVisible(lua_State* L);
int UiSetEnabled(lua_State* L);
int UiSetChecked(lua_State* L);
int UiSetColor(lua_State* L);
int UiSetOpacity(lua_State* L);
int UiSetImage(lua_State* L);
int UiGetText(lua_State* L);
int UiGetValue(lua_State* L);
int UiGetChecked(lua_State* L);
