#pragma once

// File and folder names of games and projects, shared by the player, the exporter and the
// project code.

inline constexpr const char* GameManifestFileName = "Game.json";
inline constexpr const char* ProjectFileName = "Project.vandproj";
inline constexpr const char* LegacyProjectFileName = "Project.korvo.json";
inline constexpr const char* ProjectContentFolderName = "Content";
inline constexpr const char* SceneFileExtension = ".kmap";
inline constexpr const char* MaterialFileExtension = ".kmat";
inline constexpr const char* LegacySceneFileExtension = ".scene.json";
inline constexpr const char* LegacyMaterialFileExtension = ".material.json";
