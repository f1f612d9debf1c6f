/*
 * Ties text names to the component types of the online screens and panels, one RegisterComponent
 * call per type. Each name is spelled like its class, but as a plain string it does not follow
 * when the class is renamed.
 */
#include "online/register_online.h"

#include "online/account_panels.h"
#include "online/online_event.h"
#include "online/ui_online.h"
#include "online/register_panel.h"
#include "online/user_service.h"
#include "platform/scene/describe.h"

void RegisterOnlineTypes() {
  engine::RegisterComponent<UserService>("UserService");
  engine::RegisterComponent<UI_Pnl_Top>("UI_Pnl_Top");
  engine::RegisterComponent<UI_Pnl_Register>("UI_Pnl_Register");
  engine::RegisterComponent<UI_Pnl_CheckInternet>("UI_Pnl_CheckInternet");
  engine::RegisterComponent<Login>("Login");
  engine::RegisterComponent<OnlineEvent>("OnlineEvent");
  engine::RegisterComponent<UI_Online>("UI_Online");
  engine::RegisterComponent<UI_Online_Line>("UI_Online_Line");
  engine::RegisterComponent<UI_OnlinePlayer>("UI_OnlinePlayer");
}
