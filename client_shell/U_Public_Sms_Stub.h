#pragma once
// STAND-IN until the SMS module exists: to be replaced by the SMS gateway routines (the module that
// wraps the gateway, its settings and templates). Only what start-up and the account-set change
// call is here.
namespace U_Public {

// The business-report phone number: Yybb_Tel := Sys_Setup.tel.
void Load_Sms();
// The SMS settings (SMS_SYS into the session globals, the service address from Sys_Setup.ini
// [SMS] Net) and the gateway login. No gateway is built yet: when the settings ask for a login, the
// main window's third status pane says that no gateway is configured.
void SMS_dl();

} // namespace U_Public
