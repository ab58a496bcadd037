/*
 * Holds the one installed query object, which is null until set and never deleted here.
 */
#include "SystemQueries.h"

namespace velmora {

namespace {
SystemQueries* installed = nullptr;
}

void setSystemQueries(SystemQueries* queries) {
    installed = queries;
}

SystemQueries* installedSystemQueries() {
    return installed;
}

} // namespace velmora
