#pragma once
// The viewer as one set: the core and its windows, created in the program's order and
// destroyed together (the program's start and tests use the same two calls).
#include "Main.h"
#include "Obraz.h"
#include "Pliki.h"
#include "Unit1.h"
#include "Unit2.h"

// Creates the core, then FMain (which reads Orlik.ini), FPliki, FObraz, Form1 and
// Form2; none shown.
void createViewerWindows();
// Shows the main window filling the free area of the primary screen, as the program
// starts.
void showMainWindow();
// Destroys whatever of them still exists and clears the global references.
void destroyViewerWindows();
