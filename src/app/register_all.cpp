#include "app/register_all.h"

#include "platform/scene/register_types.h"

void RegisterAllTypes() { engine::RegisterCoreTypes(); }
