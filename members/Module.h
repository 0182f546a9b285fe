#pragma once
// The members module (members, cards, stored value, points, SMS, reminders): its forms are
// registered here, by the program's main, before the main window is made.
void registerMembersForms();
