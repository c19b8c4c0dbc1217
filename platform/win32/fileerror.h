// FileError: what is wrong with an outside file, the one kind of error every loader (registry
// file, case file, model, settings, case JSON) and the host report. It names the file as the user
// gave it, the place in the file, and what is wrong there; a caller never has to guess why a file
// was refused. Loaders throw or fill it and the host prints Message().
#pragma once

#include <string>

struct FileError {
    std::string place;  // "line L, column C", "line L", a JSON pointer such as "/streams/3/name"
                        // ("/" for the document as a whole), or "" for the file as a whole
    std::string what;
    std::string file = "";  // as the user named it; "" until the reader that knows it fills it in

    // "file: place: what", leaving out the parts that are empty.
    std::string Message() const {
        std::string out = file;
        for (const std::string* part : {&place, &what}) {
            if (part->empty()) continue;
            if (!out.empty()) out += ": ";
            out += *part;
        }
        return out;
    }
};
