/*
 * Holds the Lua source that gives scripts vector and quaternion types and wraps some native
 * functions. FScriptEngine runs it after installing the bindings, because it reads korvo and
 * korvo.physics as it starts. The native functions return plain tables; the wrappers for get,
 * raycast and get_gravity attach the metatables, so results support operators and methods. The get
 * wrapper takes a table with a w field for a quaternion and any other table for a vector.
 * Arithmetic returns new tables and leaves its operands unchanged, and missing components default
 * to 0, or to 1 for w.
 */
#include "KorvoScripting/ScriptPrelude.h"

namespace
{
// Runs once per engine in the global environment. It keeps its own copies of the library
// functions it needs, so scripts that later replace those globals do not change vectors.
constexpr const char* Prelude = R"lua(
local sqrt, sin, cos = math.sqrt, math.sin, math.cos
local setmetatable, type, format = setmetatable, type, string.format
local korvo = korvo

local Vec3 = {}
Vec3.__index = Vec3

local function vec3(x, y, z)
	return setmetatable({x = x or 0, y = y or 0, z = z or 0}, Vec3)
end

local function scale(v, s)
	return vec3(v.x * s, v.y * s, v.z * s)
end

Vec3.__add = function(a, b) return vec3(a.x + b.x, a.y + b.y, a.z + b.z) end
Vec3.__sub = function(a, b) return vec3(a.x - b.x, a.y - b.y, a.z - b.z) end
Vec3.__unm = function(a) return vec3(-a.x, -a.y, -a.z) end
Vec3.__mul = function(a, b)
	if type(a) == "number" then return scale(b, a) end
	if type(b) == "number" then return scale(a, b) end
	return vec3(a.x * b.x, a.y * b.y, a.z * b.z)
end
Vec3.__div = function(a, s) return vec3(a.x / s, a.y / s, a.z / s) end
Vec3.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
Vec3.__tostring = function(a) return format("vec3(%g, %g, %g)", a.x, a.y, a.z) end

function Vec3.dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vec3.cross(a, b)
	return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x)
end
function Vec3.length_squared(a) return a.x * a.x + a.y * a.y + a.z * a.z end
function Vec3.length(a) return sqrt(a.x * a.x + a.y * a.y + a.z * a.z) end
function Vec3.normalized(a)
	local length = sqrt(a.x * a.x + a.y * a.y + a.z * a.z)
	if length < 1e-8 then return vec3(a.x, a.y, a.z) end
	return vec3(a.x / length, a.y / length, a.z / length)
end
function Vec3.lerp(a, b, t)
	return vec3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end

local Quat = {}
Quat.__index = Quat

local function quat(x, y, z, w)
	return setmetatable({x = x or 0, y = y or 0, z = z or 0, w = w or 1}, Quat)
end

Quat.__mul = function(a, b)
	return quat(
		a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
		a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
		a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
		a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
Quat.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
Quat.__tostring = function(q) return format("quat(%g, %g, %g, %g)", q.x, q.y, q.z, q.w) end

function Quat.normalized(q)
	local length = sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w)
	if length < 1e-8 then return quat(0, 0, 0, 1) end
	return quat(q.x / length, q.y / length, q.z / length, q.w / length)
end
function Quat.rotate(q, v)
	local u = vec3(q.x, q.y, q.z)
	local t = Vec3.cross(u, v) * 2
	return vec3(v.x, v.y, v.z) + t * q.w + Vec3.cross(u, t)
end

korvo.vec3 = vec3
korvo.quat = quat
korvo.quat_identity = function() return quat(0, 0, 0, 1) end
korvo.quat_axis_angle = function(axis, angle)
	local length = sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z)
	if length < 1e-6 then return quat(0, 0, 0, 1) end
	local s = sin(angle * 0.5) / length
	return quat(axis.x * s, axis.y * s, axis.z * s, cos(angle * 0.5))
end

local native_get = korvo.get
korvo.get = function(entity, component, field)
	local value = native_get(entity, component, field)
	if type(value) == "table" then
		if value.w ~= nil then return setmetatable(value, Quat) end
		return setmetatable(value, Vec3)
	end
	return value
end

local physics = korvo.physics
local native_raycast = physics.raycast
physics.raycast = function(origin, direction, max_distance)
	local hit = native_raycast(origin, direction, max_distance)
	if hit then
		setmetatable(hit.point, Vec3)
		setmetatable(hit.normal, Vec3)
	end
	return hit
end

local native_get_gravity = physics.get_gravity
physics.get_gravity = function()
	return setmetatable(native_get_gravity(), Vec3)
end
)lua";
} // namespace

// Returns a constant that lives as long as the program, so the caller frees nothing. In that
// source, Quat.rotate expects a unit quaternion, which quat_axis_angle produces from an axis of
// any length above its small limit. For axis (0, 0, 2) and a quarter turn, s is sin(45 degrees) /
// 2, about 0.354, which gives quat(0, 0, 0.707, 0.707). Rotating (1, 0, 0) makes t (0, 1.414, 0),
// and the sum (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) is (0, 1, 0).
const char* GetKorvoPrelude()
{
	return Prelude;
}
