// Reading one of the host's files (model, settings, case JSON), with the file named in the error.
#include "tools/host/textfile.h"

#include "platform/win32/fileerror.h"
#include "platform/win32/wholefile.h"

bool ReadTextFile(const std::string& path, const char* what, std::string* text, std::string* error) {
    std::string why;
    if (ReadWholeFile(path, text, &why)) return true;
    if (error) *error = FileError{"", std::string("the ") + what + " " + why, path}.Message();
    return false;
}
