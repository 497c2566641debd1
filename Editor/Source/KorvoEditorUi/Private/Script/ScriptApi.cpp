/*
 * Describes the script language and the engine's script functions in one constant table, and
 * serves it in two ways: as the whole list, or as a single row found by its exact name. The table
 * is built at compile time, and function rows take their name from their signature. The first
 * lookup builds two helpers from the table, a hash index of row numbers and a set of bit masks
 * over first bytes and lengths. Later lookups only read them: they test the masks, then walk the
 * index and compare full names.
 */
#include "KorvoEditorUi/Script/ScriptApi.h"

#include <array>
#include <cstdint>

namespace
{
// A function row's name is its signature up to the bracket.
constexpr FScriptApiEntry Fn(std::string_view Signature, std::string_view Doc)
{
	// Taking the name from the signature keeps the two from drifting apart: "math.atan(y, x?)"
	// gets the name "math.atan". A return part such as "-> bool" stands after the bracket and so
	// stays out of the name. Without a bracket, find returns npos and substr takes the whole text
	// as the name. substr gives a view of the same characters, not a copy, so the text passed in
	// must outlive the row, as string literals do.
	return FScriptApiEntry{Signature.substr(0, Signature.find('(')), Signature, Doc, EScriptApiKind::Function};
}

// A row holds name, signature, description and kind, in that order. The array's length is deduced
// from the rows, so a new row needs no count changed, and the helpers in FindScriptApi pick it up.
// Names must not be empty, as the masks read their first byte, and should be unique, as a lookup
// returns one row. They are full paths: "math.sqrt" is found but "sqrt" is not. A method's name
// carries its type, as in "Vec3:dot", while its signature shows a call on a variable. Callbacks
// use the bare name, such as "OnStart". Keywords and modules leave the signature empty.
constexpr std::array Api = {
    FScriptApiEntry{"and", "", "True when both sides are true.", EScriptApiKind::Keyword},
    FScriptApiEntry{"break", "", "Leaves the loop.", EScriptApiKind::Keyword},
    FScriptApiEntry{"do", "", "Starts a block.", EScriptApiKind::Keyword},
    FScriptApiEntry{"else", "", "The branch taken when no condition held.", EScriptApiKind::Keyword},
    FScriptApiEntry{"elseif", "", "Another condition of an if.", EScriptApiKind::Keyword},
    FScriptApiEntry{"end", "", "Ends a block, function, if or loop.", EScriptApiKind::Keyword},
    FScriptApiEntry{"for", "", "A loop over numbers or over a table.", EScriptApiKind::Keyword},
    FScriptApiEntry{"function", "", "Defines a function.", EScriptApiKind::Keyword},
    FScriptApiEntry{"goto", "", "Jumps to a label.", EScriptApiKind::Keyword},
    FScriptApiEntry{"if", "", "Runs a block when a condition holds.", EScriptApiKind::Keyword},
    FScriptApiEntry{"in", "", "Names what a for loop walks over.", EScriptApiKind::Keyword},
    FScriptApiEntry{"local", "", "Declares a variable of this block.", EScriptApiKind::Keyword},
    FScriptApiEntry{"not", "", "True when the value is false or nil.", EScriptApiKind::Keyword},
    FScriptApiEntry{"or", "", "True when either side is true.", EScriptApiKind::Keyword},
    FScriptApiEntry{"repeat", "", "A loop that runs until a condition holds.", EScriptApiKind::Keyword},
    FScriptApiEntry{"return", "", "Gives back values from a function.", EScriptApiKind::Keyword},
    FScriptApiEntry{"then", "", "Starts the block of an if.", EScriptApiKind::Keyword},
    FScriptApiEntry{"until", "", "Ends a repeat loop when its condition holds.", EScriptApiKind::Keyword},
    FScriptApiEntry{"while", "", "A loop that runs while a condition holds.", EScriptApiKind::Keyword},
    FScriptApiEntry{"nil", "", "No value.", EScriptApiKind::Constant},
    FScriptApiEntry{"true", "", "The boolean true.", EScriptApiKind::Constant},
    FScriptApiEntry{"false", "", "The boolean false.", EScriptApiKind::Constant},
    FScriptApiEntry{"self", "self",
                    "The instance of this script: self.entity is the entity that has it; you can keep your own fields.",
                    EScriptApiKind::Variable},
    FScriptApiEntry{"self.entity", "self.entity", "The entity (a number) that this script is on.",
                    EScriptApiKind::Variable},
    FScriptApiEntry{"OnStart", "function Script:OnStart()", "Called once, in the first frame of the script.",
                    EScriptApiKind::Callback},
    FScriptApiEntry{"OnUpdate", "function Script:OnUpdate(dt)",
                    "Called every frame; dt is the seconds since the last frame.", EScriptApiKind::Callback},
    FScriptApiEntry{"OnCollision", "function Script:OnCollision(other)",
                    "Called when this entity hits another one; other is that entity.", EScriptApiKind::Callback},
    FScriptApiEntry{"OnTriggerEnter", "function Script:OnTriggerEnter(other)",
                    "Called when another entity enters this trigger.", EScriptApiKind::Callback},
    FScriptApiEntry{"OnAnimationEvent", "function Script:OnAnimationEvent(name)",
                    "Called when an animation event of this entity fires.", EScriptApiKind::Callback},
    FScriptApiEntry{"OnUiEvent", "function Script:OnUiEvent(event)",
                    "Called for every UI event: event.type is \"click\", \"value\" or \"toggle\", with screen, widget, "
                    "action, value, checked.",
                    EScriptApiKind::Callback},
    Fn("print(...)", "Writes its arguments to the log as one line."),
    Fn("assert(value, message?)", "Raises an error when the value is false or nil."),
    Fn("error(message, level?)", "Raises an error with this message."),
    Fn("ipairs(table)", "Walks the list part of a table in order."),
    Fn("pairs(table)", "Walks every key and value of a table."),
    Fn("next(table, key?)", "The key and value after the given key."),
    Fn("select(index, ...)", "The arguments from index on; select('#', ...) is how many there are."),
    Fn("type(value) -> string", "\"nil\", \"number\", \"string\", \"boolean\", \"table\", \"function\" or \"thread\"."),
    Fn("tostring(value) -> string", "The value as text."),
    Fn("tonumber(value, base?) -> number|nil", "The value as a number, or nil."),
    Fn("pcall(func, ...) -> ok, result", "Calls a function and catches its error."),
    Fn("setmetatable(table, metatable) -> table", "Gives a table its metatable."),
    Fn("getmetatable(object)", "The metatable of a value."),
    Fn("rawget(table, key)", "Reads a field without metamethods."),
    Fn("rawset(table, key, value)", "Writes a field without metamethods."),
    Fn("rawequal(a, b) -> bool", "Compares without metamethods."),
    Fn("rawlen(value) -> number", "The length without metamethods."),
    FScriptApiEntry{"math", "", "Numbers: rounding, trigonometry, random.", EScriptApiKind::Module},
    Fn("math.abs(x)", "The absolute value."),
    Fn("math.acos(x)", "The arc cosine, in radians."),
    Fn("math.asin(x)", "The arc sine, in radians."),
    Fn("math.atan(y, x?)", "The arc tangent of y/x, in radians."),
    Fn("math.ceil(x)", "Rounds up."),
    Fn("math.cos(radians)", "The cosine."),
    Fn("math.deg(radians)", "Radians to degrees."),
    Fn("math.exp(x)", "e to the power x."),
    Fn("math.floor(x)", "Rounds down."),
    Fn("math.fmod(x, y)", "The remainder of x/y, rounded towards zero."),
    Fn("math.log(x, base?)", "The logarithm; natural unless a base is given."),
    Fn("math.max(x, ...)", "The largest argument."),
    Fn("math.min(x, ...)", "The smallest argument."),
    Fn("math.modf(x)", "The integral and fractional parts."),
    Fn("math.rad(degrees)", "Degrees to radians."),
    Fn("math.random(m?, n?)", "A random number: 0 to 1, or an integer from m to n."),
    Fn("math.randomseed(seed)", "Starts the random numbers from a seed."),
    Fn("math.sin(radians)", "The sine."),
    Fn("math.sqrt(x)", "The square root."),
    Fn("math.tan(radians)", "The tangent."),
    Fn("math.tointeger(x)", "The value as an integer, or nil."),
    Fn("math.type(x)", "\"integer\", \"float\" or nil."),
    Fn("math.ult(m, n)", "Compares two integers as unsigned."),
    FScriptApiEntry{"math.pi", "math.pi", "The number pi.", EScriptApiKind::Constant},
    FScriptApiEntry{"math.huge", "math.huge", "A value larger than any number.", EScriptApiKind::Constant},
    FScriptApiEntry{"math.maxinteger", "math.maxinteger", "The largest integer.", EScriptApiKind::Constant},
    FScriptApiEntry{"math.mininteger", "math.mininteger", "The smallest integer.", EScriptApiKind::Constant},
    FScriptApiEntry{"string", "", "Text functions. They can also be called on a string: s:upper().",
                    EScriptApiKind::Module},
    Fn("string.byte(s, i?, j?)", "The byte codes of characters."),
    Fn("string.char(...)", "Text from byte codes."),
    Fn("string.find(s, pattern, init?, plain?)", "Where a pattern first occurs."),
    Fn("string.format(format, ...)", "Text built from a format."),
    Fn("string.gmatch(s, pattern)", "Walks every match of a pattern."),
    Fn("string.gsub(s, pattern, replacement, n?)", "Replaces the matches of a pattern."),
    Fn("string.len(s)", "The length in bytes."),
    Fn("string.lower(s)", "The text in lower case."),
    Fn("string.match(s, pattern, init?)", "The first match of a pattern."),
    Fn("string.rep(s, n, separator?)", "The text repeated n times."),
    Fn("string.reverse(s)", "The text backwards."),
    Fn("string.sub(s, i, j?)", "A part of the text."),
    Fn("string.upper(s)", "The text in upper case."),
    FScriptApiEntry{"table", "", "Lists: insert, remove, sort, join.", EScriptApiKind::Module},
    Fn("table.concat(list, separator?, i?, j?)", "Joins the items into one text."),
    Fn("table.insert(list, position?, value)", "Inserts an item."),
    Fn("table.move(a, f, e, t, b?)", "Copies items between lists."),
    Fn("table.remove(list, position?)", "Removes an item and returns it."),
    Fn("table.sort(list, compare?)", "Sorts a list in place."),
    Fn("table.unpack(list, i?, j?)", "The items as separate values."),
    FScriptApiEntry{"utf8", "", "Text in UTF-8.", EScriptApiKind::Module},
    Fn("utf8.char(...)", "Text from code points."),
    Fn("utf8.codepoint(s, i?, j?)", "The code points of characters."),
    Fn("utf8.codes(s)", "Walks the characters of a text."),
    Fn("utf8.len(s, i?, j?)", "The number of characters."),
    Fn("utf8.offset(s, n, i?)", "The byte where the n-th character starts."),
    FScriptApiEntry{"utf8.charpattern", "utf8.charpattern", "A pattern that matches one UTF-8 character.",
                    EScriptApiKind::Constant},
    FScriptApiEntry{"coroutine", "", "Functions that can pause and go on later.", EScriptApiKind::Module},
    Fn("coroutine.wrap(func) -> function", "A function that runs func as a coroutine."),
    Fn("coroutine.yield(...)", "Pauses the running coroutine."),
    Fn("coroutine.isyieldable() -> bool", "Whether the running code can pause."),
    FScriptApiEntry{"korvo", "", "The engine: entities, components, physics, input, audio, user interface.",
                    EScriptApiKind::Module},
    Fn("korvo.log(...)", "Writes an info line to the log."),
    Fn("korvo.warn(...)", "Writes a warning line to the log."),
    Fn("korvo.err(...)", "Writes an error line to the log."),
    Fn("korvo.time() -> seconds", "The script time in seconds."),
    FScriptApiEntry{"korvo.game", "", "Pausing the game.", EScriptApiKind::Module},
    Fn("korvo.game.set_paused(paused)",
       "Freezes the game (physics, animation, game time, scripts) or lets it go on. A script with RunWhilePaused = "
       "true keeps its OnUpdate, so a pause menu can close itself. The screens keep working."),
    Fn("korvo.game.is_paused() -> bool", "Whether the game is paused."),
    FScriptApiEntry{"korvo.scene", "", "Changing the scene that is played.", EScriptApiKind::Module},
    Fn("korvo.scene.load(path)",
       "Plays another scene after this frame. path is below the content folder, e.g. \"Scenes/ThirdPerson.kmap\"."),
    Fn("korvo.scene.reload()", "Plays the current scene again from the start."),
    Fn("korvo.scene.current() -> string", "The path of the scene that is playing."),
    Fn("korvo.quit()", "Asks the game to quit."),
    Fn("korvo.get(entity, component, field) -> value",
       "Reads a field of a component, e.g. korvo.get(e, \"Transform\", \"Position\")."),
    Fn("korvo.set(entity, component, field, value)", "Writes a field of a component."),
    Fn("korvo.fields(component) -> list", "The fields of a component type."),
    Fn("korvo.vec3(x, y, z) -> vec3", "A new vector."),
    Fn("korvo.quat(x, y, z, w) -> quat", "A new quaternion."),
    Fn("korvo.quat_identity() -> quat", "The rotation that turns nothing."),
    Fn("korvo.quat_axis_angle(axis, radians) -> quat", "The rotation by an angle about an axis."),
    FScriptApiEntry{"korvo.entity", "", "Create, find and destroy entities.", EScriptApiKind::Module},
    Fn("korvo.entity.create(name?) -> entity", "Creates an entity."),
    Fn("korvo.entity.destroy(entity)", "Destroys an entity."),
    Fn("korvo.entity.alive(entity) -> bool", "Whether the entity still exists."),
    Fn("korvo.entity.list() -> list", "All entities."),
    Fn("korvo.entity.find(name) -> entity|nil", "The first entity with this name."),
    Fn("korvo.entity.clone(entity) -> entity", "A copy of an entity with all its components."),
    FScriptApiEntry{"korvo.component", "", "Add, remove and ask for the components of an entity.",
                    EScriptApiKind::Module},
    Fn("korvo.component.add(entity, component)", "Adds a component with its default values."),
    Fn("korvo.component.remove(entity, component)", "Removes a component."),
    Fn("korvo.component.has(entity, component) -> bool", "Whether the entity has the component."),
    Fn("korvo.component.list(entity) -> list", "The components of an entity."),
    Fn("korvo.component.types() -> list", "All component types."),
    FScriptApiEntry{"korvo.prefab", "", "Entity templates.", EScriptApiKind::Module},
    Fn("korvo.prefab.define(name, template)", "Defines or replaces a prefab."),
    Fn("korvo.prefab.spawn(name, overrides?) -> entity", "Creates an entity from a prefab."),
    Fn("korvo.prefab.exists(name) -> bool", "Whether a prefab is defined."),
    FScriptApiEntry{"korvo.physics", "", "Rays, impulses and gravity.", EScriptApiKind::Module},
    Fn("korvo.physics.raycast(origin, direction, max_distance?) -> hit|nil",
       "The first thing a ray hits: {entity, distance, point, normal}, or nil."),
    Fn("korvo.physics.apply_impulse(entity, impulse) -> bool", "Pushes a rigid body."),
    Fn("korvo.physics.set_gravity(gravity)", "Sets the world's gravity."),
    Fn("korvo.physics.get_gravity() -> vec3", "The world's gravity."),
    FScriptApiEntry{"korvo.animation", "", "Play animations and blend spaces.", EScriptApiKind::Module},
    Fn("korvo.animation.play(entity, clip, loop?)", "Plays a clip."),
    Fn("korvo.animation.current(entity) -> clip", "The clip that plays."),
    Fn("korvo.animation.play_blend(entity, blend_space, loop?)", "Plays a blend space."),
    Fn("korvo.animation.set_blend(entity, x, y?)", "Moves the point in the blend space."),
    Fn("korvo.animation.current_blend(entity) -> name, x, y", "The blend space that plays and its point."),
    Fn("korvo.animation.curve(entity, name, default?) -> number", "The value of one animation curve."),
    Fn("korvo.animation.curves(entity) -> table", "All curve values by name."),
    FScriptApiEntry{"korvo.camera", "", "The camera that the game looks through.", EScriptApiKind::Module},
    Fn("korvo.camera.set_main(entity)", "Makes the entity's camera the one in use."),
    Fn("korvo.camera.main() -> entity|nil", "The entity of the camera in use."),
    FScriptApiEntry{"korvo.input", "", "Keys, mouse, gamepad.", EScriptApiKind::Module},
    Fn("korvo.input.down(key) -> bool", "True while the key is held (\"W\", \"Space\", \"MouseLeft\", ...)."),
    Fn("korvo.input.pressed(key) -> bool", "True in the frame the key went down."),
    Fn("korvo.input.axis(negative_key, positive_key) -> -1..1", "Two keys as one axis, e.g. axis(\"A\", \"D\")."),
    Fn("korvo.input.mouse_delta() -> dx, dy", "How far the mouse moved this frame."),
    Fn("korvo.input.analog(axis) -> number", "A gamepad stick or trigger (\"LeftStickX\", ...)."),
    Fn("korvo.input.set_cursor_locked(locked)", "Locks or frees the mouse cursor."),
    Fn("korvo.input.cursor_locked() -> bool", "Whether the cursor is locked."),
    FScriptApiEntry{"korvo.audio", "", "Play sounds.", EScriptApiKind::Module},
    Fn("korvo.audio.play(path, options?) -> id|nil, error",
       "Plays a sound file. Options: volume, pitch, pan, loop, stream, position, min_distance, max_distance."),
    Fn("korvo.audio.stop(id) -> bool", "Stops a sound."),
    Fn("korvo.audio.stop_all()", "Stops every sound."),
    Fn("korvo.audio.is_playing(id) -> bool", "Whether a sound plays."),
    Fn("korvo.audio.set_volume(id, volume) -> bool", "The volume of a sound."),
    Fn("korvo.audio.set_pitch(id, pitch) -> bool", "The pitch of a sound."),
    Fn("korvo.audio.set_position(id, position) -> bool", "Where a sound is in the world."),
    Fn("korvo.audio.set_master_volume(volume)", "The volume of all sounds."),
    Fn("korvo.audio.get_master_volume() -> volume", "The volume of all sounds."),
    FScriptApiEntry{"korvo.ui", "", "The game's user interface: screens and widgets.", EScriptApiKind::Module},
    Fn("korvo.ui.show(screen)", "Shows a screen."),
    Fn("korvo.ui.hide(screen)", "Hides a screen."),
    Fn("korvo.ui.hide_all()", "Hides every screen."),
    Fn("korvo.ui.is_shown(screen) -> bool", "Whether a screen is shown."),
    Fn("korvo.ui.has_screen(screen) -> bool", "Whether a screen is loaded."),
    Fn("korvo.ui.has_widget(screen, widget) -> bool", "Whether a screen has a widget."),
    Fn("korvo.ui.screens() -> list", "The loaded screens."),
    Fn("korvo.ui.shown() -> list", "The shown screens."),
    Fn("korvo.ui.pointer_over_ui() -> bool", "Whether the pointer is over the interface."),
    Fn("korvo.ui.set_text(screen, widget, text)", "Sets a widget's text."),
    Fn("korvo.ui.set_value(screen, widget, value)", "Sets a slider or progress bar (0 to 1)."),
    Fn("korvo.ui.set_visible(screen, widget, visible)", "Shows or hides a widget."),
    Fn("korvo.ui.set_enabled(screen, widget, enabled)", "Enables or disables a widget."),
    Fn("korvo.ui.set_checked(screen, widget, checked)", "Ticks or clears a checkbox."),
    Fn("korvo.ui.set_color(screen, widget, r, g, b, a?)", "The colour of a widget (0 to 1)."),
    Fn("korvo.ui.set_opacity(screen, widget, opacity)", "How opaque a widget is."),
    Fn("korvo.ui.set_image(screen, widget, path)", "The picture of a widget."),
    Fn("korvo.ui.get_text(screen, widget) -> text", "A widget's text."),
    Fn("korvo.ui.get_value(screen, widget) -> value", "A slider's or progress bar's value."),
    Fn("korvo.ui.get_checked(screen, widget) -> bool", "Whether a checkbox is ticked."),
    FScriptApiEntry{"Vec3:dot", "v:dot(other) -> number", "The dot product.", EScriptApiKind::Method},
    FScriptApiEntry{"Vec3:cross", "v:cross(other) -> vec3", "The cross product.", EScriptApiKind::Method},
    FScriptApiEntry{"Vec3:length", "v:length() -> number", "The length.", EScriptApiKind::Method},
    FScriptApiEntry{"Vec3:length_squared", "v:length_squared() -> number", "The length squared.",
                    EScriptApiKind::Method},
    FScriptApiEntry{"Vec3:normalized", "v:normalized() -> vec3", "The vector scaled to length 1.",
                    EScriptApiKind::Method},
    FScriptApiEntry{"Vec3:lerp", "v:lerp(other, t) -> vec3", "The point a fraction t of the way to other.",
                    EScriptApiKind::Method},
    FScriptApiEntry{"Quat:normalized", "q:normalized() -> quat", "The quaternion scaled to length 1.",
                    EScriptApiKind::Method},
    FScriptApiEntry{"Quat:rotate", "q:rotate(v) -> vec3", "The vector turned by this rotation.",
                    EScriptApiKind::Method},
};
} // namespace

// The span views the constant table itself, in the order written above. Nothing is copied, and
// callers may keep the span or pointers to its rows for the whole run.
std::span<const FScriptApiEntry> GetScriptApi()
{
	return Api;
}

// Returns the row whose name equals Name byte for byte, or nullptr for an empty or unknown name.
// Case counts and no prefix is tried: "korvo.input.down" is found, but "Korvo.input.down" and
// "input.down" are not. The pointer leads into the constant table, so it stays valid for the whole
// run and the caller must not delete it. Name is only read during the call and needs no
// terminating zero.
const FScriptApiEntry* FindScriptApi(std::string_view Name)
{
	// Highlighting looks up every name of a script on each keystroke, so rows are found through
	// an open-addressed hash index rather than a walk of the table; names are unique, so the
	// answer is the same row.
	constexpr std::size_t SlotCount = 1024;
	// With 1024 slots the table may grow to 256 rows; the 257th would need 1028 slots and stop the
	// build. SlotCount would then have to go up to another power of two, because SlotCount - 1 is
	// used as a bit mask below. The limit also leaves at least three quarters of the slots empty,
	// and reaching an empty slot is what ends the probe loops.
	static_assert(SlotCount >= 4 * Api.size(), "a sparse index keeps the probe runs short");
	using FIndex = std::array<std::int16_t, SlotCount>;
	// Length and four sampled bytes tell the rows apart well enough for a sparse index.
	const auto Hash = [](std::string_view Text)
	{
		const auto At = [&](std::size_t Index)
		{
			// Going through unsigned char gives the same value whether the platform's char is
			// signed or not: the byte 0xC3 counts as 195, never as -61 widened to a huge number.
			return static_cast<std::uint64_t>(static_cast<unsigned char>(Text[Index]));
		};
		// The length is the starting value, and each sampled byte is then added after a
		// multiplication, so the order of the bytes matters too. For "or" the value goes from 2 to
		// 2 * 131 + 111 = 373, then to 373 * 131 + 114 = 48977, and on through 'r' and 'o' once
		// more.
		std::uint64_t Value = Text.size();
		// An empty text has no byte to sample, and size() - 1 would wrap round to a huge index.
		if (!Text.empty())
		{
			// For "math.pi", 7 bytes long, the samples are bytes 0, 6, 3 and 2: 'm', 'i', 'h' and
			// 't'. Short names repeat a byte; a one-byte name reads byte 0 four times. Names that
			// agree in length and in these bytes get the same hash, as "math.abs" and "math.cos"
			// do: both are 8 long, with 'm', 's', '.' and 't' at 0, 7, 4 and 2. The index has to
			// cope with that.
			Value = Value * 131 + At(0);
			Value = Value * 131 + At(Text.size() - 1);
			Value = Value * 131 + At(Text.size() / 2);
			Value = Value * 131 + At(Text.size() / 3);
		}
		// The low bits of a product depend only on the low bits of its factors, so the slot is
		// taken from higher up. The shift drops 40 bits and keeps 24, and the mask at the place of
		// use then picks the lowest 10 of those, bits 40 to 49 of the product. The multiplication
		// may overflow; unsigned arithmetic simply wraps, so the result is still well defined.
		Value *= 0x9E3779B97F4A7C15ull;
		return static_cast<std::size_t>(Value >> 40);
	};
	// Built once, on the first call, even when that call has an empty name, because the early exit
	// comes after both statics. The language makes other threads wait while a static is being
	// initialised, and nothing writes to the index afterwards.
	static const FIndex Slots = [&]
	{
		FIndex Index;
		// Slots hold row numbers, and 0 is a real row, "and", so an empty slot needs a negative
		// mark. The fill has to come before the loop, which reads slots to see whether they are
		// taken.
		Index.fill(-1);
		for (std::size_t Row = 0; Row < Api.size(); ++Row)
		{
			std::size_t Slot = Hash(Api[Row].Name) & (SlotCount - 1);
			// A taken slot sends the row on to the next one, and the mask wraps 1023 round to 0.
			// "math.cos" starts at the same slot as "math.abs", which comes earlier in the table,
			// so it ends up at least one slot further along. If two rows shared a name, the
			// earlier one would come first on this path and be the one found.
			while (Index[Slot] >= 0)
			{
				Slot = (Slot + 1) & (SlotCount - 1);
			}
			// The static_assert caps the table at 256 rows, so the highest row number is 255 and
			// the cast to 16 bits loses nothing.
			Index[Slot] = static_cast<std::int16_t>(Row);
		}
		return Index;
	}();
	// Most names of a script are its own locals: a name whose first byte and length no row
	// has is turned away before hashing.
	constexpr std::size_t LengthClasses = 64;
	using FShapes = std::array<std::uint64_t, 128>;
	// Holds one 64-bit mask for each of 128 first bytes. Bit n of a mask is set when some row with
	// that first byte has a length that leaves n when divided by 64. The whole test therefore
	// costs one array read and one bit test.
	static const FShapes Shapes = []
	{
		FShapes Bits{};
		for (const FScriptApiEntry& Entry : Api)
		{
			// "math.pi" starts with 'm', code 109, and is 7 long, so it sets bit 7 of Bits[109].
			// The remainder keeps the shift below 64, beyond which shifting a 64-bit value is
			// undefined, and the ull suffix makes the 1 wide enough to reach the upper bits.
			Bits[static_cast<unsigned char>(Entry.Name.front()) & 127] |= 1ull << (Entry.Name.size() % LengthClasses);
		}
		return Bits;
	}();
	// The empty test must come first, since front() on an empty view is undefined. The masks
	// cannot turn away a real row, because byte and bit are worked out here exactly as they were
	// when the masks were filled. "middle" is turned away: it is 6 long, and no row that starts
	// with 'm' has that length. The masks can let a wrong name through, since a length of 71
	// shares bit 7 with a length of 7, and the byte 0xED folds to 'm'; such names go on to the
	// index.
	if (Name.empty() ||
	    (Shapes[static_cast<unsigned char>(Name.front()) & 127] & (1ull << (Name.size() % LengthClasses))) == 0)
	{
		return nullptr;
	}
	// This walk must start and step exactly as the insertion did, or rows that were moved along
	// would be missed. A search for "math.cos" meets "math.abs" on its way and goes on past it.
	// Rows are never taken out of the index, so an empty slot proves that the name is absent: its
	// row would have been put there at the latest.
	for (std::size_t Slot = Hash(Name) & (SlotCount - 1); Slots[Slot] >= 0; Slot = (Slot + 1) & (SlotCount - 1))
	{
		const FScriptApiEntry& Entry = Api[static_cast<std::size_t>(Slots[Slot])];
		// The slot only suggests a row. Names with an equal hash, and names pushed along from a
		// nearby slot, can lie on the same path, so the comparison of the whole text decides.
		if (Entry.Name == Name)
		{
			return &Entry;
		}
	}
	// Reached by a name that passes the masks but is no row. "myvalue" is one: it shares its first
	// byte and its length of 7 with "math.pi", so only the walk to an empty slot rules it out.
	return nullptr;
}
