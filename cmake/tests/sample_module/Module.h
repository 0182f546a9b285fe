#pragma once
// A module with one docked form, registered under the wholesale sale's name.
void registerSampleModuleForms();
