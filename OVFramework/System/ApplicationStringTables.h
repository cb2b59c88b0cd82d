#pragma once

#include "OVFramework/Utilities/Storage/LStringTable.h"

namespace OV {

// The application object's two string tables, reachable from anywhere in the process: the framework table
// ("Framework") and the application's own table. Either may be null; both are null while no application
// object exists. The application object sets them when it is built and clears them when it goes.
void SetApplicationStringTables(const RCPtr<LStringTable>& framework, const RCPtr<LStringTable>& application);

// Counted copies, so that a table stays alive for its reader while another thread replaces it.
RCPtr<LStringTable> CurrentFrameworkStringTable();
RCPtr<LStringTable> CurrentApplicationStringTable();

} // namespace OV
