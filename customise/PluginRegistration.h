#pragma once
// The plug-ins' registration at start-up: a start registers the libraries of
// the plug-in folder whose classes are not registered to them, before it
// looks for a running instance. Starts at the same moment (ten files opened
// at once on a new account) take turns: one registers, the others wait for
// it under the registration lock and then find every class registered.
// Registered beforehand, the document windows' listings never run the tool
// while files of later starts arrive.

#include <QString>

// Whether the class of the plug-in's ProgID is registered to that very
// library file.
bool PluginRegistered(const QString& progId, const QString& libraryPath);

// Registers, silently, each library of the plug-in folder (the first one of
// each ProgID, in listing order) whose class is not registered to it; waits
// for another process's registration at most platform::RegistrationWaitMs.
// A library that does not register is left to the document windows'
// listings, which say so.
void RegisterPlugins();
