#pragma once

// Reflected field values as JSON, in exactly the encoding of scene files, so other code
// (scene commands, the control interface) exchanges values the same way.

#include "KorvoCore/FormatVersion.h"
#include "KorvoCore/Reflection.h"
#include "KorvoCore/Result.h"

// A float becomes its shortest round-trip text read back as a JSON number (1.0 gives 1,
// 0.1 gives 0.1, 100000 gives 100000.0, -0 gives 0). A non-finite float becomes 0.0 with a
// "Scene" warning; scene saving refuses such values before it gets here.
FOrderedJson FieldValueToJson(const FFieldValue& Value);

// Strict conversion into the given field type; the message says what was expected.
TResult<FFieldValue> FieldValueFromJson(EFieldType Type, const FOrderedJson& Json);

// False for a Float, Vec3 or Quat value holding infinity or NaN.
bool IsFiniteFieldValue(const FFieldValue& Value);
