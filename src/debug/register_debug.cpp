/*
 * Makes the debug components known to the engine by name, with the environment types registered in
 * the same call because the console's captions are built from one of them.
 */
#include "debug/register_debug.h"

#include "debug/my_debug.h"
#include "debug/portable_console.h"
#include "environment/register_environment.h"
#include "platform/scene/describe.h"

void RegisterDebugTypes() {
  RegisterEnvironmentTypes();  // the captions' LocalTxt
  engine::RegisterComponent<PortableConsoleResources>("PortableConsoleResources");
  engine::RegisterComponent<PortableConsole>("PortableConsole");
  engine::RegisterComponent<PortableConsoleTestScript>("PortableConsoleTestScript");
  engine::RegisterComponent<MyDebug>("MyDebug");
}
