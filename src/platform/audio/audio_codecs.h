// Scene files name clips by resource name: "clip": "Sounds/Click".
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/scene/codec.h"

namespace engine {

template <>
struct Codec<std::shared_ptr<AudioClip>> {
  static void read(const Json& j, std::shared_ptr<AudioClip>& v, LoadContext& ctx);
  static void write(const std::shared_ptr<AudioClip>& v, Json& out);
  static void copy(std::shared_ptr<AudioClip>& d, const std::shared_ptr<AudioClip>& s, CloneContext&) { d = s; }
};

}  // namespace engine
