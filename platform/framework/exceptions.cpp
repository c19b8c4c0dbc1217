// FailIfNIL and the framework's exception reporter.
#include "platform/framework/exceptions.h"

#include "platform/framework/errormsg.h"

void Exceptions::FailIfNIL(const char* source, int line, const char* name) {
    std::string where =
        std::string(source ? source : "?") + ":" + std::to_string(line) + " " + (name ? name : "?");
    ErrorMsg("MissingPointer", where.c_str());
    // Thrown after the report, so the sink has already had the same text when a handler catches
    // this.
    throw FrameworkError(FormatErrorMsg("MissingPointer", where.c_str()), source ? source : "", line,
                         name ? name : "");
}

Exceptions* _get_gexeptnsThe() {
    static Exceptions exceptions;
    return &exceptions;
}
