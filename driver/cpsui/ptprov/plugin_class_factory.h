// psuiplug's start and end, and its one class factory for the three class
// ids of the PostScript driver's host. Which object a caller gets depends
// only on the interface it asks for: the factory offers the objects in a
// fixed order and hands out the first that answers.
#pragma once

#include <platform/com.h>
#include <platform/types.h>

// Attach keeps the module, starts the controls and loads the model data;
// detach frees the model data.
void PlugInProcessAttachDetach(HMODULE module, DWORD reason);
HRESULT GetPlugInClassObject(REFCLSID clsid, REFIID iid, void** out);
// S_OK once no lock and no object of the library is left.
HRESULT CanUnloadPlugIn();
