// The plugin's one view of the host: the host SDK's classes, nothing else.
//
//   BakkesMod::Plugin::BakkesModPlugin, PluginInfo   plugin base and export record
//   CVarManagerWrapper, CVarWrapper                  console variables and commands
//   GameWrapper                                      folders, hooks, drawables, matches
//   ServerWrapper, PriWrapper, StatEventWrapper,     game objects the plugin reads
//   PlayerControllerWrapper, ActorWrapper
//   CanvasWrapper, Vector2, Vector2F, LinearColor    drawing
//
// Plugin code includes this header and no other header of the host.
#pragma once

#include "host/sdk/bakkesmod_plugin.h"
#include "host/sdk/canvas_wrapper.h"
#include "host/sdk/cvar_manager_wrapper.h"
#include "host/sdk/cvar_wrapper.h"
#include "host/sdk/game_objects.h"
#include "host/sdk/game_wrapper.h"
#include "host/sdk/sdk_types.h"
