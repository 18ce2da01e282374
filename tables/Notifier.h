#pragma once
// Everything the user is told goes through a notifier: the window shows
// message boxes and transient notices, the batch program prints lines, tests
// record them.
#include <string>
#include <string_view>

namespace quenara {

enum class Icon { None, Information, Stop };

// A message box shows either the application's title or the main window's
// caption.
enum class Title { MainCaption, Application };

class Notifier {
public:
    virtual ~Notifier() = default;
    // A notice shown for one second while the work goes on.
    virtual void notice(const std::string& text) = 0;
    // A message box; the work waits until it is closed.
    virtual void message(const std::string& text, Icon icon, Title title = Title::MainCaption) = 0;
    // Rows done of a long step, where known (0 of 0 when unknown).
    virtual void progress(size_t /*done*/, size_t /*total*/) {}
    // A question answered "Sí" (true) or "No". Where no one is there to
    // answer, the work goes on as asked.
    virtual bool ask(const std::string& /*question*/) { return true; }
};

// The text with its control characters (bytes below 0x20, 0x7F, and the C1
// controls U+0080 to U+009F) written out: \n, \r and \t by name, the others
// as \x and two hex digits (\x1b, \x85); so is each byte that is not part
// of well-formed UTF-8 (a folder name in another code page: \xe9).
// Text from tables and arguments reaches messages as it is; written out, it
// cannot split a line of the batch output nor drive a terminal. The
// notifiers show every message through it.
std::string escapeControls(std::string_view text);

// A line break the program puts in a message of its own: the window breaks
// the line there (U+2028, line separator); a line feed would be written out.
inline constexpr char kLineBreak[] = "\u2028";

// How an operation ended.
enum class Outcome {
    Done = 0,     // ran to its end
    Stopped = 1,  // stopped at a precondition or validation message
    Failed = 3,   // an I/O or data error, told with a message naming the file
};

}  // namespace quenara
