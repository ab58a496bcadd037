/*
 * Keeps one pointer, null at first and never deleted here; the last setter call decides it.
 */
#include "system/core/DisplayFacts.h"

namespace velmora {

namespace {
DisplayFacts* installed = nullptr;
}

DisplayFacts* displayFacts() {
    return installed;
}

void setDisplayFacts(DisplayFacts* facts) {
    installed = facts;
}

} // namespace velmora
