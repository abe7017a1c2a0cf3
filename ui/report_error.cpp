/*
 * Turns an error message into the report text, shows it through one static ErrorReport, and sends
 * anything thrown by a handler passed to HandleEvent there; the report's flags end the program on
 * a nested error and keep it quiet after Cancel.
 */
#include "ui/report_error.h"

#include <exception>

#include "ui/message_boxes.h"
#include "ui/program_end.h"
#include "ui/toolkit.h"

namespace tonquil {

std::string ComposeErrorReport(const std::string& message) {
  std::string text = message;
  // "Disk full" becomes "Disk full."; an empty message gets no full stop.
  if (!text.empty() && text.back() != '.') text += '.';
  return text +
         "\r\rPress Ok to ignore and risk data corruption.\rPress Cancel to kill the program.";
}

void ErrorReport::Report(const std::string& message) {
  // An error raised while this report's box is up ends the program at once.
  if (inProgress_) EndProgram(0);
  inProgress_ = true;
  ReleaseMouseCapture();
  if (!silenced_ && !TerminateRequested()) {
    if (!AskToIgnoreError(ComposeErrorReport(message))) {
      silenced_ = true;
      EndProgram(0);
    }
  }
  inProgress_ = false;
}

void ReportError(const std::string& message) {
  static ErrorReport report;
  report.Report(message);
}

void HandleEvent(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    // Anything that is not a std::exception has no message, so the report shows only its two
    // sentences.
    ReportError(std::string());
  }
}

}  // namespace tonquil
