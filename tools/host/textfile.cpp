// Reading a whole text file for the host's loaders.
#include "tools/host/textfile.h"

#include <fstream>
#include <sstream>

bool ReadTextFile(const std::string& path, const char* what, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the " + what;
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    *text = content.str();
    return true;
}
