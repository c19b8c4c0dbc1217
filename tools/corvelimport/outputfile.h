// A file that replaces its target only when it is complete.
//
// The text is written to a temporary file in the target's folder; Commit() renames it over the
// target (after an fsync), so that the target holds either its earlier content or the whole new
// one, never a part, even after a crash. Without Commit() (a failed import, a failed write) the
// temporary file is removed and the target is left as it was. A target that is a symbolic link
// stays one: the file it points to is replaced. A target that is not a regular file (/dev/null,
// a pipe) is written to directly, as the view is made. A signal that ends the program (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE) removes the temporary files of the OutputFiles not yet committed.
#pragma once

#include <fstream>
#include <string>

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for `target`; false with a reason.
    bool Open(const std::string& target, std::string* error);
    std::ostream& Stream() { return m_stream; }
    // Flushes, closes and renames over the target; false with a reason (the target is kept).
    bool Commit(std::string* error);

  private:
    void Discard();

    std::string m_target;  // as the user named it, for messages
    std::string m_real;    // the file renamed over: the target, or the file a link names
    std::string m_temporary;
    bool m_direct = false;  // written in place: a device or a pipe
    int m_slot = -1;        // where the signal handler finds the temporary file
    std::ofstream m_stream;
};
