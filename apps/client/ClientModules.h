#pragma once
// The business modules of the back-office client: each registers its forms here, before the main
// window is made and binds its controls to them.
void registerClientModules();
