#include "SystemQueries.h"

namespace velmora {

namespace {
SystemQueries* installed = nullptr;
}

SystemQueries& sys() {
    return installed ? *installed : nativeSystemQueries();
}

void setSystemQueries(SystemQueries* queries) {
    installed = queries;
}

} // namespace velmora
