#pragma once

// Registers the page script and the page style sheet under "./frontend/dist/app.js" and
// "./frontend/dist/app.css" in the asset store's root group. Generated from
// frontend/dist at build time.
void RegisterPageAssets();
