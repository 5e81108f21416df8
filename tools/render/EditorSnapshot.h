#pragma once

#include "RenderOptions.h"

#include <optional>
#include <string>

/** --editor: builds the plug-in's editor for a processor set up from the options (folder tree,
    state, preset, --set values), lets it copy the parameter values into its widgets once, and
    writes what it draws as a PNG of the editor's size. Returns an error line or nothing. */
std::optional<std::string> snapshotEditor (const RenderOptions& options);
