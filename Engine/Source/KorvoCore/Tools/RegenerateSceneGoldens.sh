#!/bin/sh
# Rewrites the golden scene texts in Tests/Golden from the current scene writer. Run it
# only when a change to the written text is intended, then review the diff.
# Usage: Tools/RegenerateSceneGoldens.sh <build folder>
set -eu
Build="${1:?usage: $0 <build folder>}"
KORVO_UPDATE_GOLDEN=1 "$Build/Engine/Source/KorvoCore/KorvoCoreTests" --gtest_filter='SceneFileTests.*'
