#pragma once

#include <string_view>

// Where the page script and the page style sheet are registered in the asset store's
// root group.
inline constexpr std::string_view kPageScriptPath = "./frontend/dist/app.js";
inline constexpr std::string_view kPageStylePath = "./frontend/dist/app.css";

// Registers both under those paths. Generated from frontend/dist at build time.
void RegisterPageAssets();
