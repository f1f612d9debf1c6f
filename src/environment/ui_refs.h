// Two calls every screen makes on its optional widgets: a missing one is skipped,
// as absent components are everywhere in the game.
#pragma once

#include <string>

#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"

inline void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->SetActive(on);
}

inline void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
  if (engine::Text* x = t.get()) x->text = s;
}
