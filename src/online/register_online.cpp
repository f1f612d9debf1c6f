#include "online/register_online.h"

#include "online/user_service.h"
#include "platform/scene/describe.h"

void RegisterOnlineTypes() { engine::RegisterComponent<UserService>("UserService"); }
