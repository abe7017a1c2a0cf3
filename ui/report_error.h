#pragma once

#include <functional>
#include <string>

namespace tonquil {

// The text of the general error report for an error's message: the message with a full stop,
// a blank line and the two sentences, lines separated by carriage returns.
std::string ComposeErrorReport(const std::string& message);

// The general error report with its in-progress and silence marks.
class ErrorReport {
 public:
  // Returns when the user chooses OK; Cancel, Escape, the close box, or an error arriving while
  // a report is up end the program with EndProgram(0). Shows nothing once silenced or once the
  // main window has asked to terminate.
  void Report(const std::string& message);

  bool InProgress() const { return inProgress_; }
  bool Silenced() const { return silenced_; }

 private:
  bool inProgress_ = false;
  bool silenced_ = false;
};

// The program's one report.
void ReportError(const std::string& message);

// Where the toolkit calls into a handler of ours: an error escaping `handler` goes to ReportError
// and never into the toolkit's frames.
void HandleEvent(const std::function<void()>& handler);

}  // namespace tonquil
