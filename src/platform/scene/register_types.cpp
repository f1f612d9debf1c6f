/*
 * Ties the names "Transform" and "RectTransform" to their component types.
 */
#include "platform/scene/register_types.h"

#include "platform/scene/describe.h"

namespace engine {

void RegisterCoreTypes() {
  RegisterComponent<Transform>("Transform");
  RegisterComponent<RectTransform, Transform>("RectTransform");
}

}  // namespace engine
