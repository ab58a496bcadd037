/*
 * Holds the override pointer, never deleted here, which installedOr checks anew on each call.
 */
#include "system/core/SystemQueries.h"

namespace velmora {

namespace {
SystemQueries* installed = nullptr;
}

void setSystemQueries(SystemQueries* queries) {
    installed = queries;
}

SystemQueries& installedOr(SystemQueries& native) {
    return installed != nullptr ? *installed : native;
}

} // namespace velmora
