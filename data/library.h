/* The data-access library's load and unload, and the register functions of its source modules.
 *
 * LoadZDALibrary first loads the runtime library ("zovra") as an import of the module it is given,
 * then registers the library's modules into that module in their fixed order (core,
 * directory-of-files base, ZDB, MemoryZDB, field box, table editor, reports, data widgets, data
 * types with their list editors), checks by name what the library needs from the registry (a failed look-up is printed),
 * loads the library's catalogue "ZDA" and creates the library mutex. Register functions of modules that do not exist
 * yet answer true and register nothing. The application's start-up calls these through the module loader with the name
 * "ZDA", before it imports the runtime itself.
 */
#pragma once

#include "object/form/runtime.h"

namespace zda {

bool RegisterDirFilesModule(Module * module);
bool RegisterZDBModule(Module * module);
bool RegisterMemoryZDBModule(Module * module);
bool RegisterFieldBoxModule(Module * module);
bool RegisterTableEditorModule(Module * module);
/* The core: data sources, databases, tables, fields, rows (dataAccess.h). */
bool RegisterDataAccessModule(Module * module);
bool RegisterReportsModule(Module * module);
/* The data widgets' layer (data/ui/): the list-box methods of rows and tables. */
bool RegisterDataWidgetsModule(Module * module);
/* The data types: Id, IdList, StringList, the text types and DataList (dataTypes.h). */
bool RegisterDataTypesModule(Module * module);

/* The library's load and unload entries (libraryLoad.cpp, above data/ui/). */
bool LoadZDALibrary(Module * module);
bool UnloadZDALibrary(Module * module);

}  // namespace zda
