#include "debug/register_debug.h"

#include "debug/my_debug.h"
#include "debug/portable_console.h"
#include "platform/scene/describe.h"

void RegisterDebugTypes() {
  engine::RegisterComponent<PortableConsoleResources>("PortableConsoleResources");
  engine::RegisterComponent<PortableConsole>("PortableConsole");
  engine::RegisterComponent<PortableConsoleTestScript>("PortableConsoleTestScript");
  engine::RegisterComponent<MyDebug>("MyDebug");
}
