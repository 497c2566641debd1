// The editor areas' tests add the UI library and the JSON of the control endpoint and the files.
#pragma once

#include "EngineTestHeaders.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>
