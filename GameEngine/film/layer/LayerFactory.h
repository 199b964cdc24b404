#pragma once
// The engine's way of making script layers: a factory that makes a BaseLayer
// over the engine interface and the layer host (both must outlive the layers).

#include "GameEngine/film/engine/IScriptLayer.h"
#include "GameEngine/film/layer/ILayerHost.h"
#include "common/IEngine.h"

namespace FILMOBJ {

FILM::ScriptLayerFactory MakeBaseLayerFactory(IEngine* engine, FILM::ILayerHost* host);

}  // namespace FILMOBJ
