#pragma once
// The platform services of a test: a headless set with no system behind it. Windows are the
// headless widget set's; the screen is one fixed work area (os::HeadlessWorkArea); message boxes
// go to the debug output and answer Ok; named mutexes live in this process only; the locales are
// the three languages the programs ship with, as on an English system; pointer styles, the hook
// library and devices are absent; registry, input, shell and clipboard are fakes that keep what
// they get; file dialogs are cancelled and no other program shows a window until a test says
// otherwise (HeadlessFileDialogs, HeadlessPrograms).
// The native test program installs it at its start; a test replaces what it needs in a copy.
#include "HeadlessWidgetSet.h"
#include "platform/os/Services.h"

namespace fakes {

// One process-wide set; every call returns the same services.
os::TPlatformServices HeadlessPlatformServices();

// Installs AWidgets as the application's widget set (the other services stay, or are the
// headless ones when none were installed); nullptr puts back the services the first call found. Tests that run on a widget set of their own call it
// in their set-up and with nullptr in their tear-down.
void UseWidgetSet(vcl::IWidgetSet* AWidgets);

}  // namespace fakes
