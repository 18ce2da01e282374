#pragma once
// The window program's start, from the company code to the main window on
// the screen: one function for the program and for the documentation's
// screenshot tool, so that both start a company alike (the installed
// templates stand in for those the installation folder lacks).
#include <functional>
#include <string>
#include <vector>

namespace quenara {

class MainWindow;
struct Workspace;

// The program's arguments after its name, in UTF-8: on Windows they come
// from the UTF-16 command line, which argv (in the ANSI code page) does not
// keep whole. The QApplication must exist.
std::vector<std::string> programArguments();

// With the QApplication made: names it, gives it the icon and Qt's texts in
// Spanish; starts the company of `arguments` (its code and the accounting
// system's four more) from the current folder, which then becomes the
// company folder for the whole run; shows the main window maximized, hands
// it to `opened` and runs until it closes. The exit status: the start-up's
// outcome when the company did not start.
int runWindowProgram(const std::vector<std::string>& arguments,
                     const std::function<void(MainWindow& window, Workspace& workspace)>& opened = {});

}  // namespace quenara
