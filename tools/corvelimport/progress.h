// The progress line of a long import on a terminal.
//
// One line on standard error, "corvelimport: 12,345 of 100,000 objects (41,000/s)", redrawn in
// place at most ten times a second and cleared when the import ends or a message is printed. It
// is shown only when standard error is a terminal, the import has more objects than a person
// would wait for, and --quiet is not given: never in a pipe, a file or a test.
#pragma once

#include <chrono>
#include <cstddef>

class ProgressLine {
  public:
    // `what` names the things counted ("objects", "rows").
    ProgressLine(bool wanted, const char* what);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` objects of `total` (0: not known yet); redraws when a tenth of a second has passed.
    void Update(size_t done, size_t total);
    // Whether the line can be shown at all (standard error is a terminal and it is wanted).
    bool Enabled() const { return m_enabled; }
    // Removes the line from the terminal (it is drawn again at the next update).
    void Clear();

    static constexpr size_t kShownAbove = 5000;  // objects

  private:
    bool m_enabled;
    const char* m_what;
    bool m_drawn = false;
    bool m_started = false;
    std::chrono::steady_clock::time_point m_start, m_last;
};

// The line that is on the terminal, if any, so that messages can clear it first.
void ClearProgressLine();
