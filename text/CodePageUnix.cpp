#include "text/SystemCodePage.h"

#include <langinfo.h>
#include <strings.h>

namespace velmora {

std::string systemCodePageName() {
    // QCoreApplication has set the locale from the environment (setlocale(LC_ALL, "")).
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0')
        return "UTF-8";
    // The C locale's codeset is ASCII, which says nothing of the bytes past 127: they are read
    // as UTF-8, of which ASCII is a part, as Qt reads them.
    for (const char* utf8 : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"})
        if (::strcasecmp(codeset, utf8) == 0)
            return "UTF-8";
    return codeset;
}

} // namespace velmora
