/*
 * Returns a callable that makes a new BaseLayer per start frame and speed, over the captured
 * engine and host, holding one caller reference.
 */
#include "GameEngine/film/layer/LayerFactory.h"

#include "GameEngine/film/layer/BaseLayer.h"

namespace FILMOBJ {

FILM::ScriptLayerFactory MakeBaseLayerFactory(IEngine* engine, FILM::ILayerHost* host) {
    return [engine, host](uint32_t startFrame, float speed) -> FILM::IScriptLayer* {
        auto* layer = new BaseLayer(engine, host, startFrame, speed);
        layer->AddRef();  // the caller's reference
        return layer;
    };
}

}  // namespace FILMOBJ
